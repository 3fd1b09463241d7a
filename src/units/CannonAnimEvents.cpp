/*
 * The throw event arrives by name through CallMethod and ends in ThrowCharacter, which takes a
 * unit from the pool, places it, starts it at level 0 and adds it to this cannon's count and the
 * shared one. The early returns come before the counters, so a throw that yields no troop is not
 * counted.
 */
#include "units/CannonAnimEvents.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Transform.h"
#include "pooling/ObjectPoolHandler.h"
#include "presentation/audiomanager.h"
#include "units/CharacterHandler.h"

namespace game {

void CannonAnimEvents::ThrowCharacter() {
    ObjectPoolHandler* pools = ObjectPoolHandler::Instance();
    platform::GameObject* obj = pools ? pools->GetObject(ObjectPoolTypes::Shooter, true) : nullptr;
    if (!obj) return;  // the registry has said why
    CharacterHandler* troop = obj->GetComponent<CharacterHandler>();
    if (!troop) {
        platform::Log::Error("ThrowCharacter: the Shooter pool handed out " + obj->name +
                             ", which is not a unit");
        return;
    }
    // InitCharacter can send the troop walking at once, so it is placed first.
    if (SpawnPoint) obj->transform()->SetPosition(SpawnPoint->Position());
    troop->canMultiply = true;
    troop->InitCharacter(0);
    troop->SwitchHitEffects(false);
    if (audiomanager* audio = audiomanager::Instance()) audio->PlayWeaponSound(WeaponType::Pistol);
    ++thrownCount;
    ++_totalThrown;
}

bool CannonAnimEvents::CallMethod(std::string_view name) {
    if (name == "ThrowCharacter") return ThrowCharacter(), true;
    return Component::CallMethod(name);
}

}  // namespace game
