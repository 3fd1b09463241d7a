/*
 * Turns a fill fraction into the sprite's x scale and position.
 */
#include "units/WorldFillBar.h"

#include "platform/Transform.h"

namespace game {

void WorldFillBar::SetFillAmount(float f) {
    _fill = f > 0 ? (f < 1 ? f : 1) : 0;
    platform::Transform* t = transform();
    if (!t) return;
    t->localScale.x = _fill;
    // With fullWidth 2 and fill 0.5 the centre moves left by 0.5, so the left edge stays at
    // centreX - 1.
    t->localPosition.x = centreX - fullWidth * (1 - _fill) * 0.5f;
}

}  // namespace game
