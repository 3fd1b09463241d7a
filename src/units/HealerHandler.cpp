/*
 * Heals the living troop with the smallest share of health left. The readiness check and the
 * attack each search afresh, so an attack that finds nobody ends before its animation or sound.
 */
#include "units/HealerHandler.h"

#include "core/GameManager.h"
#include "platform/Animator.h"
#include "platform/ParticleEffect.h"
#include "presentation/audiomanager.h"

namespace game {

CharacterHandler* HealerHandler::MostWounded() const {
    const GameManager* gm = GameManager::Instance();
    if (!gm || !IsCharacterAlive()) return nullptr;
    const platform::Vector3 here = transform()->Position();
    const float reach = AttackDistance();
    CharacterHandler* best = nullptr;
    // Starting at 1 with a strict comparison keeps unhurt troops out, and a tie stays with the
    // earlier one listed. Shares decide, not points: 30 of 100 (0.3) goes before 20 of 40 (0.5).
    float bestShare = 1;
    for (const auto& ref : gm->activePlayers) {
        auto* troop = dynamic_cast<CharacterHandler*>(ref.get());
        // The total must be above zero before the division below.
        if (!troop || troop == this || !troop->IsCharacterAlive() || troop->TotalHealth() <= 0) continue;
        const float share = troop->Health() / troop->TotalHealth();
        if (share >= bestShare || glm::distance(troop->transform()->Position(), here) > reach) continue;
        best = troop;
        bestShare = share;
    }
    return best;
}

bool HealerHandler::CanAttackTarget() const {
    return MostWounded() != nullptr;
}

void HealerHandler::AttackTarget() {
    CharacterHandler* troop = MostWounded();
    if (!troop) return;
    if (animator) animator->SetTrigger("Attack");
    audiomanager::PlayKindSound(traits.attackSound);
    troop->IncreaseHealth(AttackDamage());
    if (troop->UpgradePS) troop->UpgradePS->Play();
}

}  // namespace game
