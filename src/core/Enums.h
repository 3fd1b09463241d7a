/*
 * Defines the numbered kinds that content and saves refer to, and ties each to a table of its
 * spellings. Each kind comes as a set: the enum, an inline constexpr table that all including
 * files share, a compile-time check on that table, and an EnumNames overload that returns it. A
 * lookup starts from the enum's type, which selects the overload, and then goes through the
 * returned span to match a name or a value. Nothing here changes at run time, so no setup or order
 * of calls is needed.
 */
#pragma once
// The game's vocabulary: every enum is a 32-bit signed integer with fixed numbers, because content
// files and saved values refer to them by number. Each enum's ...Names table, beside it, gives its
// names as content files and log lines spell them; the static_assert under it fails the build when
// a value is added without a name, and EnumNames lets NameOf, ValueNamed and ContentNode::Enum
// find the table from the type (platform/EnumNames.h).
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/EnumNames.h"

namespace game {

enum class CharacterTeam : std::int32_t { PlayerTeam = 0, EnemyTeam = 1 };

inline constexpr platform::EnumName<CharacterTeam> CharacterTeamNames[] = {
    {"PlayerTeam", CharacterTeam::PlayerTeam},
    {"EnemyTeam", CharacterTeam::EnemyTeam},
};
static_assert(platform::CoversEnum(CharacterTeamNames));
// The parameter has no name because only its type matters: it picks the overload, and its value is
// never read. Standing in the enum's own namespace lets argument-dependent lookup find it from a
// template in another namespace. The span owns nothing, but the table it views has static storage,
// so it never dangles.
constexpr std::span<const platform::EnumName<CharacterTeam>> EnumNames(CharacterTeam) {
    return CharacterTeamNames;
}

enum class CombatType : std::int32_t { Melee = 0, Shooter = 1 };

inline constexpr platform::EnumName<CombatType> CombatTypeNames[] = {
    {"Melee", CombatType::Melee},
    {"Shooter", CombatType::Shooter},
};
static_assert(platform::CoversEnum(CombatTypeNames));
constexpr std::span<const platform::EnumName<CombatType>> EnumNames(CombatType) {
    return CombatTypeNames;
}

// A new kind takes the next free number, 12, at the end. Renumbering an existing one would make
// stored numbers select another kind: if Healer and MeleeMid were swapped, a stored 4 would read
// back as MeleeMid.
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

// Entries pair a spelling with a value, so a lookup need not depend on their order. The string is
// what content has to match exactly, so changing one, even by a letter, means changing the content
// that uses it.
inline constexpr platform::EnumName<CharacterType> CharacterTypeNames[] = {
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
static_assert(platform::CoversEnum(CharacterTypeNames));
constexpr std::span<const platform::EnumName<CharacterType>> EnumNames(CharacterType) {
    return CharacterTypeNames;
}

// These numbers don't line up with CharacterType, although names repeat: Shooter is 0 here and 1
// there, Archer 5 and 2, RocketLauncher 10 and 3. Never cast one to the other; ItemData carries a
// separate field for each.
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

inline constexpr platform::EnumName<ObjectPoolTypes> ObjectPoolTypesNames[] = {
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
static_assert(platform::CoversEnum(ObjectPoolTypesNames));
constexpr std::span<const platform::EnumName<ObjectPoolTypes>> EnumNames(ObjectPoolTypes) {
    return ObjectPoolTypesNames;
}

// CastleMaxHealth (0) and CastleHealth (6) are separate values, so a switch or a table has to
// treat them as two upgrades.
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

inline constexpr platform::EnumName<UpgradeType> UpgradeTypeNames[] = {
    {"CastleMaxHealth", UpgradeType::CastleMaxHealth},
    {"CastleHeal", UpgradeType::CastleHeal},
    {"HealPlayers", UpgradeType::HealPlayers},
    {"StartWithMoreMeat", UpgradeType::StartWithMoreMeat},
    {"DoubleDamageNextWave", UpgradeType::DoubleDamageNextWave},
    {"DoubleCoinForNextWave", UpgradeType::DoubleCoinForNextWave},
    {"CastleHealth", UpgradeType::CastleHealth},
    {"Grid", UpgradeType::Grid},
    {"MeatRate", UpgradeType::MeatRate},
};
static_assert(platform::CoversEnum(UpgradeTypeNames));
constexpr std::span<const platform::EnumName<UpgradeType>> EnumNames(UpgradeType) {
    return UpgradeTypeNames;
}

// RocketLauncher is 1 here, a third number for that name after CharacterType and ObjectPoolTypes.
// Scoped enums let the names repeat and refuse to compare across types without a cast.
enum class WeaponType : std::int32_t {
    Pistol = 0,
    RocketLauncher = 1,
    Bow = 2,
    Grenade = 3,
    Sniper = 4,
    CrossBow = 5,
    Stone = 6,
};

inline constexpr platform::EnumName<WeaponType> WeaponTypeNames[] = {
    {"Pistol", WeaponType::Pistol}, {"RocketLauncher", WeaponType::RocketLauncher},
    {"Bow", WeaponType::Bow},       {"Grenade", WeaponType::Grenade},
    {"Sniper", WeaponType::Sniper}, {"CrossBow", WeaponType::CrossBow},
    {"Stone", WeaponType::Stone},
};
static_assert(platform::CoversEnum(WeaponTypeNames));
constexpr std::span<const platform::EnumName<WeaponType>> EnumNames(WeaponType) {
    return WeaponTypeNames;
}

// Zero is SubtractGate, so a value-initialized GateType subtracts, whereas GatePlacement names
// MultiplyGate as its default explicitly.
enum class GateType : std::int32_t { SubtractGate = 0, MultiplyGate = 1 };

inline constexpr platform::EnumName<GateType> GateTypeNames[] = {
    {"SubtractGate", GateType::SubtractGate},
    {"MultiplyGate", GateType::MultiplyGate},
};
static_assert(platform::CoversEnum(GateTypeNames));
constexpr std::span<const platform::EnumName<GateType>> EnumNames(GateType) {
    return GateTypeNames;
}

enum class CardRarity : std::int32_t { Normal = 0, Rare = 1 };

inline constexpr platform::EnumName<CardRarity> CardRarityNames[] = {
    {"Normal", CardRarity::Normal},
    {"Rare", CardRarity::Rare},
};
static_assert(platform::CoversEnum(CardRarityNames));
constexpr std::span<const platform::EnumName<CardRarity>> EnumNames(CardRarity) {
    return CardRarityNames;
}

}  // namespace game
