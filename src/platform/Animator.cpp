/*
 * Runs animation state machines that pose objects around a remembered rest pose. AnimatorSystem
 * holds the loaded controllers by name and ticks the registered animators; a tick takes at most
 * one transition, advances the clip while firing its events, then adds up the tracks and writes
 * the result. Controllers are shared and constant, while parameters, state, clip time and bindings
 * belong to each animator. Event handlers can change the animator in mid-tick, so _serial rises on
 * each state entry, controller swap and disable, and the event loop compares it. Poses are written
 * only while bound, which takes a controller, OnStart and being enabled.
 */
#include "platform/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/ContentFile.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SlotList.h"
#include "platform/Time.h"
#include "platform/Transform.h"

namespace platform {

namespace {

std::string ObjectName(const Component* c) {
    return c->gameObject() ? Quoted(c->gameObject()->name) : std::string("(no object)");
}

// "/home/me/game/content/animations.json" reads better as "content/animations.json".
std::string ContentName(const std::string& path) {
    if (path.rfind("content/", 0) == 0) return path;
    std::size_t at = path.rfind("/content/");
    return at == std::string::npos ? path : path.substr(at + 1);
}

}  // namespace

// ---- Animator ----

Animator::~Animator() {
    // The system keeps raw pointers, so a registered animator has to leave the list before its
    // memory goes.
    if (_system) _system->Unregister(this);
}

AnimatorSystem* Animator::FindSystem() const {
    if (_system) return _system;
    Engine* e = Engine::Current();
    return e ? e->GetSystem<AnimatorSystem>() : nullptr;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    // Marks the name as dealt with, so EnsureController does not replace this controller by a
    // lookup until controllerName changes.
    _lookedUp = controllerName;
    Adopt(std::move(controller));
    if (_started && _active) Bind();
}

// Brings the controller in line with controllerName. Returns true when it adopted something, null
// included, which tells OnEnable that state and binding are already fresh.
bool Animator::EnsureController() {
    if (controllerName == _lookedUp) {
        if (_controller && _state < 0) ResetRuntime();
        return false;
    }
    if (controllerName.empty()) {
        _lookedUp.clear();
        Adopt(nullptr);
        return true;
    }
    AnimatorSystem* sys = FindSystem();
    if (!sys) return false;  // no animation in this world: try again once there is
    // Recorded before the search, so a name that is not found is not searched again on each call.
    _lookedUp = controllerName;
    std::shared_ptr<const AnimatorController> found = sys->FindController(controllerName);
    if (!found && sys->FirstTime(AnimatorSystem::Notice::UnknownController, controllerName))
        Log::Error("animator on " + ObjectName(this) + ": no animation controller named " +
                   Quoted(controllerName));
    Adopt(std::move(found));
    if (_started && _active) Bind();
    return true;
}

void Animator::Adopt(std::shared_ptr<const AnimatorController> controller) {
    // Has to come before the swap: restoring reads the channels of the controller the pose was
    // written with.
    if (_bound) RestorePose();
    _bound = false;
    _controller = std::move(controller);
    _state = -1;
    ++_serial;
    if (_controller) ResetRuntime();
}

void Animator::Prepare() {
    std::shared_ptr<const AnimatorController> c = _controller;
    if (!c && !controllerName.empty())
        if (AnimatorSystem* sys = FindSystem()) c = sys->FindController(controllerName);
    if (!c) return;
    _params.reserve(c->parameters.size());
    _targets.reserve(c->targets.size());
}

void Animator::ResetRuntime() {
    _params.assign(_controller->parameters.size(), ParamValue{});
    EnterState(_controller->defaultState);
}

void Animator::EnterState(int state) {
    _state = state;
    _time = 0;
    _loops = 0;
    // Lets the first advance fire events placed at time 0, which otherwise lie outside its window.
    _entryPending = true;
    _settled = false;
    ++_serial;
}

void Animator::OnCreate() {
    EnsureController();
}

void Animator::OnEnable() {
    // Set first, because EnsureController binds only an active animator.
    _active = true;
    _system = FindSystem();
    if (_system) _system->Register(this);
    if (!EnsureController()) {
        // Enabling again starts over: parameters set while disabled are cleared and the default
        // state is entered.
        if (_controller) ResetRuntime();
        if (_started) Bind();
    }
}

void Animator::OnStart() {
    EnsureController();
    _started = true;
    Bind();
}

void Animator::OnDisable() {
    // Works only while _bound is still set, hence the order.
    RestorePose();
    _bound = false;
    _active = false;
    ++_serial;
    if (_system) _system->Unregister(this);
    _system = nullptr;
}

void Animator::Bind() {
    // Without this the pose we wrote ourselves would be read back as the rest pose.
    if (_bound) RestorePose();
    _bound = false;
    if (!_controller) {
        _targets.clear();
        return;
    }
    const auto& targets = _controller->targets;
    _targets.resize(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        Binding& b = _targets[i];
        b = Binding{};
        Transform* t = targets[i].path.empty() ? transform() : transform()->Find(targets[i].path);
        if (!t) {
            AnimatorSystem* sys = FindSystem();
            if (sys &&
                sys->FirstTime(AnimatorSystem::Notice::MissingTarget, _controller->name, targets[i].path))
                Log::Warning("animator on " + ObjectName(this) + ": controller " + Quoted(_controller->name) +
                             " animates child " + Quoted(targets[i].path) + ", which it does not have");
            // The empty binding stays in place so that _targets keeps the controller's target
            // order; its users test for a null transform.
            continue;
        }
        b.transform = t;
        b.tintable = t->gameObject()->GetComponent<ITintable>();
        // Written starts equal to rest, so a value changed before the first pose is recognised as
        // someone else's.
        b.restPosition = b.writtenPosition = t->localPosition;
        b.restRotation = b.writtenRotation = t->localRotation;
        b.restScale = b.writtenScale = t->localScale;
    }
    _bound = true;
}

// Only what is still ours goes back: a value someone else wrote since stays theirs.
void Animator::RestorePose() {
    if (!_bound || !_controller) return;
    for (std::size_t i = 0; i < _targets.size(); ++i) {
        Binding& b = _targets[i];
        const unsigned ch = _controller->targets[i].channels;
        if (Transform* t = b.transform.get()) {
            // With rest x 2 and written x 2.5, an object still at 2.5 returns to 2, while one
            // moved to 7 stays at 7.
            if ((ch & ChannelPosition) && t->localPosition == b.writtenPosition)
                t->localPosition = b.restPosition;
            if ((ch & ChannelRotation) && t->localRotation == b.writtenRotation)
                t->localRotation = b.restRotation;
            if ((ch & ChannelScale) && t->localScale == b.writtenScale) t->localScale = b.restScale;
            b.writtenPosition = t->localPosition;
            b.writtenRotation = t->localRotation;
            b.writtenScale = t->localScale;
        }
        if (ITintable* tint = b.tintable.get();
            tint && (ch & ChannelTint) && !(b.writtenTint == Color::White())) {
            tint->SetAnimatorTint(Color::White());
            b.writtenTint = Color::White();
        }
    }
}

bool Animator::UsesUnscaledTime() const {
    return updateMode == AnimatorUpdateMode::UnscaledTime || (_controller && _controller->unscaledTime);
}

void Animator::Tick(float dt) {
    if (!_controller || !_bound || _state < 0) return;
    // A stopped clock (a paused game, for a scaled animator) stops the state machine too: a pause
    // must not run the transitions that were due, one a frame, ahead of the game.
    if (!(dt > 0)) return;
    // Transitions come first, so a state entered now advances with its own speed and clip in this
    // same tick.
    if (!_settled) EvaluateTransitions();
    const float step =
        dt * std::max(speed, 0.f) * _controller->states[static_cast<std::size_t>(_state)].speed;
    // A speed of 0 or below freezes clip time, yet the pose is still written and transitions can
    // still be taken.
    if (step > 0) Advance(step);
    // An event may have disabled us or swapped the controller.
    if (_active && _bound && _controller && _state >= 0) ApplyPose();
}

bool Animator::ConditionHolds(const AnimatorCondition& c) const {
    const ParamValue& p = _params[static_cast<std::size_t>(c.parameter)];
    switch (c.kind) {
        case ConditionKind::BoolEquals:
            return p.flag == c.flag;
        case ConditionKind::Trigger:
            return p.flag;
        case ConditionKind::FloatGreater:
            return p.number > c.number;
        case ConditionKind::FloatLess:
            return p.number < c.number;
        case ConditionKind::IntEquals:
            return p.integer == c.integer;
        case ConditionKind::IntGreater:
            return p.integer > c.integer;
        case ConditionKind::IntLess:
            return p.integer < c.integer;
    }
    return false;
}

// Takes the first transition in list order whose exit time has passed and whose conditions all
// hold, at most one per tick.
void Animator::EvaluateTransitions() {
    const AnimatorState& state = _controller->states[static_cast<std::size_t>(_state)];
    bool timed = false;
    for (int index : state.transitions) {
        const AnimatorTransition& tr = _controller->transitions[static_cast<std::size_t>(index)];
        // A flag that stays true must not restart its own state every frame; a trigger is used up.
        if (tr.to == _state && !tr.usesTrigger) continue;
        // Noted before the exit time test, because a transition still waiting for its time is the
        // reason to look again next tick.
        timed = timed || tr.exitTime >= 0;
        // Exit time counts clip lengths: 1.5 is half way through the second loop. A clip that does
        // not loop stops at 1.
        if (tr.exitTime >= 0 && normalizedTime() < tr.exitTime) continue;
        bool holds = true;
        for (const AnimatorCondition& c : tr.conditions) holds = holds && ConditionHolds(c);
        if (!holds) continue;
        // Triggers are cleared only once the whole transition is taken, so one that was set early
        // waits for the other conditions.
        for (const AnimatorCondition& c : tr.conditions)
            if (c.kind == ConditionKind::Trigger) _params[static_cast<std::size_t>(c.parameter)].flag = false;
        EnterState(tr.to);
        return;
    }
    // With no timed transition in the list, only a parameter write can change the outcome; Param
    // and EnterState clear this flag.
    _settled = !timed;
}

void Animator::Advance(float step) {
    const AnimationClip& clip = _controller->states[static_cast<std::size_t>(_state)].clip;
    const unsigned serial = _serial;
    // Copied because a handler may release the controller that clip refers to.
    const float length = clip.length;
    bool inclusive = _entryPending;
    _entryPending = false;

    if (!clip.loop) {
        const float from = _time;
        _time = std::min(length, _time + step);
        FireEvents(from, _time, inclusive, serial);
        return;
    }
    float remaining = step;
    // With length 1, time 0.9 and step 0.3, the first pass covers 0.9 to 1 and the second 0 to
    // 0.2.
    for (int pass = 1;; ++pass) {
        const float from = _time;
        const float room = length - from;
        if (remaining < room) {
            _time = from + remaining;
            FireEvents(from, _time, inclusive, serial);
            return;
        }
        _time = length;
        // Time and loops now belong to whatever the handler started, so they are left alone.
        if (!FireEvents(from, length, inclusive, serial)) return;
        _time = 0;
        ++_loops;
        remaining -= room;
        inclusive = true;
        if (pass >= MaxPassesPerFrame) {
            // A long stall: skip the rest rather than fire a burst of stale events.
            const float skipped = std::floor(remaining / length);
            // With length 0.5 and 1.7 seconds left, 3 loops are counted without events and the
            // time becomes 0.2.
            _loops += static_cast<int>(skipped);
            _time = std::min(remaining - skipped * length, length);
            return;
        }
    }
}

// Fires the events after `from` up to and including `to`, in time order; `inclusive` adds those
// exactly at `from`. Consecutive windows share a bound, so an event at 0.4 fires in 0.2 to 0.4 and
// not again in 0.4 to 0.6. False means the caller must stop, because the state it was advancing
// may no longer be current.
bool Animator::FireEvents(float from, float to, bool inclusive, unsigned serial) {
    const auto& events = _controller->states[static_cast<std::size_t>(_state)].clip.events;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const AnimationEvent& e = events[i];
        if (e.time > to) break;
        if (e.time < from || (e.time == from && !inclusive)) continue;
        Dispatch(e);
        // A handler that played another state, swapped the controller or disabled us ends the pass;
        // `events` may be gone by now.
        if (_serial != serial || !_active) return false;
    }
    return true;
}

