#pragma once
// The level's registry of scene-object pools, one per ObjectPoolTypes value (the first entry of a
// type wins). It grows on demand and never destroys anything.
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "pooling/PoolData.h"

namespace game {

class ObjectPoolHandler : public platform::Component {
    PLATFORM_COMPONENT(ObjectPoolHandler)
public:
    // The registry the game uses: the first one created while none is alive.
    static ObjectPoolHandler* Instance() { return _instance.get(); }
    static constexpr std::string_view MELEE_PLAYER = "MeleePlayer";
    static constexpr std::string_view ZOMBIE_ENEMY = "ZombieEnemy";

    std::vector<PoolData> poolData;

    // nullptr after one error line when the type has no pool; callers skip their step. Each
    // component of the object's root hears "OnTakenFromPool" once the object is active, so one
    // handed back after a life (a fallen unit) can start the next as a fresh copy would.
    platform::GameObject* GetObject(ObjectPoolTypes objectType, bool active = true);
    bool HasPool(ObjectPoolTypes type) const { return FindPoolIndex(type) >= 0; }
    // Idle objects of the type's pool that still exist; 0 without a pool.
    int IdleCount(ObjectPoolTypes type) const;
    void DisableObject(platform::GameObject* objToDisable);
    // The object stays active and visible until the delay has passed.
    void DisableObjectAfterDelay(platform::GameObject* objToDisable, float delay);

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    PoolData* FindPool(ObjectPoolTypes type);
    int FindPoolIndex(ObjectPoolTypes type) const;
    // The object's pool index, or -1 after one error line.
    int PoolIndexOf(platform::GameObject* obj);
    void Shelve(PoolData& pool, platform::GameObject* obj);
    platform::Routine DelayedDisable(platform::Ref<platform::GameObject> obj, int poolIndex, float delay);

    static inline platform::Ref<ObjectPoolHandler> _instance;
};

}  // namespace game
