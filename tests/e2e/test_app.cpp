// The game binary as a player or a script starts it: options, the settings file, screenshots.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/ScratchDir.h"
#include "support/TestWorld.h"

namespace fs = std::filesystem;

namespace {

// exitCode stays at -1 unless the process ended by exiting, so a comparison with 0, 1 or 2 cannot
// pass by accident.
struct RunResult {
    int exitCode = -1;
    std::string out, err;
};

// Binary mode keeps the bytes as they are, which the PNG header and the garbage store need. A file
// that cannot be opened gives an empty string, so a missing file and an empty one look the same to
// the caller.
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// gtest builds a new fixture for each test, so each has its own folder for captured output, store,
// content copy and pictures. Runs within one test share that folder, which lets a second run read
// the store the first one left.
class App : public ::testing::Test {
protected:
    // This must stay declared above `dir`: members are initialised in the order of declaration,
    // and `dir` is read from scratch.path.
    testing_support::ScratchDir scratch{"cd-app-"};
    const fs::path dir = scratch.path;

    // The binary with `args`, from the folder `cwd` when one is given.
    RunResult Run(const std::string& args, const fs::path& cwd = {}) { return RunAs({}, args, cwd); }
    // The same under setpriv with `privileges` ("" for none).
    RunResult RunAs(const std::string& privileges, const std::string& args, const fs::path& cwd = {}) {
        // `privileges` has to end in a space, as RunAfter joins the prefix to the quoted binary
        // with nothing between them. Empty privileges give an empty prefix, and the binary then
        // runs directly.
        return RunAfter(privileges.empty() ? "" : "setpriv " + privileges, args, cwd);
    }
    // The binary as the command after `prefix` (setpriv, env ...).
    RunResult RunAfter(const std::string& prefix, const std::string& args, const fs::path& cwd = {}) {
        // Each run writes over the same two files, so a result is read into memory before the next
        // run can replace it.
        const fs::path out = dir / "stdout", err = dir / "stderr";
        // Only the paths put in here are quoted. `args` goes to the shell as it stands, so a test
        // must put its own quotes round a path or an empty value. The shell opens the redirections
        // itself, before any setpriv in the prefix takes effect, so the game's user needs no right
        // to write these files. Input from /dev/null keeps a run from waiting on the terminal.
        std::string cmd = (cwd.empty() ? "" : "cd '" + cwd.string() + "' && ") + prefix + "'" +
                          CD_APP_BINARY + "' " + args + " >'" + out.string() + "' 2>'" + err.string() +
                          "' </dev/null";
        int status = std::system(cmd.c_str());
        RunResult r;
        // std::system gives a wait status, not an exit code, so it has to be unpacked. A game
        // killed by a signal shows as -1, or as 128 plus the signal when the shell outlives it and
        // reports it.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }
    std::string Store() { return (dir / "settings.db").string(); }
    // A fresh copy of the shipped content, to damage.
    fs::path ContentCopy() {
        const fs::path content = dir / "content";
        // Loops call this once a case; clearing the folder first keeps the damage of one case out
        // of the next.
        fs::remove_all(content);
        fs::copy(testing_support::ContentDir(), content, fs::copy_options::recursive);
        return content;
    }
    // `from` in FILE of the copy, once, made `to`.
    static void Edit(const fs::path& content, const std::string& file, const std::string& from,
                     const std::string& to) {
        // The whole text is read before the file is opened for writing, which empties it. If
        // `from` is no longer in the shipped content the assertion fails, instead of the test
        // going on with undamaged files and a puzzling result. It leaves only this function,
        // though: the calling test carries on.
        std::string text = slurp(content / file);
        ASSERT_NE(text.find(from), std::string::npos) << from;
        std::ofstream(content / file) << text.replace(text.find(from), from.size(), to);
    }
};

// Counts lines, not occurrences: a line holding `part` twice adds one. `part` may stand anywhere
// in the line, so callers can leave out what comes before or after it.
int countLines(const std::string& s, const std::string& part) {
    int n = 0;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);) n += line.find(part) != std::string::npos;
    return n;
}

