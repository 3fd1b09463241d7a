#include "units/TierBadge.h"

#include <algorithm>

namespace game {

void TierBadge::Show(int level) {
    _shown = level;
    if (!looks || looks->empty()) return;
    const auto i = static_cast<std::size_t>(std::clamp(level, 0, static_cast<int>(looks->size()) - 1));
    const TierLook& look = (*looks)[i];
    if (platform::Transform* rig = body.get()) rig->localScale = platform::Vector3(look.scale, look.scale, 1);
    if (platform::Transform* bar = canvas.get()) bar->localPosition.y = canvasHeight * look.scale;
    if (platform::SpriteRenderer* b = badge.get()) {
        if (!look.badge.empty()) b->SetSprite(look.badge);
        b->SetEnabled(!look.badge.empty());
    }
}

}  // namespace game
