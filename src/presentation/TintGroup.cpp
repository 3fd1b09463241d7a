#include "presentation/TintGroup.h"

#include "platform/GameObject.h"

namespace game {

namespace {
// One list for every group: a unit's first pose would otherwise grow its own, piece by piece.
std::vector<platform::SpriteRenderer*>& Found(const platform::GameObject& object) {
    static std::vector<platform::SpriteRenderer*> found;
    found.clear();
    object.GetComponentsInChildren(found, true);
    return found;
}
}  // namespace

void TintGroup::Prepare() {
    _sprites.reserve(Found(*gameObject()).size());
}

void TintGroup::SetAnimatorTint(const platform::Color& multiply) {
    if (!_collected) {
        _collected = true;
        const std::vector<platform::SpriteRenderer*>& found = Found(*gameObject());
        _sprites.reserve(found.size());
        for (platform::SpriteRenderer* r : found) _sprites.emplace_back(r);
    }
    for (const auto& r : _sprites)
        if (platform::SpriteRenderer* s = r.get()) s->SetAnimatorTint(multiply);
}

}  // namespace game
