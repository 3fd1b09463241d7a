/*
 * Owns a scene's objects and runs their lives: creation, copying, starts, per-frame hooks and
 * destruction. Components that hear a hook sit in that hook's list, sorted by their object's
 * sequence and then by attach serial. Destroy and QueueRemoval only mark or queue; FlushDestroyed
 * runs the hooks and frees the objects, so it must not be called during a pass over the lists.
 * Starts wait as handles until FlushStarts, and RunHook passes over a component that has not
 * started. A dormant scene fills no hook lists and skips the destroy hooks.
 */
#include "platform/Scene.h"

#include <algorithm>

#include "platform/Engine.h"

namespace platform {

Scene::Scene(std::string name, int buildIndex, bool dormant)
    : _name(std::move(name)), _buildIndex(buildIndex), _dormant(dormant) {
    _objects.reserve(1024);
    _startQueue.reserve(256);
    _startWork.reserve(256);
    _destroyQueue.reserve(256);
}

Scene::~Scene() {
    Clear();
}

// The scene owns the object through a unique_ptr, so the returned pointer stays good when _objects
// grows or is compacted.
GameObject* Scene::Adopt(std::unique_ptr<GameObject> obj) {
    GameObject* raw = obj.get();
    raw->_sequence = _nextSequence++;
    _objects.push_back(std::move(obj));
    return raw;
}

bool Scene::Before(const Component* a, const Component* b) {
    const std::uint64_t sa = a->_gameObject->_sequence, sb = b->_gameObject->_sequence;
    return sa != sb ? sa < sb : a->_attachSerial < b->_attachSerial;
}

void Scene::Register(Component* c) {
    if (_dormant) return;
    if (c->Hears(Component::UpdateHook)) Insert(_updaters, c);
    if (c->Hears(Component::LateUpdateHook)) Insert(_lateUpdaters, c);
    if (c->Hears(Component::BeforeDrawHook)) Insert(_drawers, c);
}

void Scene::Unregister(Component* c) {
    if (_dormant) return;
    Erase(_updaters, c);
    Erase(_lateUpdaters, c);
    Erase(_drawers, c);
}

void Scene::Insert(HookList& list, Component* c) {
    // RunHook walks items by index, and an insertion in the middle would shift entries under it,
    // so joiners wait in pending.
    if (list.running) {
        list.pending.push_back(c);
        return;
    }
    // New objects come last, so this is nearly always an append.
    if (list.items.empty() || Before(list.items.back(), c))
        list.items.push_back(c);
    else
        list.items.insert(std::upper_bound(list.items.begin(), list.items.end(), c, Before), c);
}

// Finds the component by its sort position, so it must be called before the object's _sequence
// changes. Pending is not sorted and is searched in full.
void Scene::Erase(HookList& list, const Component* c) {
    std::erase(list.pending, c);
    auto it = std::lower_bound(list.items.begin(), list.items.end(), c, Before);
    if (it != list.items.end() && *it == c) list.items.erase(it);
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
    GameObject* obj = Adopt(std::unique_ptr<GameObject>(new GameObject(this, std::move(name))));
    obj->_building = true;
    obj->Attach(std::make_unique<Transform>());
    obj->_building = false;
    if (parent) {
        obj->_transform->_parent = parent;
        parent->_children.push_back(obj->_transform);
    }
    // Comes after the parent is linked, and passes down the parent's active state; a root gets
    // true.
    obj->RefreshActive(parent ? parent->gameObject()->activeInHierarchy() : true);
    return obj;
}

// Copies components and children in their source order, which InstantiateFor relies on to find a
// counterpart by index. The copies are left marked _building, and Instantiate clears that once the
// whole tree exists.
GameObject* Scene::CopyHierarchy(const GameObject* src, Transform* parent, CloneContext& ctx) {
    GameObject* obj = Adopt(std::unique_ptr<GameObject>(new GameObject(this, src->name)));
    obj->_building = true;
    obj->tag = src->tag;
    obj->layer = src->layer;
    obj->_activeSelf = src->_activeSelf;
    for (const auto& c : src->_components) {
        std::unique_ptr<Component> copy = c->Clone();
        // Components and objects are both mapped, since a Ref can point at either.
        ctx.Map(*c, *copy);
        obj->Attach(std::move(copy));
    }
    ctx.Map(*src, *obj);
    if (parent) {
        obj->_transform->_parent = parent;
        parent->_children.push_back(obj->_transform);
    }
    for (Transform* child : src->_transform->Children())
        CopyHierarchy(child->gameObject(), obj->_transform, ctx);
    return obj;
}

namespace {
void setBuilding(GameObject* o, bool b, void (*setter)(GameObject*, bool)) {
    setter(o, b);
    for (Transform* c : o->transform()->Children()) setBuilding(c->gameObject(), b, setter);
}
}  // namespace

GameObject* Scene::Instantiate(const GameObject* original, const Vector3& position,
                               const Quaternion& rotation, Transform* parent) {
    if (!original) return nullptr;
    CloneContext ctx;
    ctx.Begin();
    GameObject* root = CopyHierarchy(original, nullptr, ctx);
    // Refs are remapped before the copy is activated, so whatever activation runs finds them
    // pointing inside the copy.
    ctx.End();
    if (parent) {
        root->_transform->_parent = parent;
        parent->_children.push_back(root->_transform);
    }
    root->_transform->SetPosition(position);
    root->_transform->SetRotation(rotation);
    setBuilding(root, false, [](GameObject* o, bool b) { o->_building = b; });
    root->RefreshActive(parent ? parent->gameObject()->activeInHierarchy() : true);
    return root;
}

GameObject* Scene::Instantiate(const GameObject* original, Transform* parent) {
    if (!original) return nullptr;
    const Transform* t = original->transform();
    Vector3 pos = t->Position();
    Quaternion rot = t->Rotation();
    return Instantiate(original, pos, rot, parent);
}

// Copies the whole hierarchy c belongs to and returns the counterpart of c. The position, rotation
// and parent apply to the copy's root, not to c's own object.
Component* Scene::InstantiateFor(const Component* c, const Vector3& position, const Quaternion& rotation,
                                 Transform* parent) {
    const GameObject* src = c->gameObject();
    const GameObject* root = src;
    while (root->transform()->Parent()) root = root->transform()->Parent()->gameObject();
    // The copy's components sit in the same places as the original's.
    std::vector<int> path;
    // Collected from the bottom up and read back in reverse. For child 2 of the root's child 0,
    // path is {2, 0} and the walk down takes GetChild(0), then GetChild(2).
    for (const GameObject* o = src; o != root; o = o->transform()->Parent()->gameObject())
        path.push_back(o->transform()->SiblingIndex());
    int compIndex = 0;
    for (const auto& k : src->Components()) {
        if (k.get() == c) break;
        ++compIndex;
    }
    GameObject* copy = Instantiate(root, position, rotation, parent);
    GameObject* at = copy;
    for (auto it = path.rbegin(); it != path.rend(); ++it) at = at->transform()->GetChild(*it)->gameObject();
    return at->Components()[static_cast<std::size_t>(compIndex)].get();
}

void Scene::QueueRemoval(Component* c) {
    // Held as a handle, so a component that is gone by the time of the flush resolves to null and
    // is skipped.
    _removeQueue.push_back(c->handle());
}

void Scene::QueueStart(Component* c) {
    c->_startQueued = true;
    _startQueue.push_back(c->handle());
}

void Scene::FlushStarts() {
    // Starts can create objects whose starts join this same flush.
    while (!_startQueue.empty()) {
        // With the queues swapped, OnStart can queue more without disturbing the list being
        // walked, and both vectors keep their capacity.
        _startWork.swap(_startQueue);
        for (Handle h : _startWork) {
            auto* c = static_cast<Component*>(Object::Resolve(h));
            if (!c) continue;
            // Cleared before the checks, so a component skipped as inactive does not stay marked
            // as queued.
            c->_startQueued = false;
            if (c->_started || c->_removing || !c->isActiveAndEnabled() || c->_gameObject->_destroying)
                continue;
            // Set before the call, so another queued handle to the same component cannot start it
            // twice.
            c->_started = true;
            c->OnStart();
        }
        _startWork.clear();
    }
}

void Scene::RunHook(HookList& list, void (Component::*hook)()) {
    // Components made during the pass have not started: they join the list after it. Nothing leaves
    // the list during a pass (removal waits for the end of the frame).
    list.running = true;
    const std::size_t n = list.items.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list.items[i];
        const GameObject* o = c->_gameObject;
        // Checked for each component as its turn comes, since an earlier hook in this pass may
        // have deactivated or destroyed the object.
        if (!o->_activeInHierarchy || o->_destroying) continue;
        if (c->_started && c->_live && !c->_removing) (c->*hook)();
    }
    // Must come before the joiners are inserted, or Insert would put them straight back in
    // pending.
    list.running = false;
    if (list.pending.empty()) return;
    std::vector<Component*> joiners;
    joiners.swap(list.pending);
    for (Component* c : joiners) Insert(list, c);
    joiners.clear();
    list.pending.swap(joiners);  // keeps its capacity for the next pass
}

