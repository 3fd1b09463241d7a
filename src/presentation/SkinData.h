#pragma once
// A unit's look: one art name per sprite part plus the unit settings that go with that look.
// Skins are shared read-only assets (content/skins/*.json); units point at them, never copy them.
#include <memory>
#include <string>

#include "core/Enums.h"

namespace game {

struct ItemData;

struct SkinData {
    std::string name;  // the asset's own name, for log lines
    std::string head;
    std::string hand;
    std::string body;
    std::string behindHand;
    std::string headArmor;
    std::string bodyArmor;
    std::string weaponBehind;
    std::string weaponFront;
    CombatType combatType = CombatType::Melee;
    WeaponType shootableType = WeaponType::Pistol;
    std::shared_ptr<const ItemData> data;
    float scale = 1;
};

using SkinRef = std::shared_ptr<const SkinData>;

}  // namespace game
