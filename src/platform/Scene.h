#pragma once
// A scene owns its objects. Objects created during a frame get their first-run hooks at the next
// flush point; destruction is marked at once and carried out at the end of the frame.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Ref.h"

namespace platform {

class Scene {
public:
    // A dormant scene holds templates: its objects never run a hook.
    Scene(std::string name, int buildIndex, bool dormant = false);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return _name; }
    int buildIndex() const { return _buildIndex; }
    bool dormant() const { return _dormant; }

    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    // Copies `original` and its children into this scene. Refs inside the copied hierarchy are
    // pointed at the copies; the others keep their targets.
    GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                            Transform* parent = nullptr);
    GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
    template <class T>
    T* Instantiate(const T* componentOfOriginal, const Vector3& position, const Quaternion& rotation,
                   Transform* parent = nullptr) {
        if (!componentOfOriginal) return nullptr;
        Component* copy = InstantiateFor(componentOfOriginal, position, rotation, parent);
        return dynamic_cast<T*>(copy);
    }

    void Destroy(GameObject* obj);
    // Moves a root object and its children into `other` (used for objects that outlive a scene).
    void MoveRootTo(GameObject* root, Scene& other);

    GameObject* Find(std::string_view nameOrPath) const;  // root name, or "root/child/..."
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& o : _objects) {
            if (o->IsDestroying() || (!includeInactive && !o->activeInHierarchy())) continue;
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        for (const auto& o : _objects) {
            if (o->IsDestroying() || (!includeInactive && !o->activeInHierarchy())) continue;
            o->GetComponents(out);
        }
    }
    int ObjectCount() const { return static_cast<int>(_objects.size()); }
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return _objects; }

    // Frame phases, called by the engine.
    void FlushStarts();
    void Update();
    void LateUpdate();
    void BeforeDraw();
    void FlushDestroyed();
    // Destroys every object now (disable and destroy hooks run), as a scene unload does.
    void Clear();

private:
    friend class GameObject;
    Component* InstantiateFor(const Component* c, const Vector3& position, const Quaternion& rotation,
                              Transform* parent);
    GameObject* CopyHierarchy(const GameObject* src, Transform* parent, CloneContext& ctx);
    GameObject* Adopt(std::unique_ptr<GameObject> obj);
    void QueueStart(Component* c);
    void QueueRemoval(Component* c);
    // The components whose class has the hook, in scene order (objects as in _objects, then their
    // components in order). Joiners wait in `pending` while a pass runs: they have not started yet.
    struct HookList {
        std::vector<Component*> items;
        std::vector<Component*> pending;
        bool running = false;
    };
    void Register(Component* c);
    void Unregister(Component* c);
    // Scene order: objects as they stand in the scene's list, then each one's components in order.
    static bool Before(const Component* a, const Component* b);
    static void Insert(HookList& list, Component* c);
    static void Erase(HookList& list, const Component* c);
    // Calls `hook` on every started, live component of the list whose object is active, in order.
    void RunHook(HookList& list, void (Component::*hook)());
    void DestroyNow(GameObject* obj);

    std::string _name;
    int _buildIndex;
    bool _dormant;
    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<Handle> _startQueue;
    std::vector<Handle> _startWork;
    std::vector<GameObject*> _destroyQueue;
    std::vector<Handle> _removeQueue;  // components
    HookList _updaters, _lateUpdaters, _drawers;
    std::uint64_t _nextSequence = 1;
    bool _hasDestroyed = false;
};

}  // namespace platform
