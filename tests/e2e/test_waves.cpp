#include <gtest/gtest.h>

#include <algorithm>

#include "content/GameContent.h"
#include "core/CanvasData.h"
#include "core/Data.h"
#include "deployment/GridData.h"
#include "e2e/BattleKit.h"
#include "platform/Camera.h"
#include "platform/RectTransform.h"
#include "platform/Services.h"
#include "platform/SpriteRenderer.h"
#include "platform/TweenSystem.h"
#include "platform/UI.h"
#include "presentation/FloatingTextManager.h"
#include "presentation/SkinManager.h"
#include "units/CastleHandler.h"
#include "waves/CharacterHandlerPool.h"
#include "waves/GateMultiplier.h"
#include "waves/WaveManager.h"

namespace e2e {
namespace {

// The shipped game in-process: every level as the app builds it, with its screen interface.
class Levels : public Battle {
protected:
    Levels() {
        engine.AddSystem(&tweens);
        engine.AddSystem(&ui);
        Services::SetEventsPath(::testing::TempDir() + "waves_e2e_events.jsonl");
        GateMultiplier::ResetTotalCopies();
        ok = loaded && LoadGameContent(engine, testing_support::ContentDir());
    }
    ~Levels() override { Services::SetEventsPath({}); }

    void Open(int level) {
        engine.LoadSceneNow(level);
        Step();
        gm = GameManager::Instance();
        waves = scene().FindObjectOfType<WaveManager>();
        gm->OnGameOver.AddListener([this] { ++gameOvers; });
    }

    // A tap on the start control, as a finger gives it.
    void PressStart() {
        const CanvasData* canvas = CanvasData::Instance();
        GameObject* button = canvas && canvas->StartButton ? canvas->StartButton->gameObject() : nullptr;
        ASSERT_TRUE(button && button->activeInHierarchy());
        const Vector2 at = RectTransform::FrameOf(button).rect.Centre();
        input.injector = [at](Input& in) { in.InjectPointerDown(at); };
        Step();
        input.injector = [at](Input& in) { in.InjectPointerUp(at); };
        Step();
        input.injector = nullptr;
    }

