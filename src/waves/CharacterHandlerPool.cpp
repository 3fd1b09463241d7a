#include "waves/CharacterHandlerPool.h"

#include <functional>
#include <string>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "pooling/ObjectPoolHandler.h"
#include "presentation/SkinManager.h"
#include "units/CharacterHandler.h"

namespace game {

CharacterHandler* CharacterHandlerPool::GetOrInstantiateEnemy(int mapId, CharacterType enemyTypeId) {
    if (mapId < 0) {
        platform::Log::Warning("Map ID out of bounds. Check mapId value.");
        return nullptr;
    }
    CharacterHandler* original = UnifiedCH.get();
    if (!original) {
        platform::Log::Warning("Enemy of type " + std::string(platform::NameOf(enemyTypeId)) +
                               " not assigned in map group " + std::to_string(mapId) +
                               ". Check map configuration.");
        return nullptr;
    }
    // A copy the level's pool made at load came from the battle's template, which knows every
    // chapter: it takes this level's chapter from the level's own zombie before it dresses.
    const SkinManager* skins = original->SkinsManager.get();
    return Take(*original, [mapId, enemyTypeId, skins](CharacterHandler& z) {
        if (skins && z.SkinsManager && z.SkinsManager->chapterSkins != skins->chapterSkins)
            z.SkinsManager->chapterSkins = skins->chapterSkins;
        z.InitializeSkinAndData(mapId, enemyTypeId);
    });
}

CharacterHandler* CharacterHandlerPool::GetOrInstantiateKind(int kind) {
    const EnemyKind* k = kind >= 0 && kind < static_cast<int>(enemyKinds.size())
                             ? &enemyKinds[static_cast<std::size_t>(kind)]
                             : nullptr;
    if (!k || !k->templ) {
        platform::Log::Warning("Enemy kind " + std::to_string(kind) + " is not one of the level's.");
        return nullptr;
    }
    const SkinRef dress = k->dress;
    return Take(*k->templ, [dress](CharacterHandler& z) {
        if (dress) z.WearSkin(*dress);
    });
}

CharacterHandler* CharacterHandlerPool::Take(CharacterHandler& original,
                                             const std::function<void(CharacterHandler&)>& dress) {
    // A fallen zombie handed back to the registry fights again, dressed as a new one would be. A
    // kind that wears its template's own look goes back to a pool of its template's alone.
    const ObjectPoolTypes pool = original.objectPoolType;
    if (ObjectPoolHandler* pools = ObjectPoolHandler::Instance(); pools && pools->IdleCount(pool) > 0)
        if (platform::GameObject* again = pools->GetObject(pool, true))
            if (CharacterHandler* zombie = again->GetComponent<CharacterHandler>()) {
                dress(*zombie);
                return zombie;
            }
    dress(original);
    platform::GameObject* templ = original.gameObject();
    if (templ->activeInHierarchy()) return &original;
    // Into this pool's scene: a template may sit in a scene that never runs.
    platform::Scene* scene = gameObject()->scene();
    platform::GameObject* copy = scene->Instantiate(templ);
    copy->SetActive(true);
    return copy->GetComponent<CharacterHandler>();
}

}  // namespace game
