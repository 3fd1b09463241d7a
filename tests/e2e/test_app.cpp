// The game binary as a player or a script starts it: options, the settings file, screenshots.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int exitCode = -1;
    std::string out, err;
};

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

class App : public ::testing::Test {
protected:
    fs::path dir =
        fs::temp_directory_path() / ("cd-app-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    App() { fs::create_directories(dir); }
    ~App() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    RunResult Run(const std::string& args) {
        const fs::path out = dir / "stdout", err = dir / "stderr";
        std::string cmd = std::string("'") + CD_APP_BINARY + "' " + args + " >'" + out.string() + "' 2>'" +
                          err.string() + "' </dev/null";
        int status = std::system(cmd.c_str());
        RunResult r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }
    std::string Store() { return (dir / "settings.db").string(); }
};

int countLines(const std::string& s, const std::string& part) {
    int n = 0;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);) n += line.find(part) != std::string::npos;
    return n;
}

TEST_F(App, BadOptionsNameThemselvesAndExitWithTwo) {
    for (const char* args : {"--bogus", "--seconds ten", "--frames", "--level 0", "--seconds 1 --frames 2"}) {
        SCOPED_TRACE(args);
        RunResult r = Run(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("castle-defence: "), std::string::npos);
        EXPECT_NE(r.err.find("usage:"), std::string::npos);
    }
    EXPECT_NE(Run("--bogus").err.find("--bogus"), std::string::npos);
}

TEST_F(App, FirstLaunchStoresTheNewPlayersCounters) {
    RunResult r = Run("--headless --store '" + Store() + "' --seconds 1");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("scene: loading 1 behind a 0.3 s fade"), std::string::npos);
    RunResult dump = Run("--store '" + Store() + "' --dump-store");
    EXPECT_EQ(dump.exitCode, 0);
    EXPECT_EQ(dump.out, "{\"Level\":1,\"NewPlayer\":1}\n");
}

TEST_F(App, FiveMinutesOfPlayCompleteTheFirstTrackingLevel) {
    RunResult r = Run("--headless --store '" + Store() + "' --seconds 310");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<nlohmann::json> missions;
    std::istringstream events(slurp(dir / "events.jsonl"));
    for (std::string line; std::getline(events, line);) {
        nlohmann::json j = nlohmann::json::parse(line);
        if (j["event"] != "publishing_setup" && j["event"] != "analytics_initialized") missions.push_back(j);
    }
    ASSERT_EQ(missions.size(), 2u);
    EXPECT_EQ(missions[0]["event"], "mission_complete");
    EXPECT_EQ(missions[0]["params"]["Level"], 1);
    EXPECT_EQ(missions[1]["event"], "mission_started");
    EXPECT_EQ(missions[1]["params"]["Level"], 2);
    nlohmann::json store = nlohmann::json::parse(Run("--store '" + Store() + "' --dump-store").out);
    EXPECT_EQ(store["LevelBasedOnCharacter"], 2);
}

TEST_F(App, GarbageStoreIsKeptAsideAndTheGameStartsFresh) {
    {
        std::ofstream f(Store(), std::ios::binary);
        f << "this is not a database, just bytes";
    }
    RunResult r = Run("--headless --store '" + Store() + "' --frames 5");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(countLines(r.err, "[error]"), 1) << r.err;
    int corrupt = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().find("settings.db.corrupt-") == 0) {
            ++corrupt;
            EXPECT_EQ(slurp(e.path()), "this is not a database, just bytes");
        }
    }
    EXPECT_EQ(corrupt, 1);
    // The fresh store is a new player's.
    EXPECT_EQ(Run("--store '" + Store() + "' --dump-store").out, "{\"Level\":1,\"NewPlayer\":1}\n");
}

TEST_F(App, HeadlessScreenshotIsTheFullReferenceCanvas) {
    const fs::path shot = dir / "shot.png";
    RunResult r = Run("--headless --demo --frames 30 --screenshot '" + shot.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string png = slurp(shot);
    ASSERT_GT(png.size(), 24u);
    auto be32 = [&](std::size_t at) {
        return (unsigned(static_cast<unsigned char>(png[at])) << 24) |
               (unsigned(static_cast<unsigned char>(png[at + 1])) << 16) |
               (unsigned(static_cast<unsigned char>(png[at + 2])) << 8) |
               unsigned(static_cast<unsigned char>(png[at + 3]));
    };
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(be32(16), 1080u);
    EXPECT_EQ(be32(20), 1920u);
}

}  // namespace