    TweenSystem tweens;
    UISystem ui;
    bool ok = false;
    WaveManager* waves = nullptr;
};

// A crypt level's wave zombies wear the crypt's dress, those the level's pool made at load too.
TEST_F(Levels, EveryZombieOfALaterChapterWearsItsChaptersDressNotTheFirstOnes) {
    ASSERT_TRUE(ok);
    Open(6);
    PressStart();
    int dressed = 0;
    ASSERT_FALSE(RunUntil(12, [&] {
        for (const auto& ref : gm->activeEnemies) {
            auto* zombie = dynamic_cast<CharacterHandler*>(ref.get());
            if (!zombie || !zombie->IsCharacterAlive() || !zombie->SkinsManager) continue;
            if (zombie->SkinsManager->head->sprite == "zombie_head") return true;
            ++dressed;
        }
        return false;
    })) << "a zombie in the first chapter's dress";
    EXPECT_GT(dressed, 0);
    const auto* castle = scene().Find("EnemyCastle/Art");
    ASSERT_TRUE(castle);
    EXPECT_EQ(castle->GetComponent<SpriteRenderer>()->sprite, "castle_enemy_crypt") << "and its castle";
}

TEST_F(Levels, APlayerWhoPressesStartAndThenDoesNothingLosesTheFirstAndTheLastLevel) {
    ASSERT_TRUE(ok);
    for (int level : {1, 10}) {
        SCOPED_TRACE(level);
        gameOvers = 0;
        Open(level);
        ASSERT_TRUE(gm && waves);
        PressStart();
        ASSERT_TRUE(gm->gameStarted) << "the start control began the battle";
        ASSERT_TRUE(RunUntil(120, [&] { return gameOvers > 0; })) << "the battle never ended";
        EXPECT_EQ(gm->battleOutcome, -1);
        EXPECT_GE(waves->ZombiesSpawnedThisWave(), 1) << "lost to the wave's zombies";
        EXPECT_EQ(CannonAnimEvents::TotalThrown(), 0);
        StepSeconds(3);
        EXPECT_EQ(gameOvers, 1) << "lost once";
    }
}

// A gate standing on the grid's top row hides the troops put there and reads as a gate they stand in.
// Every cell counts, also those only the grid upgrade switches on.
TEST_F(Levels, NoLevelStandsAGateOnTheGrid) {
    ASSERT_TRUE(ok);
    constexpr float Gap = 0.15f;  // world units of ground between a gate's art and any cell
    for (int level = 1; level < engine.SceneCount(); ++level) {
        SCOPED_TRACE(level);
        Open(level);
        std::vector<GridData*> cells;
        scene().FindObjectsOfType(cells, true);
        std::vector<GateMultiplier*> gates;
        scene().FindObjectsOfType(gates, true);
        ASSERT_FALSE(cells.empty());
        ASSERT_FALSE(gates.empty());
        for (GateMultiplier* gate : gates) {
            const SpriteRenderer* art = gate->gameObject()->GetComponentInChildren<SpriteRenderer>(true);
            ASSERT_NE(art, nullptr);
            const Bounds b = art->Bounds();
            for (GridData* cell : cells) {
                const Bounds c = cell->spriteRenderer->Bounds();
                const Vector2 grow{Gap, Gap};
                EXPECT_FALSE(b.Overlaps2D(Vector2(c.Min()) - grow, Vector2(c.Max()) + grow))
                    << gate->gameObject()->name << " at " << b.center.x << "," << b.center.y
                    << " and cell at " << c.center.x << "," << c.center.y;
            }
        }
    }
}

// The enemy castle stands right under the top bar: its damage numbers scatter about it, but never up
// behind the wave display.
TEST_F(Levels, TheEnemyCastlesDamageNumbersStayUnderTheTopBar) {
    ASSERT_TRUE(ok);
    Open(1);
    gm->StartBattle();
    Step();
    auto* enemy = dynamic_cast<CastleHandler*>(gm->enemyCastle.get());
    ASSERT_NE(enemy, nullptr);
    FloatingTextManager* texts = FloatingTextManager::Instance();
    ASSERT_NE(texts, nullptr);
    ASSERT_GT(texts->screenTop, 0);
    Camera* cam = Camera::main();
    float highest = 0;
    for (int i = 0; i < 60; ++i) {
        enemy->TakeDamage(0.01f, nullptr);
        for (const auto& t : texts->floatingtextsDefined)
            if (t && t->gameObject()->activeSelf())
                highest = std::max(highest, cam->WorldToScreenPoint(t->transform()->Position()).y);
        Step();
    }
    EXPECT_GT(highest, texts->screenTop - 100) << "some went up as far as they may";
    EXPECT_LE(highest, texts->screenTop + 0.5f);
}

TEST_F(Levels, AHeldFirstLevelClearsAWaveAndItsGatesMultiplyTheThrownTroops) {
    ASSERT_TRUE(ok);
    Open(1);
    gm->StartBattle();
    // The finger goes down once the start panel has gone: the panel's veil takes presses.
    Hold(true);
    ASSERT_TRUE(RunUntil(120, [&] { return gameOvers > 0; }));
    EXPECT_EQ(gm->battleOutcome, 1);
    EXPECT_GE(waves->WavesCleared(), 1);
    EXPECT_GT(GateMultiplier::TotalCopies(), CannonAnimEvents::TotalThrown()) << "x2 and x3 gates";
    EXPECT_EQ(Log::Count(LogLevel::Error), 0) << Log::Lines().back().text;
}

// The castle is the wall: a zombie that walks into it stops there and keeps hurting it, and the line
// along its flanks is reached only by one that gets past it (here, one heading for where the castle
// stood before it slid away).
TEST_F(Levels, AZombieAtTheCastleFightsItAndOnlyOneThatGetsPastItReachesTheLine) {
    ASSERT_TRUE(ok);
    Open(1);
    gm->gameStarted = true;
    auto* castle = dynamic_cast<CastleHandler*>(gm->castleHandler.get());
    CharacterHandlerPool* pool = CharacterHandlerPool::Instance();
    ASSERT_TRUE(castle && pool);
    const Vector3 home = castle->transform()->Position();
    auto zombieAt = [&](float x) {
        CharacterHandler* z = pool->GetOrInstantiateEnemy(0, CharacterType::Melee);
        z->transform()->SetPosition({x, home.y + 4, 0});
        z->InitCharacter(1);
        return z;
    };
    CharacterHandler* atTheWall = zombieAt(home.x);
    StepSeconds(8);
    EXPECT_LT(castle->Health, castle->MaxHealth - 3) << "hit again and again, not once";
    EXPECT_TRUE(atTheWall->IsCharacterAlive());
    EXPECT_LT(atTheWall->transform()->Position().y, home.y + 2.5f) << "it came down to the wall";
    EXPECT_EQ(gm->endedBy, BattleEnd::None) << "the wall held it";

    zombieAt(home.x + 3.3f);
    castle->transform()->SetPosition(home + Vector3(-3.3f, 0, 0));
    StepSeconds(8);
    EXPECT_EQ(gm->endedBy, BattleEnd::AreaLine);
}

TEST_F(Levels, ALongHeldBattleOnCastlesThatCannotFallKeepsTheFieldAndTheSceneBounded) {
    ASSERT_TRUE(ok);
    Open(1);
    auto* mine = dynamic_cast<CastleHandler*>(gm->castleHandler.get());
    auto* theirs = dynamic_cast<CastleHandler*>(gm->enemyCastle.get());
    ASSERT_TRUE(mine && theirs);
    ASSERT_GT(mine->maxTroopsOnField, 0) << "the shipped cannon has a cap";
    for (CastleHandler* c : {mine, theirs}) c->Health = c->MaxHealth = 1e9f;
    gm->StartBattle();
    Hold(true);
    // The field fills up within the first minute and the cannon rests; fallen troops and spent shots
    // come back out of their pools, so the scene holds what it had however long the finger stays down.
    int mostTroops = 0, objectsAtMinute = 0, mostObjects = 0;
    for (int second = 1; second <= 150; ++second) {
        Play(1);
        mostTroops = std::max(mostTroops, static_cast<int>(gm->activePlayers.size()));
        if (second == 60) objectsAtMinute = scene().ObjectCount();
        if (second > 60) mostObjects = std::max(mostObjects, scene().ObjectCount());
    }
    EXPECT_EQ(gameOvers, 0) << "neither castle fell";
    EXPECT_TRUE(mine->FieldFull()) << "the cannon rests under the finger";
    // Gates still multiply the throws on their way when the field fills, so a few pass the cap.
    EXPECT_LE(mostTroops, mine->maxTroopsOnField + mine->maxTroopsOnField / 4);
    EXPECT_LE(mostObjects, objectsAtMinute + objectsAtMinute / 20) << "the scene stopped growing";
    EXPECT_EQ(Log::Count(LogLevel::Error), 0) << Log::Lines().back().text;
}

}  // namespace
}  // namespace e2e
