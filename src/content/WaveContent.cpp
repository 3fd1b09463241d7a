/*
 * Reads the waves and gates of a level, raises them for levels past the last, and builds them into
 * the level's scene. The look that levels have in common is read first into one shared table,
 * without which both reading and building a level refuse to run; the battle assets must be loaded
 * too, as they hold the zombie template and the chapter skins. A level's content refers to its
 * named enemy kinds by index, and the pool built for the level keeps the same order. LoopWaves and
 * RaiseForLoop work on that content between reading and building.
 */
#include "content/WaveContent.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "content/BattleContent.h"
#include "content/ContentLimits.h"
#include "core/GameManager.h"
#include "platform/Animator.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"
#include "presentation/DepthSorter.h"
#include "presentation/SkinManager.h"
#include "units/CharacterHandler.h"
#include "waves/CharacterHandlerPool.h"
#include "waves/GateMultiplier.h"
#include "waves/PlayerAreaLine.h"
#include "waves/WaveManager.h"

namespace game {

using platform::Color;
using platform::ContentNode;
using platform::GameObject;
using platform::Log;
using platform::SpriteRenderer;
using platform::Vector2;
using platform::Vector3;

namespace {

// Flat on the ground: over the field, under the castles and everything that walks.
constexpr int GroundMarkLayer = -60000;
// Gate numbers stay readable over a crowd, under shots and health bars.
constexpr int GateLabelLayer = DepthSorter::OverlayLayer - 2;

// More copies per troop than this would flood the field in seconds.
constexpr int MaxMultiply = 5;
// Bounds the gateLevel of a subtract gate, as MaxMultiply does for a multiply gate; zero is
// accepted for both.
constexpr int MaxSubtract = 99;

struct Art {
    std::string sprite;
    Vector2 size{1, 1};
};

// Most of these defaults are replaced, since the reader requires the values and publishes nothing
// after an error. Those that can survive are the label's offset and its two colours.
struct SharedWaveContent {
    Vector2 spawnCenter{0, 5};
    float spawnHalfLength = 3;
    Art spawnArt;
    Vector2 areaCenter{0, -5};
    Vector2 areaSize{14, 0.4f};
    Art areaArt;
    Vector2 gateSize{2.4f, 0.5f};
    std::string gateAnimator;
    std::string multiplyArt, subtractArt;
    Vector2 gateArtSize{2.6f, 1.4f};
    Vector2 labelAt{0, 0};
    float labelSize = 0.7f;
    Color labelColor = Color::White();
    Color labelOutline = Color::Black();
    Vector2 boundsOffset{0, 1.5f};
    Vector2 boundsSize{5, 1.8f};
};

// Returns a reference so that the reader can swap in a new table. The table itself is const, and a
// holder of the old pointer keeps the old table alive.
std::shared_ptr<const SharedWaveContent>& Shared() {
    static std::shared_ptr<const SharedWaveContent> shared;
    return shared;
}

// The size key varies because the player area's "size" is that of its trigger, and its art is
// sized by "artSize".
Art ReadArt(const ContentNode& node, const char* sizeKey) {
    Art a;
    a.sprite = node["sprite"].RequiredString();
    a.size = RequiredSize(node[sizeKey]);
    return a;
}

// The level's chapter table for its wave zombie: the level's own chapter alone, so the zombie the
// wave spawner asks of chapter 0 wears the skins of the chapter the level is in.
std::vector<LevelSkinRef> WaveZombieChapters(int chapter) {
    // Gives an empty table when the battle is not loaded or the chapter is out of range. The one
    // entry may itself be null, so callers test both.
    const BattleAssets* assets = LoadedBattle();
    if (!assets || chapter < 0 || chapter >= static_cast<int>(assets->chapters.size())) return {};
    return {assets->chapters[static_cast<std::size_t>(chapter)]};
}

// The wave zombie's melee skin names its data, which says how many levels it has.
int WaveZombieLevels(int chapter) {
    // Zero means that no wave zombie could be found for the chapter, or that its skin names no
    // data.
    const std::vector<LevelSkinRef> table = WaveZombieChapters(chapter);
    if (table.empty() || !table[0] || !table[0]->Melee) return 0;
    const SkinData& skin = *table[0]->Melee;
    return skin.data ? static_cast<int>(skin.data->TroopParams.size()) : 0;
}

// The stats a wave's zombies fight with: the kind's, or the chapter's wave zombie's.
// The stats of an entry of content.enemyKinds, or of the chapter's wave zombie for -1.
const ItemData* KindStats(const LevelWaveContent& content, int kind) {
    // The data of the kind's dress comes before that of its template, so a chapter can give a unit
    // other stats. Any index outside the list, not just -1, falls through to the wave zombie.
    if (kind >= 0 && kind < static_cast<int>(content.enemyKinds.size())) {
        const EnemyKindContent& k = content.enemyKinds[static_cast<std::size_t>(kind)];
        if (k.dress && k.dress->data) return k.dress->data.get();
        const auto* unit = k.templ ? k.templ->GetComponent<CharacterHandler>() : nullptr;
        return unit ? unit->characterData.get() : nullptr;
    }
    // The plain pointer outlives this local table because the loaded battle holds the same skins;
    // do not keep it beyond the battle.
    const std::vector<LevelSkinRef> table = WaveZombieChapters(content.chapter);
    return !table.empty() && table[0] && table[0]->Melee ? table[0]->Melee->data.get() : nullptr;
}

const ItemData* WaveStats(const LevelWaveContent& content, const Wave& w) {
    return KindStats(content, w.enemyKind);
}

// The levels every kind of the row has: a raised row must not ask its mixed-in kind for a level it
// lacks.
int RowLevels(const LevelWaveContent& content, const Wave& w) {
    // With 3 levels for the main kind and 2 for the mixed one the result is 2, so the highest
    // zombieLevel is 1. A mixed kind without stats does not lower the count, and a main kind
    // without stats gives 0.
    const ItemData* stats = WaveStats(content, w);
    int levels = stats ? static_cast<int>(stats->TroopParams.size()) : 0;
    if (w.mixEvery > 0)
        if (const ItemData* mixed = KindStats(content, w.mixKind))
            levels = std::min(levels, static_cast<int>(mixed->TroopParams.size()));
    return levels;
}

// An enemy kind a wave row names: its template, and the chapter's dress for it.
struct NamedKind {
    EnemyKindContent kind;
    // Counted from the stats the kind fights with, which may be the dress's and not the unit's
    // own.
    int levels = 0;
};

// The kind, or nullopt after an error at `node`: a unit that is no zombie, or one the chapter cannot
// dress while it has no look of its own.
std::optional<NamedKind> ReadEnemyKind(const ContentNode& node, const std::string& unit, int chapter) {
    // The caller must make sure that the battle is loaded and the chapter is in range, since
    // neither is checked before use here.
    const BattleAssets* assets = LoadedBattle();
    auto data = assets->units.find(unit);
    if (data == assets->units.end()) {
        node.Error("no unit named " + platform::Quoted(unit) + " (content/units/" + unit + ".json)");
        return std::nullopt;
    }
    NamedKind k;
    k.kind.unit = unit;
    GameObject* own = data->second->characterTemplate.get();
    // A unit with its own template must be on the enemy team. One without has no team to check,
    // and is accepted later only if the chapter dresses it.
    if (own) {
        const auto* zombie = own->GetComponent<CharacterHandler>();
        if (!zombie || zombie->characterTeam != CharacterTeam::EnemyTeam) {
            node.Error(platform::Quoted(unit) + " is a troop, not a zombie");
            return std::nullopt;
        }
    }
    // Units without a template borrow the common zombie's body, which the dress then makes look
    // like them.
    k.kind.templ = own ? own : assets->zombie.get();
    const LevelSkinData* table = assets->chapters[static_cast<std::size_t>(chapter)].get();
    k.kind.dress = table ? DressFor(*table, unit, data->second.get()) : nullptr;
    const SkinRef& dress = k.kind.dress;
    if (!own && !dress) {
        node.Error(platform::Quoted(unit) + " has no template of its own and chapter " +
                   std::to_string(chapter) +
                   " does not dress it (a skin with its \"data\", or an entry of the chapter's \"units\")");
        return std::nullopt;
    }
    // The dress's data comes first, as in KindStats, so the level check and the health sums use
    // the same stats.
    const ItemData* stats = dress && dress->data ? dress->data.get() : data->second.get();
    k.levels = static_cast<int>(stats->TroopParams.size());
    return k;
}

// No position is set, so the art sits at its parent's origin and moves with it.
SpriteRenderer* GroundArt(platform::Scene& s, const char* name, platform::Transform* parent, const Art& art) {
    GameObject* o = s.CreateObject(name, parent);
    auto* sprite = o->AddComponent<SpriteRenderer>();
    sprite->SetSprite(art.sprite);
    sprite->size = art.size;
    sprite->sortingLayer = GroundMarkLayer;
    return sprite;
}

// The index serves just to tell the gates apart by name in the scene.
void BuildGate(platform::Scene& s, const SharedWaveContent& look, const GatePlacement& g, int layer,
               int index) {
    const bool multiply = g.gateType == GateType::MultiplyGate;
    GameObject* root = s.CreateObject((multiply ? "MultiplyGate " : "SubtractGate ") + std::to_string(index));
    root->layer = layer;
    root->transform()->SetPosition(Vector3(g.at, 0));
    auto* trigger = root->AddComponent<platform::BoxCollider2D>(look.gateSize);
    trigger->SetIsTrigger(true);

    // The reaction animation scales the art, never the trigger: a trigger that changes size would
    // let the units inside enter it again.
    GameObject* artObj = s.CreateObject("Art", root->transform());
    auto* art = artObj->AddComponent<SpriteRenderer>();
    art->SetSprite(multiply ? look.multiplyArt : look.subtractArt);
    art->size = look.gateArtSize;
    // Ten above the layer of the spawn line and the area line, so a gate placed over either covers
    // it.
    art->sortingLayer = GroundMarkLayer + 10;
    auto* anim = artObj->AddComponent<platform::Animator>();
    anim->controllerName = look.gateAnimator;

    // The label is a child of the art, so the reaction animation scales the number along with the
    // gate.
    GameObject* labelObj = s.CreateObject("Label", artObj->transform());
    labelObj->transform()->localPosition = Vector3(look.labelAt, 0);
    auto* label = labelObj->AddComponent<platform::TextLabel>();
    label->fontSize = look.labelSize;
    label->color = look.labelColor;
    label->outline = look.labelSize * 0.12f;
    label->outlineColor = look.labelOutline;
    label->sortingLayer = GateLabelLayer;

    GameObject* area = s.CreateObject("SpawnBounds", root->transform());
    // Hung from the root and not from the art, so the area where copies appear keeps its size
    // while the gate's animation plays.
    area->transform()->localPosition = Vector3(look.boundsOffset, 0);
    auto* bounds = area->AddComponent<SpriteRenderer>();
    bounds->size = look.boundsSize;
    bounds->SetEnabled(false);  // only its bounds are used

    auto* gate = root->AddComponent<GateMultiplier>();
    gate->gateLevel = g.gateLevel;
    gate->gateType = g.gateType;
    gate->gateMultiplier = label;
    gate->spawnBoundries = bounds;
    gate->anim = anim;
}

}  // namespace

// Fills a fresh table and publishes it at the end, so a failed reading leaves the previous one in
// use. Sections are read independently; an error in one does not stop the others.
void ReadSharedWaveContent(const platform::ContentFile& battle, Vector2 fieldHalf) {
    const ContentNode root = battle.Root();
    auto c = std::make_shared<SharedWaveContent>();
    ContentNode spawn = root["spawnLine"];
    if (spawn.RequireObject()) {
        c->spawnCenter = RequiredFieldPosition(spawn["center"], fieldHalf);
        c->spawnHalfLength = spawn["halfLength"].RequiredRange(0, 100);
        c->spawnArt = ReadArt(spawn, "size");
    }
    ContentNode area = root["playerAreaLine"];
    if (area.RequireObject()) {
        c->areaCenter = RequiredFieldPosition(area["center"], fieldHalf);
        c->areaSize = RequiredSize(area["size"]);
        c->areaArt = ReadArt(area, "artSize");
    }
    ContentNode gates = root["gates"];
    if (gates.RequireObject()) {
        c->gateSize = RequiredSize(gates["size"]);
        c->gateAnimator = gates["animator"].RequiredString();
        ContentNode art = gates["art"];
        if (art.RequireObject()) {
            c->multiplyArt = art["MultiplyGate"].RequiredString();
            c->subtractArt = art["SubtractGate"].RequiredString();
        }
        c->gateArtSize = RequiredSize(gates["artSize"]);
        ContentNode label = gates["label"];
        if (label.RequireObject()) {
            c->labelAt = Offset(label["at"], c->labelAt);
            c->labelSize = label["fontSize"].RequiredRange(0.05f, 10);
            c->labelColor = label["color"].ColorValue(c->labelColor);
            c->labelOutline = label["outlineColor"].ColorValue(c->labelOutline);
        }
        ContentNode bounds = gates["spawnBounds"];
        if (bounds.RequireObject()) {
            c->boundsOffset = RequiredOffset(bounds["offset"]);
            c->boundsSize = RequiredSize(bounds["size"]);
        }
    }
    // Ok covers the whole file, so an error that another reader reported in it also holds the
    // table back.
    if (battle.Ok()) Shared() = std::move(c);
}

// Broken structure gives nullopt, but a bad field is just reported at its node and the content
// still comes back. The caller therefore has to check the file's state before using the result.
std::optional<LevelWaveContent> ReadLevelWaveContent(const ContentNode& root, int chapter) {
    if (!Shared()) {
        root.Error("the battle content is not loaded");
        return std::nullopt;
    }
    const int unifiedLevels = WaveZombieLevels(chapter);
    LevelWaveContent c;
    c.chapter = chapter;
    const BattleAssets* assets = LoadedBattle();
    // Guards ReadEnemyKind, which uses the assets and the chapter's entry without testing them.
    const bool chapterKnown = assets && chapter >= 0 && chapter < static_cast<int>(assets->chapters.size());
    ContentNode waves = root["waves"];
    if (!waves.RequireArray() || !AtMost(waves, MaxWaves)) return std::nullopt;
    if (waves.Size() == 0) {
        waves.Error("expected at least one wave");
        return std::nullopt;
    }
    // The kind a "unit" names, as an entry of c.enemyKinds; -1 (after an error) for none. `levels`
    // becomes how many levels it has.
    auto kindNamed = [&](const ContentNode& unit, int& levels) {
        const std::string name = unit.RequiredString();
        std::optional<NamedKind> kind;
        // A name that is not a string has already been reported by RequiredString, so it is not
        // looked up as well.
        if (unit.IsString() && chapterKnown) kind = ReadEnemyKind(unit, name, chapter);
        if (!kind) return -1;
        levels = kind->levels;
        auto known = std::find_if(c.enemyKinds.begin(), c.enemyKinds.end(),
                                  [&](const EnemyKindContent& e) { return e.unit == name; });
        // Taken before push_back, which may invalidate `known`. For a new kind it equals the
        // current size, the very place the kind is about to get; two rows naming the same unit
        // share one entry.
        const int index = static_cast<int>(known - c.enemyKinds.begin());
        if (known == c.enemyKinds.end()) c.enemyKinds.push_back(std::move(kind->kind));
        return index;
    };
    for (ContentNode row : waves.Elements()) {
        if (!row.RequireObject()) return std::nullopt;
        Wave w;
        // Rows without a "unit" use the chapter's wave zombie; kindNamed replaces this count when
        // it finds the named kind.
        int levels = unifiedLevels;
        ContentNode unit = row["unit"];
        if (unit.Exists()) w.enemyKind = kindNamed(unit, levels);
        w.numberOfZombies = row["numberOfZombies"].RequiredIntRange(0, MaxZombiesPerWave);
        ContentNode mix = row["mix"];
        if (mix.Exists() && mix.RequireObject()) {
            // Starts from the row's own count, so a mixed-in kind that cannot be read leaves the
            // minimum below unchanged.
            int mixLevels = levels;
            w.mixKind = kindNamed(mix["unit"], mixLevels);
            w.mixEvery = mix["every"].RequiredIntRange(1, 1000);
            levels = std::min(levels, mixLevels);
        }
        ContentNode level = row["zombieLevel"];
        w.zombieLevel = level.RequiredIntRange(0, 1000);
        // A zombieLevel is an index: with 3 levels, 0 to 2 are valid. The IsNumber test avoids a
        // second complaint about a missing or mistyped value.
        if (level.IsNumber() && w.zombieLevel >= levels)
            level.ErrorExpected("a level the wave's zombies have (0 to " + std::to_string(levels - 1) + ")");
        w.spawnDelta = row["spawnDelta"].RequiredRange(0, 60);
        w.difficultyMultiplier = row["difficultyMultiplier"].IntRange(0, 1000, 1);
        w.delayBeforeStart = row["delayBeforeStart"].RequiredIntRange(0, 600);
        c.waves.push_back(w);
    }
    const ContentNode gates = root["gates"];
    if (!AtMost(gates, MaxGates)) return std::nullopt;
    for (ContentNode g : gates.Elements()) {
        if (!g.RequireObject()) return std::nullopt;
        GatePlacement p;
        p.gateType = g["gateType"].RequiredEnum<GateType>();
        // The limit depends on the gate's type, so the type has to be read first.
        p.gateLevel = p.gateType == GateType::MultiplyGate ? g["gateLevel"].RequiredIntRange(0, MaxMultiply)
                                                           : g["gateLevel"].RequiredIntRange(0, MaxSubtract);
        p.at = RequiredFieldPosition(g["at"], FieldHalf());
        c.gates.push_back(p);
    }
    return c;
}

// Sums the health of all rows at their levels; difficultyMultiplier is not counted. RaiseForLoop
// uses the sum as the measure of how hard a level is.
float ZombieHealth(const LevelWaveContent& content) {
    float total = 0;
    auto health = [](const ItemData* stats, int level) {
        if (!stats || stats->TroopParams.empty()) return 0.f;
        // A level beyond the last counts as the last: level 5 of a kind with 3 levels uses the
        // stats at index 2.
        const int at = std::clamp(level, 0, static_cast<int>(stats->TroopParams.size()) - 1);
        return stats->TroopParams[static_cast<std::size_t>(at)].health;
    };
    for (const Wave& w : content.waves) {
        // With 10 zombies and a mix at every third, 3 are mixed in and 7 are the main kind; at 200
        // and 100 health that adds 600 + 700 = 1300.
        const int mixed = w.mixEvery > 0 ? w.numberOfZombies / w.mixEvery : 0;
        total +=
            static_cast<float>(w.numberOfZombies - mixed) * health(WaveStats(content, w), w.zombieLevel) +
            static_cast<float>(mixed) * health(KindStats(content, w.mixKind), w.zombieLevel);
    }
    return total;
}

// Waves and enemy kinds stay those of `last`, so the indices in its rows remain valid. Taking the
// chapter from `drawn` changes the zombie of rows that name no unit, while named kinds keep the
// dress they were read with.
LevelWaveContent LoopWaves(const LevelWaveContent& last, const LevelWaveContent& drawn) {
    LevelWaveContent out = last;
    out.gates = drawn.gates;
    out.chapter = drawn.chapter;
    return out;
}

// Levels are raised first and the health is measured after that, so the number of zombies makes up
// just what the higher levels did not already add. Nothing changes for a level that is not past
// the last.
void RaiseForLoop(LevelWaveContent& content, int& enemyCastleHealth, const LoopRule& rule, int pastLast,
                  float lastHealth, int lastCastle) {
    if (pastLast <= 0) return;
    // Whole steps: at one level every 3, the seventh level past the last gives 2. A setting of 0
    // turns the raise off.
    const int steps = rule.zombieLevelEvery > 0 ? pastLast / rule.zombieLevelEvery : 0;
    for (Wave& w : content.waves)
        if (const int levels = RowLevels(content, w); levels > 0)
            w.zombieLevel = std::min(w.zombieLevel + steps, levels - 1);
    // Growth compounds: 1000 health at 0.1 is 1210 two levels past the last. If the raised waves
    // hold 605, the factor below is 2 and a row of 10 becomes 20.
    const float wanted = lastHealth * std::pow(1 + rule.zombieHealthGrowth, static_cast<float>(pastLast));
    const float now = ZombieHealth(content);
    if (now > 0 && wanted > 0) {
        const float factor = wanted / now;
        for (Wave& w : content.waves) {
            // An empty row stays empty; without this the lower bound of 1 would give it a zombie.
            if (w.numberOfZombies <= 0) continue;
            // The factor can be below 1 and shrink a row, though not to nothing: 3 at 0.1 rounds
            // to 0 and is held at 1. The upper limit can leave the total short of the wanted
            // health.
            const int n =
                std::clamp(static_cast<int>(std::lround(w.numberOfZombies * factor)), 1, MaxZombiesPerWave);
            // More zombies come as close together as makes the wave last as long as the level's own.
            if (n > w.numberOfZombies)
                w.spawnDelta = std::max(MinSpawnDelta, w.spawnDelta * static_cast<float>(w.numberOfZombies) /
                                                           static_cast<float>(n));
            // Set last, because the spacing above is worked out from the old number.
            w.numberOfZombies = n;
        }
    }
    // Counted from the last level's castle and not from the value passed in: 500 at a growth of
    // 0.2 is 720 two levels on. Without a last castle the value is left as it was.
    if (lastCastle > 0)
        enemyCastleHealth = static_cast<int>(
            std::lround(lastCastle * std::pow(1 + rule.enemyCastleGrowth, static_cast<float>(pastLast))));
}

// Missing content, manager or physics layers are found before anything is created. A missing kind
// template is noticed later, when part of the level already stands, so a level for which this
// returns false should not be played.
bool BuildWaves(platform::Scene& level, const LevelWaveContent& content) {
    // Holding a copy of the pointer keeps the table alive through the build, even if Shared is
    // replaced.
    const std::shared_ptr<const SharedWaveContent> look = Shared();
    const BattleAssets* assets = LoadedBattle();
    if (!look || !assets || !assets->zombie) {
        Log::Error("BuildWaves: the battle content is not loaded");
        return false;
    }
    GameManager* gm = level.FindObjectOfType<GameManager>(true);
    if (!gm) {
        Log::Error("BuildWaves: the level has no GameManager");
        return false;
    }
    platform::PhysicsSystem* physics = platform::PhysicsSystem::Current();
    const int gateLayer = physics ? physics->LayerFromName("Gates") : -1;
    const int areaLayer = physics ? physics->LayerFromName("PlayerArea") : -1;
    if (gateLayer < 0 || areaLayer < 0) {
        Log::Error("BuildWaves: the physics layers \"Gates\" and \"PlayerArea\" are needed");
        return false;
    }

    GameObject* line = level.CreateObject("SpawnLine");
    line->transform()->SetPosition(Vector3(look->spawnCenter, 0));
    GroundArt(level, "Art", line->transform(), look->spawnArt);

    auto* waves = level.CreateObject("WaveManager")->AddComponent<WaveManager>();
    waves->centerPoint = line->transform();
    waves->spawnRadius = look->spawnHalfLength;
    waves->waves = content.waves;
    gm->waveManager = waves;
    int largestWave = 0;
    // The largest single wave counts, not the sum: waves of 10, 25 and 15 add 25. It is added to
    // what the manager already has.
    for (const Wave& w : content.waves) largestWave = std::max(largestWave, w.numberOfZombies);
    gm->zombiesAtPeak += largestWave;

    // The level dresses its own copy of the zombie template, so levels never share one.
    GameObject* poolObj = level.CreateObject("CharacterHandlerPool");
    auto* pool = poolObj->AddComponent<CharacterHandlerPool>();
    GameObject* unified = level.Instantiate(assets->zombie.get());
    unified->SetActive(false);
    unified->name = "UnifiedZombie";
    pool->UnifiedCH = unified->GetComponent<CharacterHandler>();
    // The chapter's table goes to this copy's SkinManager, so the template in the battle assets
    // stays as it was.
    if (std::vector<LevelSkinRef> table = WaveZombieChapters(content.chapter);
        !table.empty() && pool->UnifiedCH->SkinsManager)
        pool->UnifiedCH->SkinsManager->chapterSkins = std::move(table);

    // Each kind the waves name gets the level's own copy of its template, as the unified one does.
    for (const EnemyKindContent& kind : content.enemyKinds) {
        if (!kind.templ) {
            Log::Error("BuildWaves: the template of the enemy kind " + platform::Quoted(kind.unit) +
                       " is gone");
            return false;
        }
        GameObject* copy = level.Instantiate(kind.templ.get());
        copy->SetActive(false);
        // Must keep the order of content.enemyKinds, since the rows' enemyKind and mixKind are
        // indices into it. That is why a missing template ends the build: skipping it would shift
        // the kinds that follow.
        pool->enemyKinds.push_back({copy->GetComponent<CharacterHandler>(), kind.dress});
    }

    int index = 0;
    for (const GatePlacement& g : content.gates) BuildGate(level, *look, g, gateLayer, ++index);

    GameObject* area = level.CreateObject("PlayerAreaLine");
    area->layer = areaLayer;
    area->transform()->SetPosition(Vector3(look->areaCenter, 0));
    // The trigger takes areaSize and the art below its own size, so the drawn line can differ from
    // the zone that reacts.
    auto* trigger = area->AddComponent<platform::BoxCollider2D>(look->areaSize);
    trigger->SetIsTrigger(true);
    area->AddComponent<PlayerAreaLine>();
    GroundArt(level, "Art", area->transform(), look->areaArt);
    return true;
}

}  // namespace game