void Animator::Dispatch(const AnimationEvent& e) {
    // Handlers may drop our controller; `e` lives in it.
    const std::shared_ptr<const AnimatorController> keep = _controller;
    // Kept for the warning, since a handler may have entered another state by then.
    const int state = _state;
    GameObject* receiver = gameObject();
    if (e.receiver != 0) {
        Transform* t = static_cast<std::size_t>(e.receiver) < _targets.size()
                           ? _targets[static_cast<std::size_t>(e.receiver)].transform.get()
                           : nullptr;
        receiver = t ? t->gameObject() : nullptr;  // a missing child was warned about at binding
    }
    if (!receiver) return;
    bool handled = false;
    const auto& components = receiver->Components();
    // The size is read again on each turn, as a handler may add components; the remaining
    // components get the call even after one has taken it.
    for (std::size_t i = 0; i < components.size(); ++i)
        if (components[i]->CallMethod(e.function)) handled = true;
    if (!handled && _system && _system->FirstTime(AnimatorSystem::Notice::UnhandledEvent, e.function)) {
        Log::Warning("animation event " + Quoted(e.function) + " (controller " + Quoted(keep->name) +
                     ", state " + Quoted(keep->states[static_cast<std::size_t>(state)].name) +
                     "): no component of " + Quoted(receiver->name) + " takes it");
    }
}

