/*
 * Drives animation controllers written as JSON through a test world and checks what comes out: the
 * state an animator is in, its place in the clip, the events it fires, the pose and tint it writes
 * and the lines it logs. The fixture hooks an animator system into the engine, so stepping the
 * world is what moves clips and decides transitions. Controllers must be loaded and named on an
 * animator before the frames that use them. Parameters, triggers and jumps are set between steps,
 * and the next step shows their effect. One test calls the track evaluation directly, and the last
 * group runs the shipped animation content against the parameters the game sets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/Animator.h"
#include "platform/GameObject.h"
#include "platform/Tintable.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

// Counts the named calls that reach it, like a game component with animation-event handlers.
class Listener : public Component {
    PLATFORM_COMPONENT(Listener)
public:
    // The one method name this listener answers to. Names are compared exactly, so a test can put
    // several listeners on one object and tell which of them an event reached.
    std::string accepts = "Ping";
    int calls = 0;
    bool deactivateOnCall = false;
    std::string playOnCall;
    // Returning true reports the call as handled; a name other than `accepts` gets the base
    // class's answer instead. The call is counted before either side effect below, so a handler
    // that switches its own object off or changes the state has still been counted once.
    bool CallMethod(std::string_view name) override {
        if (name != accepts) return Component::CallMethod(name);
        ++calls;
        if (deactivateOnCall) gameObject()->SetActive(false);
        if (!playOnCall.empty()) GetComponent<Animator>()->Play(playOnCall);
        return true;
    }
};

// Keeps the last tint handed to it. It starts out white, which is also the cleared value, so a
// test that expects white after a state ends first has to see, or cause, another tint.
class TintProbe : public Component, public ITintable {
    PLATFORM_COMPONENT(TintProbe)
public:
    Color tint = Color::White();
    void SetAnimatorTint(const Color& multiply) override { tint = multiply; }
};

// Wraps one controller body in the outer object the loader expects: name "zero" and body {...}
// give {"controllers": {"zero": {...}}}. Neither argument is escaped, so the body must be complete
// JSON and the name must hold no quotes.
std::string OneController(const std::string& name, const std::string& body) {
    return R"({"controllers": {")" + name + R"(": )" + body + "}}";
}

// A looping clip of `length` with one event.
std::string LoopWithEvent(float length, float time, const std::string& function = "Ping",
                          const std::string& extra = "") {
    // The controller is called "loop" whatever the arguments are. `extra` lands straight after the
    // opening brace, in front of "states", so a non-empty value has to bring its own trailing
    // comma. std::to_string writes six decimals: 0.25 becomes 0.250000.
    return OneController("loop", R"({)" + extra + R"("states": [{"name": "A", "clip": {"length": )" +
                                     std::to_string(length) + R"(, "loop": true, "events": [{"time": )" +
                                     std::to_string(time) + R"(, "function": ")" + function + R"("}]}}]})");
}

// Used in failure messages, hence the empty string instead of a call to back() on an empty log.
std::string LastLogLine() {
    return Log::Lines().empty() ? std::string() : Log::Lines().back().text;
}

// The system is a member of this class while the engine comes from the base, so the system is
// destroyed first. The destructor takes it out of the engine before that happens; otherwise the
// engine would be left holding a pointer to a dead system.
class AnimatorTest : public TestWorld {
protected:
    AnimatorTest() { engine.AddSystem(&animators); }
    ~AnimatorTest() override { engine.RemoveSystem(&animators); }

    // Loads add up: a test may call this several times and use the controllers of every accepted
    // text. The name "test.json" is what the error messages start with.
    bool Load(const std::string& json) { return animators.LoadAnimationsText(json, "test.json"); }
    // Makes a new object unless one is passed in; tests that need children or a rest pose in place
    // beforehand pass their own. The controller name is set after the component was added, so an
    // animator has to cope with learning it late.
    Animator* Animated(const std::string& controller, GameObject* on = nullptr) {
        GameObject* o = on ? on : Make("unit");
        auto* a = o->AddComponent<Animator>();
        a->controllerName = controller;
        return a;
    }
    // Adds another listener at each call and never reuses one, so an object can carry two for the
    // same event or one for each of several events.
    Listener* Listen(Animator* a, const std::string& name = "Ping") {
        auto* l = a->gameObject()->AddComponent<Listener>();
        l->accepts = name;
        return l;
    }

    AnimatorSystem animators;
};

// ---- clip timing and events ----

TEST_F(AnimatorTest, LoopingEventFiresOncePerPass) {
    // The clip lasts 0.25 s, and a case covers frames * dt * timeScale seconds of it. Sixty frames
    // of 1/60 s reach the event at 0.1, 0.35, 0.6 and 0.85 s, so 4 calls; at half speed only the
    // first two. An event at time 0 also fires on entry: 0, 0.25, 0.5, 0.75 and 1 s make 5, where
    // one at the clip's end gets 4. The last case asks for 100 s, or 400 passes, and is held to
    // MaxPassesPerFrame.
    struct Case {
        const char* what;
        float eventTime;
        float dt;
        int frames;
        float timeScale;
        int expected;
    };
    // The cases that land exactly on a wrap use dt 0.0625, which binary floats hold exactly: 16
    // frames add up to 1 s with no rounding, so the event at the boundary is neither missed nor
    // counted twice.
    const Case cases[] = {
        {"60 frames over 1 s", 0.1f, 1 / 60.f, 60, 1, 4},
        {"paused game", 0.1f, 1 / 60.f, 60, 0, 0},
        {"half speed", 0.1f, 1 / 60.f, 60, 0.5f, 2},
        {"one 1 s frame spanning four passes", 0.1f, 0.1f, 1, 10, 4},
        {"event at 0: on entry and at each wrap", 0.0f, 0.0625f, 16, 1, 5},
        {"event at the end of the clip", 0.25f, 0.0625f, 16, 1, 4},
        {"a 100 s frame is capped", 0.1f, 0.1f, 1, 1000, Animator::MaxPassesPerFrame},
    };
    ASSERT_TRUE(Load(LoopWithEvent(0.25f, 0.1f)));
    ASSERT_TRUE(Load(OneController("zero", R"({"states": [{"name": "A", "clip": {"length": 0.25, "loop": true,
        "events": [{"time": 0, "function": "Ping"}]}}]})")));
    ASSERT_TRUE(Load(OneController("end", R"({"states": [{"name": "A", "clip": {"length": 0.25, "loop": true,
        "events": [{"time": 0.25, "function": "Ping"}]}}]})")));
    for (const Case& c : cases) {
        Time::SetTimeScale(c.timeScale);
        // The event time picks the controller that has its event there. Comparing floats with ==
        // works here because both sides are the same literals, copied and never computed.
        Animator* a = Animated(c.eventTime == 0 ? "zero" : c.eventTime == 0.25f ? "end" : "loop");
        Listener* l = Listen(a);
        Step(c.frames, c.dt);
        EXPECT_EQ(l->calls, c.expected) << c.what;
        // Each case gets its own animator and listener, so counts start from 0. The old object
        // goes before the next case, and the frame after it has length 0 and so moves no clip.
        Destroy(a->gameObject());
        Time::SetTimeScale(1);
        Step(1, 0);
    }
}

TEST_F(AnimatorTest, UnscaledAnimatorsRunWhileTheGameIsPaused) {
    ASSERT_TRUE(Load(LoopWithEvent(0.25f, 0.1f)));
    ASSERT_TRUE(Load(OneController("ui", R"({"updateMode": "unscaled", "states": [{"name": "A",
        "clip": {"length": 0.25, "loop": true, "events": [{"time": 0.1, "function": "Ping"}]}}]})")));
    Animator* byField = Animated("loop");
    byField->updateMode = AnimatorUpdateMode::UnscaledTime;
    Animator* byContent = Animated("ui");
    Animator* scaled = Animated("loop");
    Listener* l1 = Listen(byField);
    Listener* l2 = Listen(byContent);
    Listener* l3 = Listen(scaled);
    Time::SetTimeScale(0);
    StepSeconds(1.0f);
    EXPECT_EQ(l1->calls, 4);
    EXPECT_EQ(l2->calls, 4);
    EXPECT_EQ(l3->calls, 0);
}

TEST_F(AnimatorTest, NonLoopingClipStopsAtItsEndAndFiresOnce) {
    ASSERT_TRUE(Load(OneController("once", R"({"states": [{"name": "A", "clip": {"length": 0.5,
        "events": [{"time": 0.5, "function": "Ping"}]}}]})")));
    Animator* a = Animated("once");
    Listener* l = Listen(a);
    // Forty frames of 0.05 s are 2 s, four times the clip's length. An event placed exactly at the
    // end must fire on arrival and not again while the clip is held there, and the normalized time
    // stays at 1 instead of growing.
    Step(40, 0.05f);
    EXPECT_EQ(l->calls, 1);
    EXPECT_FLOAT_EQ(a->normalizedTime(), 1.0f);
}

TEST_F(AnimatorTest, AnimatorSpeedAndStateSpeedMultiply) {
    ASSERT_TRUE(Load(OneController("fast", R"({"states": [{"name": "A", "speed": 2, "clip": {"length": 1,
        "loop": true}}]})")));
    Animator* a = Animated("fast");
    // Animator speed 0.5 times state speed 2 is 1, so 8 frames of 0.0625 s bring the 1 s clip to
    // 0.5. If only one of the two counted, the clip would stand at 0.25 or at its end.
    a->speed = 0.5f;
    Step(8, 0.0625f);
    EXPECT_NEAR(a->normalizedTime(), 0.5f, 1e-5f);
    a->speed = 0;
    Step(8, 0.0625f);
    EXPECT_NEAR(a->normalizedTime(), 0.5f, 1e-5f) << "speed 0 pauses";
}

// An event without a receiver is offered to the components of the animator's own object, and each
// one that answers gets it: both "Ping" listeners count. "Body/Gun" is a path below that object,
// and with it the root is left out even though it has a listener for "Fire". Listeners that
// decline a name cause no warning as long as another one handles it.
TEST_F(AnimatorTest, EventReachesEveryComponentOfItsReceiver) {
    ASSERT_TRUE(Load(OneController("c", R"({"states": [{"name": "A", "clip": {"length": 1, "events": [
        {"time": 0.1, "function": "Ping"}, {"time": 0.2, "function": "Fire", "receiver": "Body/Gun"}]}}]})")));
    Animator* a = Animated("c");
    Listener* first = Listen(a);
    Listener* second = Listen(a);
    Listener* rootFire = Listen(a, "Fire");
    GameObject* body = Make("Body", a->transform());
    GameObject* gun = Make("Gun", body->transform());
    auto* gunFire = gun->AddComponent<Listener>();
    gunFire->accepts = "Fire";
    Step(20, 0.05f);
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(second->calls, 1);
    EXPECT_EQ(gunFire->calls, 1);
    EXPECT_EQ(rootFire->calls, 0) << "an event with a receiver goes to that child only";
    EXPECT_EQ(Log::Count(LogLevel::Warning), 0);
}

TEST_F(AnimatorTest, UnhandledEventWarnsOncePerName) {
    ASSERT_TRUE(Load(LoopWithEvent(0.25f, 0.1f, "Nobody")));
    Animated("loop");
    Animated("loop");
    // Two animators over 2 s of a 0.25 s loop make 16 unanswered events, yet one warning. The
    // second count has no text filter, so it also rules out warnings worded differently.
    StepSeconds(2.0f);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "\"Nobody\""), 1);
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1);
}

// One frame at time scale 10 holds 1 s, enough for four calls. Each handler puts an end to that on
// the first: one by deactivating its own object, the other by playing "B". What is left of the
// frame is dropped and not spent on the new state, which is why "B" still stands at 0.
TEST_F(AnimatorTest, HandlerThatStopsTheAnimatorEndsThePass) {
    ASSERT_TRUE(Load(OneController("c", R"({"states": [
        {"name": "A", "clip": {"length": 0.25, "loop": true, "events": [{"time": 0.1, "function": "Ping"}]}},
        {"name": "B", "clip": {"length": 1}}]})")));
    Animator* off = Animated("c");
    Listen(off)->deactivateOnCall = true;
    Animator* jumper = Animated("c");
    Listen(jumper)->playOnCall = "B";
    Time::SetTimeScale(10);
    Step(1, 0.1f);  // four passes' worth
    EXPECT_EQ(off->gameObject()->GetComponent<Listener>()->calls, 1);
    EXPECT_EQ(jumper->gameObject()->GetComponent<Listener>()->calls, 1);
    EXPECT_EQ(jumper->CurrentStateName(), "B");
    EXPECT_EQ(jumper->normalizedTime(), 0.0f) << "the new state starts next frame";
}

// ---- state machine ----

const char* FlagsAndTriggers = R"({"controllers": {"m": {
    "defaultState": "Idle",
    "states": [
        {"name": "Idle", "clip": {"length": 1, "loop": true}},
        {"name": "Walk", "clip": {"length": 1, "loop": true}},
        {"name": "Hit", "clip": {"length": 0.2}},
        {"name": "Attack", "clip": {"length": 0.3}},
        {"name": "Twice", "clip": {"length": 0.2, "loop": true}}],
    "transitions": [
        {"from": "any", "to": "Hit", "conditions": [{"trigger": "Hit"}]},
        {"from": "Walk", "to": "Attack", "conditions": [{"trigger": "Attack"}]},
        {"from": ["Idle", "Walk"], "to": "Twice", "conditions": [{"int": "Mode", "equals": 2}]},
        {"from": "Idle", "to": "Walk", "conditions": [{"bool": "Walk"}, {"float": "Speed", "greater": 0.5}]},
        {"from": "any", "to": "Walk", "conditions": [{"bool": "Walk", "equals": true}, {"float": "Speed", "greater": 0.5}]},
        {"from": "Walk", "to": "Idle", "conditions": [{"bool": "Walk", "equals": false}]},
        {"from": ["Hit", "Attack"], "to": "Idle", "exitTime": 1},
        {"from": "Twice", "to": "Idle", "exitTime": 2}]}}})";

// Idle leads to Walk only when the bool is set and Speed is above 0.5, so the bool alone changes
// nothing. Once in Walk, the transition from "any" to Walk holds in every further frame. It must
// not re-enter the state, or the clip would be stuck near its start; the growing normalized time
// shows that it does not.
TEST_F(AnimatorTest, FlagDrivenTransitionAndBack) {
    ASSERT_TRUE(Load(FlagsAndTriggers));
    Animator* a = Animated("m");
    Step();
    EXPECT_EQ(a->CurrentStateName(), "Idle");
    a->SetBool("Walk", true);
    Step();
    EXPECT_EQ(a->CurrentStateName(), "Idle") << "every condition must hold";
    a->SetFloat("Speed", 1);
    Step();
    EXPECT_EQ(a->CurrentStateName(), "Walk");
    const float t = a->normalizedTime();
    Step(3);
    EXPECT_GT(a->normalizedTime(), t) << "a flag that stays true does not restart its own state";
    EXPECT_TRUE(a->GetBool("Walk"));
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 1);
    a->SetBool("Walk", false);
    Step();
    EXPECT_EQ(a->CurrentStateName(), "Idle");
}

// A trigger stays set until a transition takes it, and is then cleared. Unlike a flag, it may also
// lead from a state to itself.
TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionThatUsesIt) {
    ASSERT_TRUE(Load(FlagsAndTriggers));
    Animator* a = Animated("m");
    Step();
    a->SetTrigger("Hit");
    Step();
    EXPECT_EQ(a->CurrentStateName(), "Hit");
    Step(3, 0.05f);
    a->SetTrigger("Hit");
    // The frame that takes the transition also advances the new state: 0.05 s of the 0.2 s clip is
    // 0.25. Without the restart the clip would already have run for at least 0.2 s and stand at 1.
    Step(1, 0.05f);
    EXPECT_EQ(a->CurrentStateName(), "Hit");
    EXPECT_NEAR(a->normalizedTime(), 0.25f, 1e-5f) << "a trigger restarts its own state";
    Step(10, 0.05f);
    EXPECT_EQ(a->CurrentStateName(), "Idle");
    // Half a second more in Idle. A trigger that was still set would send the animator back to Hit
    // through the "any" transition.
    Step(10, 0.05f);
    EXPECT_EQ(a->CurrentStateName(), "Idle") << "the trigger was used up";

    a->SetTrigger("Attack");  // only Walk leads to Attack
    Step(5);
    EXPECT_EQ(a->CurrentStateName(), "Idle");
    a->SetBool("Walk", true);
    a->SetFloat("Speed", 1);
    Step();
    EXPECT_EQ(a->CurrentStateName(), "Walk");
    // Walk was entered in the frame before; the trigger set back in Idle is taken in this one.
    // Transitions that follow from each other are thus spread over frames here.
    Step();
    EXPECT_EQ(a->CurrentStateName(), "Attack") << "an unused trigger stays set until a transition uses it";

    Step(30);
    a->SetBool("Walk", false);
    Step(2);
    a->SetTrigger("Attack");
    // Set and reset come between the same two frames, so no transition gets to see the trigger,
    // and the animator stays in Walk once the flag leads it there.
    a->ResetTrigger("Attack");
    a->SetBool("Walk", true);
    Step(3);
    EXPECT_EQ(a->CurrentStateName(), "Walk");
}

// An exit time counts passes of the clip. Attack lasts 0.3 s: after 5 frames of 0.05 s it is at
// 0.25 s and stays, the sixth frame reaches the end and the seventh leaves.
TEST_F(AnimatorTest, ExitTimeTransitionsWaitForTheirPass) {
    ASSERT_TRUE(Load(FlagsAndTriggers));
    Animator* a = Animated("m");
    Step();
    a->Play("Attack");
    Step(5, 0.05f);
    EXPECT_EQ(a->CurrentStateName(), "Attack");
    Step(2, 0.05f);
    EXPECT_EQ(a->CurrentStateName(), "Idle") << "leaves on the frame after the clip ends";

    a->SetInteger("Mode", 2);
    Step(1, 0.05f);
    EXPECT_EQ(a->CurrentStateName(), "Twice");
    // Mode has to change before the state ends. With the value 2 left in place, Idle would lead
    // straight back to Twice and the last check could not hold.
    a->SetInteger("Mode", 0);
    // The entry frame already used 0.05 s, so 7 more bring the state to 0.4 s, exactly two passes
    // of its 0.2 s clip. It leaves in a later frame, as Attack did.
    Step(7, 0.05f);
    EXPECT_EQ(a->CurrentStateName(), "Twice") << "a looping state with exitTime 2 plays two passes";
    Step(2, 0.05f);
    EXPECT_EQ(a->CurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, PlayJumpsAndFiresTheEntryEvent) {
    ASSERT_TRUE(Load(OneController("c", R"({"states": [
        {"name": "Idle", "clip": {"length": 1, "loop": true}},
        {"name": "Throw", "clip": {"length": 0.25, "loop": true, "events": [{"time": 0, "function": "Ping"}]}}]})")));
    Animator* a = Animated("c");
    Listener* l = Listen(a);
    Step(3);
    // Play acts at once: name and time change before the next frame. The event at time 0 does not
    // fire inside the call but in the frame that follows, so calling Play does not run handlers on
    // the spot.
    a->Play("Throw");
    EXPECT_EQ(a->CurrentStateName(), "Throw");
    EXPECT_EQ(a->normalizedTime(), 0.0f);
    Step();
    EXPECT_EQ(l->calls, 1);
    Step(2, 0.05f);
    a->Play("Throw");
    Step();
    EXPECT_EQ(l->calls, 2) << "playing the current state restarts it";

    // An unknown state leaves the current one running, and asking for it twice gives a single
    // warning.
    a->Play("Nope");
    a->Play("Nope");
    EXPECT_EQ(a->CurrentStateName(), "Throw");
    EXPECT_EQ(Log::Count(LogLevel::Warning, "no state \"Nope\""), 1);
}

// A parameter has one kind, fixed by the conditions that use it. Setting "Walk" as a trigger is
// refused with a warning that names the kind, and the bool of that name stays false. An unknown
// parameter reads as false, and neither repeated writes nor the read add to its one warning.
TEST_F(AnimatorTest, UnknownParameterIsWarnedAboutOnce) {
    ASSERT_TRUE(Load(FlagsAndTriggers));
    Animator* a = Animated("m");
    for (int i = 0; i < 5; ++i) a->SetBool("Jump", true);
    a->SetTrigger("Walk");  // a bool, not a trigger
    EXPECT_FALSE(a->GetBool("Jump"));
    EXPECT_EQ(Log::Count(LogLevel::Warning, "\"Jump\""), 1);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "trigger parameter \"Walk\""), 1);
    EXPECT_FALSE(a->GetBool("Walk"));
}

TEST_F(AnimatorTest, DisabledAnimatorsStandStillAndStartOverWhenEnabled) {
    ASSERT_TRUE(Load(FlagsAndTriggers));
    ASSERT_TRUE(Load(LoopWithEvent(0.25f, 0.1f)));
    Animator* a = Animated("m");
    Animator* looping = Animated("loop");
    Listener* l = Listen(looping);
    Step();
    a->SetBool("Walk", true);
    a->SetFloat("Speed", 1);
    Step();
    ASSERT_EQ(a->CurrentStateName(), "Walk");
    a->gameObject()->SetActive(false);
    looping->SetEnabled(false);
    // Deactivating the object and disabling the component both take the animator out of the
    // system, so neither is visited during the second that follows.
    EXPECT_EQ(animators.AnimatorCount(), 0);
    StepSeconds(1.0f);
    EXPECT_EQ(l->calls, 0);
    a->gameObject()->SetActive(true);
    // Checked before any further frame: switching the object on again is itself what puts the
    // animator into its default state with fresh parameters.
    EXPECT_EQ(a->CurrentStateName(), "Idle");
    EXPECT_FALSE(a->GetBool("Walk")) << "parameters go back to their defaults";
    looping->SetEnabled(true);
    // Half a second of the 0.25 s loop passes the event at 0.1 and 0.35 s, which makes the two
    // calls.
    StepSeconds(0.5f);
    EXPECT_EQ(l->calls, 2);
}

// Values set before the first frame must survive the start of the animator, although starting over
// after a disable resets them. They also count at once: that same frame goes on from the default
// Idle to Walk.
TEST_F(AnimatorTest, ParametersSetBeforeTheFirstFrameAreKept) {
    ASSERT_TRUE(Load(FlagsAndTriggers));
    GameObject* o = Make("unit");
    auto* a = o->AddComponent<Animator>();  // enabled before it knows its controller, as builders do it
    a->controllerName = "m";
    a->SetBool("Walk", true);
    a->SetFloat("Speed", 1);
    Step();
    EXPECT_EQ(a->CurrentStateName(), "Walk");
}

TEST_F(AnimatorTest, InstantiatedCopiesAnimateOnTheirOwn) {
    ASSERT_TRUE(Load(LoopWithEvent(0.25f, 0.1f)));
    // The template lives in the engine's template scene and is not animated, so its listener stays
    // at 0. Each copy takes over the controller name but keeps its own clip time and its own
    // listener, hence 4 calls apiece in 1 s.
    GameObject* tmpl = engine.Templates().CreateObject("tmpl");
    tmpl->AddComponent<Animator>()->controllerName = "loop";
    tmpl->AddComponent<Listener>();
    GameObject* a = Instantiate(tmpl);
    GameObject* b = Instantiate(tmpl);
    StepSeconds(1.0f);
    EXPECT_EQ(a->GetComponent<Listener>()->calls, 4);
    EXPECT_EQ(b->GetComponent<Listener>()->calls, 4);
    EXPECT_EQ(tmpl->GetComponent<Listener>()->calls, 0);
}

// Two animators share the missing name and still log one error. Setting a parameter and playing a
// state on such an animator must do no harm and add no further error; its state name reads as
// empty.
TEST_F(AnimatorTest, UnknownControllerIsOneErrorAndTheAnimatorIdles) {
    Animator* a = Animated("nope");
    Animated("nope");
    StepSeconds(0.5f);
    a->SetBool("Walk", true);
    a->Play("Idle");
    EXPECT_EQ(a->CurrentStateName(), "");
    EXPECT_EQ(Log::Count(LogLevel::Error), 1);
    EXPECT_EQ(Log::Count(LogLevel::Error, "\"nope\""), 1);
}

// ---- pose ----

TEST_F(AnimatorTest, TracksOffsetTheRestPoseAndLeavingRestoresIt) {
    ASSERT_TRUE(Load(OneController("c", R"({"states": [
        {"name": "Bob", "clip": {"length": 1, "loop": true, "tracks": [
            {"type": "bob", "amplitude": 1, "frequency": 1},
            {"type": "rotate", "target": "Body/Hand", "from": 0, "to": 90},
            {"type": "squash", "amount": [0.5, -0.5], "frequency": 1}]}},
        {"name": "Still", "clip": {"length": 1, "loop": true}}]})")));
    GameObject* o = Make("unit");
    o->transform()->localPosition = {3, 2, 0};
    o->transform()->localScale = {2, 2, 1};
    GameObject* body = Make("Body", o->transform());
    GameObject* hand = Make("Hand", body->transform());
    Animator* a = Animated("c", o);
    // 0.25 s at frequency 1 puts the sines at their peak. Bob adds 1 to the rest height 2, giving
    // 3. Squash multiplies the rest scale 2 by 1.5 and by 0.5, giving 3 and 1. The rotation is a
    // quarter of the way to 90 degrees: 22.5.
    Step(4, 0.0625f);  // a quarter cycle
    EXPECT_NEAR(o->transform()->localPosition.y, 3.f, 1e-4f);
    EXPECT_NEAR(o->transform()->localPosition.x, 3.f, 1e-6f);
    EXPECT_NEAR(o->transform()->localScale.x, 3.f, 1e-4f);
    EXPECT_NEAR(o->transform()->localScale.y, 1.f, 1e-4f);
    EXPECT_NEAR(hand->transform()->LocalEulerAngles().z, 22.5f, 1e-3f);
    EXPECT_EQ(body->transform()->localRotation, Quaternion(1, 0, 0, 0)) << "only the named child turns";

    // The new state has no tracks, so whatever the old one moved has to return to its rest pose.
    // The comparisons are exact because the stored rest values are put back, not offsets
    // subtracted again, which could leave rounding behind.
    a->Play("Still");
    Step(2, 0.0625f);
    EXPECT_EQ(o->transform()->localPosition, Vector3(3, 2, 0));
    EXPECT_EQ(o->transform()->localScale, Vector3(2, 2, 1));
    EXPECT_EQ(hand->transform()->localRotation, Quaternion(1, 0, 0, 0));

    a->Play("Bob");
    Step(4, 0.0625f);
    // A position written from outside while a track is running becomes the new rest position; the
    // offset applied before must not be subtracted from it. At half a cycle the bob is 0, so y
    // shows the new rest height 2.
    o->transform()->localPosition = {5, 2, 0};  // game code places the object
    Step(4, 0.0625f);
    EXPECT_NEAR(o->transform()->localPosition.x, 5.f, 1e-6f);
    EXPECT_NEAR(o->transform()->localPosition.y, 2.f, 1e-4f) << "half a cycle later, back at the new rest";
    // Three quarters into the cycle the offsets are at their opposite extreme, so disabling here
    // has something to undo.
    Step(4, 0.0625f);
    a->SetEnabled(false);
    EXPECT_EQ(o->transform()->localPosition, Vector3(5, 2, 0)) << "disabling restores the rest pose";
    EXPECT_EQ(o->transform()->localScale, Vector3(2, 2, 1));
}

TEST_F(AnimatorTest, TintAndFadeReachTheTintableAndClearWhenDone) {
    ASSERT_TRUE(Load(OneController("c", R"({"states": [
        {"name": "Flash", "clip": {"length": 1, "tracks": [
            {"type": "tint", "to": [1, 0, 0]},
            {"type": "fade", "to": 0, "start": 0.5}]}},
        {"name": "Still", "clip": {"length": 1}}]})")));
    Animator* a = Animated("c");
    auto* probe = a->gameObject()->AddComponent<TintProbe>();
    // At 0.5 s the tint is halfway from white to red, so green is 0.5, while the fade is only
    // about to start and alpha is still 1. At 0.75 s green is down to 0.25 and the fade, which
    // runs from 0.5 to 1 s, is at its own halfway point.
    Step(8, 0.0625f);
    EXPECT_NEAR(probe->tint.g, 0.5f, 1e-5f);
    EXPECT_NEAR(probe->tint.a, 1.f, 1e-5f);
    Step(4, 0.0625f);
    EXPECT_NEAR(probe->tint.g, 0.25f, 1e-5f);
    EXPECT_NEAR(probe->tint.a, 0.5f, 1e-5f);
    a->Play("Still");
    Step();
    EXPECT_EQ(probe->tint, Color::White()) << "a state without tint tracks clears the tint";
    a->Play("Flash");
    Step(8, 0.0625f);
    a->SetEnabled(false);
    EXPECT_EQ(probe->tint, Color::White());
}

// A track whose target does not exist is skipped. It must not fall back to the animator's own
// object, which therefore stays at the origin, and the second animator with the same gap adds no
// warning.
TEST_F(AnimatorTest, MissingChildTargetIsWarnedAboutOnce) {
    ASSERT_TRUE(Load(OneController("c", R"({"states": [{"name": "A", "clip": {"length": 1, "loop": true,
        "tracks": [{"type": "bob", "target": "Body", "amplitude": 1}]}}]})")));
    Animator* a = Animated("c");
    Animated("c");
    StepSeconds(0.5f);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "\"Body\""), 1);
    EXPECT_EQ(a->transform()->localPosition, Vector3(0, 0, 0));
}

TEST(AnimationTrack, ShapesOverTheTrack) {
    // Gives each track the range 0 to 1 s, so the times in the table below can be read as
    // fractions unless a track narrows its range.
    auto track = [](TrackType type) {
        AnimationTrack t;
        t.type = type;
        t.start = 0;
        t.end = 1;
        return t;
    };
    AnimationTrack recoil = track(TrackType::Recoil);
    recoil.vTo = {0, -2};
    recoil.attack = 0.25f;
    AnimationTrack pulse = track(TrackType::Squash);
    pulse.vTo = {0.5f, -0.5f};
    AnimationTrack scale = track(TrackType::Scale);
    scale.vFrom = {1, 1};
    scale.vTo = {2, 3};
    scale.pingPong = true;
    AnimationTrack late = track(TrackType::Fade);
    late.start = 0.5f;
    late.fFrom = 1;
    late.fTo = 0;
    AnimationTrack swing = track(TrackType::Rotate);
    // At 2 cycles per second a cycle takes 0.5 s, exactly the track's length. The peak is thus at
    // 0.125 s and the trough at 0.375 s, and 0.6 s lies after the end, where the angle is back to
    // 0.
    swing.oscillate = true;
    swing.amplitude = 10;
    swing.frequency = 2;
    swing.ease = Ease::InOutSine;
    swing.end = 0.5f;

    auto offsetY = [](const PoseDelta& d) { return d.offset.y; };
    auto scaleX = [](const PoseDelta& d) { return d.scale.x; };
    auto scaleY = [](const PoseDelta& d) { return d.scale.y; };
    auto alpha = [](const PoseDelta& d) { return d.tint.a; };
    auto angle = [](const PoseDelta& d) { return d.angle; };
    // Rows refer to the tracks above instead of copying them, so those must outlive the table. The
    // readers capture nothing, which is what lets them convert to plain function pointers.
    struct Row {
        const char* what;
        const AnimationTrack& t;
        float time;
        float (*read)(const PoseDelta&);
        float expected;
    };
    const Row rows[] = {
        {"recoil at rest before the kick", recoil, 0, offsetY, 0},
        {"recoil fully out at the end of the attack", recoil, 0.25f, offsetY, -2},
        {"recoil back at rest at the end", recoil, 1, offsetY, 0},
        {"recoil held at rest after its end", recoil, 3, offsetY, 0},
        {"pulse peaks halfway", pulse, 0.5f, scaleY, 0.5f},
        {"pulse is over at the end", pulse, 1, scaleX, 1},
        {"ping-pong reaches `to` halfway", scale, 0.5f, scaleY, 3},
        {"ping-pong is back at `from` at the end", scale, 1, scaleX, 1},
        {"a late track holds `from` before it starts", late, 0.25f, alpha, 1},
        {"a late track halfway", late, 0.75f, alpha, 0.5f},
        {"a late track holds `to` after it", late, 2, alpha, 0},
        {"a swing starts at rest", swing, 0, angle, 0},
        {"a swing peaks a quarter cycle in", swing, 0.125f, angle, 10},
        {"a swing troughs three quarters in", swing, 0.375f, angle, -10},
        {"a swing is silent after its end", swing, 0.6f, angle, 0},
    };
    for (const Row& r : rows) {
        // A fresh delta for each row keeps one track's result out of the next.
        PoseDelta d;
        EvaluateTrack(r.t, r.time, d);
        EXPECT_NEAR(r.read(d), r.expected, 1e-4f) << r.what;
    }
}

// ---- content ----

TEST_F(AnimatorTest, MalformedContentIsOneErrorAndTheFileIsRefused) {
    struct Case {
        const char* what;
        std::string json;
        const char* error;
    };
    const std::string good = R"("good": {"states": [{"name": "A", "clip": {"length": 1}}]})";
    // Puts a valid controller in front of the bad one. The loader has read something usable by the
    // time it meets the error, so a controller count of 0 shows that a file is taken as a whole or
    // not at all.
    auto withBad = [&](const std::string& bad) {
        return R"({"controllers": {)" + good + R"(, "bad": )" + bad + "}}";
    };
    const Case cases[] = {
        {"broken JSON", R"({"controllers": {"a": )", "test.json: line 1, column"},
        {"unknown track", withBad(R"({"states": [{"name": "A", "clip": {"length": 1}}, {"name": "B",
            "clip": {"tracks": [{"type": "wobble"}]}}]})"),
         "test.json: controllers.bad.states[1].clip.tracks[0].type: unknown track \"wobble\""},
        {"unknown easing", withBad(R"({"states": [{"name": "A", "clip": {"tracks": [
            {"type": "fade", "to": 0, "ease": "bouncy"}]}}]})"),
         "controllers.bad.states[0].clip.tracks[0].ease: unknown easing \"bouncy\""},
        {"misspelt field", withBad(R"({"states": [{"name": "A", "clip": {"tracks": [
            {"type": "bob", "amplitude": 1, "frequncy": 2}]}}]})"),
         "controllers.bad.states[0].clip.tracks[0].frequncy: unknown field \"frequncy\""},
        {"missing value", withBad(R"({"states": [{"name": "A", "clip": {"tracks": [{"type": "tint"}]}}]})"),
         "controllers.bad.states[0].clip.tracks[0].to: missing"},
        {"event after the end", withBad(R"({"states": [{"name": "A", "clip": {"length": 0.25,
            "events": [{"time": 0.5, "function": "Fire"}]}}]})"),
         "controllers.bad.states[0].clip.events[0].time: expected a number from 0 to 0.25"},
        {"transition to nowhere", withBad(R"({"states": [{"name": "A", "clip": {}}],
            "transitions": [{"from": "A", "to": "Nope", "exitTime": 1}]})"),
         "controllers.bad.transitions[0].to: no state named \"Nope\""},
        {"transition that can never be decided", withBad(R"({"states": [{"name": "A", "clip": {}},
            {"name": "B", "clip": {}}], "transitions": [{"from": "A", "to": "B"}]})"),
         "controllers.bad.transitions[0]: a transition needs conditions or an exitTime"},
        {"one name, two kinds", withBad(R"({"states": [{"name": "A", "clip": {}}, {"name": "B", "clip": {}}],
            "transitions": [{"from": "A", "to": "B", "conditions": [{"bool": "Hit"}]},
                            {"from": "B", "to": "A", "conditions": [{"trigger": "Hit"}]}]})"),
         "controllers.bad.transitions[1].conditions[0].trigger: parameter \"Hit\" is used as a bool "
         "elsewhere"},
        {"unknown default state", withBad(R"({"defaultState": "B", "states": [{"name": "A", "clip": {}}]})"),
         "controllers.bad.defaultState: no state named \"B\""},
        {"duplicate state", withBad(R"({"states": [{"name": "A", "clip": {}}, {"name": "A", "clip": {}}]})"),
         "controllers.bad.states[1].name: a second state named \"A\""},
        {"no states", withBad(R"({"states": []})"),
         "controllers.bad.states: a controller needs at least one state"},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that the counts belong to it alone. The first count allows a
        // single error of any wording, the second demands the expected path and problem.
        Log::Clear();
        EXPECT_FALSE(Load(c.json)) << c.what;
        EXPECT_EQ(Log::Count(LogLevel::Error), 1) << c.what;
        EXPECT_EQ(Log::Count(LogLevel::Error, c.error), 1) << c.what << "\n  got: " << LastLogLine();
        EXPECT_EQ(animators.ControllerCount(), 0) << c.what << ": nothing of a refused file is kept";
    }
}

TEST_F(AnimatorTest, ShippedAnimationsLoad) {
    ASSERT_TRUE(animators.LoadAnimations(testing_support::ContentDir() + "/animations.json"))
        << LastLogLine();
    EXPECT_EQ(Log::Count(LogLevel::Error), 0);
    for (const char* name : {"cannon", "walker", "shooter", "castle", "gate", "ui_pulse", "ui_pop"})
        EXPECT_NE(animators.FindController(name), nullptr) << name;
    EXPECT_TRUE(animators.FindController("ui_pulse")->unscaledTime);
    EXPECT_TRUE(animators.FindController("ui_pop")->unscaledTime);

    // The failing load below must log its own single error and return false.
    Log::Clear();
    EXPECT_FALSE(animators.LoadAnimations(testing_support::ContentDir() + "/no_such_file.json"));
    EXPECT_EQ(Log::Count(LogLevel::Error, "content/no_such_file.json: cannot open"), 1);
}

class ShippedAnimations : public AnimatorTest {
protected:
    // EXPECT and not ASSERT: the fatal form returns from the function it is in, which a
    // constructor does not allow.
    ShippedAnimations() {
        EXPECT_TRUE(animators.LoadAnimations(testing_support::ContentDir() + "/animations.json"));
    }
    // A unit as the builders make it: the sprites hang from "Body".
    Animator* Unit(const std::string& controller) {
        GameObject* o = Make("unit");
        Make("Body", o->transform())->AddComponent<TintProbe>();
        return Animated(controller, o);
    }
};

TEST_F(ShippedAnimations, CannonThrowsEveryPointSixSecondsWhilePressed) {
    Animator* cannon = Animated("cannon");
    Listener* throws = Listen(cannon, "ThrowCharacter");
    Step();
    cannon->SetBool("IsPressed", true);
    // The fifth throw comes at 2.5 s and the sixth would be due at 3.1 s, so 3 s of pressing give
    // 5. Releasing the button ends the throws and returns the cannon to its exact rest position.
    StepSeconds(3.0f);
    EXPECT_EQ(throws->calls, 5);  // at 0.1, 0.7, 1.3, 1.9 and 2.5 s
    cannon->SetBool("IsPressed", false);
    StepSeconds(1.0f);
    EXPECT_EQ(throws->calls, 5);
    EXPECT_EQ(cannon->CurrentStateName(), "Idle");
    EXPECT_EQ(cannon->transform()->localPosition, Vector3(0, 0, 0));
}

TEST_F(ShippedAnimations, ShooterFiresOncePerAttackAndLooksForTargetsWhileIdle) {
    Animator* a = Unit("shooter");
    Listener* fire = Listen(a, "Fire");
    Listener* look = Listen(a, "CheckForVisibleTargets");
    StepSeconds(1.0f);
    EXPECT_EQ(look->calls, 5);
    a->SetTrigger("Attack");
    Step();
    EXPECT_EQ(a->CurrentStateName(), "Shoot");
    a->SetTrigger("Attack");  // a second attack while the first is in flight waits its turn
    // The second trigger was set while Shoot was running. It stays pending, starts another shot
    // once the first allows it, and both are over within this second.
    StepSeconds(1.0f);
    EXPECT_EQ(fire->calls, 2);
    EXPECT_EQ(a->CurrentStateName(), "Idle");
    a->SetBool("Walk", true);
    Step();
    EXPECT_EQ(a->CurrentStateName(), "Walk");
}

TEST_F(ShippedAnimations, WalkerAndCastleFollowTheGamesParameters) {
    Animator* w = Unit("walker");
    Step();
    w->SetBool("Walk", true);
    Step();
    EXPECT_EQ(w->CurrentStateName(), "Walk");
    w->SetTrigger("Attack");
    Step();
    EXPECT_EQ(w->CurrentStateName(), "Attack");
    // The attack ends by itself, and since the Walk flag was never cleared the walker is walking
    // again within half a second.
    StepSeconds(0.5f);
    EXPECT_EQ(w->CurrentStateName(), "Walk");
    w->SetTrigger("Hit");
    w->SetTrigger("Death");
    // Both triggers are pending at once. Whatever order they are taken in, the walker must end in
    // Death and stay there, with the fade complete and held: alpha is 0 at the end.
    StepSeconds(1.5f);
    EXPECT_EQ(w->CurrentStateName(), "Death");
    EXPECT_NEAR(w->transform()->Find("Body")->gameObject()->GetComponent<TintProbe>()->tint.a, 0.f, 1e-5f);

    // The castle's clips move its Art, never the object its collider is on.
    Animator* castle = Animated("castle");
    auto* probe = Make("Art", castle->transform())->AddComponent<TintProbe>();
    Step();
    castle->SetTrigger("Hit");
    // Looks while the hit is still playing, so the probe has left white. That gives the check for
    // white after the return to Idle its meaning.
    Step(5);
    EXPECT_EQ(castle->CurrentStateName(), "Hit");
    EXPECT_LT(probe->tint.g, 1.f);
    StepSeconds(0.5f);
    EXPECT_EQ(castle->CurrentStateName(), "Idle");
    EXPECT_EQ(probe->tint, Color::White());
    castle->SetTrigger("Death");
    Step();
    // State and trigger names need not agree: the trigger is "Death", the state it leads to is
    // "Destroyed".
    EXPECT_EQ(castle->CurrentStateName(), "Destroyed");
}

}  // namespace
