/*
 * Acts on units that enter the gate's trigger. A subtract gate damages the unit and counts its own
 * level down until it switches off; a multiply gate starts a routine that scatters pooled units of
 * the same kind around the unit. Both need the unit's canMultiply, which the routine clears on the
 * source and on the copies as it places them.
 */
#include "waves/GateMultiplier.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/Transform.h"
#include "pooling/ObjectPoolHandler.h"
#include "units/CharacterHandler.h"

namespace game {

using platform::Vector2;
using platform::Vector3;

namespace {

// Uniform over the disc, radius 1.
Vector2 InsideUnitCircle() {
    const float angle = platform::Random::Range(0.f, 6.2831853f);
    // The square root keeps the density even: the inner half of the radius holds a quarter of the
    // area, and only values below 0.25 give r below 0.5.
    const float r = std::sqrt(platform::Random::Value());
    return {r * std::cos(angle), r * std::sin(angle)};
}

}  // namespace

void GateMultiplier::OnStart() {
    if (gateType == GateType::SubtractGate) {
        // A subtract gate set to 5 starts at 4 and switches off at the fourth unit that can
        // multiply.
        gateLevel -= 1;
        ShowLevel();
    } else if (gateType == GateType::MultiplyGate) {
        ShowLevel();
    }
}

void GateMultiplier::ShowLevel() {
    if (!gateMultiplier) return;
    const std::string level = std::to_string(gateLevel);
    gateMultiplier->text = gateType == GateType::MultiplyGate ? "x" + level : level;
}

void GateMultiplier::OnTriggerEnter(platform::Collider2D* other) {
    if (!other) return;
    CharacterHandler* unit = other->gameObject()->GetComponent<CharacterHandler>();
    if (!unit) return;
    if (unit->canMultiply) {
        if (gateType == GateType::SubtractGate) {
            unit->TakeDamage(2, nullptr);
            gateLevel -= 1;
            if (gateLevel <= 0) gameObject()->SetActive(false);
            ShowLevel();
        } else if (gateType == GateType::MultiplyGate) {
            StartRoutine(Multiply(platform::Ref<CharacterHandler>(unit)));
        }
    }
    // Runs for units that cannot multiply too.
    if (anim) anim->SetTrigger("Trigger");
}

platform::Routine GateMultiplier::Multiply(platform::Ref<CharacterHandler> unit) {
    // The unit may die while its copies appear: they gather where it was last seen.
    const ObjectPoolTypes kind = unit->objectPoolType;
    Vector3 last = unit->transform()->Position();
    for (int i = 0; i < gateLevel; ++i) {
        if (unit) last = unit->transform()->Position();
        ObjectPoolHandler* pools = ObjectPoolHandler::Instance();
        platform::GameObject* obj = pools ? pools->GetObject(kind, true) : nullptr;
        platform::Ref<CharacterHandler> copy = obj ? obj->GetComponent<CharacterHandler>() : nullptr;
        if (!copy) co_return;  // the registry has said why
        // Copies land within 2 units of the last seen position, then are clamped into the spawn
        // bounds if there are any.
        Vector2 at = Vector2(last.x, last.y) + InsideUnitCircle() * 2.f;
        if (spawnBoundries) {
            const platform::Bounds b = spawnBoundries->Bounds();
            at.x = std::clamp(at.x, b.Min().x, b.Max().x);
            at.y = std::clamp(at.y, b.Min().y, b.Max().y);
        }
        copy->transform()->SetPosition(Vector3(at, 0));
        copy->SwitchHitEffects(false);
        copy->canMultiply = false;
        // Reached only once a copy exists, so a pool that yields nothing on the first pass leaves
        // the unit able to multiply.
        if (unit) unit->canMultiply = false;
        ++_totalCopies;
        co_await platform::WaitSeconds{0.01f};
        // The copy may be gone after the wait, hence the new test. The wait also spaces the copies
        // out, one per pass.
        if (copy) copy->InitCharacter(0);
    }
}

}  // namespace game