void Animator::ApplyPose() {
    const AnimationClip& clip = _controller->states[static_cast<std::size_t>(_state)].clip;
    // Tracks accumulate into the delta, so last frame's has to go first.
    for (Binding& b : _targets) b.delta = PoseDelta{};
    for (const AnimationTrack& track : clip.tracks)
        EvaluateTrack(track, _time, _targets[static_cast<std::size_t>(track.target)].delta);

    for (std::size_t i = 0; i < _targets.size(); ++i) {
        Binding& b = _targets[i];
        const unsigned ch = _controller->targets[i].channels;
        if (!ch) continue;
        if (Transform* t = b.transform.get()) {
            if (ch & ChannelPosition) {
                // A value that differs from our last write was set by other code and becomes the
                // new rest: moved to x 10 with an offset of 0.5, the object shows 10.5 and rests
                // at 10. Rotation and scale work the same way.
                if (t->localPosition != b.writtenPosition) b.restPosition = t->localPosition;
                b.writtenPosition = b.restPosition + Vector3(b.delta.offset, 0);
                t->localPosition = b.writtenPosition;
            }
            if (ch & ChannelRotation) {
                if (t->localRotation != b.writtenRotation) b.restRotation = t->localRotation;
                // The angle turns the object about its own z axis, on top of the rest rotation; at
                // 0 the rest value is reused exactly.
                b.writtenRotation =
                    b.delta.angle == 0
                        ? b.restRotation
                        : b.restRotation * glm::angleAxis(glm::radians(b.delta.angle), Vector3(0, 0, 1));
                t->localRotation = b.writtenRotation;
            }
            if (ch & ChannelScale) {
                if (t->localScale != b.writtenScale) b.restScale = t->localScale;
                b.writtenScale = b.restScale * Vector3(b.delta.scale, 1);
                t->localScale = b.writtenScale;
            }
        }
        if (ch & ChannelTint) {
            ITintable* tint = b.tintable.get();
            if (tint && (b.tintDirty || !(b.delta.tint == b.writtenTint))) {
                tint->SetAnimatorTint(b.delta.tint);
                b.writtenTint = b.delta.tint;
                b.tintDirty = false;
            }
        }
    }
}

