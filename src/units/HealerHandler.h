#pragma once
// A troop that fights for the others: it paces itself as a ranged unit does, and each time heals
// the most wounded troop within its reach (its level's attackDistance) by its attacksDamage,
// which sparkles; with nobody wounded in reach it waits. It shoots nothing.
#include "units/CharacterHandler.h"

namespace game {

class HealerHandler : public CharacterHandler {
    PLATFORM_COMPONENT(HealerHandler)
public:
    bool CanAttackTarget() const override;
    void AttackTarget() override;
    // The troop it would heal now: alive, hurt, in reach, the least of its health left; or none.
    CharacterHandler* MostWounded() const;
};

}  // namespace game
