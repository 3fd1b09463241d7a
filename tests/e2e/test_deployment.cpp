// A shipped level as the game builds it, played through injected input: troop cards dragged onto
// the field, troops carried onto the grid and merged; and the binary's summary line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "content/BattleContent.h"
#include "content/GameContent.h"
#include "core/GameManager.h"
#include "core/SayNo.h"
#include "core/TutorialManager.h"
#include "deployment/DraggableItem.h"
#include "deployment/GridContainer.h"
#include "deployment/GridData.h"
#include "deployment/RaycastPointers.h"
#include "deployment/TroopCardInteractable.h"
#include "deployment/TroopLoader.h"
#include "e2e/BattleKit.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Graphics.h"
#include "platform/InputSystem.h"
#include "platform/Log.h"
#include "platform/NavAgent.h"
#include "platform/Physics.h"
#include "platform/RenderSystem.h"
#include "platform/Resources.h"
#include "platform/SettingsStore.h"
#include "platform/TweenSystem.h"
#include "platform/UI.h"
#include "support/TestWorld.h"
#include "units/CharacterHandler.h"
#include "units/TierBadge.h"

namespace e2e {
namespace {

using namespace platform;
using namespace game;

// The battle kit's engine and content, with the interface and tweens the cards need, and the
// shipped levels loaded as the app loads them.
class Deployment : public Battle {
protected:
    Deployment() {
        engine.AddSystem(&tweens);
        engine.AddSystem(&ui);
        loaded = loaded && LoadGameContent(engine, testing_support::ContentDir());
    }
    ~Deployment() override { scene().Clear(); }

    void StartLevel(int level) {
        engine.LoadSceneNow(level);
        Step();
        gm = GameManager::Instance();
        loader = dynamic_cast<TroopLoader*>(gm->TroopsLoader.get());
        grid = dynamic_cast<GridContainer*>(gm->GridContainer.get());
        gm->StartBattle();
    }

