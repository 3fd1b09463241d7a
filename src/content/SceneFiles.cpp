#include "content/SceneFiles.h"

#include <algorithm>

#include "content/ContentLimits.h"
#include "core/GameManager.h"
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

std::optional<LevelContent> ReadLevelContent(const platform::ContentFile& file,
                                             const platform::Scene& templates) {
    LevelContent c;
    ContentNode root = file.Root();
    if (!root.RequireObject()) return std::nullopt;

    ContentNode gm = root["gameManager"];
    if (gm.RequireObject()) {
        c.baseCastleHealth = gm["baseCastleHealth"].RequiredIntRange(1, 1000000);
        c.baseMeatRate = gm["baseMeatRate"].RequiredRange(0.01f, 1000.f);
        c.baseMGridIndex = gm["baseMGridIndex"].RequiredIntRange(0, 1000);
    }
    ContentNode castles = root["castles"];
    if (castles.RequireObject()) {
        c.playerCastle = RequiredFieldPosition3(castles["playerCastle"], FieldHalf());
        c.enemyCastle = RequiredFieldPosition3(castles["enemyCastle"], FieldHalf());
        c.enemyCastleHealth = castles["enemyCastleHealth"].IntRange(1, 1000000, 0);
    }
    ContentNode pools = root["pools"];
    if (pools.RequireArray() && AtMost(pools, MaxPools)) {
        for (ContentNode p : pools.Elements()) {
            if (!p.RequireObject()) continue;
            PoolContent pool;
            pool.objectPoolType = p["objectPoolType"].RequiredEnum<ObjectPoolTypes>();
            pool.count = p["count"].RequiredIntRange(0, 1000);
            ContentNode parent = p["poolParent"];
            pool.poolParent = parent.String("");
            if (pool.poolParent.find('/') != std::string::npos)
                parent.Error("expected a plain object name, without '/'");
            ContentNode name = p["template"];
            const std::string templateName = name.RequiredString();
            if (name.IsString()) {
                platform::GameObject* original = templates.Find(templateName);
                if (original && !original->transform()->Parent()) {
                    pool.objectTemplate = original;
                } else {
                    name.Error("no template named \"" + templateName + "\"");
                }
            }
            c.pools.push_back(std::move(pool));
        }
    }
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
        if (const platform::GameObject* t = p.objectTemplate.get())
            if (const auto* unit = t->GetComponent<CharacterHandler>();
                unit && unit->characterTeam == CharacterTeam::PlayerTeam)
                gm->troopsAtPeak += std::max(p.count, 0);
        if (!p.poolParent.empty()) {
            platform::GameObject* holder = scene.Find(p.poolParent);
            if (!holder) holder = scene.CreateObject(p.poolParent);
            data.poolParent = holder->transform();
        }
        pools->poolData.push_back(std::move(data));
    }
}

}  // namespace game
