// The settings store under a writer that is killed with SIGKILL at random moments, as a phone
// kills a game in the background. After every cut the store must open without complaint, pass
// SQLite's integrity check, hold every write the writer had acknowledged, and keep the coin
// balance and the lifetime total in step.
//
// CD_CRASH_CUTS sets the number of cuts (200 here; scripts/crash-store.sh runs 1,000) and
// CD_CRASH_SEED replays a run; the seed and the figures are printed either way.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "economy/CoinsManager.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"

namespace {

namespace fs = std::filesystem;
using platform::Log;
using platform::LogLevel;
using platform::SettingsStore;

constexpr int Slots = 16;
constexpr float CoinsPerKill = 2;

std::string SlotKey(long long seq) {
    return "slot" + std::to_string(seq % Slots);
}

// Every third operation of each kind: a plain integer, a kill's coins (balance and lifetime
// total in one batch), a float.
enum class Op { Slot, Coins, Volume };
Op OpOf(long long seq) {
    return static_cast<Op>(seq % 3);
}
float VolumeOf(long long seq) {
    return static_cast<float>(seq % 4096) * 0.25f;  // exact in a float
}

// The writer: performs operations from `seq` on, reporting each one once the store has returned.
[[noreturn]] void Writer(const std::string& path, long long seq, int ack) {
    Log::SetEcho(false);
    SettingsStore store;
    store.Open(path);
    SettingsStore::SetCurrent(&store);
    game::CoinsManager coins;  // no scene: the default balance is 0
    for (;; ++seq) {
        switch (OpOf(seq)) {
            case Op::Slot:
                store.SetInt(SlotKey(seq), static_cast<int>(seq));
                break;
            case Op::Coins:
                coins.addCoins(CoinsPerKill, {}, true);
                break;
            case Op::Volume:
                store.SetFloat("volume", VolumeOf(seq));
                break;
        }
        if (::write(ack, &seq, sizeof seq) != sizeof seq) ::_exit(3);
    }
}

// What the store must hold: the last acknowledged value of each key, and the number of kills.
struct Model {
    std::optional<int> slot[Slots];
    std::optional<float> volume;
    long long kills = 0;
    long long nextSeq = 0;

    void Apply(long long seq) {
        switch (OpOf(seq)) {
            case Op::Slot:
                slot[seq % Slots] = static_cast<int>(seq);
                break;
            case Op::Coins:
                ++kills;
                break;
            case Op::Volume:
                volume = VolumeOf(seq);
                break;
        }
    }
};

struct Figures {
    int cuts = 0;
    int freshStores = 0;
    long long acknowledged = 0;
    int inFlightLanded = 0;
    int lost = 0;        // acknowledged writes missing or wrong
    int unreadable = 0;  // stores that did not open cleanly or failed the integrity check
    int disagree = 0;    // balances that differ from the lifetime total
};

std::string IntegrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW) {
            auto text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            result = text ? text : "";
        } else {
            result = sqlite3_errmsg(db);
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return result;
}

int EnvInt(const char* name, int def) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : def;
}

