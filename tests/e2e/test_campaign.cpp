// The campaign as the binary plays it: the autoplay player through every level on one settings file,
// the player who never plays, and the one who only holds. Headless runs step a fixed 1/60 s, so
// ten game minutes take seconds.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/ScratchDir.h"

namespace fs = std::filesystem;

namespace {

// No battle may run longer than this many game seconds: a level that does not end is broken.
constexpr double BattleLimit = 600;
constexpr int Levels = 20;

class Campaign : public ::testing::Test {
protected:
    testing_support::ScratchDir scratch{"cd-campaign-"};
    const fs::path dir = scratch.path;

    // The summary lines of one run of the binary with `args` on the store `store`.
    std::vector<nlohmann::json> Battles(const std::string& args, const std::string& store) {
        const fs::path out = dir / "stdout";
        const std::string cmd = "'" + std::string(CD_APP_BINARY) + "' --headless --store '" +
                                (dir / store).string() + "' " + args + " >'" + out.string() +
                                "' 2>/dev/null </dev/null";
        const int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
        std::vector<nlohmann::json> lines;
        std::ifstream in(out);
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] == '{') lines.push_back(nlohmann::json::parse(line, nullptr, false));
        return lines;
    }
};

std::string Result(const nlohmann::json& battle) {
    return battle.is_object() && battle.contains("result") ? battle["result"].get<std::string>() : "?";
}

TEST_F(Campaign, OnOneSettingsFileTheAutoplayWinsEveryLevelInOrderWithTheUpgradesItBought) {
    // A newcomer's store, played level after level: what each level paid buys the upgrades the next
    // one needs. One line per battle, each over within ten game minutes; a lost battle is tried again
    // on the same level, and a player who keeps the upgrades seldom needs that.
    constexpr int Retries = 2;
    const auto battles = Battles(
        "--autoplay --seed 1 --seconds 7200 --battles " + std::to_string(Levels + Retries), "carried.db");
    ASSERT_EQ(battles.size(), std::size_t(Levels + Retries));
    int level = 1, losses = 0, upgrades = 0;
    for (const auto& battle : battles) {
        SCOPED_TRACE(battle.dump());
        if (level > Levels) break;
        ASSERT_EQ(battle["level"], level) << "Next level after a win, the same level after a loss";
        EXPECT_LE(battle["seconds"].get<double>(), BattleLimit);
        upgrades += battle["upgradesBought"].get<int>();
        if (Result(battle) == "win")
            ++level;
        else
            EXPECT_EQ(Result(battle), "fail"), ++losses;
    }
    EXPECT_GT(level, Levels) << "every level won";
    EXPECT_LE(losses, Retries);
    EXPECT_GE(upgrades, 5) << "the start screens' upgrades were bought along the way";
}

TEST_F(Campaign, ANewcomerWhoOnlyHoldsWinsTheFirstLevelAndNoOther) {
    struct Case {
        int level;
        const char* result;
    };
    for (const Case c :
         {Case{1, "win"}, Case{2, "fail"}, Case{5, "fail"}, Case{10, "fail"}, Case{20, "fail"}}) {
        SCOPED_TRACE(c.level);
        const auto battles = Battles("--hold --seed 1 --seconds 700 --level " + std::to_string(c.level),
                                     "hold" + std::to_string(c.level) + ".db");
        ASSERT_EQ(battles.size(), 1u);
        EXPECT_EQ(Result(battles[0]), c.result) << battles[0].dump();
        EXPECT_LE(battles[0]["seconds"].get<double>(), BattleLimit);
    }
    // Cards without the upgrades earlier levels pay for are not enough for the last level.
    const auto fresh = Battles("--autoplay --seed 1 --seconds 700 --battles 1 --level 10", "fresh10.db");
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(Result(fresh[0]), "fail") << fresh[0].dump();
}

TEST_F(Campaign, APlayerWhoNeverPlaysLosesEveryLevelWithinTenMinutes) {
    for (int level = 1; level <= Levels; ++level) {
        SCOPED_TRACE(level);
        const auto battles =
            Battles("--idle --seed 1 --seconds 700 --battles 1 --level " + std::to_string(level),
                    "idle" + std::to_string(level) + ".db");
        ASSERT_EQ(battles.size(), 1u);
        EXPECT_EQ(Result(battles[0]), "fail") << battles[0].dump();
        EXPECT_LE(battles[0]["seconds"].get<double>(), BattleLimit);
        EXPECT_EQ(battles[0]["troopsThrown"], 0);
    }
}

}  // namespace
