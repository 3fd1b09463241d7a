#pragma once
// A unit's sight: a circular trigger on a child object that reports damageable things entering and
// leaving it. It does not tell sides apart; which layers reach it is physics configuration.
#include "platform/Collider2D.h"
#include "platform/Component.h"
#include "platform/Ref.h"

namespace game {

class CharacterHandler;

class DetectionSensor : public platform::Component {
    PLATFORM_COMPONENT(DetectionSensor)
public:
    // The sight area; set on the template (falls back to this object's circle collider).
    platform::Ref<platform::CircleCollider2D> detectionCollider;
    platform::Ref<platform::Transform> rangeVisualizer;

    void Init(CharacterHandler* a_characterHandler);
    CharacterHandler* characterHandler() const { return _characterHandler.get(); }

    void OnTriggerEnter(platform::Collider2D* other) override;
    void OnTriggerExit(platform::Collider2D* other) override;

private:
    platform::Ref<CharacterHandler> _characterHandler;
};

}  // namespace game
