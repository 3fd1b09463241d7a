#pragma once
// Component: a piece of behaviour on a GameObject.
//
// Lifecycle contract (every hook runs on the main thread, in scene order, parents before children):
//   OnCreate      once, when the component first finds itself active in the hierarchy: at AddComponent
//                 or Instantiate for an active object, else at the object's first activation.
//   OnEnable      right after OnCreate, and every time the component becomes active-and-enabled again.
//   OnStart       once, at the next flush point after the first OnEnable and before the first OnUpdate;
//                 components created during another's OnStart get theirs in the same flush.
//   OnUpdate      every frame while active-and-enabled, after the fixed steps.
//   OnLateUpdate  every frame after routines, delayed calls and tweens.
//   OnDisable     when it stops being active-and-enabled (deactivation, enabled = false, destruction).
//   OnDestroy     once, at the end of the frame Destroy() was called in, or at scene unload; only for
//                 components that had OnCreate.
//   Physics       OnContactBegin/End, OnTriggerEnter/Exit: after the step, never inside it.
// Routines stop when the object is deactivated or destroyed; delayed calls (Invoke) stop only when the
// component is destroyed or the call is cancelled. Templates never run any hook.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/Object.h"
#include "platform/Routine.h"

namespace platform {

class GameObject;
class Transform;
class Collider2D;
struct Collision2D;

class Component : public Object {
public:
    Component() = default;
    // A copy belongs to no object yet and carries only designer-set state.
    Component(const Component& o) : Object(o), _enabled(o._enabled) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    GameObject* gameObject() const { return _gameObject; }
    Transform* transform() const { return _transform; }

    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    virtual std::unique_ptr<Component> Clone() const = 0;
    virtual const char* TypeName() const = 0;
    // Which hooks the class overrides: the scene and the physics call only those, so the thousands
    // of parts with none (transforms, sprites, colliders) cost a frame nothing. PLATFORM_COMPONENT
    // answers it for each class; a class without the macro gets them all.
    enum FrameHook : unsigned {
        UpdateHook = 1,
        LateUpdateHook = 2,
        TriggerHook = 4,
        ContactHook = 8,
        BeforeDrawHook = 16
    };
    virtual unsigned FrameHooks() const {
        return UpdateHook | LateUpdateHook | TriggerHook | ContactHook | BeforeDrawHook;
    }
    // FrameHooks() as it was when the component joined its object.
    bool Hears(FrameHook hook) const { return (_hooks & hook) != 0; }
    // Named dispatch for Invoke and animation events; returns false for a name this class lacks.
    virtual bool CallMethod(std::string_view) { return false; }

    template <class T>
    T* GetComponent() const;

    void Invoke(std::string_view method, float delay);
    void InvokeRepeating(std::string_view method, float delay, float repeatRate);
    void CancelInvoke(std::string_view method);
    void CancelInvoke();
    bool IsInvoking(std::string_view method) const;

    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    virtual void OnContactBegin(const Collision2D&) {}
    virtual void OnContactEnd(const Collision2D&) {}
    virtual void OnTriggerEnter(Collider2D*) {}
    virtual void OnTriggerExit(Collider2D*) {}

    // A scene's warm-up draws everything once, then asks every component for its look number 1, 2,
    // ... (the offer's other cards, a unit's other levels) and draws again while any has one; 0 puts
    // back what it showed. False: no such look.
    virtual bool WarmLook(int) { return false; }

protected:
    virtual void OnCreate() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    // Just before a frame is drawn, after the late updates: for work that only shows on screen
    // (draw order, a label kept upright). A frame that is not drawn (a headless run) skips it.
    virtual void OnBeforeDraw() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class Scene;

    GameObject* _gameObject = nullptr;
    Transform* _transform = nullptr;  // the object's, kept here: nearly every hook asks for it
    bool _enabled = true;
    bool _created = false;
    bool _started = false;
    bool _live = false;  // OnEnable delivered and OnDisable not yet
    bool _startQueued = false;
    bool _removing = false;           // RemoveComponent called; it goes at the end of the frame
    std::uint64_t _attachSerial = 0;  // attach order: within an object, its place in the list
    unsigned _hooks = 0;
};

}  // namespace platform

// Put at the top of every concrete component class: copying and the type name.
#define PLATFORM_COMPONENT(T)                                                               \
public:                                                                                     \
    std::unique_ptr<::platform::Component> Clone() const override {                         \
        return std::make_unique<T>(*this);                                                  \
    }                                                                                       \
    const char* TypeName() const override {                                                 \
        return #T;                                                                          \
    }                                                                                       \
    unsigned FrameHooks() const override {                                                  \
        using Frame = void (::platform::Component::*)();                                    \
        using Trigger = void (::platform::Component::*)(::platform::Collider2D*);           \
        using Contact = void (::platform::Component::*)(const ::platform::Collision2D&);    \
        constexpr bool triggers = !std::is_same_v<decltype(&T::OnTriggerEnter), Trigger> || \
                                  !std::is_same_v<decltype(&T::OnTriggerExit), Trigger>;    \
        constexpr bool contacts = !std::is_same_v<decltype(&T::OnContactBegin), Contact> || \
                                  !std::is_same_v<decltype(&T::OnContactEnd), Contact>;     \
        return (std::is_same_v<decltype(&T::OnUpdate), Frame> ? 0u : +UpdateHook) |         \
               (std::is_same_v<decltype(&T::OnLateUpdate), Frame> ? 0u : +LateUpdateHook) | \
               (std::is_same_v<decltype(&T::OnBeforeDraw), Frame> ? 0u : +BeforeDrawHook) | \
               (triggers ? +TriggerHook : 0u) | (contacts ? +ContactHook : 0u);             \
    }

// Abstract bases use this one: they keep the clone of their concrete class.
#define PLATFORM_ABSTRACT_COMPONENT(T)      \
public:                                     \
    const char* TypeName() const override { \
        return #T;                          \
    }
