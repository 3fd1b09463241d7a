/*
 * Fixes the kinds of units, pools, weapons, upgrades and gates as numbered enums, and gives five
 * of them a compile-time table of names. Each table is kept by hand beside its enum and nothing
 * ties the two together, so a new enumerator needs its own row. ToString turns a pool kind into
 * text by searching its table, and a kind without a row comes out as "unknown".
 */
#pragma once
// The game's vocabulary: every enum is a 32-bit signed integer with fixed numbers, because content
// files and saved values refer to them by number. The ...Names tables give each enum's names as
// content files and log lines spell them (the same pair type as platform::EnumName).
#include <cstdint>
#include <string_view>
#include <utility>

namespace game {

enum class CharacterTeam : std::int32_t { PlayerTeam = 0, EnemyTeam = 1 };

inline constexpr std::pair<std::string_view, CharacterTeam> CharacterTeamNames[] = {
    {"PlayerTeam", CharacterTeam::PlayerTeam},
    {"EnemyTeam", CharacterTeam::EnemyTeam},
};

enum class CombatType : std::int32_t { Melee = 0, Shooter = 1 };

inline constexpr std::pair<std::string_view, CombatType> CombatTypeNames[] = {
    {"Melee", CombatType::Melee},
    {"Shooter", CombatType::Shooter},
};

// The numbers carry no rank: 7 to 10 are the values with Boss in their names, but 11 is
// ShooterMid, so a test such as `>= MegaBossArcher` would also catch it.
enum class CharacterType : std::int32_t {
    Melee = 0,
    Shooter = 1,
    Archer = 2,
    RocketLauncher = 3,
    Healer = 4,
    MeleeMid = 5,
    FlyingTroop = 6,
    MegaBossArcher = 7,
    MegaBoss = 8,
    BossArcher = 9,
    BossMeelee = 10,
    ShooterMid = 11,
};

// Names must match letter for letter, "BossMeelee" included.
inline constexpr std::pair<std::string_view, CharacterType> CharacterTypeNames[] = {
    {"Melee", CharacterType::Melee},
    {"Shooter", CharacterType::Shooter},
    {"Archer", CharacterType::Archer},
    {"RocketLauncher", CharacterType::RocketLauncher},
    {"Healer", CharacterType::Healer},
    {"MeleeMid", CharacterType::MeleeMid},
    {"FlyingTroop", CharacterType::FlyingTroop},
    {"MegaBossArcher", CharacterType::MegaBossArcher},
    {"MegaBoss", CharacterType::MegaBoss},
    {"BossArcher", CharacterType::BossArcher},
    {"BossMeelee", CharacterType::BossMeelee},
    {"ShooterMid", CharacterType::ShooterMid},
};

// The numbers differ from CharacterType's for the same names: Archer is 5 here and 2 there,
// RocketLauncher 10 and 3. Casting one enum to the other picks the wrong kind. Shooter, 0, is also
// the default in IPoolable, ItemData and TroopData, so a record left unset counts as Shooter.
enum class ObjectPoolTypes : std::int32_t {
    Shooter = 0,
    Zombie = 1,
    Bullet = 2,
    Arrows = 3,
    ExplosiveBullet = 4,
    Archer = 5,
    FloatingTexts = 6,
    FiringZombies = 7,
    BigZombies = 8,
    ZombieBullets = 9,
    RocketLauncher = 10,
    Tank = 11,
    CanonBullet = 12,
    Gate = 13,
};

inline constexpr std::pair<std::string_view, ObjectPoolTypes> ObjectPoolTypesNames[] = {
    {"Shooter", ObjectPoolTypes::Shooter},
    {"Zombie", ObjectPoolTypes::Zombie},
    {"Bullet", ObjectPoolTypes::Bullet},
    {"Arrows", ObjectPoolTypes::Arrows},
    {"ExplosiveBullet", ObjectPoolTypes::ExplosiveBullet},
    {"Archer", ObjectPoolTypes::Archer},
    {"FloatingTexts", ObjectPoolTypes::FloatingTexts},
    {"FiringZombies", ObjectPoolTypes::FiringZombies},
    {"BigZombies", ObjectPoolTypes::BigZombies},
    {"ZombieBullets", ObjectPoolTypes::ZombieBullets},
    {"RocketLauncher", ObjectPoolTypes::RocketLauncher},
    {"Tank", ObjectPoolTypes::Tank},
    {"CanonBullet", ObjectPoolTypes::CanonBullet},
    {"Gate", ObjectPoolTypes::Gate},
};

// "Bullet"; "unknown" for a number outside the enumeration.
inline const char* ToString(ObjectPoolTypes type) {
    // 13 matches the last row and gives "Gate"; 14 runs off the end. Returning data() as a C
    // string works because each name views a whole literal, which ends in a null.
    for (const auto& [name, value] : ObjectPoolTypesNames)
        if (value == type) return name.data();
    return "unknown";
}

// A new kind takes 9 or higher, since renumbering would change what an already stored number
// means.
enum class UpgradeType : std::int32_t {
    CastleMaxHealth = 0,
    CastleHeal = 1,
    HealPlayers = 2,
    StartWithMoreMeat = 3,
    DoubleDamageNextWave = 4,
    DoubleCoinForNextWave = 5,
    CastleHealth = 6,
    Grid = 7,
    MeatRate = 8,
};

enum class WeaponType : std::int32_t {
    Pistol = 0,
    RocketLauncher = 1,
    Bow = 2,
    Grenade = 3,
    Sniper = 4,
    CrossBow = 5,
    Stone = 6,
};

inline constexpr std::pair<std::string_view, WeaponType> WeaponTypeNames[] = {
    {"Pistol", WeaponType::Pistol}, {"RocketLauncher", WeaponType::RocketLauncher},
    {"Bow", WeaponType::Bow},       {"Grenade", WeaponType::Grenade},
    {"Sniper", WeaponType::Sniper}, {"CrossBow", WeaponType::CrossBow},
    {"Stone", WeaponType::Stone},
};

enum class GateType : std::int32_t { SubtractGate = 0, MultiplyGate = 1 };

enum class CardRarity : std::int32_t { Normal = 0, Rare = 1 };

}  // namespace game
