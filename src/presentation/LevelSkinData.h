#pragma once
// One chapter's skin table: a skin per unit kind, any of which may be left empty.
#include <memory>
#include <string>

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
};

using LevelSkinRef = std::shared_ptr<const LevelSkinData>;

}  // namespace game
