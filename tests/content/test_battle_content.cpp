/*
 * Loads the shipped battle content and checks what comes of it: the templates and how they are
 * wired, the error reported for a broken file, the reading of a level's battle section, and the
 * choice of a chapter's skin for a unit. Tests of broken files work on a scratch copy with one
 * file rewritten, so the shipped content is not touched. Errors are checked by counting log lines,
 * which is why the log is cleared before each case. Expected names and numbers follow the shipped
 * data, so a change to the content may need a change here.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "content/BattleContent.h"
#include "platform/ContentFile.h"
#include "platform/Log.h"
#include "platform/MusicScore.h"
#include "platform/Physics.h"
#include "pooling/PoolManager.h"
#include "presentation/SkinManager.h"
#include "support/TestWorld.h"
#include "units/CannonAnimEvents.h"
#include "units/CastleHandler.h"
#include "units/CharacterHandler.h"
#include "units/DetectionSensor.h"
#include "weapons/GunsHandler.h"
#include "weapons/TrajectoryBullet2D.h"

namespace {

namespace fs = std::filesystem;
using namespace platform;
using namespace game;

// Gives each test an engine with a physics system that has the shipped layer table, and a scratch
// directory made only when ContentWith is called.
class BattleFiles : public testing_support::TestWorld {
protected:
    BattleFiles() {
        engine.AddSystem(&physics);
        // The layer names and collision pairs the tests ask about come from the shipped file, so
        // the sight and projectile checks test the real table.
        physics.LoadLayers(testing_support::ContentDir() + "/physics.json");
    }
    ~BattleFiles() override {
        // The error_code overload reports failure instead of throwing; an exception leaving a
        // destructor would end the whole test run. An empty path means no copy was made.
        std::error_code ec;
        if (!scratch.empty()) fs::remove_all(scratch, ec);
    }

    // A copy of the shipped battle content in which `relative` reads `text`.
    std::string ContentWith(const std::string& relative, const std::string& text) {
        // The process id keeps test processes that run at the same time out of each other's copy.
        scratch = fs::path(::testing::TempDir()) / ("battle_content_" + std::to_string(::getpid()));
        // Starts from nothing each time: a file written for an earlier case, such as an added
        // unit, would otherwise still be there and cause a second error.
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        const fs::path from = testing_support::ContentDir();
        for (const char* part : {"battle.json", "units", "skins"})
            fs::copy(from / part, scratch / part, fs::copy_options::recursive);
        // Replaces the whole file, or adds one when the copy has none of that name, as with
        // "units/Bad name.json". The temporary stream closes at the end of the statement, so the
        // text is on disk before the path is returned.
        std::ofstream(scratch / relative) << text;
        return scratch.string();
    }

    PhysicsSystem physics;
    fs::path scratch;
};

TEST_F(BattleFiles, TheShippedContentBuildsEveryTemplate) {
    // Fatal on failure, since everything below dereferences what the load builds.
    ASSERT_TRUE(LoadBattleContent(engine, testing_support::ContentDir()));
    EXPECT_EQ(Log::Count(LogLevel::Error), 0);
    Scene& t = engine.Templates();
    for (const char* name : {"Gunner", "Knight", "Archer", "Rocketeer", "Zombie", "Bullet", "Arrow", "Shell",
                             "PlayerCastle", "EnemyCastle", "PoolManager"}) {
        GameObject* o = t.Find(name);
        ASSERT_TRUE(o) << name;
        EXPECT_FALSE(o->activeSelf()) << name << ": templates are inactive";
    }
    const BattleAssets* a = LoadedBattle();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->chapters.size(), 4u);
    platform::MusicThemes themes;
    // Chapters refer to their music by name, so a theme renamed in music.json without its chapters
    // would be caught by the count below.
    ASSERT_TRUE(platform::MusicScore::ReadFile(testing_support::ContentDir() + "/music.json", themes));
    for (const ChapterScenery& look : a->scenery)
        EXPECT_EQ(themes.count(look.music), 1u) << "a chapter's theme";
    // Troops merge up three levels; zombies climb further, level by level of the game.
    for (const auto& [name, data] : a->units) {
        // at() throws for a unit without an entry in kinds, which fails the test. A unit with no
        // template falls to the looser check: at least three levels rather than exactly three.
        const auto& templ = a->kinds.at(name).templ;
        if (templ && templ->team == CharacterTeam::PlayerTeam)
            EXPECT_EQ(data->TroopParams.size(), 3u) << name;
        else
            EXPECT_GE(data->TroopParams.size(), 3u) << name;
    }

    auto* gunner = t.Find("Gunner")->GetComponent<CharacterHandler>();
    EXPECT_EQ(gunner->objectPoolType, ObjectPoolTypes::Shooter);
    EXPECT_EQ(gunner->combatType, CombatType::Shooter);
    auto* gun = dynamic_cast<GunsHandler*>(gunner->gunHandler.get());
    ASSERT_TRUE(gun);
    EXPECT_TRUE(gun->bulletSpwanPos);
    // The link runs both ways: the template holds its data, and the data points back to that same
    // template object, not to a copy.
    EXPECT_EQ(gunner->characterData->characterTemplate.get(), gunner->gameObject());
    EXPECT_TRUE(t.Find("Gunner")->transform()->Find("Body")) << "the clips move the Body";

    // Sight sees the other side only; zombies that fight by contact never look and carry none (it
    // would cost pairs); the one that throws sees the troops and throws stones that hit only them and
    // the player's castle.
    ASSERT_TRUE(gunner->detectionSensor);
    EXPECT_TRUE(gunner->detectionSensor->detectionCollider->isQueryTrigger());
    // Whether two things can meet is decided by their layers, so the checks take the layer of the
    // sensor's own object, not that of the unit carrying it.
    const int sight = gunner->detectionSensor->gameObject()->layer;
    EXPECT_TRUE(physics.LayersCollide(sight, physics.LayerFromName("Zombies")));
    EXPECT_FALSE(physics.LayersCollide(sight, physics.LayerFromName("Troops")));

    auto* zombie = t.Find("Zombie")->GetComponent<CharacterHandler>();
    EXPECT_FALSE(zombie->detectionSensor);
    EXPECT_FALSE(t.Find("Zombie")->transform()->Find("Sensor"));
    EXPECT_EQ(zombie->characterTeam, CharacterTeam::EnemyTeam);
    EXPECT_EQ(zombie->SkinsManager->chapterSkins.size(), 4u);
    EXPECT_TRUE(zombie->WeaponRenderer);
    auto* hurler = t.Find("Hurler")->GetComponent<CharacterHandler>();
    ASSERT_TRUE(hurler && hurler->detectionSensor && hurler->gunHandler);
    EXPECT_EQ(hurler->combatType, CombatType::Shooter);
    const int zombieSight = hurler->detectionSensor->gameObject()->layer;
    EXPECT_TRUE(physics.LayersCollide(zombieSight, physics.LayerFromName("Troops")));
    EXPECT_FALSE(physics.LayersCollide(zombieSight, physics.LayerFromName("Zombies")));
    const int stone = t.Find("Stone")->layer;
    EXPECT_TRUE(physics.LayersCollide(stone, physics.LayerFromName("Troops")));
    EXPECT_TRUE(physics.LayersCollide(stone, physics.LayerFromName("PlayerCastle")));
    EXPECT_FALSE(physics.LayersCollide(stone, physics.LayerFromName("Zombies")));

    auto* castle = t.Find("PlayerCastle")->GetComponent<CastleHandler>();
    EXPECT_TRUE(castle->canMoveObject);
    ASSERT_TRUE(castle->cannonAnim);
    EXPECT_EQ(castle->cannonAnim->controllerName, "cannon");
    auto* cannon = castle->cannonAnim->gameObject()->GetComponent<CannonAnimEvents>();
    ASSERT_TRUE(cannon);
    EXPECT_TRUE(cannon->SpawnPoint);
    EXPECT_FALSE(t.Find("EnemyCastle")->GetComponent<CastleHandler>()->canMoveObject);

    auto* shell = t.Find("Shell")->GetComponent<TrajectoryBullet2D>();
    // The flag and the pool kind have to agree: an explosive projectile ignores contacts and does
    // its damage when the arc ends, while the arrow, checked below, hits on the way.
    EXPECT_TRUE(shell->isExplosiveBullet);
    EXPECT_EQ(shell->objectPoolType, ObjectPoolTypes::ExplosiveBullet);
    EXPECT_FALSE(t.Find("Arrow")->GetComponent<TrajectoryBullet2D>()->isExplosiveBullet);

    auto* pools = t.Find("PoolManager")->GetComponent<PoolManager>();
    EXPECT_TRUE(pools->bulletTemplate && pools->ArrowTemplate && pools->CanonTemplate);
    // Compares addresses: the pool must copy the very template checked above.
    EXPECT_EQ(pools->shooterCharacter.get(), gunner);
}

// The shipped file `relative` with `from` replaced by `to` once.
std::string Shipped(const std::string& relative, const std::string& from, const std::string& to) {
    // Lets a case break one value and keep the rest of the file valid, so the expected error is
    // the only one. For example, "Zombie": 10 becomes "Zombie": 10, "Tanks": 2, which adds a pool
    // that no unit provides.
    std::ifstream in(fs::path(testing_support::ContentDir()) / relative);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto at = text.find(from);
    // Fails the test when the shipped text no longer contains the phrase; otherwise the case would
    // load an unbroken file. The check is non-fatal because ASSERT macros need a function
    // returning void.
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST_F(BattleFiles, BrokenFilesAreRefusedWithOneLine) {
    struct Case {
        const char* file;
        std::string text;
        const char* line;
    };
    // The line names the file where the rule is broken, which need not be the one rewritten.
    // Taking Melee out of skins/chapter2.json is reported at chapters[1] of battle.json, and
    // renaming the gunner's pool is reported at the level setting that still asks for "Shooter".
    const Case cases[] = {
        {"units/gunner.json",
         R"({"itemID": 1, "characterType": "Shooter", "troopPoolType": "Shooter", "TroopParams": [
             {"walkSpeed": 1, "timeIntervalBetweenAttacks": 1, "attackDistance": 1, "detectionRadius": 1,
              "attacksDamage": 1, "health": 3}]})",
         "content/units/gunner.json: TroopParams: expected 3 levels, got 1"},
        {"units/knight.json", R"({"itemID": "two"})", "content/units/knight.json: itemID: expected"},
        {"skins/chapter2.json", R"({"Melee": {"data": "nobody"}})",
         "content/skins/chapter2.json: Melee.data: no unit definition named \"nobody\""},
        {"skins/chapter1.json", R"({"MeleeMid": {"data": "zombie_brute"}})",
         "content/battle.json: chapters[0]: the chapter has no Melee skin"},
        {"skins/chapter2.json", R"({"MeleeMid": {"data": "zombie_brute"}})",
         "content/battle.json: chapters[1]: the chapter has no Melee skin"},
        {"skins/chapter2.json", R"({"Melee": {"data": "zombie_walker"}, "scenery": {"field": "../secret"}})",
         "content/skins/chapter2.json: scenery.field: expected an art name"},
        {"skins/chapter1.json", R"({"Meele": {"data": "zombie_walker"}})", "Meele: not a skin slot"},
        {"units/archer.json", "{ not json", "content/units/archer.json: line 1"},
        // A pool copies one template, and the levels name pools that are there.
        {"units/knight.json",
         Shipped("units/knight.json", R"("objectPoolType": "Tank")", R"("objectPoolType": "Shooter")"),
         "content/units/knight.json: template.objectPoolType: its pool \"Shooter\" is already \"gunner\"'s"},
        {"units/gunner.json",
         Shipped("units/gunner.json", R"("objectPoolType": "Shooter")", R"("objectPoolType": "Gunners")"),
         "content/battle.json: levels.pools.Shooter: no pool of that kind (the battle's pools: Archer, "
         "Clerics, Gunners, "},
        {"units/Bad name.json", "{}", "content/units/Bad name.json: not a plain file name"},
        {"battle.json", Shipped("battle.json", R"("Zombie": 10)", R"("Zombie": 10, "Tanks": 2)"),
         "content/battle.json: levels.pools.Tanks: no pool of that kind"},
        {"battle.json", Shipped("battle.json", R"("baseMeatRate": 1, )", ""),
         "content/battle.json: levels.gameManager.baseMeatRate: missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Log::Clear();
        // Every case loads into the same engine, so a refused load must also leave it able to take
        // the next one.
        EXPECT_FALSE(LoadBattleContent(engine, ContentWith(c.file, c.text)));
        // Two counts together: one error in all, and that one matches the expected text. A broken
        // file must not set off a trail of follow-up errors.
        EXPECT_EQ(Log::Count(LogLevel::Error), 1);
        EXPECT_EQ(Log::Count(LogLevel::Error, c.line), 1)
            << (Log::Lines().empty() ? "" : Log::Lines().back().text);
    }
}

TEST_F(BattleFiles, ALevelsBattleSectionNamesAChapterAndKindsItHasSkinsFor) {
    // The section is judged against the loaded battle: its four chapters give the range 0 to 3,
    // and their skins decide which kinds a level may place.
    ASSERT_TRUE(LoadBattleContent(engine, testing_support::ContentDir()));
    struct Case {
        const char* text;
        const char* error;  // nullptr: fine
    };
    // A missing section is fine, and a missing chapter means 0: the FlyingTroop case names none
    // and is refused for chapter 0. "Archer" fails earlier, as a word that is not accepted for a
    // kind at all.
    const Case cases[] = {
        {R"({"battle": {"chapter": 1, "zombies": [{"kind": "MeleeMid", "at": [1, 4]}]}})", nullptr},
        {R"({})", nullptr},
        {R"({"battle": {"chapter": 4}})",
         "level.json: battle.chapter: expected a chapter from 0 to 3, got 4"},
        {R"({"battle": {"zombies": [{"kind": "FlyingTroop", "at": [0, 0]}]}})",
         "level.json: battle.zombies[0].kind: chapter 0 has no skin for this kind"},
        {R"({"battle": {"zombies": [{"kind": "Archer", "at": [0, 0]}]}})",
         "battle.zombies[0].kind: expected one of"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Log::Clear();
        auto file = ContentFile::Parse(c.text, "level.json");
        ASSERT_TRUE(file);
        auto battle = ReadLevelBattleContent(file->Root()["battle"]);
        // A result comes back even for a refused section; the errors are kept by the file, so Ok()
        // is what tells good from bad.
        ASSERT_TRUE(battle);
        EXPECT_EQ(file->Ok(), c.error == nullptr);
        if (c.error) {
            EXPECT_EQ(Log::Count(LogLevel::Error, c.error), 1) << Log::Lines().back().text;
        }
    }
    // The cases above check only acceptance; this one checks that the values read arrive in the
    // result.
    auto file = ContentFile::Parse(
        R"({"battle": {"chapter": 1, "zombies": [{"kind": "BossMeelee", "at": [1, 4]}]}})", "level.json");
    auto battle = ReadLevelBattleContent(file->Root()["battle"]);
    ASSERT_EQ(battle->zombies.size(), 1u);
    EXPECT_EQ(battle->chapter, 1);
    EXPECT_EQ(battle->zombies[0].kind, CharacterType::BossMeelee);
    EXPECT_EQ(battle->zombies[0].at, Vector2(1, 4));
}

// A chapter dresses a unit kind by its entry of "units", else by a slot whose skin is that unit's.
TEST_F(BattleFiles, AChapterDressesAUnitKindByNameOrByTheSlotOfItsData) {
    // The records stay blank because only their identity matters: a slot belongs to a unit when
    // both point to the same ItemData.
    auto w = std::make_shared<ItemData>(), brute = std::make_shared<ItemData>(),
         ghoul = std::make_shared<ItemData>();
    const UnitDataTable units = {{"zombie_walker", w}, {"zombie_brute", brute}, {"ghoul", ghoul}};
    // Each head letter marks its source. The brute has both a slot ("b") and an entry ("d"), the
    // walker only a slot, and the ghoul only an entry, which names no data and so gets the ghoul's
    // own.
    auto file = ContentFile::Parse(R"({"Melee": {"data": "zombie_walker", "head": "a"},
                                       "MeleeMid": {"data": "zombie_brute", "head": "b"},
                                       "units": {"ghoul": {"head": "c"}, "zombie_brute": {"head": "d"}}})",
                                   "content/skins/c.json");
    LevelSkinRef chapter = ReadChapterSkins(*file, units);
    ASSERT_TRUE(chapter) << file->FirstError();
    EXPECT_EQ(DressFor(*chapter, "ghoul", ghoul.get())->head, "c");
    EXPECT_EQ(DressFor(*chapter, "ghoul", ghoul.get())->data, ghoul) << "an entry is its unit's";
    EXPECT_EQ(DressFor(*chapter, "zombie_brute", brute.get())->head, "d") << "the entry before the slot";
    EXPECT_EQ(DressFor(*chapter, "zombie_walker", w.get())->head, "a");
    // A unit with neither an entry nor data matches nothing and gets no dress; the null data must
    // not match some slot by chance.
    EXPECT_EQ(DressFor(*chapter, "runner", nullptr), nullptr);
}

TEST_F(BattleFiles, BuildingABattleNeedsItsContentAndAGameManager) {
    // Nothing was loaded in this test and the level content is empty, so the build must return
    // false and log one error naming BuildBattle.
    EXPECT_FALSE(BuildBattle(scene(), LevelBattleContent{}));
    EXPECT_EQ(Log::Count(LogLevel::Error, "BuildBattle"), 1);
}

}  // namespace
