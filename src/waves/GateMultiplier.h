#pragma once
// A gate on the field. A thrown troop (one marked canMultiply) walking through a multiply gate comes
// out with gateLevel new level-0 copies of its kind around it; through a subtract gate it takes 2
// damage and the gate counts down, vanishing at 0. Every unit that enters makes the gate react.
#include "core/Enums.h"
#include "platform/Animator.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"
#include "units/CharacterHandler.h"

namespace game {

class GateMultiplier : public platform::Component {
    PLATFORM_COMPONENT(GateMultiplier)
public:
    // Multiply gate: copies per unit. Subtract gate: the count left, lowered once at first run and
    // once per unit acted on.
    int gateLevel = 0;
    platform::Ref<platform::TextLabel> gateMultiplier;  // shows the level
    // Optional: copies appear within this sprite's world bounds.
    platform::Ref<platform::SpriteRenderer> spawnBoundries;
    GateType gateType = GateType::MultiplyGate;
    platform::Ref<platform::Animator> anim;  // gets "Trigger" for every unit that enters

    void OnTriggerEnter(platform::Collider2D* other) override;

    // Copies made by every gate since start-up (or the last reset): the run summary reads it.
    static int TotalCopies() { return _totalCopies; }
    static void ResetTotalCopies() { _totalCopies = 0; }

protected:
    void OnStart() override;

private:
    platform::Routine Multiply(platform::Ref<CharacterHandler> unit);
    void ShowLevel();

    static inline int _totalCopies = 0;
};

}  // namespace game
