/*
 * Checks a component that levels up on play time: after 300 s it reports the current level as
 * complete, stores the next one and reports it as started. The level is read from the store at
 * launch, so a test that needs another one stores it first. Reports are read back as JSON from the
 * recent service events.
 */
#include <gtest/gtest.h>

#include <climits>
#include <nlohmann/json.hpp>
#include <vector>

#include "CoreFixture.h"
#include "core/ProgressionTracker.h"
#include "platform/Time.h"

using namespace platform;
using game::ProgressionTracker;

namespace {

class Tracker : public core_tests::CoreWorld {
protected:
    // The pause test stops the clock, and a scale of 0 would hold the timer still in later tests.
    ~Tracker() override { Time::SetTimeScale(1); }

    // Scene 0 holds the tracker; scene 1 is a plain level.
    ProgressionTracker* Launch() {
        engine.SetSceneList(
            {{"Startup", [](Scene& s) { s.CreateObject("Tracker")->AddComponent<ProgressionTracker>(); }},
             {"Level", nullptr}});
        engine.LoadSceneNow(0);
        Step();
        return ProgressionTracker::progressionTracker();
    }

    static std::vector<nlohmann::json> Events() {
        std::vector<nlohmann::json> out;
        for (const std::string& line : Services::RecentEvents()) out.push_back(nlohmann::json::parse(line));
        return out;
    }
};

TEST_F(Tracker, AFreshInstallReportsLevelOneCompleteAfterFiveMinutesOfPlay) {
    ProgressionTracker* tracker = Launch();
    ASSERT_NE(tracker, nullptr);
    EXPECT_EQ(tracker->_Level, 1);
    EXPECT_FALSE(tracker->PassedLevelone);
    engine.LoadSceneNow(1);  // the tracker goes on through scene loads
    // 299.5 s and then 1 s more fall on either side of the 300 s interval, with room for rounding
    // in the frame steps.
    StepSeconds(299.5f);
    EXPECT_TRUE(Events().empty());
    StepSeconds(1);

    std::vector<nlohmann::json> events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["event"], "mission_complete");
    EXPECT_EQ(events[0]["params"], nlohmann::json({{"Level", 1}}));
    EXPECT_EQ(events[1]["event"], "mission_started");
    EXPECT_EQ(events[1]["mission"], 2);
    EXPECT_EQ(events[1]["params"], nlohmann::json({{"Level", 2}}));
    EXPECT_EQ(store.GetInt("LevelBasedOnCharacter", -1), 2);
    EXPECT_EQ(ProgressionTracker::progressionTracker(), tracker);
    EXPECT_EQ(tracker->_Level, 2);
}

TEST_F(Tracker, AStoredLevelPastItsCeilingLevelsUpWithoutOverflow) {
    store.SetInt("LevelBasedOnCharacter", INT_MAX);
    ProgressionTracker* tracker = Launch();
    ASSERT_NE(tracker, nullptr);
    // The ceiling applies to the value read at launch, not to levelling up: 1000000 still becomes
    // 1000001, whereas INT_MAX + 1 would be signed overflow.
    EXPECT_EQ(tracker->_Level, 1000000);
    tracker->LevelUp();
    std::vector<nlohmann::json> events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["params"], nlohmann::json({{"Level", 1000000}}));
    EXPECT_EQ(events[1]["mission"], 1000001);
}

TEST_F(Tracker, TheFrameThatCrossesTheIntervalLevelsUpOnceAndStartsAgainFromZero) {
    store.SetInt("LevelBasedOnCharacter", 4);
    ProgressionTracker* tracker = Launch();
    EXPECT_TRUE(tracker->PassedLevelone);
    tracker->timer = 299.99f;
    // One frame takes the timer from 299.99 to 300.04. As the rest is dropped, the next frame
    // leaves it at 0.05 and not 0.09.
    Step(1, 0.05f);
    EXPECT_EQ(tracker->timer, 0.f) << "the 0.04 s beyond the interval are dropped";
    EXPECT_EQ(store.GetInt("LevelBasedOnCharacter", -1), 5);
    EXPECT_EQ(Events().size(), 2u);
    Step(1, 0.05f);
    EXPECT_FLOAT_EQ(tracker->timer, 0.05f);
}

TEST_F(Tracker, NothingHappensWhileTheGameIsPaused) {
    ProgressionTracker* tracker = Launch();
    tracker->timer = 299.99f;
    Time::SetTimeScale(0);
    StepSeconds(10);
    EXPECT_TRUE(Events().empty());
    EXPECT_FLOAT_EQ(tracker->timer, 299.99f);
    // The -1 also shows that launch does not store the starting level; the key is first written on
    // a level-up.
    EXPECT_EQ(store.GetInt("LevelBasedOnCharacter", -1), -1);
}

TEST_F(Tracker, StartEventsReportTheCurrentLevel) {
    store.SetInt("LevelBasedOnCharacter", 3);
    Launch()->FireStartEvents();
    std::vector<nlohmann::json> events = Events();
    // Exactly one event: launching sends none by itself, and no completion is reported along with
    // the start.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "mission_started");
    EXPECT_EQ(events[0]["mission"], 3);
    EXPECT_EQ(events[0]["params"]["Level"], 3);
}

}  // namespace
