/*
 * Unless IgnoreRot is set, each update rewrites the rotation, so a turning parent cannot carry the
 * object along; the mirroring makes the local x scale negative, after which repeated calls leave
 * it alone.
 */
#include "presentation/lookAtCamera.h"

#include "platform/Transform.h"

namespace game {

void lookAtCamera::FlipIfUnmirrored() {
    platform::Transform* t = transform();
    const float parentX = t->Parent() ? t->Parent()->LossyScale().x : 1.f;
    if (parentX > 0 && t->localScale.x > 0) t->localScale.x = -t->localScale.x;
}

void lookAtCamera::Tilt() {
    transform()->SetRotation(platform::QuaternionFromEuler({TiltDegrees, 0, 0}));
}

void lookAtCamera::OnStart() {
    FlipIfUnmirrored();
}

void lookAtCamera::OnUpdate() {
    if (!IgnoreRot) Tilt();
}

void lookAtCamera::Rot() {
    FlipIfUnmirrored();
    Tilt();
}

}  // namespace game