Animator::ParamValue* Animator::Param(std::string_view name, ParameterType type) {
    EnsureController();
    _settled = false;  // a caller that asks for a parameter to write may change what holds
    return const_cast<ParamValue*>(static_cast<const Animator*>(this)->Param(name, type));
}

const Animator::ParamValue* Animator::Param(std::string_view name, ParameterType type) const {
    if (!_controller || _params.size() != _controller->parameters.size()) return nullptr;
    const int p = _controller->FindParameter(name);
    if (p >= 0 && _controller->parameters[static_cast<std::size_t>(p)].type == type)
        return &_params[static_cast<std::size_t>(p)];
    AnimatorSystem* sys = FindSystem();
    if (sys && sys->FirstTime(AnimatorSystem::Notice::UnknownParameter, _controller->name, name)) {
        // Indexed by the ParameterType value, so the order has to follow that enum.
        static constexpr const char* typeNames[] = {"bool", "trigger", "float", "int"};
        Log::Warning("animator on " + ObjectName(this) + ": controller " + Quoted(_controller->name) +
                     " has no " + typeNames[static_cast<int>(type)] + " parameter " + Quoted(name));
    }
    return nullptr;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (ParamValue* p = Param(name, ParameterType::Bool)) p->flag = value;
}
bool Animator::GetBool(std::string_view name) const {
    const ParamValue* p = Param(name, ParameterType::Bool);
    return p && p->flag;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (ParamValue* p = Param(name, ParameterType::Float)) p->number = value;
}
float Animator::GetFloat(std::string_view name) const {
    const ParamValue* p = Param(name, ParameterType::Float);
    return p ? p->number : 0.f;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (ParamValue* p = Param(name, ParameterType::Int)) p->integer = value;
}
int Animator::GetInteger(std::string_view name) const {
    const ParamValue* p = Param(name, ParameterType::Int);
    return p ? p->integer : 0;
}
// Stays set until a transition that names it is taken, ResetTrigger runs or the animator is reset;
// setting it twice before that counts once.
void Animator::SetTrigger(std::string_view name) {
    if (ParamValue* p = Param(name, ParameterType::Trigger)) p->flag = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (ParamValue* p = Param(name, ParameterType::Trigger)) p->flag = false;
}