    void Frame(std::function<void(Input&)> f) {
        input.injector = std::move(f);
        Step();
        input.injector = nullptr;
    }
    // A finger from `from` to `to` (screen), one frame a step; `hold` keeps it down at the end.
    void Swipe(Vector2 from, Vector2 to, bool hold = false) {
        Frame([=](Input& in) { in.InjectPointerDown(from); });
        for (int i = 1; i <= 8; ++i)
            Frame([=](Input& in) { in.InjectPointerMove(from + (to - from) * (float(i) / 8.f)); });
        if (!hold) Frame([=](Input& in) { in.InjectPointerUp(to); });
    }
    Vector2 ScreenOf(Vector3 world) const {
        const Vector3 s = gm->mainCam->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    Vector2 CardAt(int i) const { return loader->troopsCards[std::size_t(i)]->rectTransform->Centre(); }
    // Puts the first card's troop down at `world` and returns it.
    CharacterHandler* Deploy(Vector3 world) {
        std::vector<CharacterHandler*> before;
        scene().FindObjectsOfType(before);
        Swipe(CardAt(0), ScreenOf(world));
        Step();
        std::vector<CharacterHandler*> after;
        scene().FindObjectsOfType(after);
        for (CharacterHandler* c : after)
            if (std::find(before.begin(), before.end(), c) == before.end()) return c;
        return nullptr;
    }
    Vector3 CellAt(int i) const { return grid->grids[std::size_t(i)]->transform()->Position(); }

    TweenSystem tweens;
    UISystem ui;
    TroopLoader* loader = nullptr;
    GridContainer* grid = nullptr;
};

TEST_F(Deployment, CardsPutKnightsDownAndTwoKnightsOnOneCellMerge) {
    ASSERT_TRUE(loaded);
    StartLevel(1);
    ASSERT_TRUE(gm->gameStarted);
    const int cost = loader->troopsCards[0]->Cost;
    const int meat = loader->MeatCount;
    const float castleX = gm->castleHandler->Transform()->Position().x;

    // A card dragged onto the field: a knight stands there and the meat is paid.
    CharacterHandler* first = Deploy(CellAt(1) + Vector3(0, 0.3f, 0));
    ASSERT_TRUE(first) << "a card let go over the field deploys its troop";
    EXPECT_EQ(first->gameObject()->name, "Knight");
    EXPECT_TRUE(first->IsCharacterAlive());
    EXPECT_LE(loader->MeatCount, meat - cost + 1);
    EXPECT_EQ(gm->castleHandler->Transform()->Position().x, castleX) << "the card, not the castle";

    // Carried onto a cell, it holds it.
    Swipe(ScreenOf(first->transform()->Position()), ScreenOf(CellAt(1)));
    Step();
    auto* firstItem = first->GetComponent<DraggableItem>();
    EXPECT_EQ(grid->grids[1]->objectOnGrid.get(), firstItem);

    // A second knight, as soon as the meat allows, carried onto the first's cell: one level-1 knight.
    for (int f = 0; f < 60 * 6 && loader->MeatCount < cost; ++f) Step();
    CharacterHandler* second = Deploy(CellAt(0) + Vector3(0, 1.2f, 0));
    ASSERT_TRUE(second);
    Swipe(ScreenOf(second->transform()->Position()), ScreenOf(CellAt(1)));
    Step();
    EXPECT_FALSE(second->gameObject()->activeSelf()) << "absorbed";
    EXPECT_EQ(first->CharacterLevel, 1);
    EXPECT_EQ(first->Health(), first->characterData->TroopParams[1].health);
    EXPECT_EQ(grid->grids[1]->objectOnGrid.get(), firstItem);
    EXPECT_EQ(gm->castleHandler->Transform()->Position().x, castleX) << "carrying troops leaves the castle";
    EXPECT_EQ(Log::Count(LogLevel::Error), 0) << Log::Lines().back().text;
}

TEST_F(Deployment, AHeldTroopOverTheGridDrawsWithItsCellsAndTheCardBar) {
    ASSERT_TRUE(loaded);
    Drawing drawing(engine);
    ASSERT_TRUE(drawing.ok);
    StartLevel(1);
    CharacterHandler* knight = Deploy(CellAt(1) + Vector3(0, 0.3f, 0));
    ASSERT_TRUE(knight);
    Swipe(ScreenOf(knight->transform()->Position()), ScreenOf(CellAt(1)));
    StepSeconds(2);
    // Take it up again and hold it over the next cell: the cells say where it would go.
    Swipe(ScreenOf(knight->transform()->Position()), ScreenOf(CellAt(2)), true);
    EXPECT_TRUE(knight->GetComponent<DraggableItem>()->isBeingDragged);
    EXPECT_TRUE(drawing.Shot("deployment_held"));
    EXPECT_EQ(Log::Count(LogLevel::Error), 0) << Log::Lines().back().text;
}

// A card carried over the ground shows the troop it would put down under the finger, and tints the
// cells it would take as a carried troop does; the drop does what the tint said: it takes a cell that
// fits, merges into the twin it was over, and off the ground it places nothing and says no.
TEST_F(Deployment, ACardOverTheGroundShowsItsTroopAndTheCellsItWouldTake) {
    ASSERT_TRUE(loaded);
    Drawing drawing(engine);
    ASSERT_TRUE(drawing.ok);
    StartLevel(1);
    loader->IncreaseMeat(40);
    loader->meatrate = 0;    // only the cards change it
    loader->ConsumeMeat(0);  // the cards look again
    TroopCardInteractable* card = loader->troopsCards[0];
    DraggableItem* ghost = card->ghost.get();
    ASSERT_NE(ghost, nullptr);
    ASSERT_FALSE(ghost->RaycastPoints.empty());
    // Where the finger goes for the ghost's probe to be over a cell's middle.
    const Vector3 lift = -ghost->RaycastPoints[0]->transform()->localPosition;
    const Vector2 overCell = ScreenOf(CellAt(1) + lift);
    GridData* cell = grid->grids[1].get();
    auto troopsNow = [&] { return static_cast<int>(gm->activePlayers.size()); };

    Swipe(CardAt(0), overCell, true);
    EXPECT_TRUE(ghost->gameObject()->activeSelf()) << "the troop it will become, under the finger";
    EXPECT_NEAR(ghost->transform()->Position().x, CellAt(1).x, 0.01f);
    EXPECT_EQ(cell->spriteRenderer->color, grid->FilledColor) << "it fits";
    EXPECT_EQ(grid->grids[0]->spriteRenderer->color, grid->IdleColor);
    EXPECT_TRUE(drawing.Shot("card_over_fitting_cell"));
    const int meat = loader->MeatCount, troops = troopsNow();
    Frame([=](Input& in) { in.InjectPointerUp(overCell); });
    Step();
    EXPECT_FALSE(ghost->gameObject()->activeSelf());
    ASSERT_EQ(troopsNow(), troops + 1);
    ASSERT_TRUE(cell->objectOnGrid) << "the drop took the cell it was shown over";
    CharacterHandler* knight = cell->objectOnGrid->CharacterHandler.get();
    EXPECT_EQ(loader->MeatCount, meat - card->Cost);
    StepSeconds(0.6f);  // the card home again

    Swipe(CardAt(0), overCell, true);
    EXPECT_EQ(cell->spriteRenderer->color, grid->AllFilledColor) << "over its twin: it would merge";
    EXPECT_TRUE(drawing.Shot("card_over_merge"));
    Frame([=](Input& in) { in.InjectPointerUp(overCell); });
    Step();
    EXPECT_EQ(knight->CharacterLevel, 1) << "the card's troop merged into the knight";
    EXPECT_EQ(troopsNow(), troops + 1) << "and stands nowhere else";
    EXPECT_EQ(loader->MeatCount, meat - 2 * card->Cost);
    EXPECT_EQ(cell->spriteRenderer->color, grid->FilledColor) << "the cells show their own tints again";
    StepSeconds(0.6f);

    // Over the ground and on, above it: the troop goes, the card shows again; let go, it says no.
    const Vector2 above{540, 1500};
    Swipe(CardAt(0), overCell, true);
    for (int i = 1; i <= 8; ++i)
        Frame([=](Input& in) { in.InjectPointerMove(overCell + (above - overCell) * (float(i) / 8.f)); });
    StepSeconds(0.4f);
    EXPECT_FALSE(ghost->gameObject()->activeSelf());
    EXPECT_EQ(card->canvasGroup->alpha, 1);
    EXPECT_EQ(cell->spriteRenderer->color, grid->FilledColor);
    EXPECT_TRUE(drawing.Shot("card_off_the_ground"));
    const int noes = audio.PlayCount(NoSound);
    Frame([=](Input& in) { in.InjectPointerUp(above); });
    Step();
    EXPECT_EQ(audio.PlayCount(NoSound), noes + 1);
    EXPECT_EQ(troopsNow(), troops + 1);
    EXPECT_EQ(loader->MeatCount, meat - 2 * card->Cost);

    // A fresh knight beside the merged one: the level reads at a glance, by size and badge.
    StepSeconds(0.6f);
    Swipe(CardAt(0), ScreenOf(CellAt(2) + lift));
    Step();
    ASSERT_TRUE(grid->grids[2]->objectOnGrid);
    CharacterHandler* fresh = grid->grids[2]->objectOnGrid->CharacterHandler.get();
    ASSERT_TRUE(fresh->tierBadge && knight->tierBadge);
    EXPECT_GT(knight->tierBadge->body->localScale.x, fresh->tierBadge->body->localScale.x);
    EXPECT_TRUE(knight->tierBadge->badge->enabled());
    EXPECT_FALSE(fresh->tierBadge->badge->enabled());
    EXPECT_TRUE(drawing.Shot("two_tiers"));
    EXPECT_EQ(Log::Count(LogLevel::Error), 0) << Log::Lines().back().text;
}

std::string Slurp(const std::filesystem::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(DeploymentSummary, AHeldRunReportsTheMeatAndTheTroopsOnTheField) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("cd-deploy-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string cmd = std::string("'") + CD_APP_BINARY + "' --headless --store '" +
                            (dir / "s.db").string() + "' --level 1 --hold --seconds 12 >'" +
                            (dir / "out").string() + "' 2>/dev/null";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string out = Slurp(dir / "out");
    fs::remove_all(dir);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex(R"re("meat":(-?\d+),"troopsOnField":(\d+))re"))) << out;
    EXPECT_GT(std::stoi(m[1]), 6) << "meat grew from the game data's 6 while the battle ran";
    EXPECT_GT(std::stoi(m[2]), 0) << "the cannon's troops are on the field";
}

}  // namespace
}  // namespace e2e
