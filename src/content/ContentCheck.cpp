/*
 * Loads the content folder into a throwaway engine and reports what it holds and what is wrong
 * with it. The log is the channel for problems: it is cleared first, the loaders write to it, and
 * its warnings and errors are collected at the end. The inventory lines come from the loaded data
 * itself, through one formatting helper each for units, chapters and the economy. A refused battle
 * file does not stop the check, so the remaining content is still examined.
 */
#include "content/ContentCheck.h"

#include <filesystem>

#include "content/BattleContent.h"
#include "content/EconomyContent.h"
#include "content/GameContent.h"
#include "core/PoolTypes.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/ContentFile.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Physics.h"

namespace game {

namespace fs = std::filesystem;
using platform::Log;
using platform::LogLevel;
using platform::NameOf;
using platform::Quoted;

namespace {

// Needs def.data to be set. A unit without its own template is listed as a zombie and returns
// early, as handler, combat type and pool are known only from the template.
std::string Kind(const std::string& name, const UnitDefinition& def) {
    const ItemData& d = *def.data;
    const std::string levels = std::to_string(d.TroopParams.size()) + " levels";
    if (!def.templ)
        return "zombie " + name + " " + Quoted(d.TroopName) +
               ": no template of its own (the unified zombie in a chapter's dress for it), " + levels;
    const UnitTemplateSpec& t = *def.templ;
    const bool troop = t.team == CharacterTeam::PlayerTeam;
    std::string line = (troop ? "troop " : "zombie ") + name + " " + Quoted(d.TroopName) + ": " + t.handler;
    line +=
        t.combatType == CombatType::Shooter ? ", shoots " + std::string(NameOf(t.shootableType)) : ", melee";
    line += ", pool " + std::string(PoolTypeName(t.objectPoolType)) + ", " + levels;
    if (troop) line += ", TroopCost " + std::to_string(d.TroopCost);
    return line;
}

// Lists the filled fixed slots first, then the dresses made for single units by name. The
// separator goes before each entry except the first.
std::string Chapter(std::size_t i, const LevelSkinData& c) {
    std::string dresses;
    for (const SkinSlot& s : SkinSlots)
        if (c.*s.field) dresses += (dresses.empty() ? "" : ", ") + std::string(s.key);
    for (const auto& [unit, skin] : c.units) dresses += (dresses.empty() ? "" : ", ") + unit;
    return "chapter " + std::to_string(i) + " " + Quoted(c.name) + ": dresses " + dresses;
}

// A price of 0 reads "free", and a maxLevel of 0 or less prints no limit. A price of 50 with
// maxLevel 3 ends in "50 coins, at most 3 times".
void Economy(const EconomyContent& e, std::vector<std::string>& out) {
    for (const PowerupParameter& p : e.parameters)
        out.push_back("powerup kind " + std::string(NameOf(p.type)) + " " + Quoted(p.name));
    for (const PowerupUpDefinations& d : e.catalogue)
        out.push_back("powerup " + Quoted(d.name) + ": " + std::string(NameOf(d.upgradeType)) + ", " +
                      std::string(NameOf(d.powertype)) + ", " +
                      (d.price == 0 ? std::string("free") : std::to_string(d.price) + " coins") +
                      (d.maxLevel > 0 ? ", at most " + std::to_string(d.maxLevel) + " times" : ""));
    for (const UpgradeContent& u : e.upgrades)
        out.push_back("upgrade " + std::to_string(u.index) + " " + Quoted(u.title) + ": " +
                      std::string(NameOf(u.type)) + ", from " + std::to_string(u.DefaultPrice) + " coins");
}

}  // namespace

ContentCheck CheckContent(const std::string& contentDir) {
    ContentCheck check;
    const fs::path dir(contentDir);
    // Lines left from earlier work would otherwise be counted as problems of this folder.
    Log::Clear();
    platform::ContentFile::LogEveryProblem(true);
    {
        // The inner scope destroys the engine and its systems before the log is read, so whatever
        // they log on the way out is collected too.
        platform::Engine engine;
        platform::PhysicsSystem physics;
        platform::AnimatorSystem animators;
        engine.AddSystem(&physics);
        engine.AddSystem(&animators);
        platform::Audio audio;  // never opened: the clips are only checked
        physics.LoadLayers((dir / "physics.json").string());
        animators.LoadAnimations((dir / "animations.json").string());
        audio.LoadClips((dir / "sounds.json").string());
        audio.LoadMusic((dir / "music.json").string());
        platform::Audio::SetCurrent(&audio);  // the chapters' themes are looked up in it
        const bool battle = LoadBattleContent(engine, contentDir);
        // The audio object is local to this block, so the global pointer must not outlive it.
        platform::Audio::SetCurrent(nullptr);
        GameContentReport report;
        LoadGameContent(engine, contentDir, report);

        // This assignment replaces the whole list, so it has to come before anything is appended.
        check.holds = report.levels;
        if (!battle) check.holds.push_back("levels: not read, as the battle content above was refused");
        // LoadedBattle keeps the last successful load, so it is asked only when this load
        // succeeded; otherwise it could describe an earlier folder.
        if (const BattleAssets* assets = battle ? LoadedBattle() : nullptr) {
            for (const auto& [name, def] : assets->kinds) check.holds.push_back(Kind(name, def));
            for (std::size_t i = 0; i < assets->chapters.size(); ++i)
                if (assets->chapters[i]) check.holds.push_back(Chapter(i, *assets->chapters[i]));
        }
        if (report.economy) Economy(*report.economy, check.holds);
        for (const std::string& clip : audio.ClipNames()) check.holds.push_back("sound " + clip);
        for (const std::string& theme : audio.ThemeNames()) check.holds.push_back("music " + theme);
        // Locals are destroyed in reverse order, so the systems go before the engine. Clearing
        // both scenes here removes their objects while physics and animators still exist.
        engine.ActiveScene().Clear();
        engine.PersistentScene().Clear();
    }
    platform::ContentFile::LogEveryProblem(false);
    for (const platform::LogLine& line : Log::Lines()) {
        // Info lines are dropped, and any other level that is not Error is listed as a warning.
        // Only errors raise the count.
        if (line.level == LogLevel::Info) continue;
        const bool error = line.level == LogLevel::Error;
        check.errors += error ? 1 : 0;
        check.problems.push_back((error ? "error: " : "warning: ") + line.text);
    }
    return check;
}

}  // namespace game
