/*
 * Keeps the lifecycle hooks of components in step with whether their object is active. Attach,
 * SetEnabled and RefreshActive all lead to Activate or Deactivate, where the _created and _live
 * flags pair OnCreate with OnDestroy and OnEnable with OnDisable. Removal is queued in the scene
 * unless that is dormant, and DropComponent carries it out. Timers and routines are forwarded to
 * the current engine's scheduler.
 */
#include "platform/GameObject.h"

#include "platform/Engine.h"
#include "platform/Scene.h"

namespace platform {

GameObject::GameObject(Scene* scene, std::string n) : name(std::move(n)), _scene(scene) {}

GameObject::~GameObject() {
    // Components go in reverse order so the Transform is last.
    while (!_components.empty()) _components.pop_back();
}

bool GameObject::IsTemplate() const {
    return _scene && _scene->dormant();
}

namespace {
std::uint64_t g_componentSerial = 0;
}  // namespace

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->_gameObject = this;
    raw->_attachSerial = ++g_componentSerial;
    raw->_hooks = raw->FrameHooks();
    // The first Transform becomes the object's own, and components attached before it are given
    // the pointer afterwards.
    if (auto* t = dynamic_cast<Transform*>(raw); t && !_transform) {
        _transform = t;
        for (auto& earlier : _components) earlier->_transform = t;
    }
    raw->_transform = _transform;
    _components.push_back(std::move(c));
    _scene->Register(raw);
    // The links above must be set by now, since the hooks may use them. While the object is still
    // being built, no hook runs.
    if (!_building && _activeInHierarchy) Activate(raw);
}

void GameObject::Activate(Component* c) {
    if (_scene->dormant() || c->_removing) return;
    // OnCreate runs once, even for a disabled component; only OnEnable waits for the enabled flag.
    // The flag is set before the call so that a nested activation does not create it twice.
    if (!c->_created) {
        c->_created = true;
        c->OnCreate();
        // OnCreate may have deactivated us, destroyed us, or disabled the component.
        if (!_activeInHierarchy) return;
    }
    if (c->_enabled && !c->_live) {
        c->_live = true;
        c->OnEnable();
        // The start is queued on the first enabling only; later ones find it started or already
        // queued.
        if (!c->_started && !c->_startQueued) _scene->QueueStart(c);
    }
}

// Clears _live before the hook, so a nested call cannot run OnDisable twice.
void GameObject::Deactivate(Component* c) {
    if (c->_live) {
        c->_live = false;
        c->OnDisable();
    }
}

void GameObject::RefreshActive(bool parentActive) {
    const bool now = parentActive && _activeSelf;
    if (now != _activeInHierarchy) {
        _activeInHierarchy = now;
        if (!_building && !_scene->dormant()) {
            // By index: a hook may add components to this object.
            for (std::size_t i = 0; i < _components.size() && _activeInHierarchy == now; ++i) {
                Component* c = _components[i].get();
                if (now) {
                    Activate(c);
                } else {
                    Deactivate(c);
                    // Deactivating the object also stops the component's routines, which
                    // SetEnabled(false) does not do.
                    if (Engine* e = Engine::Current()) e->scheduler().StopAllOf(c);
                }
            }
        }
    }
    // Children copied: a hook may reparent.
    std::size_t n = _transform->_children.size();
    // n is fixed beforehand, so children appended by a hook are not visited here; the second test
    // guards against a list that shrank. The walk goes on even if this object's state did not
    // change.
    for (std::size_t i = 0; i < n && i < _transform->_children.size(); ++i)
        _transform->_children[i]->gameObject()->RefreshActive(_activeInHierarchy);
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    Transform* p = _transform->Parent();
    // A root counts as having an active parent. Under an inactive parent only _activeSelf changes,
    // and no hook runs until the parent becomes active.
    RefreshActive(p ? p->gameObject()->_activeInHierarchy : true);
}

void GameObject::ParentChanged() {
    Transform* p = _transform->Parent();
    RefreshActive(p ? p->gameObject()->_activeInHierarchy : true);
}

void GameObject::RemoveComponent(Component* c) {
    if (!c || c == _transform || c->_gameObject != this || c->_removing) return;
    // Blocks a second removal and keeps Activate from reviving the component while it waits in the
    // queue.
    c->_removing = true;
    if (_scene->dormant())
        DropComponent(c);
    else
        _scene->QueueRemoval(c);
}

void GameObject::DropComponent(Component* c) {
    Deactivate(c);
    if (Engine* e = Engine::Current()) e->scheduler().StopAllOf(c);
    // A component whose object was never active had no OnCreate, so it gets no OnDestroy either.
    if (c->_created) {
        c->_created = false;
        c->OnDestroy();
    }
    _scene->Unregister(c);
    // This frees the component, so everything that needs c has to come before it.
    std::erase_if(_components, [c](const std::unique_ptr<Component>& k) { return k.get() == c; });
}

// Component members that need the object.

bool Component::isActiveAndEnabled() const {
    return _enabled && _gameObject && _gameObject->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // On an inactive object only the flag is stored; Activate reads it when the object becomes
    // active.
    if (!_gameObject || !_gameObject->activeInHierarchy() || _gameObject->_building) return;
    if (enabled) {
        _gameObject->Activate(this);
    } else {
        _gameObject->Deactivate(this);
    }
}

void Component::Invoke(std::string_view method, float delay) {
    if (Engine* e = Engine::Current()) e->scheduler().Invoke(this, method, delay, 0);
}
void Component::InvokeRepeating(std::string_view method, float delay, float repeatRate) {
    if (Engine* e = Engine::Current()) e->scheduler().Invoke(this, method, delay, repeatRate);
}
void Component::CancelInvoke(std::string_view method) {
    if (Engine* e = Engine::Current()) e->scheduler().CancelInvoke(this, method);
}
void Component::CancelInvoke() {
    CancelInvoke(std::string_view{});
}
bool Component::IsInvoking(std::string_view method) const {
    Engine* e = Engine::Current();
    return e && e->scheduler().IsInvoking(this, method);
}

RoutineId Component::StartRoutine(Routine routine) {
    Engine* e = Engine::Current();
    // Like a deactivated object in any engine: a routine cannot start there.
    if (!e || !_gameObject || !_gameObject->activeInHierarchy()) return 0;
    // Only the object has to be active: a disabled component can still start a routine. The 0
    // returned above means that none was started.
    return e->scheduler().Start(std::move(routine), this);
}
void Component::StopRoutine(RoutineId id) {
    if (Engine* e = Engine::Current()) e->scheduler().Stop(id);
}
void Component::StopAllRoutines() {
    if (Engine* e = Engine::Current()) e->scheduler().StopAllOf(this);
}

}  // namespace platform
