/*
 * Turns a content folder into the engine's scene list. Load reads the shared files first, then the
 * scene files scenes.json names, and packs what it parsed into one build callback per scene; it
 * registers its resources and hands over the list only after everything was accepted. The level
 * callbacks share two records, the chapters of the levels and the last level's waves, which are
 * filled while reading and looked at only when a scene is built. A report turns the same reading
 * into a check that carries on past refused files.
 */
#include "content/GameContent.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/BattleContent.h"
#include "content/ContentLimits.h"
#include "content/DeploymentContent.h"
#include "content/EconomyContent.h"
#include "content/EconomyScreens.h"
#include "content/HintScreens.h"
#include "content/HudScreens.h"
#include "content/LevelInterface.h"
#include "content/SceneFiles.h"
#include "content/WaveContent.h"
#include "core/Campaign.h"
#include "core/Data.h"
#include "core/init.h"
#include "platform/ContentFile.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace game {

namespace fs = std::filesystem;
using platform::ContentFile;
using platform::ContentNode;

namespace {

// Scene files are named by content: keep them inside the content folder.
bool SafeRelativeJson(const std::string& file) {
    // An empty name would resolve to the content folder itself.
    if (file.empty() || file.size() > 200) return false;
    fs::path p(file);
    // The extension is compared exactly: "levels/one.json" passes, "levels/one.JSON" does not.
    if (p.is_absolute() || p.has_root_name() || p.extension() != ".json") return false;
    // The walk looks at each component, so "a/../b.json" is refused even though it would end up
    // inside the folder.
    for (const fs::path& part : p)
        if (part == ".." || part == ".") return false;
    // Backslash and colon are looked for as characters, because where they are not path separators
    // the walk above sees them as part of a plain name. The cast keeps bytes of non-ASCII names,
    // negative in a signed char, from counting as control characters.
    for (char ch : file)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == '\\' || ch == ':') return false;
    return true;
}

// The first argument is where the file lies on disk; the second is a name that starts with
// "content/" whatever folder was given.
std::optional<ContentFile> Open(const std::string& contentDir, const std::string& relative) {
    return ContentFile::Load((fs::path(contentDir) / relative).string(), "content/" + relative);
}

// Null when the file can't be opened or a value was refused. The values are all read before the
// verdict, so one run can report several problems in the file.
std::shared_ptr<GameData> ReadGameData(const std::string& contentDir) {
    auto file = Open(contentDir, "game.json");
    if (!file) return nullptr;
    auto data = std::make_shared<GameData>();
    ContentNode root = file->Root();
    if (root.RequireObject()) {
        data->defaultCoins = root["defaultCoins"].RequiredIntRange(0, 1000000000);
        data->DefaultMeat = root["DefaultMeat"].RequiredIntRange(0, 1000000);
    }
    // A refused read still hands back a number, so the data counts only after the file as a whole
    // is Ok.
    return file->Ok() ? data : nullptr;
}

// content/campaign.json, which a content folder may leave out (the rules' defaults then hold).
// False after its one error line.
bool ReadCampaign(const std::string& contentDir, std::shared_ptr<CampaignRules>& out) {
    // A null `out` together with true means the folder has no campaign file; Load tells the two
    // results apart by that.
    out.reset();
    // With an error code exists() does not throw, and a lookup that fails counts as an absent
    // file.
    std::error_code ec;
    if (!fs::exists(fs::path(contentDir) / "campaign.json", ec)) return true;
    auto file = Open(contentDir, "campaign.json");
    if (!file) return false;
    auto rules = std::make_shared<CampaignRules>();
    ContentNode root = file->Root();
    if (root.RequireObject()) {
        ContentNode stars = root["stars"];
        if (stars.RequireObject()) {
            rules->twoStars = stars["twoStars"].RequiredRange(0, 1);
            rules->threeStars = stars["threeStars"].RequiredRange(0, 1);
            // Equal thresholds pass; twoStars 0.6 with threeStars 0.5 is refused.
            if (rules->threeStars < rules->twoStars) stars["threeStars"].Error("must not be below twoStars");
        }
        ContentNode loop = root["loop"];
        if (loop.RequireObject()) {
            rules->loop.zombieHealthGrowth = loop["zombieHealthGrowth"].RequiredRange(0, 1);
            rules->loop.zombieLevelEvery = loop["zombieLevelEvery"].RequiredIntRange(0, 1000);
            rules->loop.enemyCastleGrowth = loop["enemyCastleGrowth"].RequiredRange(0, 1);
        }
    }
    if (!file->Ok()) return false;
    // Set only after the verdict, so a refused file leaves the caller with null and never with
    // half-read rules.
    out = std::move(rules);
    return true;
}

}  // namespace

