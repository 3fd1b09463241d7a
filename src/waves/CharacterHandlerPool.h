#pragma once
// Makes the wave zombies, each a copy of one unified enemy template dressed by its skin.
#include "core/Enums.h"
#include "core/Singleton.h"
#include "platform/Ref.h"
#include "units/CharacterHandler.h"

namespace game {

class CharacterHandlerPool : public Singleton<CharacterHandlerPool> {
    PLATFORM_COMPONENT(CharacterHandlerPool)
public:
    platform::Ref<CharacterHandler> UnifiedCH;

    // A zombie ready to be placed, or nullptr after a warning: a fallen one the registry holds idle
    // if there is one, dressed anew; else the template is dressed, so the copy wears the skin, and
    // an inactive template is copied into this pool's scene and the copy activated.
    CharacterHandler* GetOrInstantiateEnemy(int mapId, CharacterType enemyTypeId);
};

}  // namespace game
