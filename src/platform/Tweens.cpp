/*
 * Runs timed interpolations and hands each value to a callback. Start queues a tween in _pending;
 * the next Update moves it to _tweens, and Step turns its elapsed time into an eased value until
 * Complete applies the last one. Callbacks may start, kill or clear tweens, so while _depth is
 * above 0 nothing is removed from either list, only marked dead, and new tweens wait in _pending.
 * Values of every kind travel as a vec4, and the type of the stored callback decides how many
 * components are read back.
 */
#include "platform/Tweens.h"

#include <tweeny/easing.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Log.h"

namespace platform {

// One row per curve: our name, tweeny's curve.
// clang-format off
#define CD_EASES(X)                                                                                \
    X(Linear, linear)                                                                              \
    X(InQuad, quadraticIn) X(OutQuad, quadraticOut) X(InOutQuad, quadraticInOut)                   \
    X(InCubic, cubicIn) X(OutCubic, cubicOut) X(InOutCubic, cubicInOut)                            \
    X(InQuart, quarticIn) X(OutQuart, quarticOut) X(InOutQuart, quarticInOut)                      \
    X(InQuint, quinticIn) X(OutQuint, quinticOut) X(InOutQuint, quinticInOut)                      \
    X(InSine, sinusoidalIn) X(OutSine, sinusoidalOut) X(InOutSine, sinusoidalInOut)                \
    X(InExpo, exponentialIn) X(OutExpo, exponentialOut) X(InOutExpo, exponentialInOut)             \
    X(InCirc, circularIn) X(OutCirc, circularOut) X(InOutCirc, circularInOut)                      \
    X(InBack, backIn) X(OutBack, backOut) X(InOutBack, backInOut)                                  \
    X(InElastic, elasticIn) X(OutElastic, elasticOut) X(InOutElastic, elasticInOut)                \
    X(InBounce, bounceIn) X(OutBounce, bounceOut) X(InOutBounce, bounceInOut)
// clang-format on

float EaseValue(Ease ease, float t) {
    // Some curves (the exponential ones) miss their ends by a hair; a tween must land exactly.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (ease) {
#define CD_EASE_CASE(name, curve) \
    case Ease::name:              \
        return tweeny::easing::curve##Easing::run(t, 0.0f, 1.0f);
        // Expands to one case per row of the table, so a curve added there is picked up here, in
        // ParseEase and in EaseName.
        CD_EASES(CD_EASE_CASE)
#undef CD_EASE_CASE
    }
    return t;
}

// Matches the enumerator's exact spelling, case included; on failure `out` is left untouched.
bool ParseEase(std::string_view name, Ease& out) {
#define CD_EASE_PARSE(e, curve) \
    if (name == #e) {           \
        out = Ease::e;          \
        return true;            \
    }
    CD_EASES(CD_EASE_PARSE)
#undef CD_EASE_PARSE
    return false;
}

std::string_view EaseName(Ease ease) {
    switch (ease) {
#define CD_EASE_NAME(e, curve) \
    case Ease::e:              \
        return #e;
        CD_EASES(CD_EASE_NAME)
#undef CD_EASE_NAME
    }
    // Reached only for a value outside the table, which EaseValue likewise treats as linear.
    return "Linear";
}

#undef CD_EASES

namespace {

// Not owned; the destructor resets it only when it points at the runner being destroyed.
Tweens* g_current = nullptr;

glm::vec4 Pack(float v) {
    return {v, 0, 0, 0};
}
glm::vec4 Pack(Vector2 v) {
    return {v.x, v.y, 0, 0};
}
glm::vec4 Pack(Vector3 v) {
    return {v.x, v.y, v.z, 0};
}
glm::vec4 Pack(Color c) {
    return {c.r, c.g, c.b, c.a};
}

}  // namespace

Tweens::Tweens() {
    _tweens.reserve(256);
    _pending.reserve(64);
}

Tweens::~Tweens() {
    if (g_current == this) g_current = nullptr;
}

Tweens& Tweens::Current() {
    if (g_current) return *g_current;
    // Lets callers use the result without a null check even when no runner is set.
    static Tweens spare;
    static bool warned = false;
    if (!warned) {
        warned = true;
        Log::Warning("Tweens: no runner is current; tweens started now will never run");
    }
    return spare;
}

