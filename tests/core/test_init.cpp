/*
 * Checks the start-up component that decides which level scene to load and how the campaign moves
 * on. Launch builds a scene list with the component in scene 0 and empty levels after it, then
 * runs the component's first step. Tests set the stored keys before or after that, call the
 * component, and judge by the store, the active scene and the log lines about loading. Level is
 * the scene to play, while Leveltoshow is the number shown to the player; the two part once the
 * game loops through its later levels.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "CoreFixture.h"
#include "core/init.h"
#include "platform/Random.h"
#include "platform/SceneTransition.h"
#include "platform/Time.h"

using namespace platform;
using game::init;

namespace {

class InitTest : public core_tests::CoreWorld {
protected:
    // The override is static and outlives a test, so it is cleared on both sides. 0 stands for no
    // override.
    InitTest() { init::SetLevelOverride(0); }
    ~InitTest() override {
        init::SetLevelOverride(0);
        // The time scale is global too, and a test here sets it to 0; left so, it would freeze the
        // tests that follow.
        Time::SetTimeScale(1);
    }

    // A build of `scenes` scenes whose scene 0 holds the start-up component; runs its first run.
    init* Launch(int scenes, bool withFade = true) {
        std::vector<SceneEntry> list;
        list.push_back({"Startup", [](Scene& s) { s.CreateObject("init")->AddComponent<init>(); }});
        // Start-up takes index 0, so level i is scene i and a build of 8 scenes has levels 1 to 7.
        // A null builder is enough, since the tests look at just the scene's index.
        for (int i = 1; i < scenes; ++i) list.push_back({"Level " + std::to_string(i), nullptr});
        engine.SetSceneList(std::move(list));
        if (withFade) engine.AddSystem(&fade);
        engine.LoadSceneNow(0);
        Step();
        return init::instance();
    }

    SceneTransition fade;
};

TEST_F(InitTest, FirstLaunchPreparesTheCountersAndFadesToLevelOne) {
    init* start = Launch(8);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->maxlevel, 7);
    EXPECT_EQ(start->newPlayer, 0);
    EXPECT_EQ(store.GetInt("Level", -1), 1);
    EXPECT_EQ(store.GetInt("NewPlayer", -1), 1);
    // These two keys are left absent on a first launch; the getters below supply 1 and false in
    // their place.
    EXPECT_FALSE(store.HasKey("Leveltoshow"));
    EXPECT_FALSE(store.HasKey("looping"));
    EXPECT_EQ(init::leveltoshow(), 1);
    EXPECT_FALSE(init::looping());
    EXPECT_TRUE(Log::Contains("scene: loading 1 behind a 0.3 s fade"));

    // Publishing is set up before analytics, both before the scene changes.
    std::vector<std::string> events = Services::RecentEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NE(events[0].find("publishing_setup"), std::string::npos);
    EXPECT_NE(events[1].find("analytics_initialized"), std::string::npos);

    // Longer than the 0.3 s fade, so the scene change has happened by the next line.
    StepSeconds(0.4f);
    EXPECT_EQ(engine.ActiveSceneIndex(), 1);
    // The level's panels still reach it.
    EXPECT_EQ(init::instance(), start);
}

TEST_F(InitTest, ReturningPlayerGoesToTheStoredLevel) {
    store.SetInt("NewPlayer", 1);
    store.SetInt("Level", 4);
    init* start = Launch(8);
    EXPECT_EQ(start->newPlayer, 1);
    EXPECT_EQ(store.GetInt("Level", -1), 4);
    EXPECT_TRUE(Log::Contains("scene: loading 4 behind a 0.3 s fade"));
}

TEST_F(InitTest, LevelOverrideLoadsThatLevelAndStoresNothingForIt) {
    init::SetLevelOverride(5);
    Launch(8);
    EXPECT_TRUE(Log::Contains("scene: loading 5 behind a 0.3 s fade"));
    StepSeconds(0.4f);
    EXPECT_EQ(engine.ActiveSceneIndex(), 5);
    // Level 5 is running, but the store holds the 1 that a first launch writes. Retrying must then
    // return to 5 and not to the stored level.
    EXPECT_EQ(store.GetInt("Level", -1), 1);

    Log::Clear();
    init::instance()->retrylevel();
    EXPECT_TRUE(Log::Contains("scene: loading 5 behind a 0.3 s fade"));
}

// A build of 8 scenes has levels 1 to 7, so 999 loads 7, while -5, 0 and a missing value load 1.
// The store keeps the odd value, as only the choice of scene is corrected.
TEST_F(InitTest, AStoredLevelOutsideTheBuildStartsTheNearestLevelThatExists) {
    struct Case {
        const char* name;
        std::function<void(SettingsStore&)> stored;
        int loads;
        int levelAfter;  // what the store holds afterwards: nothing is written back
    };
    const Case cases[] = {
        {"past the last level", [](SettingsStore& s) { s.SetInt("Level", 999); }, 7, 999},
        {"negative", [](SettingsStore& s) { s.SetInt("Level", -5); }, 1, -5},
        {"the start-up scene", [](SettingsStore& s) { s.SetInt("Level", 0); }, 1, 0},
        {"absent for a player already seen", [](SettingsStore&) {}, 1, -1},
        {"a seen player's mark of another kind",
         [](SettingsStore& s) {
             // Replaces the integer mark written by the loop with a float. The player must still
             // count as seen: a first launch would have stored level 1, but 4 is kept and loaded.
             s.SetFloat("NewPlayer", 1);
             s.SetInt("Level", 4);
         },
         4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.DeleteAll();
        store.SetInt("NewPlayer", 1);
        c.stored(store);
        Log::Clear();
        // Passing false also keeps the one fade system from being added to the engine again on
        // each pass.
        Launch(8, false);
        EXPECT_TRUE(Log::Contains("scene: loading " + std::to_string(c.loads) + " (no fade available)"));
        EXPECT_EQ(store.GetInt("Level", -1), c.levelAfter);
        EXPECT_LE(Log::Count(LogLevel::Warning, "settings:"), 1);
    }
}

struct Progression {
    const char* name;
    int level;
    bool looping;
    std::set<int> outcomes;  // every one must come up over the seeds, and nothing else
    bool gameDone;
};

TEST_F(InitTest, ProgressionOnABuildOfEightScenes) {
    // With 7 as the last level, the loop draws from 3 to 6 and leaves out the level just played,
    // so looping from 4 gives 3, 5 or 6. Winning 7 for the first time logs "game done" and turns
    // looping on.
    const Progression cases[] = {
        {"in order", 1, false, {2}, false},
        {"second to last", 6, false, {7}, false},
        {"past the last scene", 7, false, {3, 4, 5, 6}, true},
        {"looping from 4", 4, true, {3, 5, 6}, false},
        {"looping from 3", 3, true, {4, 5, 6}, false},
        {"looping from the last scene", 7, true, {3, 4, 5, 6}, false},
    };
    init* start = Launch(8, false);
    ASSERT_NE(start, nullptr);
    for (const Progression& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<int> seen;
        // The draw is random, so many fixed seeds are tried and the results gathered in a set.
        // Comparing sets catches a level that should not come up as well as one that never does.
        for (std::uint64_t seed = 1; seed <= 200; ++seed) {
            Random::Seed(seed);
            store.DeleteAll();
            store.SetInt("Level", c.level);
            store.SetInt("Leveltoshow", 3);
            if (c.looping) store.SetInt("looping", 1);
            Log::Clear();
            start->updatelevel();
            seen.insert(store.GetInt("Level", -1));
            // The shown number grows by one per win, from 3 to 4, even when the drawn level goes
            // backwards.
            EXPECT_EQ(store.GetInt("Leveltoshow", -1), 4);
            EXPECT_EQ(Log::Count(LogLevel::Info, "game done"), c.gameDone ? 1 : 0);
            EXPECT_EQ(init::looping(), c.looping || c.gameDone);
            EXPECT_EQ(store.HasKey("looping"), c.looping || c.gameDone);
        }
        EXPECT_EQ(seen, c.outcomes);
    }
}

TEST_F(InitTest, UpdateLevelStoresNoSceneChange) {
    init* start = Launch(8, false);
    StepSeconds(0.1f);
    const int before = engine.ActiveSceneIndex();
    start->updatelevel();
    Step();
    EXPECT_EQ(engine.ActiveSceneIndex(), before);
    EXPECT_EQ(store.GetInt("Level", -1), 2);
    // Leveltoshow was absent and reads as 1, so its first stored value is 2.
    EXPECT_EQ(store.GetInt("Leveltoshow", -1), 2);
}

struct SmallBuild {
    int scenes;
    int level;
    bool looping;
    int expected;
};

// Builds too small for the loop replay its only candidate, or stay on the last level.
TEST_F(InitTest, TooSmallBuildsNeverDrawWithoutEnd) {
    // The loop runs from 3 to the level before the last, so 6 scenes give {3, 4}, 5 scenes give
    // {3}, and 4 or fewer give nothing. A redraw until the level differs would not end on a single
    // candidate, which is why such builds are tried.
    const SmallBuild cases[] = {
        {6, 3, true, 4},                    // range {3, 4}: the other one
        {6, 4, true, 3},  {5, 3, true, 3},  // range {3} and 3 just played: replay it
        {5, 4, false, 3},                   // game done, 3 is not the level just played
        {4, 3, false, 3},                   // empty range: stay on the last level
        {4, 2, true, 3},  {3, 2, false, 2}, {2, 1, false, 1},
    };
    for (const SmallBuild& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scenes << " scenes, level " << c.level);
        init::SetLevelOverride(0);
        Launch(c.scenes, false);
        init* start = init::instance();
        store.DeleteAll();
        store.SetInt("Level", c.level);
        if (c.looping) store.SetInt("looping", 1);
        for (std::uint64_t seed = 1; seed <= 20; ++seed) {
            Random::Seed(seed);
            // Just the level is put back between seeds; whatever else updatelevel stores carries
            // over to the next one.
            store.SetInt("Level", c.level);
            start->updatelevel();
            EXPECT_EQ(store.GetInt("Level", -1), c.expected);
        }
    }
}

TEST_F(InitTest, RetryLevelResumesTimeAndReloadsBehindTheFade) {
    store.SetInt("NewPlayer", 1);
    store.SetInt("Level", 3);
    init* start = Launch(8);
    StepSeconds(0.7f);
    ASSERT_EQ(engine.ActiveSceneIndex(), 3);
    // Stands for a paused game. The retry has to set the scale back to 1, or the reloaded level
    // would start frozen.
    Time::SetTimeScale(0);
    Log::Clear();
    start->retrylevel();
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_TRUE(Log::Contains("scene: loading 3 behind a 0.3 s fade"));
    StepSeconds(0.35f);
    // The log was cleared after the first load, so the one line counted here is the reload.
    EXPECT_EQ(Log::Count("scene: loaded 3"), 1);
}

TEST_F(InitTest, NextLevelLogsTheLevelAndLoadsItWithoutFade) {
    init* start = Launch(8);
    StepSeconds(0.7f);
    store.SetInt("Level", 6);
    Log::Clear();
    start->nextlevel();
    Step();
    ASSERT_FALSE(Log::Lines().empty());
    // The bare level number must be the first line logged after the clear, ahead of the scene
    // lines. The fade system is present here, so loading without it is nextlevel's own choice.
    EXPECT_EQ(Log::Lines().front().text, "6");
    EXPECT_EQ(engine.ActiveSceneIndex(), 6);
    EXPECT_FALSE(Log::Contains("fade"));
}

TEST_F(InitTest, AWinKeepsTheLevelsBestStarsOutsideTheLoopAndTheLevelOverride) {
    init* start = Launch(8);
    StepSeconds(0.4f);
    // The arguments are the level and its stars. Level 1 is the stored level, so this win moves
    // the campaign to 2, and later wins of level 1 can just raise its stars.
    start->StoreWin(1, 2);
    EXPECT_EQ(store.GetInt("Level", -1), 2);
    EXPECT_EQ(store.GetInt("Stars1", -1), 2);
    // The same battle won again (Replay, or from the map) keeps the best and stores no progress.
    start->StoreWin(1, 1);
    EXPECT_EQ(store.GetInt("Stars1", -1), 2);
    EXPECT_EQ(store.GetInt("Level", -1), 2);
    start->StoreWin(1, 3);
    EXPECT_EQ(store.GetInt("Stars1", -1), 3);

    // A loop level is harder than the level it is drawn from: its stars are not that level's.
    store.SetInt("looping", 1);
    store.SetInt("Leveltoshow", 9);
    store.SetInt("Level", 5);
    start->ContinueToStoredLevel();
    StepSeconds(0.4f);
    EXPECT_EQ(init::ShownNumber(), 9);
    // In the loop the win still advances: the shown number goes from 9 to 10 and another level
    // than 5 is drawn. Only the stars are left out.
    start->StoreWin(5, 3);
    EXPECT_FALSE(store.HasKey("Stars5"));
    EXPECT_EQ(store.GetInt("Leveltoshow", -1), 10);
    EXPECT_NE(store.GetInt("Level", -1), 5);

    init::SetLevelOverride(4);
    start->StoreWin(4, 3);
    EXPECT_FALSE(store.HasKey("Stars4"));
}

TEST_F(InitTest, TheMapReplaysWonLevelsPlaysTheNextOneAndRefusesLockedOnes) {
    store.SetInt("NewPlayer", 1);
    store.SetInt("Level", 4);
    store.SetInt("Leveltoshow", 4);
    init* start = Launch(8);
    StepSeconds(0.4f);
    for (int level : {1, 2, 3, 4}) EXPECT_TRUE(init::CanPlay(level)) << level;
    // The stored level 4 is the highest one open. 0 is the start-up scene, 5 and 7 exist but are
    // locked, and 8 lies past the last level.
    for (int level : {0, 5, 7, 8}) EXPECT_FALSE(init::CanPlay(level)) << level;

    Log::Clear();
    EXPECT_FALSE(start->PlayLevel(5));
    StepSeconds(0.4f);
    EXPECT_FALSE(Log::Contains("scene: loading"));
    EXPECT_EQ(engine.ActiveSceneIndex(), 4);

    ASSERT_TRUE(start->PlayLevel(2));
    StepSeconds(0.4f);
    EXPECT_EQ(engine.ActiveSceneIndex(), 2);
    // The shown number is that of the replayed level, although the store still holds 4 for the
    // campaign.
    EXPECT_EQ(init::ShownNumber(), 2);
    start->StoreWin(2, 3);
    EXPECT_EQ(store.GetInt("Level", -1), 4);
    EXPECT_EQ(store.GetInt("Stars2", -1), 3);

    // The next level from the map is "Next level": won, it moves the campaign on.
    ASSERT_TRUE(start->PlayLevel(4));
    StepSeconds(0.4f);
    EXPECT_EQ(engine.ActiveSceneIndex(), 4);
    EXPECT_EQ(init::ShownNumber(), 4);
    // Level 4 equals the stored level, so this win counts as progress, unlike the replay of 2:
    // Level becomes 5 and CanPlay opens it.
    start->StoreWin(4, 1);
    EXPECT_EQ(store.GetInt("Level", -1), 5);
    EXPECT_TRUE(init::CanPlay(5));
}

}  // namespace
