#include "platform/Camera.h"

#include <algorithm>

#include "platform/GameObject.h"

namespace platform {

namespace {

constexpr double HalfCanvasWidth = ReferenceWidth * 0.5;
constexpr double HalfCanvasHeight = ReferenceHeight * 0.5;
// A zero or negative size would divide by zero; this is already far too close to be playable.
constexpr float MinOrthographicSize = 1e-3f;

}  // namespace

float Camera::HalfHeight() const {
    return std::max(orthographicSize, MinOrthographicSize);
}

float Camera::PixelsPerUnit() const {
    return float(HalfCanvasHeight / double(HalfHeight()));
}

Vector2 Camera::Centre() const {
    Transform* t = transform();
    if (!t) return {0, 0};
    Vector3 p = t->Position();
    return {p.x, p.y};
}

// Double precision in between keeps a world -> screen -> world round trip within float rounding.
Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    Vector2 c = Centre();
    double ppu = HalfCanvasHeight / double(HalfHeight());
    return {float(HalfCanvasWidth + (double(world.x) - c.x) * ppu),
            float(HalfCanvasHeight + (double(world.y) - c.y) * ppu), world.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    Vector2 c = Centre();
    double unitsPerPixel = double(HalfHeight()) / HalfCanvasHeight;
    return {float(c.x + (double(screen.x) - HalfCanvasWidth) * unitsPerPixel),
            float(c.y + (double(screen.y) - HalfCanvasHeight) * unitsPerPixel), 0};
}

Vector2 Camera::ViewMin() const {
    float h = HalfHeight();
    return Centre() - Vector2{h * float(ReferenceWidth) / float(ReferenceHeight), h};
}

Vector2 Camera::ViewMax() const {
    float h = HalfHeight();
    return Centre() + Vector2{h * float(ReferenceWidth) / float(ReferenceHeight), h};
}

void Camera::RefreshMain() {
    _main = nullptr;
    for (Camera* c : _enabled) {
        if (c->gameObject() && c->gameObject()->tag == "MainCamera") {
            _main = c;
            return;
        }
    }
    if (!_enabled.empty()) _main = _enabled.front();
}

void Camera::OnEnable() {
    if (_enabled.capacity() == 0) _enabled.reserve(8);
    _enabled.push_back(this);
    RefreshMain();
}

// Builders often tag an object after adding its camera; by the first start the tag is in place.
void Camera::OnStart() {
    RefreshMain();
}

void Camera::OnDisable() {
    // Erase, not swap-remove: "the first enabled camera" keeps meaning the one enabled first.
    std::erase(_enabled, this);
    RefreshMain();
}

}  // namespace platform