// Enters the state without regard to transitions and keeps the parameters; naming the current
// state restarts it.
void Animator::Play(std::string_view stateName) {
    EnsureController();
    if (!_controller) return;
    const int s = _controller->FindState(stateName);
    if (s >= 0) {
        EnterState(s);
        return;
    }
    AnimatorSystem* sys = FindSystem();
    if (sys && sys->FirstTime(AnimatorSystem::Notice::UnknownState, _controller->name, stateName))
        Log::Warning("animator on " + ObjectName(this) + ": controller " + Quoted(_controller->name) +
                     " has no state " + Quoted(stateName));
}

std::string_view Animator::CurrentStateName() const {
    if (!_controller || _state < 0) return {};
    return _controller->states[static_cast<std::size_t>(_state)].name;
}

float Animator::normalizedTime() const {
    if (!_controller || _state < 0) return 0;
    const float length = _controller->states[static_cast<std::size_t>(_state)].clip.length;
    // Two finished loops and 0.25 into a clip of length 0.5 give 2.5.
    return static_cast<float>(_loops) + _time / length;
}

// ---- AnimatorSystem ----

AnimatorSystem::AnimatorSystem() : System(0) {
    _animators.reserve(256);
}

AnimatorSystem::~AnimatorSystem() {
    // Animators may outlive the system; without this their destructors would call into it.
    for (Animator* a : _animators)
        if (a) {
            a->_system = nullptr;
            a->_slot = -1;
        }
}

bool AnimatorSystem::LoadAnimations(const std::string& jsonPath) {
    std::optional<ContentFile> file = ContentFile::Load(jsonPath, ContentName(jsonPath));
    if (!file) return false;
    std::vector<std::shared_ptr<const AnimatorController>> read;
    // Controllers are read into a list of their own first, so a failed read changes none of those
    // already loaded.
    if (!ReadAnimatorControllers(*file, read)) return false;
    // A name already present is replaced, but animators holding the earlier controller keep it
    // alive through their shared pointer.
    for (auto& c : read) _controllers[c->name] = std::move(c);
    return true;
}

bool AnimatorSystem::LoadAnimationsText(std::string text, std::string nameForErrors) {
    std::optional<ContentFile> file = ContentFile::Parse(std::move(text), std::move(nameForErrors));
    if (!file) return false;
    std::vector<std::shared_ptr<const AnimatorController>> read;
    if (!ReadAnimatorControllers(*file, read)) return false;
    for (auto& c : read) _controllers[c->name] = std::move(c);
    return true;
}

std::shared_ptr<const AnimatorController> AnimatorSystem::FindController(std::string_view name) const {
    auto it = _controllers.find(name);
    return it == _controllers.end() ? nullptr : it->second;
}

int AnimatorSystem::AnimatorCount() const {
    return static_cast<int>(
        std::count_if(_animators.begin(), _animators.end(), [](Animator* a) { return a; }));
}

// Keeps a problem that recurs each frame to one log line: a combination of kind and names passes
// only the first time.
bool AnimatorSystem::FirstTime(Notice kind, std::string_view a, std::string_view b) {
    for (const Noticed& n : _noticed)
        if (n.kind == kind && n.a == a && n.b == b) return false;
    _noticed.push_back({kind, std::string(a), std::string(b)});
    return true;
}

void AnimatorSystem::Register(Animator* a) {
    if (a->_slot >= 0) return;
    SlotAdd(_animators, a, &Animator::_slot);
}

void AnimatorSystem::Unregister(Animator* a) {
    const int slot = a->_slot;
    if (slot < 0) return;
    // Closing the gap during OnAnimate could move an animator past the loop index and cost it a
    // tick, so an empty slot is left and cleaned up afterwards.
    if (_iterating) {
        _animators[static_cast<std::size_t>(slot)] = nullptr;
        _holes = true;
        a->_slot = -1;
    } else {
        SlotRemove(_animators, a, &Animator::_slot);
    }
}

void AnimatorSystem::OnAnimate(float dt) {
    const float unscaled = Time::unscaledDeltaTime();
    _iterating = true;
    // Animators enabled by an event join next frame.
    const std::size_t count = _animators.size();
    for (std::size_t i = 0; i < count; ++i)
        if (Animator* a = _animators[i]) a->Tick(a->UsesUnscaledTime() ? unscaled : dt);
    _iterating = false;
    if (!_holes) return;
    _holes = false;
    std::erase(_animators, nullptr);
    // Erasing shifted the entries, and Unregister finds an animator by its slot number.
    for (std::size_t i = 0; i < _animators.size(); ++i) _animators[i]->_slot = static_cast<int>(i);
}

}  // namespace platform
