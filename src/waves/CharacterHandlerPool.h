#pragma once
// Makes the wave zombies: a copy of one unified enemy template dressed by its skin, or of a kind the
// level's waves name.
#include <functional>
#include <vector>

#include "core/Enums.h"
#include "core/Singleton.h"
#include "platform/Ref.h"
#include "presentation/SkinData.h"
#include "units/CharacterHandler.h"

namespace game {

class CharacterHandlerPool : public Singleton<CharacterHandlerPool> {
    PLATFORM_COMPONENT(CharacterHandlerPool)
public:
    platform::Ref<CharacterHandler> UnifiedCH;

    // A kind a wave names: the level's own inactive copy of its template (its own, or the unified
    // one), and the chapter's dress for it, if any (none: it wears the template's look).
    struct EnemyKind {
        platform::Ref<CharacterHandler> templ;
        SkinRef dress;
    };
    std::vector<EnemyKind> enemyKinds;

    // A zombie ready to be placed, or nullptr after a warning: a fallen one the registry holds idle
    // if there is one, dressed anew; else the template is dressed, so the copy wears the skin, and
    // an inactive template is copied into this pool's scene and the copy activated.
    CharacterHandler* GetOrInstantiateEnemy(int mapId, CharacterType enemyTypeId);
    // The same for enemyKinds[kind]: a fallen one of its template's pool first, else a copy of it.
    // nullptr after a warning for a kind the list does not have.
    CharacterHandler* GetOrInstantiateKind(int kind);

private:
    CharacterHandler* Take(CharacterHandler& original, const std::function<void(CharacterHandler&)>& dress);
};

}  // namespace game
