/*
 * Exercises the process-wide event log and web page opener of Services against a temporary folder.
 * Events sent through Publishing and Analytics are expected both as lines in the events file and
 * in the list that RecentEvents returns. Path, recent list, browser switch and log are shared by
 * the whole process, so the fixture resets them before each test. Addresses are judged by what
 * OpenWebPage returns and logs, without a browser being started.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Services.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class ServicesTest : public ::testing::Test {
protected:
    // The process id and the test name keep overlapping runs out of each other's folder. The data
    // folder is left uncreated, so the first event has to create it along with the file.
    void SetUp() override {
        _dir = fs::temp_directory_path() / ("cd-services-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        _events = (_dir / "data" / "events.jsonl").string();
        Services::SetEventsPath(_events);
        Services::ClearRecentEvents();
        Services::SetBrowserEnabled(false);
        Log::Clear();
    }
    void TearDown() override {
        Services::SetEventsPath({});
        Services::ClearRecentEvents();
        fs::remove_all(_dir);
    }

    std::vector<std::string> FileLines() const {
        std::ifstream in(_events);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path _dir;
    std::string _events;
};

TEST_F(ServicesTest, EachCallAppendsOneJsonLine) {
    // Taken around the calls so that the whole-second event times can be bounded on both sides
    // without a fixed clock.
    long long before = std::time(nullptr);
    Publishing::Setup();
    Analytics::Initialize();
    Publishing::MissionStarted(3, {{"Level", 3}, {"Chapter", "one"}});
    Publishing::MissionComplete({{"Level", "3"}, {"Result", "won \"big\""}});
    long long after = std::time(nullptr);

    std::vector<std::string> lines = FileLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines, Services::RecentEvents());

    const char* names[] = {"publishing_setup", "analytics_initialized", "mission_started",
                           "mission_complete"};
    // The first two calls pass no parameters and their lines must lack the params key altogether;
    // it appears from index 2 on.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        nlohmann::json j = nlohmann::json::parse(lines[i]);
        EXPECT_EQ(j["event"], names[i]);
        EXPECT_GE(j["time"].get<long long>(), before);
        EXPECT_LE(j["time"].get<long long>(), after);
        EXPECT_EQ(j.contains("params"), i >= 2) << lines[i];
    }
    // Parameters keep the order they were given in; numbers stay numbers.
    EXPECT_EQ(
        lines[2].rfind(
            R"({"event":"mission_started","mission":3,"params":{"Level":3,"Chapter":"one"},"time":)", 0),
        0u)
        << lines[2];
    EXPECT_EQ(nlohmann::json::parse(lines[3])["params"]["Result"], "won \"big\"");
    EXPECT_EQ(Log::Count(LogLevel::Warning, ""), 0);
}

TEST_F(ServicesTest, AppendsToWhatEarlierRunsWrote) {
    fs::create_directories(fs::path(_events).parent_path());
    // The temporary stream closes at the end of this statement, so the old line is on disk before
    // Setup appends to the file.
    std::ofstream(_events) << R"({"event":"publishing_setup","time":1})" << '\n';
    Publishing::Setup();
    std::vector<std::string> lines = FileLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], R"({"event":"publishing_setup","time":1})");
}

TEST_F(ServicesTest, UnwritableFileWarnsOnceAndKeepsEventsInMemory) {
    Services::SetEventsPath(_dir.string());  // a folder cannot be opened for appending
    Publishing::Setup();
    Publishing::MissionStarted(1, {{"Level", 1}});
    EXPECT_EQ(Log::Count(LogLevel::Warning, "events: cannot open"), 1);
    EXPECT_EQ(Services::RecentEvents().size(), 2u);
}

TEST_F(ServicesTest, RecentEventsKeepsOnlyTheNewest) {
    // Levels run from 0 to RecentCapacity + 9, so the ten oldest, 0 to 9, drop out of memory and
    // 10 becomes the front. The file is not trimmed and keeps every line.
    for (std::size_t i = 0; i < Services::RecentCapacity + 10; ++i)
        Publishing::MissionStarted(static_cast<int>(i), {{"Level", static_cast<long long>(i)}});
    std::vector<std::string> recent = Services::RecentEvents();
    ASSERT_EQ(recent.size(), Services::RecentCapacity);
    EXPECT_EQ(nlohmann::json::parse(recent.front())["params"]["Level"], 10);
    EXPECT_EQ(nlohmann::json::parse(recent.back())["params"]["Level"], Services::RecentCapacity + 9);
    EXPECT_EQ(FileLines().size(), Services::RecentCapacity + 10);
}

TEST_F(ServicesTest, OpenWebPageAcceptsOnlyPlainWebAddresses) {
    struct Case {
        std::string url;
        bool accepted;
    };
    // The explicit length 22 covers the 20 characters up to the last slash, the NUL and the x;
    // without it the string would end at the NUL and be an acceptable address.
    const Case cases[] = {
        {"https://example.com/privacy", true},
        {"http://example.com/a?b=c&d=e#top", true},
        {"HTTPS://example.com", true},
        {"ftp://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"example.com", false},
        {"https://", false},
        {"https:///path", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--help", false},
        {std::string("https://example.com/\0x", 22), false},
        {"", false},
    };
    for (const Case& c : cases) {
        Log::Clear();
        EXPECT_EQ(OpenWebPage(c.url), c.accepted) << c.url;
        if (c.accepted) {
            EXPECT_EQ(Log::Count(LogLevel::Info, "open url: " + c.url), 1) << c.url;
            EXPECT_EQ(Log::Count(LogLevel::Warning, ""), 0) << c.url;
        } else {
            EXPECT_EQ(Log::Count(LogLevel::Warning, "open url: refused"), 1) << c.url;
            EXPECT_EQ(Log::Lines().size(), 1u) << c.url;
        }
    }
}

TEST_F(ServicesTest, HeadlessRunsNeverOpenABrowser) {
    // Even with the switch on, an offscreen video driver means there is nobody to show a page to.
    const char* old = std::getenv("SDL_VIDEODRIVER");
    // Copied before setenv, which may invalidate the text getenv returned. Afterwards old serves
    // just to tell an unset variable from an empty one.
    std::string saved = old ? old : "";
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Services::SetBrowserEnabled(true);
    EXPECT_FALSE(Services::BrowserEnabled());
    // True here means that the address was accepted and logged, not that a page was shown.
    EXPECT_TRUE(OpenWebPage("https://example.com"));
    EXPECT_EQ(Log::Count(LogLevel::Info, "open url: https://example.com"), 1);
    Services::SetBrowserEnabled(false);
    if (old)
        ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        ::unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
