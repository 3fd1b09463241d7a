#include "pooling/RoutineRunner.h"

#include "platform/Engine.h"

namespace game {

RoutineRunner* RoutineRunner::Instance() {
    if (_instance) return _instance.get();
    platform::Engine* e = platform::Engine::Current();
    if (!e) return nullptr;
    // Made straight in the persistent scene, so it never belongs to the scene being left.
    platform::GameObject* obj = e->PersistentScene().CreateObject("RoutineRunner");
    _instance = obj->AddComponent<RoutineRunner>();
    return _instance.get();
}

}  // namespace game
