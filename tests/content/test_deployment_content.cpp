/*
 * Loads the shipped content and checks what it builds for deployment: the deck's troop templates,
 * then in every level the grid, the meat count, the card bar and its place below the start panel.
 * The last test edits one value in a copy of the content and expects a single error line and no
 * scenes. The fixture supplies an in-memory settings store, the physics layers and the copied
 * folder. Layers are loaded before the battle content, and the battle content before the game
 * content.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "content/BattleContent.h"
#include "content/GameContent.h"
#include "core/CanvasData.h"
#include "core/GameManager.h"
#include "deployment/DragManager.h"
#include "deployment/DraggableItem.h"
#include "deployment/GridArranger.h"
#include "deployment/GridContainer.h"
#include "deployment/TroopCardInteractable.h"
#include "deployment/TroopLoader.h"
#include "platform/Canvas.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Resources.h"
#include "platform/Rigidbody2D.h"
#include "platform/SettingsStore.h"
#include "support/TestWorld.h"
#include "units/CharacterHandler.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;
using namespace game;

// The base class supplies the engine and the scene. The store, the physics system and the copied
// folder belong to the fixture, so every test gets its own.
class DeploymentFiles : public testing_support::TestWorld {
protected:
    // Settings and resources are reached through static calls, so both are set up here before a
    // test loads anything. The layers must be known before the content, which refers to them by
    // name.
    DeploymentFiles() {
        store.Open(":memory:");
        SettingsStore::SetCurrent(&store);
        Resources::Unregister("GameData");
        engine.AddSystem(&physics);
        physics.LoadLayers(testing_support::ContentDir() + "/physics.json");
    }
    // The current store is a member of this object, so the global pointer to it is cleared before
    // the member goes. The error code form of remove_all keeps a failed removal from throwing out
    // of a destructor.
    ~DeploymentFiles() override {
        Resources::Unregister("GameData");
        SettingsStore::SetCurrent(nullptr);
        std::error_code ec;
        if (!copy.empty()) fs::remove_all(copy, ec);
    }

    // The game content is read only if the battle content loaded, so a failure in the first gives
    // no further errors from the second.
    bool LoadAll(const std::string& dir) {
        return LoadBattleContent(engine, dir) && LoadGameContent(engine, dir);
    }
    // A private copy of the shipped content in which `relative` has `from` replaced by `to`.
    std::string ContentWith(const std::string& relative, const std::string& from, const std::string& to) {
        copy = fs::path(::testing::TempDir()) / ("deployment_content_" + std::to_string(::getpid()));
        // A folder left by an earlier call would keep its edit, so each call starts again from the
        // shipped files.
        fs::remove_all(copy);
        fs::copy(testing_support::ContentDir(), copy, fs::copy_options::recursive);
        std::stringstream text;
        text << std::ifstream(copy / relative).rdbuf();
        std::string s = text.str();
        // Only the first match is replaced, and the match is on raw text: spacing and quotes in
        // from must be exactly those of the file.
        const std::size_t at = s.find(from);
        // Fails when the shipped file no longer contains the text, which would otherwise leave the
        // content unbroken and the case without meaning.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        std::ofstream(copy / relative) << s;
        return copy.string();
    }

    SettingsStore store;
    PhysicsSystem physics;
    // Empty until ContentWith is called; the destructor uses that to know whether there is a
    // folder to remove.
    fs::path copy;
};

TEST_F(DeploymentFiles, TheDecksTroopsStandWhereTheyArePutAndCanBeCarried) {
    ASSERT_TRUE(LoadBattleContent(engine, testing_support::ContentDir()));
    // Looked up by name, so the test holds whatever number the layer has in physics.json.
    const int pick = physics.LayerFromName("TroopPick");
    for (const char* name : {"Knight", "Archer", "Rocketeer"}) {
        SCOPED_TRACE(name);
        // The checks are made on the templates themselves, so no level has to be loaded and the
        // battle content alone is enough.
        GameObject* t = engine.Templates().Find(name);
        ASSERT_TRUE(t);
        auto* item = t->GetComponent<DraggableItem>();
        ASSERT_TRUE(item);
        auto* unit = t->GetComponent<CharacterHandler>();
        // The item must point at the unit on its own object, not at that of another template.
        EXPECT_EQ(item->CharacterHandler.get(), unit);
        EXPECT_TRUE(item->isSpawned);
        EXPECT_EQ(item->RaycastPoints.size(), 1u);
        ASSERT_TRUE(item->pickArea);
        EXPECT_EQ(item->pickArea->gameObject()->layer, pick);
        // The range marker has to exist but start hidden.
        EXPECT_TRUE(item->RangeObject && !item->RangeObject->activeSelf());
        EXPECT_TRUE(unit->initOnStart) << "a card's troop joins the battle by itself";
        EXPECT_FALSE(unit->isCharacterMoveable);
        EXPECT_TRUE(t->GetComponent<Rigidbody2D>()->isKinematic()) << "zombies do not push it away";
    }
    EXPECT_FALSE(engine.Templates().Find("Gunner")->GetComponent<DraggableItem>())
        << "the cannon's troops march on; a finger on them moves the castle";
}

TEST_F(DeploymentFiles, EveryLevelHasTheGridTheCardBarAndTheMeatClearOfItsPanels) {
    ASSERT_TRUE(LoadAll(testing_support::ContentDir()));
    EXPECT_EQ(Log::Count(LogLevel::Error), 0);
    // Scene 0 is the start-up scene, so the levels begin at 1.
    for (int level = 1; level < engine.SceneCount(); ++level) {
        SCOPED_TRACE(level);
        engine.LoadSceneNow(level);
        GameManager* gm = GameManager::Instance();
        ASSERT_TRUE(gm && gm->GridContainer && gm->TroopsLoader);
        // The manager holds the grid and the troop loader through other types, so the casts also
        // prove which classes stand behind them.
        auto* grid = dynamic_cast<GridContainer*>(gm->GridContainer.get());
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->grids.size(), 10u);
        EXPECT_TRUE(grid->GetComponent<GridArranger>());
        EXPECT_TRUE(scene().FindObjectOfType<DragManager>());
        // One frame runs before the cells are counted, so that the components of the new scene
        // have had their first update.
        engine.RunFrame(1.f / 60);
        int active = 0;
        // Each active cell adds 1. All ten cells exist in every level, and baseMGridIndex says how
        // many of them are open at the start.
        for (const auto& cell : grid->grids) active += cell->gameObject()->activeSelf();
        EXPECT_EQ(active, gm->baseMGridIndex);
        // The grid stands in front of the castle.
        const float castleY = gm->castleHandler->Transform()->Position().y;
        for (const auto& cell : grid->grids) {
            // The cells must lie more than 2 units above the castle and below the middle of the
            // field at y 0.
            EXPECT_GT(cell->transform()->Position().y, castleY + 2);
            EXPECT_LT(cell->transform()->Position().y, 0);
        }

        auto* loader = dynamic_cast<TroopLoader*>(gm->TroopsLoader.get());
        ASSERT_TRUE(loader);
        EXPECT_EQ(loader->MeatCount, gm->gameData()->DefaultMeat);
        EXPECT_EQ(loader->MeatText->text, std::to_string(loader->MeatCount));
        // A newcomer's deck: the cards the campaign has unlocked by this level.
        const std::vector<std::string> deck = {"Knight", "Archer", "Rocketeer", "Cleric"};
        // Levels 1, 2, 4 and 8 each bring a card. Level 5, for example, falls under "level < 8"
        // and deals three: Knight, Archer and Rocketeer.
        const std::size_t dealt = level == 1 ? 1 : level < 4 ? 2 : level < 8 ? 3 : 4;
        const std::vector<std::string> names(deck.begin(), deck.begin() + static_cast<long>(dealt));
        // Stops the test on a mismatch, because the loop below indexes names by the card's
        // position.
        ASSERT_EQ(loader->troopsCards.size(), names.size());
        for (std::size_t i = 0; i < loader->troopsCards.size(); ++i) {
            TroopCardInteractable* card = loader->troopsCards[i];
            EXPECT_EQ(card->troopData.troopName, names[i]);
            EXPECT_GT(card->Cost, 0);
            EXPECT_EQ(card->CostText->text, std::to_string(card->Cost));
            EXPECT_FALSE(card->Icon->sprite.empty());
            // Along the bottom, under the start panel's controls, and the ground above it.
            const ScreenRect r = card->rectTransform->Rect();
            // 300 is the line between bar and panel: the cards stay under it here, and the start
            // panel's parts stay over it below.
            EXPECT_LT(r.max.y, 300);
            EXPECT_GE(r.min.y, 0);
            // The ground area may begin up to one unit under the card's top edge, which leaves
            // room for rounding but not for a real overlap.
            EXPECT_GT(card->groundArea->Rect().min.y, r.max.y - 1);
        }
        // Everything on the start panel sits above the bar; the level's panels draw over it.
        CanvasData* hub = CanvasData::Instance();
        ASSERT_TRUE(hub && hub->StartUI);
        std::vector<RectTransform*> rects;
        hub->StartUI->GetComponentsInChildren(rects, true);
        // The panel's own rectangle is among the results and is left out; the rule is for what
        // sits on it.
        for (RectTransform* rt : rects)
            if (rt->gameObject() != hub->StartUI.get()) {
                EXPECT_GT(rt->Rect().min.y, 300) << rt->gameObject()->name;
            }
        const Canvas* mine = loader->gameObject()->GetComponentInParent<Canvas>();
        const Canvas* panels = hub->gameObject()->GetComponent<Canvas>();
        EXPECT_LT(mine->sortingOrder, panels->sortingOrder);
    }
}

// Every case uses its own copy and engine, so neither an edit nor a loaded template carries over
// to the next.
TEST_F(DeploymentFiles, BrokenDeploymentContentIsRefusedWithOneLine) {
    struct Case {
        const char* file;
        const char* from;
        const char* to;
        const char* line;
    };
    // The line names the place where the fault shows, which need not be the edited file: the last
    // case changes units/archer.json, and the error is given at the card in battle.json that uses
    // the unit. In the activation order, [2, 1 becomes [2, 2, so the repeat is at index 1.
    const Case cases[] = {
        {"battle.json", R"("rows": 2)", R"("rows": 0)",
         "content/battle.json: grid.rows: expected an integer from 1 to 12, got 0"},
        {"battle.json", R"("unit": "archer")", R"("unit": "wizard")",
         "content/battle.json: troopDeck.cards[1].unit: no troop named \"wizard\""},
        {"battle.json", R"("unit": "knight")", R"("unit": "zombie_walker")",
         "content/battle.json: troopDeck.cards[0].unit: no troop named \"zombie_walker\""},
        {"battle.json", R"("activationOrder": [2, 1)", R"("activationOrder": [2, 2)",
         "content/battle.json: grid.activationOrder[1]: names cell 2 twice"},
        {"battle.json", R"("cardBar": { "cards": 4)", R"("cardBar": { "cards": 9)",
         "content/battle.json: cardBar.cards: expected an integer from 1 to 4, got 9"},
        {"units/archer.json", R"("troopPoolType": "Archer")", R"("troopPoolType": "Arrows")",
         "content/battle.json: troopDeck.cards[1].unit: the troop's troopPoolType \"Arrows\" is not the pool "
         "of "
         "its template"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string dir = ContentWith(c.file, c.from, c.to);
        // The count of errors is over the whole log, so it has to start from nothing.
        Log::Clear();
        Engine fresh;
        PhysicsSystem freshPhysics;
        fresh.AddSystem(&freshPhysics);
        // The layers come from the copy as well, so the whole load reads one folder.
        freshPhysics.LoadLayers(dir + "/physics.json");
        EXPECT_FALSE(LoadBattleContent(fresh, dir) && LoadGameContent(fresh, dir));
        EXPECT_EQ(Log::Count(LogLevel::Error), 1);
        EXPECT_EQ(Log::Count(LogLevel::Error, c.line), 1)
            << (Log::Lines().empty() ? "" : Log::Lines().back().text);
        EXPECT_EQ(fresh.SceneCount(), 0) << "no level of broken content starts";
    }
}

}  // namespace
