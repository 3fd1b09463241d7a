/*
 * Runs coroutines and delayed method calls against a stepped test world and checks when they fire.
 * A Ticker component on one object leaves its evidence in marks and pings, which the tests read
 * after advancing the clock. Routines write marks after each wait, while Invoke reaches Ping by
 * name through CallMethod.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "platform/Time.h"
#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

class Ticker : public Component {
    PLATFORM_COMPONENT(Ticker)
public:
    std::vector<float> marks;
    int pings = 0;

    Routine EverySecond(int n) {
        for (int i = 0; i < n; ++i) {
            co_await WaitSeconds(1);
            // Records the game time at which the wait ended, so a test can check when it resumed
            // as well as how often.
            marks.push_back(Time::time());
        }
    }
    Routine Inner() {
        co_await WaitSeconds(0.5f);
        marks.push_back(-1);
    }
    Routine Outer() {
        co_await Inner();
        marks.push_back(-2);
    }
    void Ping() { ++pings; }
    // Names not handled here go on to the base class; "Missing" takes that path and must end in
    // one warning.
    bool CallMethod(std::string_view name) override {
        if (name == "Ping") return Ping(), true;
        return Component::CallMethod(name);
    }
};

class Timing : public TestWorld {
protected:
    Ticker* ticker = Make("t")->AddComponent<Ticker>();
};

TEST_F(Timing, RoutineWaitsInScaledTime) {
    Time::SetTimeScale(2);
    ticker->StartRoutine(ticker->EverySecond(2));
    StepSeconds(0.45f);  // 0.9 s of game time
    EXPECT_TRUE(ticker->marks.empty());
    StepSeconds(0.6f);  // 2.1 s of game time
    ASSERT_EQ(ticker->marks.size(), 2u);
    // A wait ends on a frame, not at the exact second, so the mark may lie slightly off 1.0.
    EXPECT_NEAR(ticker->marks[0], 1.0, 1.f / 30);
}

TEST_F(Timing, NothingWaitsOutAtTimeScaleZero) {
    Time::SetTimeScale(0);
    ticker->StartRoutine(ticker->EverySecond(1));
    ticker->Invoke("Ping", 0.1f);
    StepSeconds(3);
    EXPECT_TRUE(ticker->marks.empty());
    EXPECT_EQ(ticker->pings, 0);
    Time::SetTimeScale(1);
    StepSeconds(1.1f);
    EXPECT_EQ(ticker->marks.size(), 1u);
    EXPECT_EQ(ticker->pings, 1);
}

TEST_F(Timing, RoutinesStopWithTheirObject) {
    RoutineId id = ticker->StartRoutine(ticker->EverySecond(5));
    StepSeconds(1.05f);
    EXPECT_EQ(ticker->marks.size(), 1u);
    ticker->gameObject()->SetActive(false);
    EXPECT_FALSE(engine.scheduler().IsRunning(id));
    // Reactivating must not revive the routine: three more seconds would otherwise add marks.
    ticker->gameObject()->SetActive(true);
    StepSeconds(3);
    EXPECT_EQ(ticker->marks.size(), 1u) << "deactivation ends a routine for good";
    EXPECT_EQ(ticker->StartRoutine(ticker->EverySecond(1)) != 0, true);
    Destroy(ticker->gameObject());
    Step();
    StepSeconds(2);
    EXPECT_EQ(engine.scheduler().RoutineCount(), 0);
}

TEST_F(Timing, AwaitedRoutineRunsToItsEndFirst) {
    ticker->StartRoutine(ticker->Outer());
    StepSeconds(0.6f);
    EXPECT_EQ(ticker->marks, (std::vector<float>{-1, -2}));
}

TEST_F(Timing, InvokeAndCancelInvoke) {
    ticker->Invoke("Ping", 1);
    ticker->Invoke("Ping", 2);
    StepSeconds(1.05f);
    EXPECT_EQ(ticker->pings, 1);
    EXPECT_TRUE(ticker->IsInvoking("Ping"));
    ticker->CancelInvoke("Ping");
    StepSeconds(2);
    EXPECT_EQ(ticker->pings, 1);

    ticker->InvokeRepeating("Ping", 0, 0.5f);
    StepSeconds(1.02f);
    // The repeats fall at 0, 0.5 and 1.0 s, on top of the one earlier ping.
    EXPECT_EQ(ticker->pings, 1 + 3);
    ticker->CancelInvoke();
    ticker->Invoke("Missing", 0);
    Step(2);
    EXPECT_EQ(Log::Count(LogLevel::Warning, "Ticker has no method named Missing"), 1);
}

}  // namespace
