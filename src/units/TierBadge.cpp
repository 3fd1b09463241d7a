/*
 * Applies a level's look to the rig, the bar and the badge, each of which may be absent. The
 * warm-up borrows the same path: its first look saves what was showing, and look 0 puts that back.
 */
#include "units/TierBadge.h"

#include <algorithm>

namespace game {

void TierBadge::Show(int level) {
    // Kept as given, even without looks or past the last one.
    _shown = level;
    if (!looks || looks->empty()) return;
    // With three looks, level 5 takes index 2 and level -1 takes index 0. The empty check above
    // matters, since the upper bound would otherwise be -1, below the lower.
    const auto i = static_cast<std::size_t>(std::clamp(level, 0, static_cast<int>(looks->size()) - 1));
    const TierLook& look = (*looks)[i];
    if (platform::Transform* rig = body.get()) rig->localScale = platform::Vector3(look.scale, look.scale, 1);
    if (platform::Transform* bar = canvas.get()) bar->localPosition.y = canvasHeight * look.scale;
    if (platform::SpriteRenderer* b = badge.get()) {
        if (!look.badge.empty()) b->SetSprite(look.badge);
        b->SetEnabled(!look.badge.empty());
    }
}

bool TierBadge::WarmLook(int n) {
    platform::Transform* rig = body.get();
    platform::Transform* bar = canvas.get();
    platform::SpriteRenderer* b = badge.get();
    if (n == 0) {
        if (!_kept) return false;
        _shown = _kept->shown;
        if (rig) rig->localScale = _kept->rigScale;
        if (bar) bar->localPosition.y = _kept->barY;
        if (b) {
            if (b->sprite != _kept->badge) b->SetSprite(_kept->badge);
            b->SetEnabled(_kept->badgeOn);
        }
        _kept.reset();
        return false;
    }
    if (!looks || n > static_cast<int>(looks->size())) return false;
    // Saved once only, or a later look would overwrite the real state with a warm-up one.
    if (!_kept)
        _kept = Kept{_shown, rig ? rig->localScale : platform::Vector3(1, 1, 1),
                     bar ? bar->localPosition.y : 0, b ? b->sprite : std::string(), b && b->enabled()};
    Show(n - 1);
    // Every look at the largest size: a raster up to twice a unit's size is drawn smaller, so the
    // levels between share it rather than each making their own.
    if (rig) {
        float largest = 0;
        for (const TierLook& look : *looks) largest = std::max(largest, look.scale);
        rig->localScale = platform::Vector3(largest, largest, 1);
    }
    return true;
}

}  // namespace game
