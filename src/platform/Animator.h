#pragma once
// Animator: plays an AnimatorController (AnimatorController.h) on its object.
// AnimatorSystem lives here with Animator: it is the animators' registry and steps only them.
//
// Once a frame, after the late updates (AnimatorSystem::OnAnimate), every enabled animator:
//   1. takes the first transition, in file order, out of its state whose conditions hold (one per
//      frame, instant; the triggers it tested are consumed);
//   2. advances the state's clip by dt x speed x the state's speed and fires the events it passes:
//      each event once per pass, also at a loop wrap, an event at 0 also on entering the state; a dt
//      spanning many loops fires each pass's events, at most MaxPassesPerFrame passes;
//   3. sets the targets' pose: rest pose plus the clip's offsets, tint multiply through ITintable.
// An event calls CallMethod(name) on every component of its receiver (the animated object unless the
// event names a child); a name that no component takes is warned about once.
// The rest pose is taken when the animator starts or is enabled again; a value someone else writes
// between frames becomes the new rest. Disabling restores the rest pose and a white tint; enabling
// again starts over in the default state with every parameter at its default.
// Moving bodies: physics teleports a body whose transform code moves, so position tracks of a unit
// belong on a child (the "Body" the sprites hang from), never on the object with the Rigidbody2D.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AnimatorController.h"
#include "platform/Component.h"
#include "platform/Fresh.h"
#include "platform/Ref.h"
#include "platform/System.h"
#include "platform/Tintable.h"

namespace platform {

class AnimatorSystem;

enum class AnimatorUpdateMode {
    Normal,        // game time: stops when the time scale is 0
    UnscaledTime,  // real time, for interface animations that play while the game is paused
};

// An animator's place in the AnimatorSystem; a copy is not registered.
struct AnimatorLink {
    AnimatorSystem* _system = nullptr;
    int _slot = -1;
};

class Animator final : public Component, protected Fresh<AnimatorLink> {
    PLATFORM_COMPONENT(Animator)
public:
    static constexpr int MaxPassesPerFrame = 8;

    Animator() = default;
    ~Animator() override;

    // A controller of the AnimatorSystem's library, looked up when first needed; an unknown name is
    // one error line and the animator idles.
    std::string controllerName;
    float speed = 1;  // 0 pauses
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    // For controllers made in code; a later change of controllerName looks that name up instead.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const { return _controller.get(); }
    // Sizes what its first run fills (parameters, bound parts) and changes nothing else: a pool calls
    // it at load for the copies it holds, so their first start needs no memory mid-battle.
    void Prepare();

    // Parameters are the names the controller's conditions use; any other name is warned about once.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    // Stays set until a transition that tests it is taken (or ResetTrigger).
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    // Jumps to a state now (restarting it if it is the current one).
    void Play(std::string_view stateName);
    // "" while there is no controller.
    std::string_view CurrentStateName() const;
    // Passes of the current state's clip so far: 0.5 halfway through the first, 2.25 a quarter into
    // the third; a clip that does not loop stops at 1.
    float normalizedTime() const;
    bool UsesUnscaledTime() const;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

private:
    friend class AnimatorSystem;

    struct ParamValue {
        bool flag = false;
        float number = 0;
        int integer = 0;
    };
    struct Binding {
        Ref<Transform> transform;
        Ref<ITintable> tintable;
        Vector3 restPosition{0}, writtenPosition{0};
        Quaternion restRotation{1, 0, 0, 0}, writtenRotation{1, 0, 0, 0};
        Vector3 restScale{1}, writtenScale{1};
        Color writtenTint = Color::White();
        bool tintDirty = true;
        PoseDelta delta;
    };

    void Tick(float dt);
    AnimatorSystem* FindSystem() const;
    // Looks controllerName up if it changed; true when that adopted a controller.
    bool EnsureController();
    void Adopt(std::shared_ptr<const AnimatorController> controller);
    void ResetRuntime();
    void Bind();
    void RestorePose();
    void EnterState(int state);
    void EvaluateTransitions();
    void Advance(float step);
    // False when an event changed the state or stopped the animator.
    bool FireEvents(float from, float to, bool inclusive, unsigned serial);
    void Dispatch(const AnimationEvent& e);
    void ApplyPose();
    ParamValue* Param(std::string_view name, ParameterType type);
    const ParamValue* Param(std::string_view name, ParameterType type) const;
    bool ConditionHolds(const AnimatorCondition& c) const;

    std::shared_ptr<const AnimatorController> _controller;
    std::string _lookedUp;  // the controllerName the last lookup was for
    bool _active = false;   // between OnEnable and OnDisable
    bool _started = false;  // OnStart has run
    bool _bound = false;    // targets found for the current controller
    std::vector<ParamValue> _params;
    std::vector<Binding> _targets;
    int _state = -1;
    float _time = 0;  // within the clip, 0..length
    int _loops = 0;
    bool _entryPending = false;  // the next advance fires events at time 0 too
    // The last look at the state's transitions found none due, none of them waits on the clock,
    // and no parameter has been set since: the next look would find the same.
    bool _settled = false;
    unsigned _serial = 0;  // changes on every state entry and on disabling
};

class AnimatorSystem final : public System {
public:
    AnimatorSystem();
    ~AnimatorSystem() override;
    AnimatorSystem(const AnimatorSystem&) = delete;
    AnimatorSystem& operator=(const AnimatorSystem&) = delete;

    // Adds the file's controllers to the library, replacing those of the same name. A broken file is
    // refused whole: one error line naming the file, the JSON path and the problem; nothing changes.
    bool LoadAnimations(const std::string& jsonPath);
    bool LoadAnimationsText(std::string text, std::string nameForErrors);
    std::shared_ptr<const AnimatorController> FindController(std::string_view name) const;
    int ControllerCount() const { return static_cast<int>(_controllers.size()); }
    int AnimatorCount() const;  // enabled animators

    void OnAnimate(float dt) override;

private:
    friend class Animator;
    enum class Notice { UnknownController, UnhandledEvent, UnknownParameter, UnknownState, MissingTarget };
    struct Noticed {
        Notice kind;
        std::string a, b;
    };

    // True the first time (kind, a, b) comes up; logging is the caller's.
    bool FirstTime(Notice kind, std::string_view a, std::string_view b = {});
    void Register(Animator* a);
    void Unregister(Animator* a);

    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> _controllers;
    std::vector<Animator*> _animators;  // null holes while OnAnimate runs
    bool _iterating = false;
    bool _holes = false;
    std::vector<Noticed> _noticed;
};

}  // namespace platform
