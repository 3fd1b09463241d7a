#pragma once
// Poolable<T>: a first-in-first-out pool of reusable items made by a factory.
//
// T is a scene object (GameObject*), a component pointer (any Component-derived class, or an
// interface a component implements), or anything else. Items that are scene objects or components
// are activated, parented and placed through their object; items of any other kind are only queued,
// handed out and passed to the two actions. The pool never destroys an item: items live in their
// scene. An idle item destroyed with its scene is skipped at the next take, and a delayed return
// whose item (or pool) has gone in the meantime is dropped.
//
// Hold a pool as a member or by unique_ptr; it cannot be copied or moved (delayed returns refer to it).
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Object.h"
#include "platform/Routine.h"
#include "platform/Transform.h"
#include "platform/Vector.h"
#include "pooling/RingQueue.h"
#include "pooling/RoutineRunner.h"

namespace game {

template <class T>
class Poolable {
public:
    using Factory = std::function<T()>;
    using Action = std::function<void(T)>;

    Poolable(int initialSize, Factory createFunc, Action onInit = {}, Action onDeinit = {})
        : createFunc(std::move(createFunc)),
          onInit(std::move(onInit)),
          onDeinit(std::move(onDeinit)),
          _life(std::make_shared<Poolable*>(this)) {
        MakeIdle(initialSize);
    }
    Poolable(const Poolable&) = delete;
    Poolable& operator=(const Poolable&) = delete;

    // The oldest idle item, or a new one when none is idle. A position or a rotation places the
    // item (the missing one reads as the origin / identity); with neither it keeps its transform.
    T Get(std::optional<platform::Vector3> position = std::nullopt,
          std::optional<platform::Quaternion> rotation = std::nullopt, platform::Transform* parent = nullptr,
          bool active = true) {
        T item = Take();
        if (position || rotation)
            SetPositionAndRotation(item, position.value_or(platform::Vector3(0, 0, 0)),
                                   rotation.value_or(platform::Quaternion(1, 0, 0, 0)));
        SetParent(item, parent);
        if (onInit) onInit(item);
        SetActive(item, active);
        return item;
    }

    // An item that comes back by itself after `delay` seconds of game time; never return it yourself.
    T Get(std::optional<platform::Vector3> position, std::optional<platform::Quaternion> rotation,
          float delay, platform::Transform* parent = nullptr) {
        T item = Get(position, rotation, parent, true);
        ReturnWithDelay(item, delay, true);
        return item;
    }

    // Unchecked: an item returned twice is queued twice.
    void Return(T obj) {
        if (onDeinit) onDeinit(obj);
        SetActive(obj, false);
        SetParent(obj, nullptr);
        pool.push_back(Slot::Of(obj));
    }

    // Sets the item's activation to `activeStatus` now and returns it after `delay` seconds of
    // game time, on the RoutineRunner.
    void ReturnWithDelay(T obj, float delay, bool activeStatus = true) {
        SetActive(obj, activeStatus);
        if (RoutineRunner* runner = RoutineRunner::Instance())
            runner->RunRoutine(DelayedReturn(std::weak_ptr<Poolable*>(_life), Slot::Of(obj), delay));
    }

    int IdleCount() const { return static_cast<int>(pool.size()); }
    int MadeCount() const { return _made; }

    // An empty pool then makes as many items as it has made so far (at least one) instead of one,
    // so a pool whose items are taken every frame reaches its busiest moment in a few frames rather
    // than making one item a frame until then.
    void GrowInBatches(bool on) { _batches = on; }

private:
    static constexpr bool IsPointer = std::is_pointer_v<T>;
    using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
    static constexpr bool IsObjectPointer = IsPointer && std::is_base_of_v<platform::Object, Pointee>;

    // An item plus, for items that are Objects, the handle that tells whether it still exists.
    struct Slot {
        T value;
        platform::Handle handle;

        static Slot Of(T item) {
            Slot s{item, {}};
            if constexpr (IsObjectPointer) {
                if (item) s.handle = static_cast<const platform::Object*>(item)->handle();
            } else if constexpr (IsPointer && std::is_polymorphic_v<Pointee>) {
                if (auto* o = dynamic_cast<const platform::Object*>(item)) s.handle = o->handle();
            }
            return s;
        }
        bool Alive() const { return !handle || platform::Object::IsAlive(handle); }
    };

    T Take() {
        while (!pool.empty()) {
            Slot s = pool.front();
            pool.pop_front();
            if (s.Alive()) return s.value;
        }
        if (_batches) MakeIdle(std::max(_made, 1) - 1);
        ++_made;
        return createFunc();
    }

    void MakeIdle(int count) {
        for (int i = 0; i < count; ++i) {
            T item = createFunc();
            ++_made;
            SetActive(item, false);
            pool.push_back(Slot::Of(item));
        }
    }

    static platform::Routine DelayedReturn(std::weak_ptr<Poolable*> life, Slot slot, float delay) {
        co_await platform::WaitSeconds{delay};
        std::shared_ptr<Poolable*> pool = life.lock();
        if (!pool || !slot.Alive()) co_return;
        (*pool)->Return(slot.value);
    }

    // The item's transform when it is a scene object or a component, else nullptr.
    static platform::Transform* TransformOf(T obj) {
        platform::GameObject* go = ObjectOf(obj);
        return go ? go->transform() : nullptr;
    }
    static platform::GameObject* ObjectOf(T obj) {
        if constexpr (!IsPointer) {
            return nullptr;
        } else if constexpr (std::is_base_of_v<platform::GameObject, Pointee>) {
            return obj;
        } else if constexpr (std::is_base_of_v<platform::Component, Pointee>) {
            return obj ? obj->gameObject() : nullptr;
        } else if constexpr (std::is_polymorphic_v<Pointee>) {
            if (!obj) return nullptr;
            if (auto* go = dynamic_cast<platform::GameObject*>(obj)) return go;
            if (auto* c = dynamic_cast<platform::Component*>(obj)) return c->gameObject();
            return nullptr;
        } else {
            return nullptr;
        }
    }

    static void SetActive(T obj, bool isActive) {
        if (platform::GameObject* go = ObjectOf(obj)) go->SetActive(isActive);
    }
    // Keeps the world position; no parent is the scene root.
    static void SetParent(T obj, platform::Transform* parent) {
        if (platform::Transform* t = TransformOf(obj)) t->SetParent(parent, true);
    }
    static void SetPositionAndRotation(T obj, const platform::Vector3& position,
                                       const platform::Quaternion& rotation) {
        if (platform::Transform* t = TransformOf(obj)) {
            t->SetPosition(position);
            t->SetRotation(rotation);
        }
    }

    RingQueue<Slot> pool;
    Factory createFunc;
    Action onInit;
    Action onDeinit;
    std::shared_ptr<Poolable*> _life;  // delayed returns hold it weakly
    int _made = 0;
    bool _batches = false;
};

}  // namespace game
