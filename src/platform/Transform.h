#pragma once
// Position, rotation and scale relative to the parent. World values are derived through the parent
// chain on demand; hierarchies here are shallow, so nothing is cached.
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Fresh.h"
#include "platform/Vector.h"

namespace platform {

class Transform;

// Where a transform hangs in its hierarchy; a copy is placed by whoever makes it (Instantiate).
struct TransformLinks {
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
};

class Transform final : public Component, protected Fresh<TransformLinks> {
    PLATFORM_COMPONENT(Transform)
public:
    Transform() = default;

    Vector3 localPosition{0, 0, 0};
    Quaternion localRotation{1, 0, 0, 0};
    Vector3 localScale{1, 1, 1};

    // Here, not out of line: most objects are at the root, and physics asks every body each step.
    Vector3 Position() const { return _parent ? _parent->TransformPoint(localPosition) : localPosition; }
    void SetPosition(const Vector3& world) {
        localPosition = _parent ? _parent->InverseTransformPoint(world) : world;
    }
    Quaternion Rotation() const { return _parent ? _parent->Rotation() * localRotation : localRotation; }
    void SetRotation(const Quaternion& world);
    // Degrees, each in [0, 360).
    Vector3 EulerAngles() const;
    void SetEulerAngles(const Vector3& degrees);
    Vector3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& degrees);
    Vector3 LossyScale() const { return _parent ? _parent->LossyScale() * localScale : localScale; }

    Vector3 Right() const { return Rotation() * Vector3(1, 0, 0); }
    Vector3 Up() const { return Rotation() * Vector3(0, 1, 0); }
    Vector3 Forward() const { return Rotation() * Vector3(0, 0, 1); }

    glm::mat4 LocalToWorld() const;
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const { return Rotation() * local; }

    void Translate(const Vector3& worldDelta) { SetPosition(Position() + worldDelta); }
    void Rotate(const Vector3& eulerDegrees);

    Transform* Parent() const { return _parent; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int i) const { return _children[static_cast<std::size_t>(i)]; }
    const std::vector<Transform*>& Children() const { return _children; }
    // Direct child by name, or a path "a/b/c".
    Transform* Find(std::string_view path) const;
    Transform* Root();
    bool IsChildOf(const Transform* other) const;
    int SiblingIndex() const;
    // Later siblings draw on top in the UI.
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }

private:
    friend class GameObject;
    friend class Scene;
};

Vector3 NormaliseEuler(Vector3 degrees);
Quaternion QuaternionFromEuler(const Vector3& degrees);

}  // namespace platform