class StoreCrash : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("cd-crash-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "settings.db").string();
        Log::SetEcho(false);
    }
    void TearDown() override {
        Log::SetEcho(true);
        fs::remove_all(dir);
    }

    // One cut: a writer from model.nextSeq, killed after `delay`; then the checks. Returns false
    // on the first finding, with the reason already reported.
    bool Cut(Model& model, std::chrono::microseconds delay) {
        int ack[2];
        if (::pipe(ack) != 0) return ADD_FAILURE() << "pipe", false;
        const long long first = model.nextSeq;
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ack[0]);
            Writer(path, first, ack[1]);
        }
        ::close(ack[1]);
        std::this_thread::sleep_for(delay);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::vector<long long> acked;
        long long seq;
        while (::read(ack[0], &seq, sizeof seq) == sizeof seq) acked.push_back(seq);
        ::close(ack[0]);
        ++figures.cuts;
        if (!WIFSIGNALED(status)) return ADD_FAILURE() << "the writer ended by itself: " << status, false;

        for (long long i = 0; i < static_cast<long long>(acked.size()); ++i)
            if (acked[static_cast<std::size_t>(i)] != first + i)
                return ADD_FAILURE() << "acks out of order", false;
        for (long long s : acked) model.Apply(s);
        figures.acknowledged += static_cast<long long>(acked.size());
        const long long inFlight =
            first + static_cast<long long>(acked.size());  // may or may not have landed

        Log::Clear();
        SettingsStore store;
        const bool opened = store.Open(path);
        const std::string integrity = IntegrityCheck(path);
        bool sound = opened && !store.InMemory() && Log::Count(LogLevel::Error, "") == 0 && integrity == "ok";
        for (const auto& e : fs::directory_iterator(dir))
            sound = sound && e.path().filename().string().find(".corrupt-") == std::string::npos;
        if (!sound) {
            ++figures.unreadable;
            ADD_FAILURE() << "cut " << figures.cuts
                          << ": the store did not reopen cleanly (integrity: " << integrity
                          << ", log: " << (Log::Lines().empty() ? "" : Log::Lines()[0].text) << ")";
            return false;
        }

        // Each key holds its last acknowledged value, or the in-flight write's.
        bool landed = false;
        for (int j = 0; j < Slots; ++j) {
            const int stored = store.GetInt("slot" + std::to_string(j), -1);
            const bool inFlightHere = OpOf(inFlight) == Op::Slot && inFlight % Slots == j;
            if (inFlightHere && stored == static_cast<int>(inFlight)) {
                landed = true;
            } else if (stored != model.slot[j].value_or(-1)) {
                ++figures.lost;
                ADD_FAILURE() << "cut " << figures.cuts << ": slot" << j << " holds " << stored
                              << ", acknowledged " << model.slot[j].value_or(-1);
            }
        }
        const float volume = store.GetFloat("volume", -1);
        if (OpOf(inFlight) == Op::Volume && volume == VolumeOf(inFlight) &&
            volume != model.volume.value_or(-1)) {
            landed = true;
        } else if (volume != model.volume.value_or(-1)) {
            ++figures.lost;
            ADD_FAILURE() << "cut " << figures.cuts << ": volume holds " << volume << ", acknowledged "
                          << model.volume.value_or(-1);
        }
        const float coins = store.GetFloat(game::CoinsManager::CoinsKey, 0);
        const float made = store.GetFloat(game::CoinsManager::MoneyMadeKey, 0);
        const float acknowledgedCoins = static_cast<float>(model.kills) * CoinsPerKill;
        if (OpOf(inFlight) == Op::Coins && coins == acknowledgedCoins + CoinsPerKill) {
            landed = true;
        } else if (coins != acknowledgedCoins) {
            ++figures.lost;
            ADD_FAILURE() << "cut " << figures.cuts << ": " << coins << " coins, acknowledged "
                          << acknowledgedCoins;
        }
        if (coins != made) {
            ++figures.disagree;
            ADD_FAILURE() << "cut " << figures.cuts << ": " << coins << " coins against " << made << " made";
        }
        if (landed) {
            model.Apply(inFlight);
            ++figures.inFlightLanded;
        }
        model.nextSeq = inFlight + 1;
        return figures.lost == 0 && figures.disagree == 0;
    }

    fs::path dir;
    std::string path;
    Figures figures;
};

TEST_F(StoreCrash, KilledWritersLoseNothingTheyAcknowledged) {
    const int cuts = EnvInt("CD_CRASH_CUTS", 200);
    const unsigned seed =
        static_cast<unsigned>(EnvInt("CD_CRASH_SEED", static_cast<int>(std::random_device{}() & 0x7fffffff)));
    std::mt19937 random(seed);
    // Making a store takes about 3 ms and each write some 40 us on a desktop disk.
    std::uniform_int_distribution<int> whileMaking(0, 3500), whileWriting(0, 6000), kind(0, 4);
    Model model;
    for (int i = 0; i < cuts; ++i) {
        // One cut in five starts from no file at all, and most of those die while it is made.
        const bool fresh = i == 0 || kind(random) == 0;
        if (fresh) {
            fs::remove_all(dir);
            fs::create_directories(dir);
            model = Model{};
            ++figures.freshStores;
        }
        const int micros = fresh && kind(random) < 4 ? whileMaking(random) : whileWriting(random);
        if (!Cut(model, std::chrono::microseconds(micros))) break;
    }
    std::printf(
        "crash cuts %d (seed %u, %d from a fresh file): acknowledged writes %lld, lost %d, unreadable stores "
        "%d, coin totals that disagree %d, in-flight writes that landed %d\n",
        figures.cuts, seed, figures.freshStores, figures.acknowledged, figures.lost, figures.unreadable,
        figures.disagree, figures.inFlightLanded);
    EXPECT_EQ(figures.cuts, cuts);
    EXPECT_GT(figures.acknowledged, cuts) << "the writers must get some writes in before the cuts";
}

}  // namespace