void Tweens::SetCurrent(Tweens* tweens) {
    g_current = tweens;
}

TweenId Tweens::Float(float from, float to, float duration, std::function<void(float)> apply,
                      TweenOptions opts) {
    return Start(Pack(from), Pack(to), duration, std::move(apply), std::move(opts));
}

TweenId Tweens::Vec2(Vector2 from, Vector2 to, float duration, std::function<void(Vector2)> apply,
                     TweenOptions opts) {
    return Start(Pack(from), Pack(to), duration, std::move(apply), std::move(opts));
}

TweenId Tweens::Vec3(Vector3 from, Vector3 to, float duration, std::function<void(Vector3)> apply,
                     TweenOptions opts) {
    return Start(Pack(from), Pack(to), duration, std::move(apply), std::move(opts));
}

TweenId Tweens::ColorTween(Color from, Color to, float duration, std::function<void(Color)> apply,
                           TweenOptions opts) {
    return Start(Pack(from), Pack(to), duration, std::move(apply), std::move(opts));
}

TweenId Tweens::Start(glm::vec4 from, glm::vec4 to, float duration, Apply apply, TweenOptions&& opts) {
    Tween& t = _pending.emplace_back();
    t.id = _nextId++;
    t.from = from;
    t.to = to;
    // A NaN or infinite duration becomes 0, so the tween completes on the first update past its
    // delay instead of never ending.
    t.duration = std::isfinite(duration) ? std::max(duration, 0.0f) : 0.0f;
    t.apply = std::move(apply);
    t.opts = std::move(opts);
    if (!std::isfinite(t.opts.delay) || t.opts.delay < 0) t.opts.delay = 0;
    // Zero loops would mean no run at all, so it counts as one; a negative count runs forever.
    if (t.opts.loops == 0) t.opts.loops = 1;
    return t.id;
}

void Tweens::Update(float scaledDt, float unscaledDt) {
    // A nested call would append to and erase from _tweens while an outer Step or Complete still
    // holds a reference into it.
    if (_depth > 0) {
        Log::Error("Tweens: Update called from inside a tween callback; ignored");
        return;
    }
    // Merged before stepping, so a tween started since the last update already advances by this
    // frame's step.
    for (Tween& t : _pending) _tweens.push_back(std::move(t));
    _pending.clear();

    const float scaled = std::max(scaledDt, 0.0f);
    const float unscaled = std::max(unscaledDt, 0.0f);
    ++_depth;
    // Index loop over the size at entry: tweens started meanwhile sit in _pending.
    const std::size_t count = _tweens.size();
    for (std::size_t i = 0; i < count; ++i) {
        Tween& t = _tweens[i];
        // Checked here because a callback earlier in this same pass may have killed this tween.
        if (!t.dead) Step(t, t.opts.unscaled ? unscaled : scaled);
    }
    --_depth;
    std::erase_if(_tweens, [](const Tween& t) { return t.dead; });
}

void Tweens::Step(Tween& t, float dt) {
    // Asked before anything is applied, since the callback may reach into an object that is gone;
    // such a tween ends without onComplete.
    if (t.opts.alive && !t.opts.alive()) {
        t.dead = true;
        return;
    }
    t.elapsed += dt;
    // Time past the delay is kept: with a delay of 0.2 and 0.25 elapsed, the tween is already 0.05
    // in.
    float active = t.elapsed - t.opts.delay;
    if (active < 0) return;

    const bool forever = t.opts.loops < 0;
    // A zero duration completes here even when looping forever, which also keeps the divisions
    // below from dividing by zero.
    if (t.duration <= 0 || (!forever && active >= t.duration * static_cast<float>(t.opts.loops))) {
        Complete(t);
        return;
    }
    if (forever) {
        // Keep the clock small so an endless pulse does not lose precision over a long session.
        const float period = 2 * t.duration;
        if (active >= period) {
            t.elapsed -= period * std::floor(active / period);
            active = t.elapsed - t.opts.delay;
        }
    }
    // With a duration of 0.5, 0.6 active is leg 1 at local 0.2; a yoyo runs that leg backwards and
    // eases 0.8 instead.
    const float legs = std::floor(active / t.duration);
    const float local = std::clamp(active / t.duration - legs, 0.0f, 1.0f);
    const bool backwards = t.opts.yoyo && std::fmod(legs, 2.0f) == 1.0f;
    ApplyAt(t, EaseValue(t.opts.ease, backwards ? 1 - local : local));
}

