#include "presentation/FloatingTet.h"

#include <algorithm>
#include <cmath>

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/Transform.h"
#include "presentation/FloatingTextManager.h"

namespace game {

namespace {

// Uniform on the unit sphere: z uniform in [-1, 1], the angle around it uniform.
platform::Vector3 OnUnitSphere() {
    const float z = platform::Random::Range(-1.f, 1.f);
    const float a = platform::Random::Range(0.f, 6.2831853f);
    // Radius of the sphere's slice at height z: 0.6 gives 0.8. The max keeps rounding from putting
    // a negative under the root.
    const float r = std::sqrt(std::max(0.f, 1 - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

}  // namespace

void FloatingTet::SpawnText(const platform::Vector3& position, const std::string& textContent) {
    CancelInvoke("Deactivate");
    platform::Vector3 at = position + 3.f * OnUnitSphere();
    // A hit on the enemy castle would scatter its numbers up into the HUD's top bar.
    const float top = textManager ? textManager->screenTop : 0;
    if (platform::Camera* cam = platform::Camera::main(); cam && top > 0) {
        platform::Vector3 s = cam->WorldToScreenPoint(at);
        if (s.y > top) {
            s.y = top;
            const platform::Vector3 w = cam->ScreenToWorldPoint(s);
            at = {w.x, w.y, at.z};
        }
    }
    transform()->SetPosition(at);
    if (text) text->text = textContent;
    gameObject()->SetActive(true);
    Invoke("Deactivate", 1.f);
}

void FloatingTet::Deactivate() {
    // When called early, this keeps the pending call from queueing the text twice.
    CancelInvoke("Deactivate");
    gameObject()->SetActive(false);
    if (textManager) textManager->floatingTets.emplace_back(this);
}

bool FloatingTet::CallMethod(std::string_view name) {
    if (name == "Deactivate") return Deactivate(), true;
    return Component::CallMethod(name);
}

}  // namespace game
