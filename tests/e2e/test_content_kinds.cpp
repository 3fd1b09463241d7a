// Kinds added from content alone, as the README's steps add them: a troop and a zombie from their
// unit files and art (tests/e2e/fixtures/extra_kinds), a deck row for the one and a wave row for
// the other, over a copy of the shipped content. A second wave row names the shipped brute, which
// has no template of its own: the unified zombie in the chapter's dress for it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "core/PoolTypes.h"
#include "deployment/TroopCardInteractable.h"
#include "deployment/TroopLoader.h"
#include "e2e/GameKit.h"
#include "economy/CoinsManager.h"
#include "economy/PowerUpContainer.h"
#include "economy/PowerupCard.h"
#include "platform/Log.h"
#include "pooling/ObjectPoolHandler.h"
#include "presentation/SkinManager.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

fs::path Folder() {
    return fs::temp_directory_path() / ("cd-kinds-" + std::to_string(::getpid()));
}

void Edit(const fs::path& file, const std::function<void(Json&)>& change) {
    Json j;
    std::ifstream(file) >> j;
    change(j);
    std::ofstream(file) << j.dump(2);
}

std::string ContentWithNewKinds() {
    const fs::path dir = Folder();
    fs::remove_all(dir);
    const fs::path shipped = testing_support::ContentDir();
    fs::copy(shipped, dir, fs::copy_options::recursive);
    fs::copy(shipped.parent_path() / "tests/e2e/fixtures/extra_kinds", dir,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    Edit(dir / "battle.json", [](Json& j) {
        auto& cards = j["troopDeck"]["cards"];
        cards.insert(cards.begin(), Json{{"unit", "spearman"}});
    });
    Edit(dir / "levels/level01.json", [](Json& j) {
        j["waves"][0]["unit"] = "zombie_runner";
        j["waves"][0]["numberOfZombies"] = 1;  // one to meet the spearman alone
        j["waves"][1]["unit"] = "zombie_brute";
    });
    return dir.string();
}

class ContentKinds : public Game {
protected:
    ContentKinds() : Game(ContentWithNewKinds()) {}
    ~ContentKinds() override {
        engine.ActiveScene().Clear();
        std::error_code ec;
        fs::remove_all(Folder(), ec);
    }

    // The first live zombie of that name, or nullptr.
    CharacterHandler* Zombie(const std::string& troopName) {
        for (const auto& ref : gm->activeEnemies)
            if (auto* z = dynamic_cast<CharacterHandler*>(ref.get());
                z && z->IsCharacterAlive() && z->characterData && z->characterData->TroopName == troopName)
                return z;
        return nullptr;
    }
    // A finger from `from` to `to` on the screen, as a card is dragged.
    void Drag(Vector2 from, Vector2 to) {
        fingers.push_back([from](Input& in) { in.InjectPointerDown(from); });
        for (int i = 1; i <= 8; ++i)
            fingers.push_back(
                [=](Input& in) { in.InjectPointerMove(from + (to - from) * (float(i) / 8.f)); });
        fingers.push_back([to](Input& in) { in.InjectPointerUp(to); });
        Step(12);
    }
};

TEST_F(ContentKinds, ATroopAndAZombieFromTheirFilesFightDieAndPayAsTheFilesSay) {
    ASSERT_TRUE(loaded) << (Log::Lines().empty() ? "" : Log::Lines().back().text);
    LoadLevel(1);
    auto* loader = dynamic_cast<TroopLoader*>(gm->TroopsLoader.get());
    ASSERT_TRUE(loader);
    TroopCardInteractable* card = loader->troopsCards[0].get();
    ASSERT_EQ(card->troopData.troopName, "Spearman");
    EXPECT_EQ(card->Cost, 3) << "its file's TroopCost";
    TutorialManager::SetTutorialIndex(1);  // seen
    gm->StartBattle();
    ASSERT_TRUE(gm->gameStarted);

    // The first wave is runners: the runner's own template, look and stats.
    ASSERT_TRUE(StepUntil(10, [&] { return Zombie("Runner") != nullptr; }));
    CharacterHandler* runner = Zombie("Runner");
    EXPECT_FLOAT_EQ(runner->MoveSpeed, 2.2f);
    EXPECT_FLOAT_EQ(runner->Health(), 4);
    EXPECT_EQ(runner->SkinsManager->headArmor->sprite, "zombie_bandana");
    const auto runners = PoolTypeNamed("Runners", false);
    ASSERT_TRUE(runners);
    EXPECT_EQ(runner->objectPoolType, *runners);

    // A spearman from the card, on the runner's way to the castle, for the card's meat.
    const Vector3 from = runner->transform()->Position();
    const Vector3 home = gm->castleHandler->Transform()->Position();
    const Vector3 at = from + (home - from) * ((from.y + 1) / (from.y - home.y));
    const int meat = loader->MeatCount;
    ASSERT_GE(meat, 3);
    const Vector3 screen = gm->mainCam->WorldToScreenPoint(at);
    Drag(card->rectTransform->Centre(), {screen.x, screen.y});
    CharacterHandler* spearman = nullptr;
    for (const auto& ref : gm->activePlayers)
        if (auto* u = dynamic_cast<CharacterHandler*>(ref.get()); u && u->gameObject()->name == "Spearman")
            spearman = u;
    ASSERT_TRUE(spearman) << "the card put a spearman down";
    EXPECT_LE(loader->MeatCount, meat - 3 + 1);
    EXPECT_FLOAT_EQ(spearman->Health(), 9);
    EXPECT_FLOAT_EQ(spearman->AttackDamage(), 3);

    // They meet and both are hurt, a point a contact; then the cannon's gunners finish the runner,
    // which pays what any zombie pays.
    ASSERT_TRUE(StepUntil(10, [&] { return spearman->Health() < 9; }));
    EXPECT_LT(runner->Health(), 4);
    const float coins = CoinsManager::Instance()->coins();
    ASSERT_TRUE(HoldUntil(20, [&] { return gm->netZombiesKilled > 0; }));
    EXPECT_FALSE(runner->IsCharacterAlive());
    EXPECT_FLOAT_EQ(CoinsManager::Instance()->coins(), coins + 2);
    // The second wave is brutes: the unified zombie in chapter 1's dress and the brute's stats.
    auto* offer = dynamic_cast<PowerUpContainer*>(canvas->powerupContainer.get());
    ASSERT_TRUE(offer && offer->IsOpen()) << "the runner was the first wave";
    StepSeconds(1);
    ASSERT_TRUE(Game::Tap(offer->powerupCards[0]->buyButton.get()));
    // Its death played (the battle stood while the offer was open), it is back in its own pool for
    // the next runner.
    StepSeconds(1.5f);
    EXPECT_GE(ObjectPoolHandler::Instance()->IdleCount(*runners), 1);
    ASSERT_TRUE(HoldUntil(20, [&] { return Zombie("Brute") != nullptr; }));
    CharacterHandler* brute = Zombie("Brute");
    EXPECT_EQ(brute->SkinsManager->headArmor->sprite, "zombie_bucket");
    EXPECT_FLOAT_EQ(brute->Health(), brute->characterData->TroopParams[0].health);
    EXPECT_EQ(brute->objectPoolType, ObjectPoolTypes::Zombie);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0) << Log::Lines().back().text;
}

}  // namespace
}  // namespace e2e