// The caller has checked alive(). Dead first, so a callback that kills this tween is a no-op.
void Tweens::Complete(Tween& t) {
    t.dead = true;
    // A yoyo with an even number of loops finishes back at `from`. An endless one completed
    // through Kill ends at `to`.
    const bool endsAtStart = t.opts.yoyo && t.opts.loops > 0 && t.opts.loops % 2 == 0;
    // Kill can arrive here outside Update; raising the depth makes a Clear from the callback mark
    // tweens dead instead of destroying the function being run.
    ++_depth;
    ApplyAt(t, endsAtStart ? 0.0f : 1.0f);
    if (t.opts.onComplete) t.opts.onComplete();
    --_depth;
}

// a*(1-e) + b*e lands exactly on a at e = 0 and on b at e = 1.
void Tweens::ApplyAt(const Tween& t, float e) {
    const glm::vec4 v = t.from * (1 - e) + t.to * e;
    // The cases follow the order of the alternatives in Apply and must change with it. An empty
    // callback is skipped, so a tween can serve as a plain timer for onComplete.
    switch (t.apply.index()) {
        case 0:
            if (auto& f = std::get<0>(t.apply)) f(v.x);
            break;
        case 1:
            if (auto& f = std::get<1>(t.apply)) f(Vector2{v.x, v.y});
            break;
        case 2:
            if (auto& f = std::get<2>(t.apply)) f(Vector3{v.x, v.y, v.z});
            break;
        case 3:
            if (auto& f = std::get<3>(t.apply)) f(Color{v.x, v.y, v.z, v.w});
            break;
        default:
            break;
    }
}

// A dead tween counts as not found, so killing twice does nothing. `pending` tells which list
// holds the result and is set only when the id is present.
Tweens::Tween* Tweens::Find(TweenId id, bool& pending) {
    for (Tween& t : _tweens) {
        if (t.id != id) continue;
        pending = false;
        return t.dead ? nullptr : &t;
    }
    for (Tween& t : _pending) {
        if (t.id != id) continue;
        pending = true;
        return t.dead ? nullptr : &t;
    }
    return nullptr;
}

void Tweens::Kill(TweenId id, bool complete) {
    bool pending = false;
    Tween* t = Find(id, pending);
    if (!t) return;
    // Completing a tween whose alive check fails falls back to a plain kill, with no callbacks.
    if (!complete || (t->opts.alive && !t->opts.alive())) {
        t->dead = true;
        return;
    }
    if (!pending) {
        Complete(*t);  // _tweens does not move while the callbacks run
        return;
    }
    // _pending may grow under the callbacks; run them from a copy that stays put. A pending tween's
    // callbacks cannot be running right now, so moving them is safe.
    Tween moved = std::move(*t);
    // Marked before the callbacks run, so they cannot find this tween again; the emptied entry
    // stays until an Update removes it.
    t->dead = true;
    Complete(moved);
}

bool Tweens::IsRunning(TweenId id) const {
    bool pending = false;
    // Find changes nothing in the runner, so casting away const is harmless here.
    return const_cast<Tweens*>(this)->Find(id, pending) != nullptr;
}

// Includes tweens still waiting out their delay or queued for the next update.
int Tweens::Count() const {
    const auto live = [](const Tween& t) { return !t.dead; };
    return static_cast<int>(std::count_if(_tweens.begin(), _tweens.end(), live) +
                            std::count_if(_pending.begin(), _pending.end(), live));
}

void Tweens::Clear() {
    if (_depth == 0) {
        _tweens.clear();
        _pending.clear();
        return;
    }
    // A callback is on the stack, so entries are only marked; Update erases them later. Tweens
    // started after this call are unaffected.
    for (Tween& t : _tweens) t.dead = true;
    for (Tween& t : _pending) t.dead = true;
}

}  // namespace platform
