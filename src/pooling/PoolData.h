#pragma once
#include <string>
#include <vector>

#include "core/Enums.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "platform/Transform.h"
#include "pooling/RingQueue.h"

namespace game {

// One pool of the ObjectPoolHandler.
struct PoolData {
    std::string objectNameId;  // copied from the template at first run
    platform::Ref<platform::GameObject> objectTemplate;
    ObjectPoolTypes objectPoolType = ObjectPoolTypes::Shooter;
    int count = 0;                                                   // copies made at first run
    std::vector<platform::Ref<platform::GameObject>> activeObjects;  // handed out, in hand-out order
    RingQueue<platform::Ref<platform::GameObject>> inActiveObjects;  // idle; front taken first
    platform::Ref<platform::Transform> poolParent;                   // optional
};

}  // namespace game