void Scene::Update() {
    RunHook(_updaters, &Component::OnUpdate);
}

void Scene::LateUpdate() {
    RunHook(_lateUpdaters, &Component::OnLateUpdate);
}

void Scene::BeforeDraw() {
    RunHook(_drawers, &Component::OnBeforeDraw);
}

void Scene::Destroy(GameObject* obj) {
    if (!obj || obj->_destroying) return;
    obj->_destroying = true;
    _destroyQueue.push_back(obj);
    // The whole subtree is marked at once, and an object is queued ahead of the children it marks
    // here.
    for (Transform* c : obj->_transform->Children()) Destroy(c->gameObject());
}

void Scene::DestroyNow(GameObject* obj) {
    // An object that was already inactive skips this part but still gets OnDestroy below. All of
    // an object's components are deactivated before the first OnDestroy.
    if (obj->_activeInHierarchy && !_dormant) {
        for (auto& c : obj->_components) {
            obj->Deactivate(c.get());
            if (Engine* e = Engine::Current()) e->scheduler().StopAllOf(c.get());
        }
    }
    if (!_dormant)
        for (auto& c : obj->_components)
            if (c->_created) {
                c->_created = false;
                c->OnDestroy();
            }
}

void Scene::FlushDestroyed() {
    // Removed components first; one whose object goes too is dropped with it. Hooks may remove more.
    for (std::size_t i = 0; i < _removeQueue.size(); ++i) {
        auto* c = static_cast<Component*>(Object::Resolve(_removeQueue[i]));
        if (c && !c->_gameObject->_destroying) c->_gameObject->DropComponent(c);
    }
    _removeQueue.clear();
    if (_destroyQueue.empty()) return;
    // Hooks may destroy more: keep going until the queue stays empty.
    for (std::size_t i = 0; i < _destroyQueue.size(); ++i) DestroyNow(_destroyQueue[i]);
    for (GameObject* obj : _destroyQueue) {
        Transform* t = obj->_transform;
        // Only a surviving parent needs its child list mended; one that is going too has its list
        // cleared in this same loop.
        if (t->_parent && !t->_parent->gameObject()->_destroying) std::erase(t->_parent->_children, t);
        t->_parent = nullptr;
        t->_children.clear();
    }
    _destroyQueue.clear();
    auto gone = [](const Component* c) { return c->_gameObject->_destroying; };
    // The lists hold raw pointers and the test reads through them, so they are purged before the
    // objects are freed below.
    for (HookList* list : {&_updaters, &_lateUpdaters, &_drawers}) {
        std::erase_if(list->items, gone);
        std::erase_if(list->pending, gone);
    }
    std::erase_if(_objects, [](const std::unique_ptr<GameObject>& o) { return o->_destroying; });
}

