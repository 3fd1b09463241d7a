#include "presentation/TintGroup.h"

#include "platform/GameObject.h"

namespace game {

void TintGroup::SetAnimatorTint(const platform::Color& multiply) {
    if (!_collected) {
        _collected = true;
        std::vector<platform::SpriteRenderer*> found;
        gameObject()->GetComponentsInChildren(found, true);
        _sprites.reserve(found.size());
        for (platform::SpriteRenderer* r : found) _sprites.emplace_back(r);
    }
    for (const auto& r : _sprites)
        if (platform::SpriteRenderer* s = r.get()) s->SetAnimatorTint(multiply);
}

}  // namespace game
