/*
 * Feeds wrong level waves, gates and shared battle settings to the content readers and checks that
 * the refusal names the exact place. The level test loads the real battle content first, then
 * parses small JSON strings in memory and reads the error lines back from the log. The battle test
 * goes through the disk instead: it damages one section of the real battle.json, writes it to a
 * scratch directory and loads that into a new engine. The log is global to both, so it is cleared
 * before each attempt whose lines are counted.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "content/BattleContent.h"
#include "content/WaveContent.h"
#include "platform/ContentFile.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;
using namespace game;

class WaveFiles : public testing_support::TestWorld {
protected:
    // The fixture owns the physics system and hands the engine its address. The layers come from
    // the real content directory, even for the test that loads a damaged battle.json.
    WaveFiles() {
        engine.AddSystem(&physics);
        physics.LoadLayers(testing_support::ContentDir() + "/physics.json");
    }
    ~WaveFiles() override {
        // The overload taking an error code reports file errors there instead of throwing, which
        // matters in a destructor. An empty path means the test made no directory.
        std::error_code ec;
        if (!scratch.empty()) fs::remove_all(scratch, ec);
    }

    PhysicsSystem physics;
    fs::path scratch;
};

struct Bad {
    const char* level;  // the level file's "waves" and "gates"
    const char* error;  // the one error line
};

// Level rows name units and levels that belong to the battle content, so that is loaded first. The
// upper limit for zombieLevel follows the unit: 0 to 8 for a row that names none, 0 to 2 for
// zombie_boss.
TEST_F(WaveFiles, ABrokenWaveTableOrGateListIsRefusedWithOneLine) {
    ASSERT_TRUE(LoadBattleContent(engine, testing_support::ContentDir()));
    const char* row = R"("numberOfZombies": 4, "zombieLevel": 0, "spawnDelta": 1, "delayBeforeStart": 2)";
    const std::string ok = std::string("{") + row + "}";
    const Bad cases[] = {
        {R"({"gates": []})", "content/levels/level03.json: waves: missing"},
        {R"({"waves": []})", "content/levels/level03.json: waves: expected at least one wave"},
        {R"({"waves": [{"numberOfZombies": -1, "zombieLevel": 0, "spawnDelta": 1, "delayBeforeStart": 2}]})",
         "content/levels/level03.json: waves[0].numberOfZombies: expected an integer from 0 to 1000, got -1"},
        {R"({"waves": [{"numberOfZombies": 3, "zombieLevel": 9, "spawnDelta": 1, "delayBeforeStart": 2}]})",
         "waves[0].zombieLevel: expected a level the wave's zombies have (0 to 8), got 9"},
        {R"({"waves": [{"numberOfZombies": 3, "zombieLevel": 0, "spawnDelta": "fast", "delayBeforeStart": 2}]})",
         "waves[0].spawnDelta: expected a number from 0 to 60"},
        {R"({"waves": [{"numberOfZombies": 3, "zombieLevel": 0, "spawnDelta": 1, "delayBeforeStart": 2.5}]})",
         "waves[0].delayBeforeStart: expected an integer from 0 to 600"},
        {R"({"waves": [{"numberOfZombies": 3, "zombieLevel": 0, "spawnDelta": 1}]})",
         "waves[0].delayBeforeStart: missing"},
        // A row may name the kind it spawns: a zombie, dressed by the chapter or with a look of its own.
        {R"({"waves": [{"unit": "ghoul", "numberOfZombies": 3, "zombieLevel": 0, "spawnDelta": 1, "delayBeforeStart": 2}]})",
         "waves[0].unit: no unit named \"ghoul\""},
        {R"({"waves": [{"unit": "knight", "numberOfZombies": 3, "zombieLevel": 0, "spawnDelta": 1, "delayBeforeStart": 2}]})",
         "waves[0].unit: \"knight\" is a troop, not a zombie"},
        {R"({"waves": [{"unit": "zombie_boss", "numberOfZombies": 1, "zombieLevel": 3, "spawnDelta": 1, "delayBeforeStart": 2}]})",
         "waves[0].zombieLevel: expected a level the wave's zombies have (0 to 2), got 3"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.error);
        Log::Clear();
        auto file = ContentFile::Parse(c.level, "content/levels/level03.json");
        ASSERT_TRUE(file);
        // A read can fail in two ways: no value comes back, or a value comes back while the file
        // is marked as not Ok. Callers have to check both, so the test accepts either as a
        // refusal.
        const bool read = ReadLevelWaveContent(file->Root()).has_value();
        EXPECT_FALSE(read && file->Ok());
        // The total is counted as well as the matching line, so one mistake must not set off
        // follow-up errors.
        EXPECT_EQ(Log::Count(LogLevel::Error), 1);
        EXPECT_EQ(Log::Count(LogLevel::Error, c.error), 1) << Log::Lines().back().text;
    }

    // Here level holds just the gate array, which the loop joins to one valid wave so that the
    // waves cannot cause the refusal. The last case has its faulty gate second, so the reported
    // path must carry index 1.
    const Bad gates[] = {
        {R"([{"gateType": "DivideGate", "gateLevel": 2, "at": [0, 0]}])",
         "gates[0].gateType: expected one of \"SubtractGate\", \"MultiplyGate\""},
        {R"([{"gateType": "MultiplyGate", "gateLevel": 6, "at": [0, 0]}])",
         "gates[0].gateLevel: expected an integer from 0 to 5, got 6"},
        {R"([{"gateType": "SubtractGate", "gateLevel": 40, "at": [0, 0]}, {"gateType": "SubtractGate", "gateLevel": 2}])",
         "gates[1].at: missing"},
    };
    for (const Bad& c : gates) {
        SCOPED_TRACE(c.error);
        Log::Clear();
        auto file = ContentFile::Parse("{\"waves\": [" + ok + "], \"gates\": " + c.level + "}",
                                       "content/levels/level03.json");
        ASSERT_TRUE(file);
        const bool read = ReadLevelWaveContent(file->Root()).has_value();
        EXPECT_FALSE(read && file->Ok());
        EXPECT_EQ(Log::Count(LogLevel::Error, c.error), 1) << Log::Lines().back().text;
    }

    Log::Clear();
    auto good = ContentFile::Parse("{\"waves\": [" + ok + ", " + ok + "]}", "content/levels/level03.json");
    auto read = ReadLevelWaveContent(good->Root());
    ASSERT_TRUE(read && good->Ok());
    EXPECT_EQ(read->waves.size(), 2u);
    EXPECT_TRUE(read->gates.empty()) << "gates are optional";
    // The row leaves difficultyMultiplier out, so 1 is the default the reader fills in.
    EXPECT_EQ(read->waves[0].difficultyMultiplier, 1);
}

TEST_F(WaveFiles, TheSharedSectionsOfTheBattleFileAreChecked) {
    nlohmann::ordered_json shipped;
    std::ifstream(testing_support::ContentDir() + "/battle.json") >> shipped;
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; each edits
        // the JSON copy it is given.
        void (*breakIt)(nlohmann::ordered_json&);
        const char* error;
    };
    const Case cases[] = {
        {"no spawn line", [](nlohmann::ordered_json& j) { j.erase("spawnLine"); },
         "content/battle.json: spawnLine: missing"},
        {"a flat gate",
         [](nlohmann::ordered_json& j) {
             // The height 0 is under the minimum of 0.01 while the width 2 is fine, so one bad
             // component refuses the pair.
             j["gates"]["size"] = {2, 0};
         },
         "content/battle.json: gates.size: expected [x, y] from [0.01, 0.01] to [50, 50], got an array"},
        {"an area line of no width",
         [](nlohmann::ordered_json& j) {
             j["playerAreaLine"]["size"] = {-1, 0.3};
         },
         "content/battle.json: playerAreaLine.size: expected [x, y] from [0.01, 0.01] to [50, 50], got an "
         "array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The process id keeps test programs running side by side out of each other's directory.
        // The cases share this one path, so it is emptied before each of them.
        scratch = fs::path(::testing::TempDir()) / ("wave_content_" + std::to_string(::getpid()));
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        for (const char* part : {"units", "skins"})
            fs::copy(fs::path(testing_support::ContentDir()) / part, scratch / part,
                     fs::copy_options::recursive);
        // Each case damages its own copy, so an earlier case's damage cannot be the cause of a
        // later refusal.
        nlohmann::ordered_json broken = shipped;
        c.breakIt(broken);
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before the loader opens it.
        std::ofstream(scratch / "battle.json") << broken.dump(2);
        Log::Clear();
        // A new engine per case keeps content loaded earlier from hiding a section that is now
        // missing.
        Engine fresh;
        PhysicsSystem freshPhysics;
        fresh.AddSystem(&freshPhysics);
        freshPhysics.LoadLayers(testing_support::ContentDir() + "/physics.json");
        EXPECT_FALSE(LoadBattleContent(fresh, scratch.string()));
        EXPECT_EQ(Log::Count(LogLevel::Error), 1);
        EXPECT_EQ(Log::Count(LogLevel::Error, c.error), 1) << Log::Lines().back().text;
    }
}

}  // namespace
