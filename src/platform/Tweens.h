#pragma once
// Value tweens: numbers, positions, colours, eased through tweeny's curves.
//
// Timing contract, per Update:
//  - while the delay runs nothing is applied (set the start value yourself if it must show early);
//  - afterwards every Update applies the eased value at the time elapsed since the delay ended;
//  - once the last loop is over: apply(final value) exactly, then onComplete once, then the tween
//    is gone. The final value is `to`, or `from` for a yoyo with an even number of loops.
//  - a zero-duration tween does the above on the first Update after its delay, whatever its loops.
//  - alive() is asked before anything is applied; false ends the tween silently.
// Callbacks may start, kill or clear tweens. A tween started from a callback runs from the next
// Update on; one started outside Update runs in the coming Update.
#include <cstdint>
#include <functional>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Color.h"
#include "platform/Vector.h"

namespace platform {

// clang-format off
enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};
// clang-format on

// Eased progress at t (clamped to 0..1); 0 at 0 and 1 at 1, Back and Elastic overshoot between.
float EaseValue(Ease ease, float t);
// Names as the enumerators are spelt ("OutBack"); false (and `out` untouched) for anything else.
bool ParseEase(std::string_view name, Ease& out);
std::string_view EaseName(Ease ease);

using TweenId = std::uint64_t;  // never reused; 0 is no tween
constexpr TweenId NoTween = 0;

struct TweenOptions {
    Ease ease = Ease::OutQuad;
    float delay = 0;        // seconds before the first value is applied
    bool unscaled = false;  // runs on unscaled time, so it moves while the game is paused
    std::function<void()> onComplete;
    std::function<bool()> alive;  // empty = always alive; false stops the tween with no calls
    int loops = 1;                // negative = forever (onComplete never runs); 0 counts as 1
    bool yoyo = false;            // every other loop plays backwards
};

class Tweens {
public:
    Tweens();
    ~Tweens();  // stops being current if it was
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // Game code reaches the engine's instance here. Without one, a spare instance that nothing
    // updates is returned (and a warning logged once), so calls are harmless but never finish.
    static Tweens& Current();
    static void SetCurrent(Tweens* tweens);

    TweenId Float(float from, float to, float duration, std::function<void(float)> apply,
                  TweenOptions opts = {});
    TweenId Vec2(Vector2 from, Vector2 to, float duration, std::function<void(Vector2)> apply,
                 TweenOptions opts = {});
    TweenId Vec3(Vector3 from, Vector3 to, float duration, std::function<void(Vector3)> apply,
                 TweenOptions opts = {});
    TweenId ColorTween(Color from, Color to, float duration, std::function<void(Color)> apply,
                       TweenOptions opts = {});

    // Once per frame; negative deltas count as 0. Not to be called from a tween's callback.
    void Update(float scaledDt, float unscaledDt);

    // complete = true jumps to the end: apply(final value) and onComplete (unless not alive).
    // Unknown or finished ids are ignored.
    void Kill(TweenId id, bool complete = false);
    bool IsRunning(TweenId id) const;  // true from the start call (delay included) until it ends
    int Count() const;
    void Clear();  // kills every tween, with no calls

private:
    using Apply = std::variant<std::function<void(float)>, std::function<void(Vector2)>,
                               std::function<void(Vector3)>, std::function<void(Color)>>;
    struct Tween {
        TweenId id = NoTween;
        glm::vec4 from{0};
        glm::vec4 to{0};
        float duration = 0;
        float elapsed = 0;
        bool dead = false;
        Apply apply;
        TweenOptions opts;
    };

    TweenId Start(glm::vec4 from, glm::vec4 to, float duration, Apply apply, TweenOptions&& opts);
    void Step(Tween& tween, float dt);
    void Complete(Tween& tween);
    static void ApplyAt(const Tween& tween, float eased);
    Tween* Find(TweenId id, bool& pending);

    // Storage never moves while a callback runs (_depth > 0): new tweens wait in _pending, dead
    // ones are only marked, and both are settled at the start and end of Update.
    std::vector<Tween> _tweens;
    std::vector<Tween> _pending;
    TweenId _nextId = 1;
    int _depth = 0;
};

}  // namespace platform
