#pragma once
// Base of the one-per-scene managers: the last one created is the instance. The slot is a Ref, so
// once that manager is destroyed (with its scene) Instance() reads nullptr until another registers.
#include "platform/Component.h"
#include "platform/Ref.h"

namespace game {

template <class T>
class Singleton : public platform::Component {
public:
    static T* Instance() { return _instance.get(); }

protected:
    // A derived class with its own creation step calls this first.
    void OnCreate() override { _instance = static_cast<T*>(this); }

private:
    static inline platform::Ref<T> _instance;
};

}  // namespace game