void Scene::Clear() {
    // Children are in _objects as well, so each object is queued directly, without walking the
    // tree.
    for (auto& o : _objects) {
        if (!o->_destroying) {
            o->_destroying = true;
            _destroyQueue.push_back(o.get());
        }
    }
    FlushDestroyed();
    _startQueue.clear();
}

void Scene::MoveRootTo(GameObject* root, Scene& other) {
    if (!root || root->_scene != this || &other == this) return;
    if (root->_transform->_parent) root->_transform->SetParent(nullptr);
    std::vector<GameObject*> moving;
    // Parents are collected ahead of their children, and the new sequence numbers follow that
    // order.
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        moving.push_back(o);
        for (Transform* c : o->_transform->Children()) stack.push_back(c->gameObject());
    }
    for (GameObject* o : moving) {
        auto it = std::find_if(_objects.begin(), _objects.end(), [&](const auto& p) { return p.get() == o; });
        if (it == _objects.end()) continue;
        // Done while the object still has its old _sequence, which Erase searches by. The new
        // number places it after the objects already in the other scene.
        for (auto& c : o->_components) Unregister(c.get());
        o->_scene = &other;
        o->_sequence = other._nextSequence++;
        other._objects.push_back(std::move(*it));
        _objects.erase(it);
        for (auto& c : o->_components) {
            other.Register(c.get());
            // A start still waiting goes on the new scene's queue as well; _started keeps it from
            // running twice.
            if (c->_startQueued) other._startQueue.push_back(c->handle());
        }
    }
}

GameObject* Scene::Find(std::string_view path) const {
    std::size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (const auto& o : _objects) {
        if (o->_destroying || o->_transform->Parent() || o->name != rootName) continue;
        if (slash == std::string_view::npos) return o.get();
        // For "A/B/C" the root name is "A" and its Transform is asked for "B/C". If that fails,
        // the search goes on to the next root of the same name.
        if (Transform* t = o->_transform->Find(path.substr(slash + 1))) return t->gameObject();
    }
    return nullptr;
}

}  // namespace platform
