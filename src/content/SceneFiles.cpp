/*
 * Reads the start-up and level settings and builds their scenes. Level settings are laid over a
 * base: ReadLevelContent passes the loaded battle's defaults to ReadLevelSettings, which replaces
 * the settings that the file gives and refuses unknown names. Errors collect on the file while
 * reading continues, and the file readers return nothing if there were some. BuildLevelScene then
 * creates the castles, the GameManager, the TutorialManager and the pool handler, adding up the
 * player's troops as it goes through the pools.
 */
#include "content/SceneFiles.h"

#include <algorithm>

#include "content/BattleContent.h"
#include "content/ContentLimits.h"
#include "core/GameManager.h"
#include "core/PoolTypes.h"
#include "core/ProgressionTracker.h"
#include "core/TutorialManager.h"
#include "core/init.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "pooling/ObjectPoolHandler.h"
#include "units/CharacterHandler.h"

namespace game {

using platform::ContentNode;

std::optional<StartupContent> ReadStartupContent(const platform::ContentFile& file) {
    StartupContent c;
    ContentNode root = file.Root();
    if (root.RequireObject()) c.fadecolor = root["fadecolor"].ColorValue(c.fadecolor);
    if (!file.Ok()) return std::nullopt;
    return c;
}

namespace {

// Each member of `node` must be one of `known`; comments start with '_'.
void RefuseOthers(const ContentNode& node, std::initializer_list<std::string_view> known) {
    // Without this a misspelt setting would be passed over in silence and its default used. The
    // error names the choices, as in "not a setting here (count, poolParent)".
    for (const auto& [key, value] : node.Members()) {
        bool ok = !key.empty() && key[0] == '_';
        for (std::string_view k : known) ok = ok || key == k;
        if (ok) continue;
        std::string list;
        for (std::string_view k : known) list += (list.empty() ? "" : ", ") + std::string(k);
        value.Error("not a setting here (" + list + ")");
    }
}

// Changes the pools already in `into` and never adds one, so the base decides which kinds exist;
// with an empty base each named kind is refused. Pools that are not mentioned keep their values.
void ReadPools(const ContentNode& pools, std::vector<PoolContent>& into) {
    if (!pools.Exists() || !pools.RequireObject() || !AtMost(pools, MaxPools)) return;
    for (const auto& [key, n] : pools.Members()) {
        if (!key.empty() && key[0] == '_') continue;
        PoolContent* pool = nullptr;
        // The search does not stop at a match, so if two pools share a kind the last one is
        // changed.
        for (PoolContent& p : into)
            if (PoolTypeName(p.objectPoolType) == key) pool = &p;
        if (!pool) {
            std::string list;
            for (const PoolContent& p : into)
                list += (list.empty() ? "" : ", ") + std::string(PoolTypeName(p.objectPoolType));
            n.Error("no pool of that kind (the battle's pools: " + (list.empty() ? "none" : list) + ")");
            continue;
        }
        // The object form may give just one of its settings: {"poolParent": "Troops"} on a pool of
        // 150 keeps the 150. A bare number sets the count and leaves the parent alone.
        if (n.IsObject()) {
            RefuseOthers(n, {"count", "poolParent"});
            pool->count = n["count"].IntRange(0, 1000, pool->count);
            ContentNode parent = n["poolParent"];
            pool->poolParent = parent.String(pool->poolParent);
            // The name serves both to find the holder and to create it as one root object, which a
            // path could not do.
            if (pool->poolParent.find('/') != std::string::npos)
                parent.Error("expected a plain object name, without '/'");
        } else {
            pool->count = n.RequiredIntRange(0, 1000);
        }
    }
}

}  // namespace

// `c` is a copy, so the caller's defaults stay untouched. A returned value does not mean success:
// bad settings are only reported on the file, and the caller must check it before using the
// result.
std::optional<LevelContent> ReadLevelSettings(const ContentNode& section, LevelContent c, bool everySetting,
                                              platform::Vector2 fieldHalf) {
    if (!section.RequireObject()) return std::nullopt;
    // A setting left out keeps its value in `c`, unless every setting must be given.
    const bool shared = !everySetting;
    auto whole = [&](const ContentNode& n, int min, int max, int current) {
        return shared ? n.IntRange(min, max, current) : n.RequiredIntRange(min, max);
    };
    ContentNode gm = section["gameManager"];
    // In shared mode an absent section is fine, but one that is present must still be an object.
    // Otherwise RequireObject also reports its absence.
    if (shared ? gm.Exists() && gm.RequireObject() : gm.RequireObject()) {
        RefuseOthers(gm, {"baseCastleHealth", "baseMeatRate", "baseMGridIndex"});
        c.baseCastleHealth = whole(gm["baseCastleHealth"], 1, 1000000, c.baseCastleHealth);
        c.baseMeatRate = shared ? gm["baseMeatRate"].Range(0.01f, 1000.f, c.baseMeatRate)
                                : gm["baseMeatRate"].RequiredRange(0.01f, 1000.f);
        c.baseMGridIndex = whole(gm["baseMGridIndex"], 0, 1000, c.baseMGridIndex);
    }
    ContentNode castles = section["castles"];
    if (shared ? castles.Exists() && castles.RequireObject() : castles.RequireObject()) {
        RefuseOthers(castles, {"playerCastle", "enemyCastle", "enemyCastleHealth"});
        // Each key is paired with the field it fills. A castle that is left out keeps the base's
        // position, unless every setting is required.
        for (auto [key, at] :
             {std::pair{"playerCastle", &c.playerCastle}, std::pair{"enemyCastle", &c.enemyCastle}})
            if (!shared || castles.Has(key)) *at = RequiredFieldPosition3(castles[key], fieldHalf);
        // Optional in both modes. The range starts at 1, so a file cannot write the 0 that stands
        // for the persisted health; it gets that only by leaving the setting out.
        c.enemyCastleHealth = castles["enemyCastleHealth"].IntRange(1, 1000000, c.enemyCastleHealth);
    }
    ReadPools(section["pools"], c.pools);
    return c;
}

std::optional<LevelContent> ReadLevelContent(const platform::ContentFile& file) {
    const BattleAssets* battle = LoadedBattle();
    // With no battle loaded there is nothing to fall back on, so the file must give all the game
    // manager's settings and both castle positions. The base then has no pools, so naming one is
    // an error.
    auto c = battle ? ReadLevelSettings(file.Root(), battle->levelDefaults, false, FieldHalf())
                    : ReadLevelSettings(file.Root(), LevelContent{}, true, FieldHalf());
    if (!file.Ok()) return std::nullopt;
    return c;
}

void BuildStartupScene(platform::Scene& scene, const StartupContent& content) {
    platform::GameObject* obj = scene.CreateObject("init");
    init* start = obj->AddComponent<init>();
    start->fadecolor = content.fadecolor;
    // It outlives scene 0 and counts game time for the whole run.
    scene.CreateObject("ProgressionTracker")->AddComponent<ProgressionTracker>();
}

void BuildLevelScene(platform::Scene& scene, const LevelContent& content) {
    platform::GameObject* playerCastle = scene.CreateObject("PlayerCastle");
    playerCastle->transform()->SetPosition(content.playerCastle);
    platform::GameObject* enemyCastle = scene.CreateObject("EnemyCastle");
    enemyCastle->transform()->SetPosition(content.enemyCastle);

    GameManager* gm = scene.CreateObject("GameManager")->AddComponent<GameManager>();
    gm->baseCastleHealth = content.baseCastleHealth;
    gm->baseMeatRate = content.baseMeatRate;
    gm->baseMGridIndex = content.baseMGridIndex;

    scene.CreateObject("TutorialManager")->AddComponent<TutorialManager>();

    ObjectPoolHandler* pools = scene.CreateObject("ObjectPoolHandler")->AddComponent<ObjectPoolHandler>();
    for (const PoolContent& p : content.pools) {
        PoolData data;
        data.objectPoolType = p.objectPoolType;
        data.objectTemplate = p.objectTemplate.get();
        data.count = p.count;
        // Only pools whose template is a unit of the player's team count towards the peak: pools
        // of 150 and 50 such units add 200, while enemies and projectiles add nothing. A negative
        // count is taken as 0.
        if (const platform::GameObject* t = p.objectTemplate.get())
            if (const auto* unit = t->GetComponent<CharacterHandler>();
                unit && unit->characterTeam == CharacterTeam::PlayerTeam)
                gm->troopsAtPeak += std::max(p.count, 0);
        if (!p.poolParent.empty()) {
            platform::GameObject* holder = scene.Find(p.poolParent);
            // Pools that name the same parent share one holder: the first creates it and the next
            // ones find it.
            if (!holder) holder = scene.CreateObject(p.poolParent);
            data.poolParent = holder->transform();
        }
        pools->poolData.push_back(std::move(data));
    }
}

}  // namespace game
