/*
 * Checks the coin account through its balance, label, change event and lifetime total. The fixture
 * makes an in-memory store current and registers the default balance before it builds the account,
 * then undoes both, because they are shared by the whole process. Tests change the balance and
 * read the result from the label, the event counter or the store. Two tests add their own parts: a
 * second account tied to a particle burst, and a file store that refuses one write.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "core/GameManager.h"
#include "economy/CoinsManager.h"
#include "platform/Log.h"
#include "platform/RectTransform.h"
#include "platform/Resources.h"
#include "platform/SettingsStore.h"
#include "platform/Text.h"
#include "platform/UIParticles.h"
#include "support/TestWorld.h"

namespace {

using namespace platform;
using namespace game;

class Coins : public testing_support::TestWorld {
protected:
    Coins() {
        store.Open(":memory:");
        SettingsStore::SetCurrent(&store);
        Resources::Register<GameData>("GameData", std::make_shared<GameData>(GameData{1250, 10}));
        GameObject* o = Make("Managers");
        o->AddComponent<GameManager>();
        coins = o->AddComponent<CoinsManager>();
        coins->Coinstxt = Make("Label")->AddComponent<Text>();
        coins->OnmoneyValueChanged.AddListener([this] { ++raised; });
        // The first frame fills the label and raises no change event, so tests count from zero.
        Step();
    }
    // The store is a member and dies after this body, so the global pointer to it has to go first.
    ~Coins() override {
        Resources::Unregister("GameData");
        SettingsStore::SetCurrent(nullptr);
    }
    const std::string& Label() { return coins->Coinstxt->text; }

    SettingsStore store;
    CoinsManager* coins = nullptr;
    int raised = 0;
};

TEST_F(Coins, AFreshStoreShowsTheDefaultBalance) {
    // 1250 is 1.25 thousand, shown with one decimal.
    EXPECT_EQ(Label(), "1.3K");
    EXPECT_FLOAT_EQ(coins->coins(), 1250);
    EXPECT_FALSE(store.HasKey("CoinsCurrent")) << "reading stores nothing";
}

TEST_F(Coins, SpendingNeedsTheWholePrice) {
    // SetCoins raises nothing, so the single event counted below comes from the removal.
    coins->SetCoins(50);
    coins->removeCoins(50);
    EXPECT_FLOAT_EQ(coins->coins(), 0);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(Label(), "0");

    coins->SetCoins(49.5f);
    // Both prices exceed 49.5, the second by only 0.1, so neither may touch the balance.
    coins->removeCoins(50);
    coins->removeCoins(49.6f);
    EXPECT_FLOAT_EQ(coins->coins(), 49.5f);
    EXPECT_EQ(raised, 1) << "refused silently";
    coins->removeCoins(49.5f);
    EXPECT_FLOAT_EQ(coins->coins(), 0);
}

TEST_F(Coins, AnUnraisedAdditionIsStoredButLeavesTheLabelStale) {
    coins->SetCoins(100);
    coins->addCoins(10, {1, 2, 3}, true);
    EXPECT_FLOAT_EQ(store.GetFloat("CoinsCurrent"), 110);
    EXPECT_EQ(Label(), "1.3K");
    EXPECT_EQ(raised, 0);
    // 110 less 20 leaves 90. The negative amount stays out of the lifetime total, which keeps the
    // earlier 10.
    coins->addCoins(-20, {}, false);
    EXPECT_EQ(Label(), "90");
    EXPECT_EQ(raised, 1);
    EXPECT_FLOAT_EQ(CoinsManager::MoneyMadeTillnow(), 10) << "only earnings count towards the lifetime total";
}

TEST_F(Coins, TheLabelCountsUpAsTheBurstLandsAndDropsAtOnce) {
    coins->SetCoins(10);
    GameObject* balance = Make("Balance");
    auto* icon = balance->AddComponent<RectTransform>();
    auto* burst = Make("Burst")->AddComponent<UIParticles>();
    burst->homingTarget = icon;
    burst->count = 4;
    // Equal limits fix the flight time, so the landings can be timed exactly.
    burst->lifetimeMin = burst->lifetimeMax = 1;
    burst->homingDelay = 0.2f;
    auto* account = Make("Account")->AddComponent<CoinsManager>();
    account->Coinstxt = Make("Label")->AddComponent<Text>();
    account->CoinBurst = burst;
    Step();
    const std::string& label = account->Coinstxt->text;
    EXPECT_EQ(label, "10");

    burst->Play({500, 500});
    account->addCoins(4, {}, false);
    EXPECT_EQ(label, "10") << "held while the coins fly";
    // The longer lifetime applies only to coins emitted from here on; the first four still land
    // after one second.
    burst->lifetimeMin = burst->lifetimeMax = 2;
    burst->EmitAt({500, 500}, 2);  // two more in flight, landing later
    // Four landings of six release 4 * 4/6 = 2.67 of the gain, and 12.67 is shown as 13.
    StepSeconds(1.05f);
    EXPECT_EQ(label, "13") << "four of six landed: two thirds of the way";
    StepSeconds(1.1f);
    EXPECT_EQ(label, "14");

    burst->Play({500, 500});
    account->addCoins(1, {}, false);
    // 14 + 1 - 5 = 10, although the burst for the added coin is still in the air.
    account->removeCoins(5);
    EXPECT_EQ(label, "10") << "spending shows at once";
}

TEST_F(Coins, BalanceAndLifetimeTotalLandTogether) {
    // A file store whose lifetime total cannot be written: the balance must not move alone.
    const std::string path = testing::TempDir() + "coins-" + std::to_string(::getpid()) + ".db";
    // A leftover file with the same name would bring its old balance and trigger along.
    std::remove(path.c_str());
    SettingsStore file;
    ASSERT_TRUE(file.Open(path));
    SettingsStore::SetCurrent(&file);
    coins->SetCoins(650);
    coins->addCoins(2, {}, true);
    EXPECT_FLOAT_EQ(coins->coins(), 652);
    EXPECT_FLOAT_EQ(CoinsManager::MoneyMadeTillnow(), 2);

    // The trigger is stored in the database itself, so adding it over a second connection also
    // binds the store's open one. It aborts only inserts of the lifetime total.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER full BEFORE INSERT ON prefs WHEN NEW.key = 'MoneyMadeTillnow'"
                           " BEGIN SELECT RAISE(ABORT, 'disk full'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    Log::Clear();
    coins->addCoins(2, {}, true);
    EXPECT_FLOAT_EQ(coins->coins(), 652);
    EXPECT_FLOAT_EQ(CoinsManager::MoneyMadeTillnow(), 2);
    EXPECT_EQ(Log::Count(LogLevel::Error, "settings: cannot write"), 1);
    // The fixture's store becomes current again before the file closes, so the global pointer does
    // not stay on a closed store.
    SettingsStore::SetCurrent(&store);
    file.Close();
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
}

}  // namespace
