/*
 * The fill is the current health divided by totalHealth, so a new maximum has to be stored before
 * the health is reported.
 */
#include "units/CharacterCanvas.h"

#include <cmath>

#include "platform/Format.h"
#include "platform/Transform.h"

namespace game {

void CharacterCanvas::InitCanvas(float a_totalHealth) {
    totalHealth = a_totalHealth;
    if (fillBarImage) fillBarImage->SetFillAmount(1);
    ShowNumber(totalHealth);
}

void CharacterCanvas::ChangeHealth(float currentHealth) {
    // The panel may start hidden, as units hide theirs on joining the battle; the first change in
    // health brings it up.
    if (healthPanel && !healthPanel->activeSelf()) healthPanel->SetActive(true);
    if (fillBarImage) fillBarImage->SetFillAmount(totalHealth != 0 ? currentHealth / totalHealth : 0.f);
    ShowNumber(currentHealth);
}

void CharacterCanvas::ChangeHealth(float currentHealth, float a_totalHealth) {
    totalHealth = a_totalHealth;
    ChangeHealth(currentHealth);
}

void CharacterCanvas::ShowNumber(float value) {
    if (platform::TextLabel* label = HealthText.get()) label->text = platform::FormatFloat(value);
}

void CharacterCanvas::OnBeforeDraw() {
    if (!keepUpright) return;
    platform::Transform* t = transform();
    platform::Transform* parent = t->Parent();
    if (!parent) return;
    // Cancel the parent's mirroring so the fill still empties towards the left.
    const float parentSign = parent->LossyScale().x < 0 ? -1.f : 1.f;
    // Taking the absolute value first makes repeated draws harmless: under a parent at -1, both
    // 0.5 and -0.5 become -0.5, which shows unmirrored.
    t->localScale.x = parentSign * std::fabs(t->localScale.x);
}

}  // namespace game
