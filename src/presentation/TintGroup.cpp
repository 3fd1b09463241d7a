/*
 * Passes one tint on to the sprite renderers below its object, gathering them on first use and
 * keeping the list for later calls.
 */
#include "presentation/TintGroup.h"

#include "platform/GameObject.h"
#include "presentation/FoundInChildren.h"

namespace game {

void TintGroup::Prepare() {
    // Only reserves capacity; the list is still filled by the first tint.
    _sprites.reserve(FoundInChildren<platform::SpriteRenderer>(*gameObject()).size());
}

void TintGroup::SetAnimatorTint(const platform::Color& multiply) {
    if (!_collected) {
        // The search runs once, so sprites added below the object later are not tinted.
        _collected = true;
        const std::vector<platform::SpriteRenderer*>& found =
            FoundInChildren<platform::SpriteRenderer>(*gameObject());
        _sprites.reserve(found.size());
        for (platform::SpriteRenderer* r : found) _sprites.emplace_back(r);
    }
    for (const auto& r : _sprites)
        if (platform::SpriteRenderer* s = r.get()) s->SetAnimatorTint(multiply);
}

}  // namespace game
