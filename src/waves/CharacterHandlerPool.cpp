#include "waves/CharacterHandlerPool.h"

#include <string>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "pooling/ObjectPoolHandler.h"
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
    // A fallen zombie handed back to the registry fights again, dressed as a new one would be.
    if (ObjectPoolHandler* pools = ObjectPoolHandler::Instance();
        pools && pools->IdleCount(ObjectPoolTypes::Zombie) > 0)
        if (platform::GameObject* again = pools->GetObject(ObjectPoolTypes::Zombie, true))
            if (CharacterHandler* zombie = again->GetComponent<CharacterHandler>()) {
                zombie->InitializeSkinAndData(mapId, enemyTypeId);
                return zombie;
            }
    original->InitializeSkinAndData(mapId, enemyTypeId);
    platform::GameObject* templ = original->gameObject();
    if (templ->activeInHierarchy()) return original;
    // Into this pool's scene: a template may sit in a scene that never runs.
    platform::Scene* scene = gameObject()->scene();
    platform::GameObject* copy = scene->Instantiate(templ);
    copy->SetActive(true);
    return copy->GetComponent<CharacterHandler>();
}

}  // namespace game
