#pragma once
// Designer-filled records. Sprites are art names (see platform/SpriteCache.h).
#include <string>
#include <vector>

#include "core/Enums.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"

namespace game {

// Loaded by name ("GameData") from the built-in resources.
struct GameData {
    int defaultCoins = 0;
    int DefaultMeat = 0;
};

// One level of a unit's stats.
struct Params {
    float walkSpeed = 0;
    float timeIntervalBetweenAttacks = 0;
    float attackDistance = 0;
    float detectionRadius = 0;
    float attacksDamage = 0;
    float health = 0;
    float BulltImpactRadius = 0;
    std::string WeaponIcon;
};

// One per unit kind; element i of TroopParams holds level i.
struct ItemData {
    platform::Ref<platform::GameObject> characterTemplate;  // the unit's template object
    int itemID = 0;
    CharacterType characterType = CharacterType::Melee;
    ObjectPoolTypes troopPoolType = ObjectPoolTypes::Shooter;
    std::vector<Params> TroopParams;
    std::string TroopIcon;
    std::string TroopName;
    int TroopCost = 0;
};

struct TroopData {
    std::string troopName;
    int troopMeat = 0;
    std::string troopIcon;
    platform::Ref<platform::GameObject> troopTemplate;
    ObjectPoolTypes troopPoolType = ObjectPoolTypes::Shooter;
};

}  // namespace game
