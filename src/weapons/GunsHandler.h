#pragma once
// The weapon of a ranged unit. The unit's attack hands it a target and a damage value; every frame
// it turns the hand towards the target; the attack clip's release frame calls Fire, which takes a
// projectile from the PoolManager, aims and launches it.
#include <string_view>

#include "core/Enums.h"
#include "core/Interfaces.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Transform.h"

namespace game {

class CharacterHandler;

class GunsHandler : public platform::Component, public IGun {
    PLATFORM_COMPONENT(GunsHandler)
public:
    platform::Ref<platform::Transform> bulletSpwanPos;
    platform::Ref<CharacterHandler> characterHandler;
    WeaponType gunType = WeaponType::Pistol;
    platform::Ref<platform::Transform> HandRotatable;

    void SetCharacterHandler(CharacterHandler* owner) override { characterHandler = owner; }
    void FireWeapon(platform::Transform* a_targetPos, float damageCount) override;
    void Fire() override;
    void PlayAudio();

    platform::Transform* target() const { return _t.get(); }
    float damage() const { return _damage; }

    // The hand's next z angle, closing five times the frame time's share of the shortest turn.
    static float StepAngle(float currentDegrees, float wantedDegrees, float dt);

    bool CallMethod(std::string_view name) override;

protected:
    void OnUpdate() override;

private:
    platform::Ref<platform::Transform> _t;
    float _damage = 0;
};

}  // namespace game
