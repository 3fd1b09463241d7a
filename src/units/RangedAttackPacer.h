#pragma once
// Paces a ranged unit's attacks, as its animation would: while its target is in reach it aims, and it
// attacks once every TimeBetweenAttacks (the attack clip's release frame then calls Fire). Looking
// for targets is the animation's own (CheckForVisibleTargets events). A zombie whose mark leaves its
// reach walks on (CharacterHandler::WalkOn).
#include "platform/Component.h"
#include "platform/Ref.h"

namespace game {

class CharacterHandler;

class RangedAttackPacer : public platform::Component {
    PLATFORM_COMPONENT(RangedAttackPacer)
public:
    platform::Ref<CharacterHandler> unit;

    // Seconds since the last attack; the first attack comes as soon as a target is in reach.
    float sinceLastAttack() const { return _since; }

protected:
    void OnEnable() override { _since = 1e9f; }
    void OnUpdate() override;

private:
    float _since = 1e9f;
    bool _aiming = false;
};

}  // namespace game
