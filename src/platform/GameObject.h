#pragma once
// A node of a scene: a name, a layer, an active flag, its Transform (always the first component) and
// its other components. Created through Scene::CreateObject or Instantiate, never by hand.
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Transform.h"

namespace platform {

class Scene;

class GameObject final : public Object {
public:
    ~GameObject() override;

    std::string name;
    std::string tag;
    int layer = 0;

    Transform* transform() const { return _transform; }
    Scene* scene() const { return _scene; }

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);
    bool IsDestroying() const { return _destroying; }
    bool IsTemplate() const;

    template <class T, class... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* c : _transform->Children())
            if (T* t = c->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) return;
        GetComponents(out);
        for (Transform* c : _transform->Children())
            c->gameObject()->GetComponentsInChildren(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (Transform* t = _transform; t; t = t->Parent())
            if (T* found = t->gameObject()->GetComponent<T>()) return found;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }
    // Deferred like Destroy: the component stops updating at once and is disabled, destroyed and
    // dropped at the end of the frame; GetComponent still finds it until then. A template's goes at
    // once (templates run no hooks). The Transform stays.
    void RemoveComponent(Component* c);

private:
    friend class Scene;
    friend class Component;
    friend class Transform;
    friend class Engine;

    GameObject(Scene* scene, std::string name);
    void Attach(std::unique_ptr<Component> c);
    // Runs the removal RemoveComponent deferred: OnDisable, routines stopped, OnDestroy, gone.
    void DropComponent(Component* c);
    void ParentChanged();
    // Brings every component in line with activeInHierarchy: OnCreate, OnEnable, start queue, OnDisable.
    void RefreshActive(bool parentActive);
    void Activate(Component* c);
    void Deactivate(Component* c);

    Scene* _scene;
    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _destroying = false;
    bool _building = false;       // Instantiate is still copying: no hooks yet
    std::uint64_t _sequence = 0;  // place in its scene's object list, which only ever appends
};

template <class T>
T* Component::GetComponent() const {
    return _gameObject ? _gameObject->GetComponent<T>() : nullptr;
}

}  // namespace platform