namespace {

// One level of the check's report: where it is and what it plays.
std::string LevelLine(int number, const std::string& name, const std::string& file, const LevelContent& level,
                      const LevelBattleContent& battle, const LevelWaveContent& waves) {
    // The total over the level's waves: waves of 5, 8 and 12 zombies are reported as "3 waves of
    // 25 zombies".
    int zombies = 0;
    for (const Wave& w : waves.waves) zombies += w.numberOfZombies;
    std::string line = "level " + std::to_string(number) + " " + platform::Quoted(name) + " (" + file +
                       "): chapter " + std::to_string(battle.chapter) + ", " +
                       std::to_string(waves.waves.size()) + " waves of " + std::to_string(zombies) +
                       " zombies";
    // The first kind opens the bracket and the last closes it, so a single kind gets both and a
    // level without kinds gets no empty pair.
    for (std::size_t i = 0; i < waves.enemyKinds.size(); ++i)
        line +=
            (i == 0 ? " (" : ", ") + waves.enemyKinds[i].unit + (i + 1 == waves.enemyKinds.size() ? ")" : "");
    // A castle health of 0 or less stands for no value of its own and is reported as the player's.
    line += ", " + std::to_string(waves.gates.size()) + " gates, " + std::to_string(battle.zombies.size()) +
            " guards, enemy castle " +
            (level.enemyCastleHealth > 0 ? std::to_string(level.enemyCastleHealth)
                                         : std::string("as the player's"));
    return line;
}

// Without a report this is the real load and returns at the first refusal. With one it goes on
// wherever the rest can still be read, and `ok` remembers that something failed.
bool Load(platform::Engine& engine, const std::string& contentDir, GameContentReport* report) {
    bool ok = true;
    // Loading stops at the first refused file; a check reads on.
    auto refused = [&] {
        // Called as `!x && refused()`, so it runs only on a failure: it records it, then answers
        // whether to stop now. The code after each such test must therefore cope with the missing
        // value, which happens only in a check.
        ok = false;
        return !report;
    };
    std::shared_ptr<GameData> gameData = ReadGameData(contentDir);
    if (!gameData && refused()) return false;
    std::shared_ptr<const EconomyContent> economy = LoadEconomyContent(contentDir, report != nullptr);
    if (!economy && refused()) return false;
    if (report) report->economy = economy;

    std::optional<HudContent> hud = ReadHudContent(contentDir);
    if (!hud && refused()) return false;
    std::shared_ptr<CampaignRules> campaign;
    if (!ReadCampaign(contentDir, campaign) && refused()) return false;
    std::optional<HintsContent> hintsRead = ReadHintsContent(contentDir);
    if (!hintsRead && refused()) return false;
    auto hints = std::make_shared<const HintsContent>(hintsRead ? std::move(*hintsRead) : HintsContent{});

    // Without a usable scene list there is nothing further to read, so from here to the loop a
    // refusal ends a check too.
    auto list = Open(contentDir, "scenes.json");
    if (!list) return false;
    ContentNode scenes = list->Root()["scenes"];
    if (!scenes.RequireArray() || !AtMost(scenes, MaxScenes)) return false;
    if (scenes.Size() < 2) {
        scenes.Error("expected the start-up scene and at least one level");
        return false;
    }
    // A check without the battle content would only repeat, level by level, what it lacks.
    const bool levels = !report || LoadedBattle();

    std::vector<platform::SceneEntry> entries;
    // Every level's chapter (for the level map each level carries), and the last level's waves,
    // zombie health and enemy castle (what the loop grows from); filled before any level is built.
    auto chapters = std::make_shared<std::vector<int>>();
    // Waves stay empty when the battle content is not loaded, and then no level is grown for the
    // loop.
    struct LastLevel {
        std::optional<LevelWaveContent> waves;
        float zombieHealth = 0;
        int enemyCastle = 0;
    };
    // Shared by pointer because the first level's callback is made before the last level is read;
    // a copy captured there would hold the first level's values.
    auto last = std::make_shared<LastLevel>();
    int index = -1;
    for (ContentNode s : scenes.Elements()) {
        // Counted before any `continue`, so a refused level keeps its number and the reported
        // numbers match the places in scenes.json.
        ++index;
        const std::string name = s["name"].RequiredString();
        ContentNode fileNode = s["file"];
        const std::string fileName = fileNode.RequiredString();
        // A broken entry in the list itself ends both modes, since the file to open can't be
        // relied on.
        if (!list->Ok()) return false;
        if (name.empty()) {
            s["name"].Error("must not be empty");
            return false;
        }
        if (!SafeRelativeJson(fileName)) {
            fileNode.Error("expected a .json file inside the content folder, got \"" + fileName + "\"");
            return false;
        }
        const bool startupScene = index == 0;
        // Leaving here is not a refusal: the check ends with the start-up scene read and `ok` as
        // it was.
        if (!startupScene && !levels) break;
        auto file = Open(contentDir, fileName);
        if (!file) {
            if (refused()) return false;
            continue;
        }
        if (startupScene) {
            auto startup = ReadStartupContent(*file);
            if (!startup && refused()) return false;
            if (startup)
                entries.push_back(
                    {name, [c = *startup](platform::Scene& scene) { BuildStartupScene(scene, c); }});
            continue;
        }
        auto level = ReadLevelContent(*file);
        // The shared battle (castles, units, camera) joins every level once it has been loaded. A
        // check reads the level's waves even when its settings were refused.
        std::optional<LevelBattleContent> battle;
        std::optional<LevelWaveContent> waves;
        // A normal load skips the battle part of a level already refused; a check reads it for the
        // further problems it may show.
        if (LoadedBattle() && (level || report)) {
            battle = ReadLevelBattleContent(file->Root()["battle"]);
            // The waves are read against the battle's chapter, so they need the battle first.
            // Whenever `battle` is set and the level passes the test below, `waves` is set too.
            if (battle && (file->Ok() || report)) waves = ReadLevelWaveContent(file->Root(), battle->chapter);
        }
        // The start panel's line is the level's own, when it has one.
        const std::string startHint = file->Root()["startHint"].String("");
        if (!level || (LoadedBattle() && !waves) || !file->Ok()) {
            if (refused()) return false;
            continue;
        }
        // The castles and the enemy castle's health are read with the level but used by the
        // battle, so they are copied across before the battle is captured.
        if (battle) {
            battle->playerCastle = level->playerCastle;
            battle->enemyCastle = level->enemyCastle;
            battle->enemyCastleHealth = level->enemyCastleHealth;
            if (report) report->levels.push_back(LevelLine(index, name, fileName, *level, *battle, *waves));
        }
        // Moves out of `level`, so it has to come after the report line and the copies above.
        auto shared = std::make_shared<const LevelContent>(std::move(*level));
        // Entry 0 belongs to level 1, because the start-up scene adds none; 0 stands for a level
        // without a battle.
        chapters->push_back(battle ? battle->chapter : 0);
        // Overwritten by each accepted level in turn, so after the loop it holds the last one's.
        if (waves) *last = {waves, ZombieHealth(*waves), shared->enemyCastleHealth};
        entries.push_back({name, [shared, battle, waves, economy, hud, chapters, hints, startHint,
                                  last](platform::Scene& scene) {
                               BuildLevelScene(scene, *shared);
                               // A level the loop drew keeps its field (chapter, gates, guards) and plays
                               // the last level's waves, grown as the number it is shown with asks.
                               std::optional<LevelBattleContent> fight = battle;
                               std::optional<LevelWaveContent> rows = waves;
                               // With 10 levels, shown number 12 gives 2, which raises the waves
                               // by two steps; number 10 or lower gives 0 or less and the level
                               // plays as written.
                               const int pastLast = init::ShownNumber() - static_cast<int>(chapters->size());
                               if (fight && rows && last->waves && pastLast > 0) {
                                   // Works on the local copies `rows` and `fight`: the captured
                                   // content must stay as read, because the callback runs again
                                   // each time the scene is loaded.
                                   rows = LoopWaves(*last->waves, *waves);
                                   RaiseForLoop(*rows, fight->enemyCastleHealth, Campaign().loop, pastLast,
                                                last->zombieHealth, last->enemyCastle);
                               }
                               // The order matters: the battle and its waves come first, the
                               // economy needs the managers and canvas data built before it, and
                               // the HUD puts its settings button on the start panel. If the
                               // battle or the waves can't be built, none of these screens are.
                               if (fight && BuildBattle(scene, *fight) && BuildWaves(scene, *rows)) {
                                   BuildLevelInterface(scene, scene.buildIndex());
                                   BuildDeployment(scene);
                                   BuildEconomyScreens(scene, *economy, startHint);
                                   BuildHudScreens(scene, *hud, *chapters);
                                   BuildHintScreens(scene, *hints, scene.buildIndex());
                               }
                           }});
    }
    // Reached with false only in a check, which then leaves the resources and the engine's scene
    // list untouched.
    if (!ok) return false;

    platform::Resources::Register<GameData>("GameData", std::move(gameData));
    // Unregistering matters on a second load: rules from an earlier folder would otherwise stay in
    // force for one that has none.
    if (campaign)
        platform::Resources::Register<CampaignRules>("Campaign", std::move(campaign));
    else
        platform::Resources::Unregister("Campaign");
    engine.SetSceneList(std::move(entries));
    return true;
}

}  // namespace

bool LoadGameContent(platform::Engine& engine, const std::string& contentDir) {
    return Load(engine, contentDir, nullptr);
}

bool LoadGameContent(platform::Engine& engine, const std::string& contentDir, GameContentReport& report) {
    return Load(engine, contentDir, &report);
}

bool SetLevelOverride(int level) {
    platform::Engine* e = platform::Engine::Current();
    // Scene 0 is the start-up scene, so 11 scenes give levels 1 to 10. Without an engine `last` is
    // 0 and only the clearing 0 gets through.
    const int last = e ? e->SceneCount() - 1 : 0;
    if (level != 0 && (level < 1 || level > last)) {
        platform::Log::Error("level " + std::to_string(level) + " is not in the build (levels 1 to " +
                             std::to_string(last) + ")");
        return false;
    }
    init::SetLevelOverride(level);
    return true;
}

}  // namespace game
