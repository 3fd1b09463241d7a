/*
 * Each frame picks a point to aim at, the pointer or the followed object, and moves the finger
 * part of the remaining way there.
 */
#include "presentation/Fingertracker.h"

#include <algorithm>

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/RectTransform.h"
#include "platform/Time.h"

namespace game {

using platform::Vector3;

void Fingertracker::OnUpdate() {
    if (anim && platform::Input::GetMouseButtonDown(0)) anim->SetTrigger("Click");

    Vector3 aim(platform::Input::mousePosition(), 0);
    if (followTarget) {
        const platform::Camera* cam = platform::Camera::main();
        // Without a main camera the world position is used unconverted.
        aim = cam ? cam->WorldToScreenPoint(followTarget->Position()) : followTarget->Position();
    }
    // The share of the gap closed this frame: speed 10 over 0.02 s closes 0.2 of it. The upper
    // clamp keeps a long frame from overshooting.
    const float t = std::clamp(smoothSpeed * platform::Time::deltaTime(), 0.f, 1.f);
    // On the interface the finger's place is its rectangle's pivot, a screen point.
    if (auto* rect = gameObject()->GetComponent<platform::RectTransform>()) {
        const platform::Vector2 here = rect->PivotPosition();
        const platform::Vector2 goal(aim.x + offset.x, aim.y + offset.y);
        rect->SetPivotPosition(here + (goal - here) * t);
        return;
    }
    const Vector3 here = transform()->Position();
    transform()->SetPosition(here + (aim + offset - here) * t);
}

}  // namespace game
