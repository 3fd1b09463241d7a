// Numbers that size, place or count something are checked against the field and the limits:
// a file past them is refused with one line naming it and the JSON path, and nothing is built.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "content/BattleContent.h"
#include "content/GameContent.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Resources.h"
#include "support/TestWorld.h"

using namespace platform;
using namespace game;
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// The edit works on the parsed document in place, so the rest of the shipped file keeps its values
// and the one error can be traced to the edit.
struct Case {
    const char* file;
    std::function<void(Json&)> breakIt;
    std::string line;  // the start of the one error line
};

// The position is taken by value as JSON, so a braced pair such as {100, 0} turns into an array on
// the way in.
Json Zombie(Json at) {
    return Json{{"kind", "Melee"}, {"at", std::move(at)}};
}

TEST(ContentLimits, NumbersThatSizePlaceOrCountAreCheckedWithOneLine) {
    // The bounds lie evenly about the origin, half of 14.5 across and half of 27 up. The cases for
    // two-number positions on the field end their message with this text.
    const std::string field = "from [-7.25, -13.5] to [7.25, 13.5]";
    const Case cases[] = {
        {"battle.json",
         [](Json& j) {
             // One bad member is enough to refuse the pair: 27 is within 1 to 200, 1e6 is not.
             j["field"]["size"] = {1e6, 27};
         },
         "content/battle.json: field.size: expected [x, y] from [1, 1] to [200, 200]"},
        {"battle.json",
         [](Json& j) {
             // Sizes have a lower bound above zero, so a width of 0 is refused even though 3.9 is
             // an accepted height.
             j["castles"]["player"]["size"] = {0, 3.9};
         },
         "content/battle.json: castles.player.size: expected [x, y] from [0.01, 0.01] to [50, 50]"},
        {"battle.json",
         [](Json& j) {
             // A spawn point is held to a fixed 50 either way, not to the bounds of the field.
             j["castles"]["player"]["cannon"]["spawnPoint"] = {0, 1e6};
         },
         "content/battle.json: castles.player.cannon.spawnPoint: expected [x, y] from [-50, -50] to [50, "
         "50]"},
        {"battle.json",
         [](Json& j) {
             // 1e30 is still a finite float, so it takes the range check to stop it.
             j["projectiles"]["Bullet"]["size"] = {1e30, 0.16};
         },
         "content/battle.json: projectiles.Bullet.size: expected [x, y] from [0.01, 0.01] to [50, 50]"},
        {"battle.json",
         [](Json& j) {
             j["grid"]["centre"] = {-30, -9};
         },
         "content/battle.json: grid.centre: expected [x, y] " + field},
        {"battle.json",
         [](Json& j) {
             j["spawnLine"]["center"] = {0, 100};
         },
         "content/battle.json: spawnLine.center: expected [x, y] " + field},
        {"battle.json",
         [](Json& j) {
             // The shipped list has 4 chapters, so 61 more give 65, one past the limit. Adding a
             // chapter to the content changes the count in the expected line.
             for (int i = 0; i < 61; ++i) j["chapters"].push_back("chapter1");
         },
         "content/battle.json: chapters: expected at most 64 entries, got 65"},
        {"levels/level01.json",
         [](Json& j) {
             // Two numbers are given though the message shows the range of three; what fails is y,
             // -80 against -13.5.
             j["castles"]["playerCastle"] = {0, -80};
         },
         "content/levels/level01.json: castles.playerCastle: expected [x, y, z] from [-7.25, -13.5, -200] to "
         "[7.25, 13.5, 200]"},
        {"levels/level01.json",
         [](Json& j) {
             j["battle"]["zombies"] = {Zombie({100, 0})};
         },
         "content/levels/level01.json: battle.zombies[0].at: expected [x, y] " + field},
        {"levels/level01.json",
         [](Json& j) {
             // 257 is the smallest count refused. The expected line holds as long as the shipped
             // level lists no zombies of its own.
             for (int i = 0; i < 257; ++i) j["battle"]["zombies"].push_back(Zombie({0, 3}));
         },
         "content/levels/level01.json: battle.zombies: expected at most 256 entries, got 257"},
        {"levels/level01.json",
         [](Json& j) {
             // A list this long meets another check than the 256 limit, with a message that gives
             // no count.
             for (int i = 0; i < 100000; ++i) j["battle"]["zombies"].push_back(Zombie({0, 3}));
         },
         "content/levels/level01.json: battle.zombies: more than 10000 elements"},
        {"levels/level01.json",
         [](Json& j) {
             j["gates"] = {{{"gateType", "MultiplyGate"}, {"gateLevel", 1}, {"at", {0, -50}}}};
         },
         "content/levels/level01.json: gates[0].at: expected [x, y] " + field},
        {"levels/level01.json",
         [](Json& j) {
             while (j["waves"].size() <= 100) j["waves"].push_back(j["waves"][0]);
         },
         "content/levels/level01.json: waves: expected at most 100 entries, got 101"},
        {"levels/level01.json", [](Json& j) { j["gameManager"]["baseMeatRate"] = "@1e999"; },
         "content/levels/level01.json: gameManager.baseMeatRate: number out of range, got 1e999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The process id keeps test runs side by side out of each other's folder. The cases share
        // the name, so the folder is removed before each copy.
        const fs::path dir = fs::path(::testing::TempDir()) / ("limits_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::copy(testing_support::ContentDir(), dir, fs::copy_options::recursive);
        Json j;
        std::ifstream(dir / c.file) >> j;
        c.breakIt(j);
        std::string text = j.dump();
        // A number the JSON library cannot hold goes in as text.
        for (std::size_t at; (at = text.find("\"@")) != std::string::npos;) {
            // at is the opening quote and end the closing one. Skipping two characters drops the
            // quote and the @, so "@1e999" becomes the bare number 1e999.
            std::size_t end = text.find('"', at + 1);
            text = text.substr(0, at) + text.substr(at + 2, end - at - 2) + text.substr(end + 1);
        }
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the loaders read it.
        std::ofstream(dir / c.file) << text;

        // The counts below cover the whole log, so lines of the case before must go first.
        Log::Clear();
        Engine engine;
        PhysicsSystem physics;
        engine.AddSystem(&physics);
        ASSERT_TRUE(physics.LoadLayers((dir / "physics.json").string()));
        // The && skips the game content once the battle content fails, so a broken battle.json is
        // reported by one loader. The level cases need the battle content to pass first.
        EXPECT_FALSE(LoadBattleContent(engine, dir.string()) && LoadGameContent(engine, dir.string()));
        EXPECT_EQ(Log::Count(LogLevel::Error), 1) << [] {
            std::string all;
            for (const LogLine& l : Log::Lines()) all += l.text + "\n";
            return all;
        }();
        // Together with the count above this proves that the single error is the expected one.
        EXPECT_EQ(Log::Count(LogLevel::Error, c.line), 1)
            << (Log::Lines().empty() ? "" : Log::Lines().back().text);
        EXPECT_EQ(engine.SceneCount(), 0) << "nothing half-built";
        // Resources is not tied to the engine of this case, so an entry left here could reach the
        // next one.
        Resources::Unregister("GameData");
        fs::remove_all(dir);
    }
}

}  // namespace
