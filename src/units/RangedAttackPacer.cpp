#include "units/RangedAttackPacer.h"

#include "platform/Animator.h"
#include "platform/Time.h"
#include "units/CharacterHandler.h"

namespace game {

void RangedAttackPacer::OnUpdate() {
    CharacterHandler* u = unit.get();
    if (!u) return;
    _since += platform::Time::deltaTime();
    const bool inReach = u->IsCharacterAlive() && u->canAttack && u->CanAttackTarget();
    if (inReach != _aiming) {
        _aiming = inReach;
        if (u->animator) u->animator->SetBool("Aim", inReach);
        // Its mark moved out of reach (the castle slid away): a zombie walks on after it.
        if (!inReach && u->IsCharacterAlive() && u->IsAttacking()) {
            u->StopAttacking();
            u->WalkOn();
        }
    }
    if (inReach && _since >= u->TimeBetweenAttacks) {
        _since = 0;
        u->AttackTarget();
    }
}

}  // namespace game
