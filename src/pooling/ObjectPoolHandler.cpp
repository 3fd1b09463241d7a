/*
 * Fills each pool with inactive copies of its template at start, then lends them out and takes
 * them back. An object moves between two lists of its pool: GetObject takes the front of the idle
 * queue and records it as active, and Shelve moves it back to the end of the queue. An empty queue
 * is refilled with one new copy at the moment of need. Returns find their pool through the
 * object's IPoolable type, so an object without that component can be hidden but not shelved.
 */
#include "pooling/ObjectPoolHandler.h"

#include <algorithm>
#include <string>

#include "core/Interfaces.h"
#include "core/PoolTypes.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace game {

void ObjectPoolHandler::OnCreate() {
    // A later handler leaves a living instance in place, yet still fills and serves its own
    // poolData.
    if (!_instance) _instance = this;
}

void ObjectPoolHandler::OnStart() {
    for (PoolData& pool : poolData) {
        platform::GameObject* original = pool.objectTemplate.get();
        if (!original) {
            platform::Log::Error(std::string("ObjectPoolHandler: the ") +
                                 std::string(PoolTypeName(pool.objectPoolType)) + " pool has no template");
            // The other pools are still filled; this one stays empty.
            continue;
        }
        pool.objectNameId = original->name;
        platform::Transform* parent = pool.poolParent ? pool.poolParent.get() : transform();
        for (int i = 0; i < pool.count; ++i) {
            platform::GameObject* copy = platform::Instantiate(original, parent);
            copy->SetActive(false);
            // The hook runs on a copy that is already inactive; GetObject keeps the same order
            // when it grows a pool.
            if (auto* poolable = copy->GetComponent<IPoolable>()) poolable->PrepareForPool();
            pool.inActiveObjects.emplace_back(copy);
        }
    }
}

int ObjectPoolHandler::FindPoolIndex(ObjectPoolTypes type) const {
    for (std::size_t i = 0; i < poolData.size(); ++i)
        if (poolData[i].objectPoolType == type) return static_cast<int>(i);
    return -1;
}

PoolData* ObjectPoolHandler::FindPool(ObjectPoolTypes type) {
    const int i = FindPoolIndex(type);
    return i < 0 ? nullptr : &poolData[static_cast<std::size_t>(i)];
}

platform::GameObject* ObjectPoolHandler::GetObject(ObjectPoolTypes objectType, bool active) {
    PoolData* pool = FindPool(objectType);
    if (!pool) {
        platform::Log::Error(std::string("ObjectPoolHandler: no pool for type ") +
                             std::string(PoolTypeName(objectType)));
        return nullptr;
    }
    // Idle objects that went with their scene are forgotten, not handed out.
    while (!pool->inActiveObjects.empty() && !pool->inActiveObjects.front())
        pool->inActiveObjects.pop_front();
    if (pool->inActiveObjects.empty()) {
        platform::GameObject* original = pool->objectTemplate.get();
        if (!original) {
            platform::Log::Error(std::string("ObjectPoolHandler: the ") +
                                 std::string(PoolTypeName(objectType)) + " pool has no template");
            return nullptr;
        }
        // Unlike the first fill, no fallback to the registry's own object.
        platform::GameObject* copy = platform::Instantiate(original, pool->poolParent.get());
        copy->SetActive(false);
        if (auto* poolable = copy->GetComponent<IPoolable>()) poolable->PrepareForPool();
        // The new copy goes through the queue, so the steps below serve fresh and reused objects
        // alike.
        pool->inActiveObjects.emplace_back(copy);
    }
    // First in, first out: with A, B, C idle, taking A and returning it leaves B, C, A, so B goes
    // next.
    platform::GameObject* obj = pool->inActiveObjects.front().get();
    pool->inActiveObjects.pop_front();
    pool->activeObjects.emplace_back(obj);
    obj->SetActive(active);
    // By index: a hook may add components.
    for (std::size_t i = 0; i < obj->Components().size(); ++i)
        obj->Components()[i]->CallMethod("OnTakenFromPool");
    return obj;
}

int ObjectPoolHandler::IdleCount(ObjectPoolTypes type) const {
    const int i = FindPoolIndex(type);
    if (i < 0) return 0;
    int n = 0;
    for (const auto& r : poolData[static_cast<std::size_t>(i)].inActiveObjects) n += r ? 1 : 0;
    return n;
}

int ObjectPoolHandler::PoolIndexOf(platform::GameObject* obj) {
    auto* poolable = obj->GetComponent<IPoolable>();
    if (!poolable) {
        platform::Log::Error("ObjectPoolHandler: \"" + obj->name + "\" has no IPoolable component");
        return -1;
    }
    const int i = FindPoolIndex(poolable->objectPoolType);
    if (i < 0)
        platform::Log::Error(std::string("ObjectPoolHandler: no pool for type ") +
                             std::string(PoolTypeName(poolable->objectPoolType)));
    return i;
}

void ObjectPoolHandler::Shelve(PoolData& pool, platform::GameObject* obj) {
    auto it = std::find_if(pool.activeObjects.begin(), pool.activeObjects.end(),
                           [&](const auto& r) { return r.get() == obj; });
    if (it != pool.activeObjects.end()) pool.activeObjects.erase(it);
    pool.inActiveObjects.emplace_back(obj);
}

void ObjectPoolHandler::DisableObject(platform::GameObject* objToDisable) {
    if (!objToDisable) return;
    // Hidden before the lookup, so an object with no matching pool still disappears.
    objToDisable->SetActive(false);
    const int i = PoolIndexOf(objToDisable);
    if (i >= 0) Shelve(poolData[static_cast<std::size_t>(i)], objToDisable);
}

void ObjectPoolHandler::DisableObjectAfterDelay(platform::GameObject* objToDisable, float delay) {
    if (!objToDisable) return;
    // The pool is chosen now, the object shelved later.
    const int i = PoolIndexOf(objToDisable);
    // A pool index of -1 is passed on too: the object is then hidden after the delay but not
    // shelved.
    StartRoutine(DelayedDisable(platform::Ref<platform::GameObject>(objToDisable), i, delay));
}

// Holds a Ref and an index instead of raw pointers, because the object may be destroyed and
// poolData may change during the wait.
platform::Routine ObjectPoolHandler::DelayedDisable(platform::Ref<platform::GameObject> obj, int poolIndex,
                                                    float delay) {
    co_await platform::WaitSeconds{delay};
    if (!obj) co_return;
    obj->SetActive(false);
    if (poolIndex >= 0 && poolIndex < static_cast<int>(poolData.size()))
        Shelve(poolData[static_cast<std::size_t>(poolIndex)], obj.get());
}

}  // namespace game
