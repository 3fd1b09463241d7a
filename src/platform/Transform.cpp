/*
 * Composes positions, rotations and scales along the parent chain, and solves for the local values
 * when a world value is set. Points go through scale, rotation and translation, then through the
 * parent; the inverse undoes those steps in reverse order. The hierarchy is kept as a parent
 * pointer plus the parent's child list, and SetParent updates both together. The recursive queries
 * rely on the chain having no cycle.
 */
#include "platform/Transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/GameObject.h"

namespace platform {

namespace {
// fmod keeps the sign, so -90 becomes 270. The last test folds values a rounding error below 360,
// or rounded up to it, back to 0.
float wrap360(float d) {
    d = std::fmod(d, 360.f);
    if (d < 0) d += 360.f;
    if (d >= 360.f - 1e-4f) d = 0;
    return d;
}
}  // namespace

Vector3 NormaliseEuler(Vector3 d) {
    return {wrap360(d.x), wrap360(d.y), wrap360(d.z)};
}

Quaternion QuaternionFromEuler(const Vector3& degrees) {
    // z, then x, then y: a 2D game mostly turns about z, where every order agrees.
    Quaternion qz = glm::angleAxis(glm::radians(degrees.z), Vector3(0, 0, 1));
    Quaternion qx = glm::angleAxis(glm::radians(degrees.x), Vector3(1, 0, 0));
    Quaternion qy = glm::angleAxis(glm::radians(degrees.y), Vector3(0, 1, 0));
    return qy * qx * qz;
}

static Vector3 eulerFromQuaternion(const Quaternion& q) {
    // Inverse of QuaternionFromEuler (YXZ intrinsic).
    glm::mat3 m = glm::mat3_cast(q);
    float x, y, z;
    float sx = -m[2][1];
    // Rounding can push the sine just past 1, where asin would return NaN.
    sx = std::clamp(sx, -1.f, 1.f);
    x = std::asin(sx);
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With x near 90 or -90 degrees, y and z turn about the same axis and cannot be told
        // apart, so z is set to 0 and y takes the whole turn.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return NormaliseEuler({glm::degrees(x), glm::degrees(y), glm::degrees(z)});
}

glm::mat4 Transform::LocalToWorld() const {
    glm::mat4 m = glm::translate(glm::mat4(1), localPosition) * glm::mat4_cast(localRotation) *
                  glm::scale(glm::mat4(1), localScale);
    return _parent ? _parent->LocalToWorld() * m : m;
}

void Transform::SetRotation(const Quaternion& world) {
    // World rotation is parent * local, so the parent's inverse goes on the left.
    localRotation = _parent ? glm::inverse(_parent->Rotation()) * world : world;
}

Vector3 Transform::EulerAngles() const {
    return eulerFromQuaternion(Rotation());
}
void Transform::SetEulerAngles(const Vector3& d) {
    SetRotation(QuaternionFromEuler(d));
}
Vector3 Transform::LocalEulerAngles() const {
    return eulerFromQuaternion(localRotation);
}
void Transform::SetLocalEulerAngles(const Vector3& d) {
    localRotation = QuaternionFromEuler(d);
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    Vector3 p = localPosition + localRotation * (localScale * local);
    return _parent ? _parent->TransformPoint(p) : p;
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    Vector3 p = _parent ? _parent->InverseTransformPoint(world) : world;
    p = glm::inverse(localRotation) * (p - localPosition);
    // An axis scaled to zero has no inverse; it yields 0 instead of infinity or NaN.
    auto safeDiv = [](float a, float b) { return b == 0 ? 0.f : a / b; };
    return {safeDiv(p.x, localScale.x), safeDiv(p.y, localScale.y), safeDiv(p.z, localScale.z)};
}

void Transform::Rotate(const Vector3& eulerDegrees) {
    // Multiplying on the right turns about the transform's own axes, not the parent's.
    localRotation = localRotation * QuaternionFromEuler(eulerDegrees);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // Parenting to itself or to a descendant is refused, since the loop would make every walk up
    // the chain endless.
    if (parent == _parent || parent == this || (parent && parent->IsChildOf(this))) return;
    // World values must be read before the link changes; afterwards they would go through the new
    // parent.
    Vector3 pos = Position();
    Quaternion rot = Rotation();
    Vector3 scale = LossyScale();
    if (_parent) std::erase(_parent->_children, this);
    _parent = parent;
    if (_parent) _parent->_children.push_back(this);
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        Vector3 ps = _parent ? _parent->LossyScale() : Vector3(1);
        auto safeDiv = [](float a, float b) { return b == 0 ? 0.f : a / b; };
        // A world scale of 2 under a parent of scale 4 gives a local scale of 0.5.
        localScale = {safeDiv(scale.x, ps.x), safeDiv(scale.y, ps.y), safeDiv(scale.z, ps.z)};
    }
    gameObject()->ParentChanged();
}

// Takes the first child that matches at each level and never backtracks to a namesake. An empty
// path returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : at->_children)
            if (c->gameObject()->name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return t;
}

// Counts a transform as its own child, and is false for null.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == other) return true;
    return false;
}

int Transform::SiblingIndex() const {
    if (!_parent) return 0;
    auto it = std::find(_parent->_children.begin(), _parent->_children.end(), this);
    return static_cast<int>(it - _parent->_children.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!_parent) return;
    auto& c = _parent->_children;
    // Removed first, so the index refers to the list without this child: moving A to 1 in A, B, C
    // gives B, A, C. Indices past the end, as SetAsLastSibling passes, are clamped.
    std::erase(c, this);
    std::size_t at = index < 0 ? 0 : std::min(static_cast<std::size_t>(index), c.size());
    c.insert(c.begin() + static_cast<std::ptrdiff_t>(at), this);
}

}  // namespace platform
