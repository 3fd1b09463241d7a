/*
 * Keeps a unit informed of what is in its sight. Init binds the sensor to its unit and sizes the
 * trigger circle; after that, trigger events hand damageable objects to the unit's entered and
 * removed methods. Events that arrive while no unit is bound are dropped.
 */
#include "units/DetectionSensor.h"

#include "core/Interfaces.h"
#include "platform/GameObject.h"
#include "units/CharacterHandler.h"

namespace game {

void DetectionSensor::Init(CharacterHandler* a_characterHandler) {
    _characterHandler = a_characterHandler;
    if (!detectionCollider) detectionCollider = GetComponent<platform::CircleCollider2D>();
    if (platform::CircleCollider2D* c = detectionCollider.get()) {
        // The radius is copied, so a SightRadius changed later does not reach the circle by
        // itself.
        if (a_characterHandler) c->SetRadius(a_characterHandler->SightRadius);
        c->SetEnabled(true);
    }
    if (rangeVisualizer && a_characterHandler) {
        // A SightRadius of 5 gives a scale of 3 on x and y.
        const float s = 0.6f * a_characterHandler->SightRadius;
        rangeVisualizer->localScale = platform::Vector3(s, s, 0);
    }
}

void DetectionSensor::OnTriggerEnter(platform::Collider2D* other) {
    CharacterHandler* unit = _characterHandler.get();
    if (!unit || !other) return;
    if (IDamagable* d = other->gameObject()->GetComponent<IDamagable>()) unit->OpponentEnteredInSight(d);
}

void DetectionSensor::OnTriggerExit(platform::Collider2D* other) {
    CharacterHandler* unit = _characterHandler.get();
    if (!unit || !other) return;
    if (IDamagable* d = other->gameObject()->GetComponent<IDamagable>()) unit->OpponentRemovedFromSight(d);
}

}  // namespace game