TEST_F(App, BadOptionsNameThemselvesAndExitWithTwo) {
    // One case for each kind of mistake: an unknown option, a value that is no number, a missing
    // value, a level below the lowest, and two limits on the same run.
    for (const char* args : {"--bogus", "--seconds ten", "--frames", "--level 0", "--seconds 1 --frames 2"}) {
        SCOPED_TRACE(args);
        RunResult r = Run(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("castle-defence: "), std::string::npos);
        EXPECT_NE(r.err.find("usage:"), std::string::npos);
    }
    EXPECT_NE(Run("--bogus").err.find("--bogus"), std::string::npos);
}

TEST_F(App, RunsThatCannotDoWhatTheyAreAskedExitNonZeroWithOneLine) {
    // Each is refused before the game starts: one line naming the option, the usage, exit 2.
    const std::string store = " --store :memory: --headless --frames 2";
    // `line` is the expected message without its "castle-defence: " prefix, which the loop adds.
    struct Case {
        std::string args;
        std::string line;
    };
    // Most cases end in the valid options of `store`, so the option under test is the only thing
    // wrong. The cases about --store itself leave that out, as a second --store would bring in
    // another mistake. "inf" and "1e308" are both here because the second is a finite number and
    // is caught only by the upper bound.
    const Case cases[] = {
        {"--seconds inf" + store, "--seconds: expected a number of seconds from 0 to 10000000, got \"inf\""},
        {"--seconds 1e308" + store,
         "--seconds: expected a number of seconds from 0 to 10000000, got \"1e308\""},
        {"--store ''", "--store: expected a path, got \"\""},
        {"--content ''" + store, "--content: expected a path, got \"\""},
        {"--content '" + (dir / "none").string() + "'" + store,
         "--content: no folder \"" + (dir / "none").string() + "\""},
        {"--screenshot '" + (dir / "none" / "shot.png").string() + "'" + store,
         "--screenshot: no folder \"" + (dir / "none").string() + "\" for \"" +
             (dir / "none" / "shot.png").string() + "\""},
        {"--level 21" + store, "--level: expected a level from 1 to 20, got 21"},
        {"--screenshot-width 0" + store, "--screenshot-width: expected a width from 1 to 1080, got \"0\""},
        {"--screenshot-width 2000" + store,
         "--screenshot-width: expected a width from 1 to 1080, got \"2000\""},
        {"--until lunch" + store, "--until: expected offer, hint, end or map, got \"lunch\""},
        {"--level 3 --level 4" + store, "--level is given twice"},
        // A folder or a device is never taken for the store: it would be moved aside or written over.
        {"--headless --frames 2 --store '" + dir.string() + "'",
         "--store: \"" + dir.string() + "\" is a folder, not a settings file"},
        {"--headless --frames 2 --store /dev/null", "--store: \"/dev/null\" is not a regular file"},
        {"--store :memory: --dump-store --level 21",
         "--dump-store plays nothing: it cannot be used with --level"},
        {"--check-content --hold", "--check-content takes only --content, not --hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        RunResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, 2);
        // The message is searched for, not expected at the very start of stderr. Without it `at`
        // would be npos and the substr below would throw, hence the ASSERT.
        const std::size_t at = r.err.find("castle-defence: ");
        ASSERT_NE(at, std::string::npos) << r.err;
        // The whole line is compared, so extra words after the message fail too. If no newline
        // follows, the length is still huge and substr stops at the end of the text.
        EXPECT_EQ(r.err.substr(at, r.err.find('\n', at) - at), "castle-defence: " + c.line);
        EXPECT_EQ(countLines(r.err, "castle-defence: "), 1);
        // Counts cannot be negative, so a sum of 0 means neither kind of line was logged.
        EXPECT_EQ(countLines(r.err, "[error]") + countLines(r.err, "[warning]"), 0) << r.err;
        EXPECT_NE(r.err.find("usage:"), std::string::npos);
        EXPECT_EQ(r.out, "") << "the game did not start";
    }
    // The refusals must leave the disk alone: the missing folder was not created to make the
    // screenshot possible, and the folder and the device named as stores are still what they were.
    EXPECT_FALSE(fs::exists(dir / "none"));
    EXPECT_TRUE(fs::is_directory(dir)) << "the folder named as a store is where it was";
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    // Without a display and without --headless SDL would draw offscreen, unseen, at full speed.
    RunResult unseen =
        RunAfter("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ", "--store :memory: --frames 2");
    EXPECT_EQ(unseen.exitCode, 2);
    // Stricter than the loop above: the message has to be the very first line of stderr, with
    // nothing logged before it.
    EXPECT_EQ(unseen.err.substr(0, unseen.err.find('\n')),
              "castle-defence: no display found; run it with --headless, e.g. --headless --store :memory: "
              "--seconds 10 --screenshot shot.png");
    EXPECT_EQ(unseen.out, "");
    // Printing the store draws nothing, and needs no display.
    RunResult dump =
        RunAfter("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ", "--store :memory: --dump-store");
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_EQ(dump.out, "{}\n");

    // A screenshot whose every write fails is a run that failed, said once.
    RunResult full = Run("--headless --store :memory: --frames 2 --screenshot /dev/full");
    // On Linux /dev/full can be opened, but every write to it fails for lack of space. The option
    // therefore passes the checks at the start and the failure comes at the end of the run: exit
    // 1, not the 2 of a refused option.
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_EQ(countLines(full.err, "[error]"), 1) << full.err;
    EXPECT_EQ(countLines(full.err, "[error] screenshot: cannot write '/dev/full': No space left on device"),
              1);
}

// A designer's check: what the folder holds, one line each, or every error with its file and path.
TEST_F(App, TheContentCheckListsWhatTheFolderHoldsOrEveryErrorItFinds) {
    const fs::path content = ContentCopy();
    // The fixture is laid over the copy just made. overwrite_existing is needed because fs::copy
    // throws when a target file is already there.
    fs::copy(fs::path(testing_support::ContentDir()).parent_path() / "tests/e2e/fixtures/extra_kinds",
             content, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    RunResult r = Run("--check-content --content '" + content.string() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    for (const char* line :
         {"level 10 \"Level 10\" (levels/level10.json): chapter 1, 8 waves",
          "troop gunner \"Gunner\": ShooterHandler, shoots Pistol, pool Shooter",
          "troop spearman \"Spearman\": MeleeHandler, melee, pool Spearmen",
          "zombie zombie_runner \"Runner\": MeleeHandler, melee, pool Runners",
          "zombie zombie_brute \"Brute\": no template of its own", "powerup \"Stone walls\": CastleMaxHealth",
          "upgrade 0 \"Castle\": CastleHealth", "sound pick", "0 errors, 0 warnings"})
        EXPECT_EQ(countLines(r.out, line), 1) << line;

    // Four edits, three errors: a level out of range, a key nobody knows and a negative price
    // count as errors, while the unknown music name is only a warning. All are expected from a
    // single run, so the check must not stop at the first one.
    Edit(content, "levels/level02.json", "\"zombieLevel\": 3", "\"zombieLevel\": 30");
    Edit(content, "levels/level02.json", "\"enemyCastleHealth\": 220", "\"enemyCastleHP\": 220");
    Edit(content, "upgrades.json", "\"DefaultPrice\": 50", "\"DefaultPrice\": -50");
    Edit(content, "skins/chapter2.json", "\"music\": \"crypt\"", "\"music\": \"cript\"");
    r = Run("--check-content --content '" + content.string() + "'");
    // Faults in the content exit with 1; a mistake on the command line exits with 2.
    EXPECT_EQ(r.exitCode, 1);
    for (const char* line :
         {"error: content/levels/level02.json: castles.enemyCastleHP: not a setting here",
          "error: content/levels/level02.json: waves[0].zombieLevel: expected a level",
          "error: content/upgrades.json: upgrades[0].DefaultPrice: expected an integer from 0",
          "warning: content/skins/chapter2.json: music: no theme or clip named \"cript\"", "3 errors"})
        EXPECT_EQ(countLines(r.out, line), 1) << line << "\n" << r.out;
}

// Numbers a designer writes keep to a sound range: these once loaded, and broke the game quietly.
TEST_F(App, ContentNumbersPastTheirSoundRangeAreRefused) {
    // The first three fields are the arguments of Edit, and `line` is a part of the error they
    // must cause.
    struct Case {
        const char* file;
        const char* from;
        const char* to;
        const char* line;
    };
    // Each new value is a well-formed JSON number, so parsing alone does not stop it. 2147483647
    // even fits a 32-bit int and 1e38 a float, which leaves the range check to refuse them. The
    // two animation lines start at the last key, leaving out the path before it.
    const Case cases[] = {
        {"economy_screens.json", "\"flightTime\": [0.85, 1.05]", "\"flightTime\": [0.85, 1e19]",
         "content/economy_screens.json: coinBurst.flightTime: expected [x, y] from [0.05, 0.05] to [10, 10]"},
        {"economy_screens.json", "\"speed\": [350, 750]", "\"speed\": [350, 1e19]",
         "content/economy_screens.json: coinBurst.speed: expected [x, y] from [0, 0] to [10000, 10000]"},
        {"hud.json", "\"panLimitMax\": [3, 6]", "\"panLimitMax\": [9.2e18, 6]",
         "content/hud.json: camera.panLimitMax: expected [x, y] from [-1000, -1000] to [1000, 1000]"},
        {"animations.json", "\"to\": -75", "\"to\": 1e38",
         ".to: expected a number from -3600 to 3600, got 1e+38"},
        {"animations.json", "\"amount\": [-0.02, 0.03]", "\"amount\": [1e38, 0.03]",
         ".amount: expected [x, y] from [-100, -100] to [100, 100]"},
        {"units/archer.json", "\"TroopCost\": 3", "\"TroopCost\": 2147483647",
         "content/units/archer.json: TroopCost: expected an integer from 0 to 10000, got 2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh copy for each case: two of them edit economy_screens.json and two
        // animations.json, and an earlier edit would add its own error.
        const fs::path content = ContentCopy();
        Edit(content, c.file, c.from, c.to);
        RunResult r = Run("--check-content --content '" + content.string() + "'");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(countLines(r.out, c.line), 1) << r.out;
    }
}

// Here the game is really started on the damaged folder, without --check-content, so the reason
// comes as a logged error on stderr instead of a report on stdout.
TEST_F(App, ContentThatIsRefusedSaysWhyInOneLineAndExitsWithOne) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
        std::string line;
    };
    // The empty folder is created again after its removal: a missing one would be refused as a bad
    // option, with exit 2. For the file that does not parse only its name is expected, which
    // leaves the parser free in its wording.
    const Case cases[] = {
        {"an empty folder", [](const fs::path& c) { fs::remove_all(c), fs::create_directories(c); },
         "has no scenes.json; it is not the game's content folder"},
        {"a physics layer misspelt",
         [](const fs::path& c) {
             Edit(c, "physics.json", "\"Troops\": [\"Zombies\"", "\"Troops\": [\"Zombiez\"");
         },
         "physics.json: collisions.Troops[0]: unknown layer \"Zombiez\""},
        {"animations that do not parse",
         [](const fs::path& c) { std::ofstream(c / "animations.json") << "{"; }, "animations.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path content = ContentCopy();
        c.damage(content);
        RunResult r = Run("--headless --store :memory: --frames 5 --content '" + content.string() + "'");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(countLines(r.err, "[error]"), 1) << r.err;
        EXPECT_EQ(countLines(r.err, c.line), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(App, AScreenshotFolderTheGameMayNotWriteIsRefused) {
    // File rights do not bind root: run the game as "nobody" then.
    const fs::path folder = dir / "locked";
    fs::create_directories(folder);
    // Read and execute rights stay, so the folder can still be entered and looked up; writing is
    // the one thing denied. The folder has to exist before its rights are taken away.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // Left empty for an ordinary user, which is how the run below chooses between Run and RunAs.
    // The trailing space set for root is the one RunAfter relies on.
    std::string as;
    if (::geteuid() == 0) {
        if (std::system("command -v setpriv >/dev/null") != 0)
            GTEST_SKIP() << "running as root without setpriv";
        as = "--reuid=65534 --regid=65534 --clear-groups ";
        // A checkout under a private folder (/root) is out of nobody's reach.
        if (std::system(("setpriv " + as + "test -x '" + std::string(CD_APP_BINARY) + "'").c_str()) != 0)
            GTEST_SKIP() << "\"nobody\" cannot run " << CD_APP_BINARY;
    }
    const std::string shot = (folder / "shot.png").string();
    RunResult r = as.empty()
                      ? Run("--headless --store :memory: --frames 2 --screenshot '" + shot + "'")
                      : RunAs(as, "--headless --store :memory: --frames 2 --screenshot '" + shot + "'");
    // Exit 2 shows the folder was tried before the game started, not when the picture was due, as
    // with /dev/full.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "castle-defence: --screenshot: cannot write into \"" +
                                                     folder.string() + "\" (Permission denied)");
    EXPECT_FALSE(fs::exists(shot));
}

TEST_F(App, AStoreInMemoryLeavesNoFilesBehind) {
    // The run starts from `dir`, so a file written to a relative path would land where the loop
    // below looks.
    RunResult r = Run("--headless --store :memory: --frames 30", dir);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> left;
    // The two captured output files are the test's own and do not count. Collecting names instead
    // of counting makes a failure show which files were left.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename() != "stdout" && e.path().filename() != "stderr")
            left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{}) << "events.jsonl and friends belong beside a store file";
}

TEST_F(App, FirstLaunchStoresTheNewPlayersCounters) {
    RunResult r = Run("--headless --store '" + Store() + "' --seconds 1");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("scene: loading 1 behind a 0.3 s fade"), std::string::npos);
    // The game's bookkeeping stays in its log: a bare "True" tells the one watching nothing.
    EXPECT_EQ(countLines(r.err, "[info] True") + countLines(r.err, "[info] False"), 0) << r.err;
    // A second process reads the store, so the counters must have reached the disk and not just
    // the first run's memory.
    RunResult dump = Run("--store '" + Store() + "' --dump-store");
    EXPECT_EQ(dump.exitCode, 0);
    EXPECT_EQ(dump.out, "{\"Level\":1,\"NewPlayer\":1}\n");
}

TEST_F(App, FiveMinutesOfPlayCompleteTheFirstTrackingLevel) {
    // 310 seconds leave ten to spare after the five minutes, so that the level's end and the next
    // one's start are both recorded.
    RunResult r = Run("--headless --store '" + Store() + "' --seconds 310");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<nlohmann::json> missions;
    std::istringstream events(slurp(dir / "events.jsonl"));
    for (std::string line; std::getline(events, line);) {
        // The log holds one JSON object a line, and a line that does not parse throws and fails
        // the test. The two setup events are dropped; any other event stays and would upset the
        // count of 2 below.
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
        // The enclosing block closes the stream, so the bytes are on disk before the game opens
        // the file.
        std::ofstream f(Store(), std::ios::binary);
        f << "this is not a database, just bytes";
    }
    RunResult r = Run("--headless --store '" + Store() + "' --frames 5");
    // A damaged store does not fail the run: it is logged as one error and play goes on.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(countLines(r.err, "[error]"), 1) << r.err;
    int corrupt = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        // find() == 0 means the name begins with this text; what follows the dash is left open.
        // The bytes inside must be the old ones, moved and not rewritten.
        if (e.path().filename().string().find("settings.db.corrupt-") == 0) {
            ++corrupt;
            EXPECT_EQ(slurp(e.path()), "this is not a database, just bytes");
        }
    }
    EXPECT_EQ(corrupt, 1);
    // The fresh store is a new player's.
    EXPECT_EQ(Run("--store '" + Store() + "' --dump-store").out, "{\"Level\":1,\"NewPlayer\":1}\n");
}

// A PNG's width and height, from its header.
std::pair<unsigned, unsigned> PngSize(const std::string& png) {
    // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then 4 each for width and height. Anything shorter or without "PNG" gives {0, 0}, which
    // equals no size the tests expect, so a missing picture fails there.
    if (png.size() < 24 || png.substr(1, 3) != "PNG") return {0, 0};
    // PNG stores numbers with the highest byte first. The bytes 0, 0, 4, 56 give 4 * 256 + 56 =
    // 1080. The cast to unsigned char matters where char is signed: a byte of 128 or more would
    // otherwise turn negative and spoil the higher bits.
    auto be32 = [&](std::size_t at) {
        return (unsigned(static_cast<unsigned char>(png[at])) << 24) |
               (unsigned(static_cast<unsigned char>(png[at + 1])) << 16) |
               (unsigned(static_cast<unsigned char>(png[at + 2])) << 8) |
               unsigned(static_cast<unsigned char>(png[at + 3]));
    };
    return {be32(16), be32(20)};
}

TEST_F(App, HeadlessScreenshotIsTheFullReferenceCanvas) {
    const fs::path shot = dir / "shot.png";
    RunResult r = Run("--headless --demo --frames 30 --screenshot '" + shot.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // No --screenshot-width is given, so the picture has to come out at full size.
    EXPECT_EQ(PngSize(slurp(shot)), std::make_pair(1080u, 1920u));
}

// What scripts/screenshots.sh asks for: a held first battle that stops with its first offer open, in
// a picture a third of the size.
TEST_F(App, AHeldRunCanStopAtTheFirstOfferInASmallPicture) {
    const fs::path shot = dir / "offer.png";
    RunResult r =
        Run("--headless --store :memory: --seed 3 --level 1 --hold --until offer --seconds 300 "
            "--screenshot '" +
            shot.string() + "' --screenshot-width 360");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The summary is taken from the last opening brace in stdout to the end. This works while the
    // summary is one flat object printed last; a nested object would be cut in the middle. With no
    // brace at all substr throws and the test fails.
    const auto summary = nlohmann::json::parse(r.out.substr(r.out.rfind('{')));
    EXPECT_EQ(summary["wavesCleared"], 1);
    EXPECT_EQ(summary["powerupsBought"], 0) << "the offer is left open";
    // Well under the 300 seconds allowed, so it was the offer that ended the run and not the time
    // limit.
    EXPECT_LT(summary["seconds"].get<double>(), 120);
    // The height follows the width: 360 is a third of 1080, and 1920 / 3 = 640.
    EXPECT_EQ(PngSize(slurp(shot)), std::make_pair(360u, 640u));
}

// The battle stands while an offer is open: the same seed held with its offers picked at once or
// left open half a minute ends the same battle, only its seconds apart.
TEST_F(App, HowLongAnOfferStaysOpenChangesNothingInTheBattle) {
    // Index 0 is the run that picks at once, index 1 the one that waits 30 seconds at an offer.
    nlohmann::json ends[2];
    for (int i = 0; i < 2; ++i) {
        RunResult r =
            Run(std::string("--headless --store :memory: --seed 5 --level 1 --hold --seconds 600 ") +
                "--offer-wait " + (i == 0 ? "0" : "30"));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ends[i] = nlohmann::json::parse(r.out.substr(r.out.rfind('{')));
    }
    // Without at least one offer bought the two runs would be alike anyway, and the comparison
    // would prove nothing.
    EXPECT_GE(ends[0]["powerupsBought"].get<int>(), 1) << "the battle passed an offer";
    // 29 and not 30 leaves a second of slack. There is no upper bound, as each further offer adds
    // its own wait.
    EXPECT_GT(ends[1]["seconds"].get<double>(), ends[0]["seconds"].get<double>() + 29);
    // The seconds are meant to differ, so they go before the comparison, which then covers all the
    // other fields of the summary at once.
    for (nlohmann::json& end : ends) end.erase("seconds");
    EXPECT_EQ(ends[0], ends[1]);
    // The line says what decided the battle: a win is the enemy castle's fall.
    ASSERT_EQ(ends[0]["result"], "win");
    EXPECT_EQ(ends[0]["endedBy"], "enemyCastle");
    // Five seconds are too few for either side to win, so the run ends on its time limit.
    const RunResult cut = Run("--headless --store :memory: --seed 5 --level 1 --hold --seconds 5");
    EXPECT_TRUE(nlohmann::json::parse(cut.out.substr(cut.out.rfind('{')))["endedBy"].is_null())
        << "nothing has decided a battle cut short";
}

}  // namespace
