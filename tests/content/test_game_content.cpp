/*
 * Loads the game content on top of the shared battle content and checks both sides: the shipped
 * files build every level, and a broken file is refused with one error line and no scenes. Tests
 * that break something work on a private copy of the files, put a change in it and load it into a
 * fresh engine. Others load a scene and look at what it built, or read level files directly to
 * compare how hard the levels are. Physics layers, battle content and game content are loaded in
 * that order throughout. Settings, resources and the level override are shared by the process, so
 * the fixture resets them around every test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "content/BattleContent.h"
#include "content/GameContent.h"
#include "content/SceneFiles.h"
#include "content/WaveContent.h"
#include "core/Campaign.h"
#include "core/Data.h"
#include "core/GameManager.h"
#include "core/init.h"
#include "platform/ContentFile.h"
#include "platform/Physics.h"
#include "platform/RectTransform.h"
#include "platform/Resources.h"
#include "platform/SceneTransition.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"
#include "platform/TextLabel.h"
#include "pooling/ObjectPoolHandler.h"
#include "support/TestWorld.h"
#include "waves/CharacterHandlerPool.h"
#include "waves/GateMultiplier.h"
#include "waves/PlayerAreaLine.h"
#include "waves/WaveManager.h"

using namespace platform;
using namespace game;
namespace fs = std::filesystem;

namespace {

// Holds what the tests share: an in-memory settings store, a fade for the tests that start from
// the start-up scene, the physics system and the path of the content copy.
class GameContentTest : public testing_support::TestWorld {
protected:
    // Everything set here is reached through static calls and would otherwise carry over from the
    // test before. The events file has the process id in its name, so that parallel runs do not
    // write to the same one.
    GameContentTest() {
        store.Open(":memory:");
        SettingsStore::SetCurrent(&store);
        Services::SetEventsPath(::testing::TempDir() + "content_events_" + std::to_string(::getpid()) +
                                ".jsonl");
        Resources::Unregister("GameData");
        init::SetLevelOverride(0);
    }
    // Takes back the global settings of the constructor. The store is a member, so the pointer to
    // it must be cleared before it is destroyed.
    ~GameContentTest() override {
        init::SetLevelOverride(0);
        Resources::Unregister("GameData");
        SettingsStore::SetCurrent(nullptr);
        Services::SetEventsPath({});
        if (!_copy.empty()) fs::remove_all(_copy);
    }

    // A private copy of the shipped content to break.
    std::string CopyContent() {
        // Every call uses the same path, so a new copy replaces the one before, edits included.
        _copy = fs::path(::testing::TempDir()) / ("content_" + std::to_string(::getpid()));
        fs::remove_all(_copy);
        fs::create_directories(_copy / "levels");
        // These files and the levels folder are what the copy holds. battle.json is not among
        // them, so a test cannot break it here. A further file that the game content comes to need
        // has to be added to this list.
        for (const char* f : {"game.json", "scenes.json", "upgrades.json", "powerups.json",
                              "economy_screens.json", "hud.json", "legal.json", "hints.json"})
            fs::copy_file(fs::path(testing_support::ContentDir()) / f, _copy / f);
        for (const auto& e : fs::directory_iterator(fs::path(testing_support::ContentDir()) / "levels"))
            fs::copy_file(e.path(), _copy / "levels" / e.path().filename());
        return _copy.string();
    }
    // As the app does it: layers, then the shared battle (the level files' pools name its templates),
    // then the scene list.
    static bool LoadAll(Engine& e, PhysicsSystem& physics, const std::string& dir) {
        // The system is added to the engine by pointer and is declared by the caller, next to the
        // engine it goes into.
        e.AddSystem(&physics);
        physics.LoadLayers(testing_support::ContentDir() + "/physics.json");
        // Only the game content comes from dir; the layers and the battle content are always the
        // shipped ones. An error in these tests therefore comes from the copied files.
        return LoadBattleContent(e, testing_support::ContentDir()) && LoadGameContent(e, dir);
    }

    // Loading `dir` is refused with one error line holding `error`, and starts nothing.
    static void ExpectRefused(const std::string& dir, const std::string& error) {
        // Log lines are shared by all engines, so those of earlier loads are dropped before
        // counting.
        Log::Clear();
        // The engine is new for each call, so the scene count below can only come from this load.
        Engine fresh;
        PhysicsSystem freshPhysics;
        EXPECT_FALSE(LoadAll(fresh, freshPhysics, dir));
        EXPECT_EQ(Log::Count(LogLevel::Error), 1);
        // The first count shows there is one error in all, this one that it is the expected error.
        EXPECT_EQ(Log::Count(LogLevel::Error, error), 1) << Log::Lines().back().text;
        EXPECT_EQ(fresh.SceneCount(), 0);
    }

    // Replaces the whole file in the copy, so CopyContent must have run before. The stream closes
    // at the end of the statement, and the text is on disk when the loader opens it.
    void Write(const std::string& relative, const std::string& text) {
        std::ofstream(_copy / relative) << text;
    }

    SettingsStore store;
    // Not part of the engine until a test adds it; only the tests that go through the start-up
    // scene do.
    SceneTransition fade;
    PhysicsSystem physics;
    // Empty until CopyContent is called, which tells the destructor whether there is a folder to
    // remove.
    fs::path _copy;
};

TEST_F(GameContentTest, ShippedContentBuildsStartUpAndFiveLevels) {
    ASSERT_TRUE(LoadAll(engine, physics, testing_support::ContentDir()));
    EXPECT_EQ(Log::Count(LogLevel::Error), 0);
    // Six scenes are the start-up scene and five levels; more levels are allowed.
    EXPECT_GE(engine.SceneCount(), 6);
    GameData* data = Resources::Load<GameData>("GameData");
    ASSERT_NE(data, nullptr);

    for (int level = 1; level < engine.SceneCount(); ++level) {
        SCOPED_TRACE(level);
        // Each level replaces the one before, so the singletons read below must be those of the
        // new scene.
        engine.LoadSceneNow(level);
        GameManager* gm = GameManager::Instance();
        ASSERT_NE(gm, nullptr);
        EXPECT_GT(gm->baseCastleHealth, 0);
        EXPECT_GT(gm->baseMeatRate, 0.f);
        // All levels share the one registered GameData instead of loading their own.
        EXPECT_EQ(gm->gameData(), data);
        ASSERT_NE(ObjectPoolHandler::Instance(), nullptr);
        // The pool handler has to live in the current scene, not be left over from the level
        // before.
        EXPECT_EQ(ObjectPoolHandler::Instance()->gameObject()->scene(), &engine.ActiveScene());
        GameObject* player = scene().Find("PlayerCastle");
        GameObject* enemy = scene().Find("EnemyCastle");
        ASSERT_TRUE(player && enemy);
        // The player's castle stands at the bottom of the field and the enemy's at the top.
        EXPECT_LT(player->transform()->Position().y, enemy->transform()->Position().y);
    }
}

// Nothing is stored yet in the new in-memory store, which is what makes this a first launch.
TEST_F(GameContentTest, FirstLaunchFadesFromStartUpIntoLevelOne) {
    ASSERT_TRUE(LoadAll(engine, physics, testing_support::ContentDir()));
    engine.AddSystem(&fade);
    engine.LoadSceneNow(0);
    Step();
    // The start-up scene asks for level 1 in its first step, but the change waits for the fade.
    EXPECT_TRUE(Log::Contains("scene: loading 1 behind a 0.3 s fade"));
    // 0.4 s is longer than the 0.3 s fade, so the new scene is in place afterwards.
    StepSeconds(0.4f);
    EXPECT_EQ(engine.ActiveSceneIndex(), 1);
    EXPECT_NE(GameManager::Instance(), nullptr);
    // The fallback of -1 tells a stored value from a missing one: both keys must have been written
    // by the launch.
    EXPECT_EQ(store.GetInt("Level", -1), 1);
    EXPECT_EQ(store.GetInt("NewPlayer", -1), 1);
}

// The screens take their boxes from hud.json and economy_screens.json; a box without what its
// element needs, or a colour no palette names, is refused with one line.
TEST_F(GameContentTest, TheScreensAreLaidOutByTheirFiles) {
    // Makes a new copy, changes the first match of from in one file and returns the folder.
    // Earlier edits are gone after the next call, so every case has a single change. The match is
    // on raw text, spacing included.
    auto edited = [&](const char* file, const std::string& from, const std::string& to) {
        const std::string dir = CopyContent();
        std::ifstream in(fs::path(dir) / file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) Write(file, text.replace(at, from.size(), to));
        return dir;
    };
    // The title's box goes from 520 to 500 in height and from 760 to 700 in width. Values that
    // differ from the shipped ones prove that the screen reads the file and has no numbers of its
    // own.
    const std::string moved =
        edited("hud.json", R"("at": [0, 520], "size": [760, 130])", R"("at": [0, 500], "size": [700, 130])");
    ASSERT_TRUE(LoadAll(engine, physics, moved));
    engine.LoadSceneNow(1);
    Step();
    // The path walks down from the root object by name, so renaming a level of the screen breaks
    // this lookup.
    GameObject* title = scene().Find("Screens/Settings/SettingsScreen/Card/Title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->GetComponent<RectTransform>()->anchoredPosition, Vector2(0, 500));
    EXPECT_EQ(title->GetComponent<RectTransform>()->sizeDelta, Vector2(700, 130));

    struct Case {
        const char *file, *from, *to, *error;
    };
    // The first edit takes out a required member, the second misspells a colour name. Both leave
    // valid JSON, so it is the check of the box that refuses them.
    const Case cases[] = {
        {"hud.json", R"("size": [138, 80], "font": 60 })", R"("size": [138, 80] })",
         "content/hud.json: waveDisplay.count.font: missing"},
        {"economy_screens.json", R"("font": 48, "color": "green")", R"("font": 48, "color": "greeen")",
         "content/economy_screens.json: upgradeButton.perk.color: expected a name of \"colors\" or a colour, "
         "got "
         "\"greeen\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        ExpectRefused(edited(c.file, c.from, c.to), c.error);
    }
}

TEST_F(GameContentTest, LevelOverrideIsCheckedAgainstTheBuild) {
    ASSERT_TRUE(LoadAll(engine, physics, testing_support::ContentDir()));
    // The count is one past the last valid index, the nearest number that must be refused.
    EXPECT_FALSE(SetLevelOverride(engine.SceneCount()));
    EXPECT_EQ(Log::Count(LogLevel::Error, "is not in the build"), 1);
    EXPECT_FALSE(SetLevelOverride(-2));

    ASSERT_TRUE(SetLevelOverride(3));
    engine.AddSystem(&fade);
    engine.LoadSceneNow(0);
    // Long enough for the start-up scene's fade to end.
    StepSeconds(0.4f);
    EXPECT_EQ(engine.ActiveSceneIndex(), 3);
    // The override picks the scene that opens but leaves the stored progress alone: scene 3 runs
    // while the saved level stays 1.
    EXPECT_EQ(store.GetInt("Level", -1), 1);
}

// Every parameter a powerups file needs, for the catalogue cases.
#define POWERUP_PARAMETERS                                                              \
    R"({"parameters": {"CastleMaxHealth": {"icon": "a"}, "CastleHeal": {"icon": "a"},)" \
    R"( "HealPlayers": {"icon": "a"}, "StartWithMoreMeat": {"icon": "a"},)"             \
    R"( "DoubleDamageNextWave": {"icon": "a"}, "DoubleCoinForNextWave": {"icon": "a"}},)"

// The text replaces the whole file, unlike the cases above that change a single spot in it.
struct Broken {
    const char* file;
    const char* text;
    const char* error;  // part of the one error line
};

// Each case breaks one file of an otherwise shipped copy. Several expected texts stop early, such
// as "defaultCoins" or "line", because the test needs the file and place and not the full wording.
TEST_F(GameContentTest, BrokenContentIsRefusedWithOneLine) {
    // POWERUP_PARAMETERS leaves its outer object open, and each text that uses it adds the
    // catalogue and the closing brace. The last case has one free powerup, Heal, and a priced one,
    // so it falls short of three free kinds. In the first upgrades case both entries have index 0,
    // and the error is given at the second.
    const Broken cases[] = {
        {"game.json", R"({"defaultCoins": 10})", "content/game.json: DefaultMeat: missing"},
        {"game.json", R"({"defaultCoins": "many", "DefaultMeat": 5})", "content/game.json: defaultCoins"},
        {"legal.json", R"({"privacy": {"title": "P", "body": []}, "terms": {"title": "T", "body": ["t"]}})",
         "content/legal.json: privacy.body: expected a list of paragraphs"},
        {"legal.json", R"({"privacy": {"title": "P", "body": ["p"]}})", "content/legal.json: terms: missing"},
        {"hud.json", R"({"pauseKeys": ["P", "Pause please"]})",
         "content/hud.json: pauseKeys[1]: no key named \"Pause please\""},
        {"hud.json", R"({"camera": {"minZoom": 10, "maxZoom": 5}})",
         "content/hud.json: camera.maxZoom: must not be below minZoom"},
        {"scenes.json", R"({"scenes": [{"name": "Startup", "file": "levels/startup.json"}]})",
         "content/scenes.json: scenes: expected the start-up scene and at least one level"},
        {"scenes.json",
         R"({"scenes": [{"name": "Startup", "file": "levels/startup.json"}, {"name": "x", "file": "../game.json"}]})",
         "content/scenes.json: scenes[1].file: expected a .json file inside the content folder"},
        {"scenes.json",
         R"({"scenes": [{"name": "Startup", "file": "levels/startup.json"}, {"name": "x", "file": "levels/none.json"}]})",
         "content/levels/none.json: cannot open"},
        // A level says what differs from battle.json's "levels", and only what is there.
        {"levels/level02.json", R"({"gameManager": {"baseCastleHealth": "ten"}, "waves": []})",
         "content/levels/level02.json: gameManager.baseCastleHealth"},
        {"levels/level03.json", R"({"pools": {"Nobody": 3}})",
         "content/levels/level03.json: pools.Nobody: no pool of that kind"},
        {"levels/level01.json", R"({"gameManager": {"baseCastleHP": 200}})",
         "content/levels/level01.json: gameManager.baseCastleHP: not a setting here"},
        {"levels/level04.json", R"({"gameManager": {)", "content/levels/level04.json: line"},
        // The economy: two upgrades under one stored price, a kind no powerup has, a price below 0.
        {"upgrades.json", R"({"upgrades": [
             {"index": 0, "UpgradeType": "CastleHealth", "title": "Castle", "icon": "up_castle",
              "DefaultPrice": 50, "upgradeFactor": 25},
             {"index": 0, "UpgradeType": "Grid", "title": "Grid", "icon": "up_grid", "DefaultPrice": 80,
              "upgradeFactor": 1}]})",
         "content/upgrades.json: upgrades[1].index: 0 is already the index of upgrades[0]"},
        {"upgrades.json", R"({"upgrades": [{"index": 0, "UpgradeType": "CastleHealth", "title": "Castle",
             "icon": "up_castle", "DefaultPrice": -50, "upgradeFactor": 25}]})",
         "content/upgrades.json: upgrades[0].DefaultPrice: expected an integer from 0"},
        {"powerups.json", R"({"parameters": {}, "catalogue": []})",
         "content/powerups.json: parameters.CastleMaxHealth: missing"},
        {"powerups.json", POWERUP_PARAMETERS R"("catalogue": [
             {"name": "Lasers", "upgradeType": "Lasers", "powertype": "ValueIncrement", "price": 0}]})",
         "content/powerups.json: catalogue[0].upgradeType: expected one of \"CastleMaxHealth\""},
        {"powerups.json", POWERUP_PARAMETERS R"("catalogue": [
             {"name": "Heal", "upgradeType": "CastleHeal", "powertype": "ValueIncrement", "price": 0},
             {"name": "Meat", "upgradeType": "StartWithMoreMeat", "powertype": "ValueIncrement", "price": -5}]})",
         "content/powerups.json: catalogue[1].price: expected an integer from 0"},
        {"powerups.json", POWERUP_PARAMETERS R"("catalogue": [
             {"name": "Heal", "upgradeType": "CastleHeal", "powertype": "ValueIncrement", "price": 0},
             {"name": "Meat", "upgradeType": "StartWithMoreMeat", "powertype": "ValueIncrement", "price": 100}]})",
         "content/powerups.json: catalogue: expected free definitions (price 0) of at least three kinds"},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.error);
        // Copied again for every case, so the file broken by the case before is whole again.
        const std::string dir = CopyContent();
        Write(c.file, c.text);
        ExpectRefused(dir, c.error);
        // A refused load must not leave its data registered, even when game.json itself was good.
        EXPECT_EQ(Resources::Load<GameData>("GameData"), nullptr);
    }
}

// Builds the shared settings by hand, so the expected values do not depend on the shipped files.
// The level text changes a few of them, and the rest must come through as set here.
TEST_F(GameContentTest, ALevelGivesOnlyTheSettingsAndPoolCountsItChanges) {
    GameObject* tmpl = engine.Templates().CreateObject("Shooter");
    LevelContent shared;
    shared.baseCastleHealth = 150;
    shared.baseMeatRate = 1;
    shared.baseMGridIndex = 4;
    shared.playerCastle = Vector3(0, -8, 0);
    shared.enemyCastle = Vector3(0, 8, 0);
    // Both pools start with 50 objects of the same template, so a count of 3 or 2 later can only
    // come from the level.
    for (ObjectPoolTypes type : {ObjectPoolTypes::Shooter, ObjectPoolTypes::Zombie}) {
        PoolContent& p = shared.pools.emplace_back();
        p.objectPoolType = type;
        p.objectTemplate = tmpl;
        p.count = 50;
    }
    // Pools come in two forms here: an object with a count and a parent, or a bare number that is
    // the count.
    auto file = ContentFile::Parse(R"({
        "gameManager": {"baseMeatRate": 1.5},
        "castles": {"enemyCastle": [1, 8]},
        "pools": {"Shooter": {"count": 3, "poolParent": "Troops"}, "Zombie": 2}
    })",
                                   "snippet.json");
    ASSERT_TRUE(file);
    // Returns the shared settings with the level's changes applied; shared supplies what the
    // snippet leaves out.
    auto level = ReadLevelSettings(file->Root(), shared, false, Vector2(7, 13));
    ASSERT_TRUE(level && file->Ok()) << file->FirstError();
    // The builder captures level by reference and runs only when scene 1 is loaded, so level has
    // to stay alive until then. The start-up entry has no builder, as it is never opened here.
    engine.SetSceneList({{"Startup", nullptr}, {"Level", [&](Scene& s) { BuildLevelScene(s, *level); }}});
    engine.LoadSceneNow(1);
    Step();

    GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    EXPECT_FLOAT_EQ(gm->baseMeatRate, 1.5f);
    EXPECT_EQ(gm->baseCastleHealth, 150) << "kept";
    ObjectPoolHandler* pools = ObjectPoolHandler::Instance();
    ASSERT_EQ(pools->poolData.size(), 2u);
    // The template was not named in the level, so it is the shared one.
    EXPECT_EQ(pools->poolData[0].objectTemplate.get(), tmpl);
    // The objects are made in advance and wait inactive: 3 as the level says, not the shared 50.
    EXPECT_EQ(pools->poolData[0].inActiveObjects.size(), 3u);
    EXPECT_EQ(pools->poolData[1].objectPoolType, ObjectPoolTypes::Zombie);
    GameObject* troops = scene().Find("Troops");
    ASSERT_NE(troops, nullptr);
    // Pooled objects hang under the parent named by the level, here "Troops".
    EXPECT_EQ(troops->transform()->ChildCount(), 3);
    // The Zombie pool names no parent, so its 2 objects hang under the pool handler itself.
    EXPECT_EQ(pools->transform()->ChildCount(), 2);
    // x comes from the level's [1, 8]; the player's castle was not mentioned and keeps the shared
    // y of -8.
    EXPECT_NEAR(scene().Find("EnemyCastle")->transform()->Position().x, 1.f, 1e-5f);
    EXPECT_NEAR(scene().Find("PlayerCastle")->transform()->Position().y, -8.f, 1e-5f);
}

}  // namespace

namespace {

// Compares each level with the one before it, so the order of the scene list matters as well as
// the wave tables.
TEST_F(GameContentTest, EveryLevelBuildsItsWavesGatesAndAreaLineAndTheyGrowLevelByLevel) {
    ASSERT_TRUE(LoadAll(engine, physics, testing_support::ContentDir()));
    // Starting from 0 means the first level must have at least one zombie to pass.
    int lastTotal = 0, lastTop = 0;
    for (int level = 1; level < engine.SceneCount(); ++level) {
        SCOPED_TRACE(level);
        engine.LoadSceneNow(level);
        Step();
        GameManager* gm = GameManager::Instance();
        auto* waves = scene().FindObjectOfType<WaveManager>();
        ASSERT_TRUE(gm && waves);
        // The manager keeps the waves through an interface, so the pointer is cast to it before
        // comparing.
        EXPECT_EQ(gm->waveManager.get(), static_cast<IWaves*>(waves));
        ASSERT_GE(waves->WavesCount(), 3);
        int total = 0, top = 0;
        for (const Wave& w : waves->waves) {
            // Zombies are summed over all waves, while the level's strength is the highest
            // zombieLevel in any one wave.
            total += w.numberOfZombies;
            top = std::max(top, w.zombieLevel);
        }
        // The total has to rise at every level, whereas the top zombie level may stay the same.
        EXPECT_GT(total, lastTotal) << "more zombies than the level before";
        EXPECT_GE(top, lastTop) << "and no weaker";
        lastTotal = total;
        lastTop = top;

        std::vector<GateMultiplier*> gates;
        scene().FindObjectsOfType(gates);
        // Must hold before the loop below, which would pass without checking anything on an empty
        // list.
        ASSERT_GE(gates.size(), 2u);
        for (GateMultiplier* g : gates) {
            ASSERT_TRUE(g->gateMultiplier);
            EXPECT_FALSE(g->gateMultiplier->text.empty()) << "labelled at first run";
        }
        auto* area = scene().FindObjectOfType<PlayerAreaLine>();
        ASSERT_TRUE(area);
        const float lineY = area->transform()->Position().y;
        EXPECT_GT(lineY, scene().Find("PlayerCastle")->transform()->Position().y) << "in front of the castle";
        // With the check above, this places the line between the player's castle and the point the
        // waves are centred on.
        EXPECT_LT(lineY, waves->centerPoint->Position().y);
        EXPECT_NE(CharacterHandlerPool::Instance(), nullptr);
    }
    EXPECT_EQ(Log::Count(LogLevel::Error), 0);
}

// After the last level the loop draws earlier levels again; each is made as hard as the number it
// is shown with, so a later one asks more than an earlier one, whichever levels were drawn.
TEST_F(GameContentTest, ALaterLoopLevelIsHarderThanAnEarlierOneWhateverLevelTheLoopDrew) {
    ASSERT_TRUE(LoadAll(engine, physics, testing_support::ContentDir()));
    // Scene 0 is not a level, so the last index is also the number of the last level.
    const int last = engine.SceneCount() - 1;
    // Reads a level's waves straight from its file without building a scene. Numbers under 10 get
    // a leading zero, so 3 gives level03.json. A level without battle content counts as chapter 0.
    // Callers must ask for a level that exists, since the file is used unchecked.
    auto waves = [&](int level) {
        auto file = ContentFile::Load(testing_support::ContentDir() + "/levels/level" +
                                          (level < 10 ? "0" : "") + std::to_string(level) + ".json",
                                      "level.json");
        auto battle = ReadLevelBattleContent(file->Root()["battle"]);
        return ReadLevelWaveContent(file->Root(), battle ? battle->chapter : 0);
    };
    const float lastHealth = ZombieHealth(*waves(last));
    // Any fixed starting health will do here, as the loop only compares castles with each other.
    // The real value of the last level is used further down.
    const int lastCastle = 1000;
    // The shown level, and the level the loop drew for it.
    const int drawn[][2] = {{last + 1, last - 1}, {last + 2, 3}, {last + 5, last - 1}, {last + 6, 3}};
    float before = lastHealth;
    int castleBefore = lastCastle;
    for (const auto& [shown, from] : drawn) {
        SCOPED_TRACE(shown);
        auto drawnWaves = waves(from);
        ASSERT_TRUE(drawnWaves);
        // The result keeps the drawn level's chapter but is built from the last level's waves too,
        // so an easy draw does not make an easy level.
        std::optional<LevelWaveContent> w = LoopWaves(*waves(last), *drawnWaves);
        EXPECT_EQ(w->chapter, drawnWaves->chapter) << "on the drawn level's field";
        int castle = 0;
        // Takes the distance past the last level, here 1, 2, 5 and 6, and writes the raised castle
        // health into castle. The last level's values are the base for every draw, not the result
        // of the draw before.
        RaiseForLoop(*w, castle, Campaign().loop, shown - last, lastHealth, lastCastle);
        // The zombies must gain more than 1 % from one entry to the next, so rounding alone cannot
        // pass the test.
        EXPECT_GT(ZombieHealth(*w), before * 1.01f);
        EXPECT_GT(castle, castleBefore);
        before = ZombieHealth(*w);
        castleBefore = castle;
    }
    // before now holds the value for six levels past the last. It is compared with the level five
    // before the last, so the campaign needs at least six levels.
    EXPECT_GT(before, ZombieHealth(*waves(last - 5)) * 1.2f) << "far past the campaign's middle";

    // As the game builds it: the stored loop level, shown past the last, with a stronger castle.
    store.SetInt("NewPlayer", 1);
    store.SetInt("looping", 1);
    store.SetInt("Level", 3);
    store.SetInt("Leveltoshow", last + 4);
    engine.LoadSceneNow(3);
    Step();
    GameManager* gm = GameManager::Instance();
    ASSERT_TRUE(gm && gm->enemyCastle);
    // Repeats by hand what the scene should have done, from the same last level and the same drawn
    // level 3.
    std::optional<LevelWaveContent> built = LoopWaves(*waves(last), *waves(3));
    int castle = 0;
    // 4 is the stored Leveltoshow minus last. This time the base castle health is read from the
    // last level's own file.
    RaiseForLoop(*built, castle, Campaign().loop, 4, lastHealth,
                 ReadLevelContent(*ContentFile::Load(testing_support::ContentDir() + "/levels/level" +
                                                         std::to_string(last) + ".json",
                                                     "level.json"))
                     ->enemyCastleHealth);
    // Matching the raised health proves that the scene applied the loop, since the castle took its
    // value from the stored numbers.
    EXPECT_FLOAT_EQ(gm->enemyCastle->GetMaxHealth(), static_cast<float>(castle));
    int zombies = 0, built_zombies = 0;
    // The zombie count is compared as a sum over the waves, once as built and once as worked out.
    for (const Wave& w : scene().FindObjectOfType<WaveManager>()->waves) zombies += w.numberOfZombies;
    for (const Wave& w : built->waves) built_zombies += w.numberOfZombies;
    EXPECT_EQ(zombies, built_zombies);
}

// A fault in a level far down the list must stop the whole load, not show up when the player gets
// there.
TEST_F(GameContentTest, ALevelWithABrokenWaveTableKeepsTheGameFromStarting) {
    const std::string dir = CopyContent();
    std::ifstream in(fs::path(dir) / "levels" / "level05.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The same file is written below, so the reader is closed first.
    in.close();
    const std::string key = "\"numberOfZombies\": ";
    std::size_t at = text.find(key);
    // The first search found row 0 and two more lead to row 2, which is the waves[2] of the
    // expected line.
    for (int i = 0; i < 2; ++i) at = text.find(key, at + 1);  // the third row
    ASSERT_NE(at, std::string::npos);
    // The number runs up to the next comma, so the key must not be the last one in its row.
    const std::size_t end = text.find(',', at);
    // Only the number is replaced, so the file stays valid JSON and it is the range check that
    // refuses it. -3 lies below the lowest accepted count of 0.
    text.replace(at + key.size(), end - at - key.size(), "-3");
    Write("levels/level05.json", text);

    Engine fresh;
    PhysicsSystem freshPhysics;
    EXPECT_FALSE(LoadAll(fresh, freshPhysics, dir));
    EXPECT_EQ(Log::Count(LogLevel::Error), 1);
    EXPECT_EQ(Log::Count(LogLevel::Error,
                         "content/levels/level05.json: waves[2].numberOfZombies: expected an "
                         "integer from 0 to 1000, got -3"),
              1);
    EXPECT_EQ(fresh.SceneCount(), 0);
}

}  // namespace
