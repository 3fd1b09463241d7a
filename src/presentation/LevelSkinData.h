#pragma once
// One chapter's skin table: a skin per unit kind, any of which may be left empty.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/Enums.h"
#include "presentation/SkinData.h"

namespace game {

struct LevelSkinData {
    std::string name;
    SkinRef Melee;
    SkinRef Shooter;
    SkinRef MeleeMid;
    SkinRef ShooterMid;
    SkinRef BossMelee;
    SkinRef BossArcher;
    SkinRef MegaBoss;
    SkinRef MegaBossArcher;
    SkinRef FlyingTroop;
    // The chapter's dress for other unit kinds, by unit file name: a kind added in content needs
    // no slot of its own.
    std::map<std::string, SkinRef, std::less<>> units;
};

using LevelSkinRef = std::shared_ptr<const LevelSkinData>;

// The chapter slot each unit kind wears, as chapter files name it (the kind BossMeelee wears the
// slot BossMelee). Kinds without a row (Archer, RocketLauncher, Healer) have no chapter skin.
struct SkinSlot {
    CharacterType kind;
    std::string_view key;
    SkinRef LevelSkinData::*field;
};

inline constexpr SkinSlot SkinSlots[] = {
    {CharacterType::Melee, "Melee", &LevelSkinData::Melee},
    {CharacterType::Shooter, "Shooter", &LevelSkinData::Shooter},
    {CharacterType::MeleeMid, "MeleeMid", &LevelSkinData::MeleeMid},
    {CharacterType::ShooterMid, "ShooterMid", &LevelSkinData::ShooterMid},
    {CharacterType::BossMeelee, "BossMelee", &LevelSkinData::BossMelee},
    {CharacterType::BossArcher, "BossArcher", &LevelSkinData::BossArcher},
    {CharacterType::MegaBoss, "MegaBoss", &LevelSkinData::MegaBoss},
    {CharacterType::MegaBossArcher, "MegaBossArcher", &LevelSkinData::MegaBossArcher},
    {CharacterType::FlyingTroop, "FlyingTroop", &LevelSkinData::FlyingTroop},
};

// The kind's slot, or nullptr for a kind no chapter dresses.
constexpr const SkinSlot* SlotOf(CharacterType kind) {
    for (const SkinSlot& s : SkinSlots)
        if (s.kind == kind) return &s;
    return nullptr;
}

}  // namespace game
