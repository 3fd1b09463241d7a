#pragma once
// Identity of everything that lives in a scene. Each Object owns a generation-checked handle, so a
// reference can tell whether its target still exists without ever touching freed memory.
#include "platform/IdPool.h"

namespace platform {

class Object {
public:
    Object();
    // A copy is a new object with its own identity.
    Object(const Object&) : Object() {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();

    Handle handle() const { return _handle; }

    static bool IsAlive(Handle h);
    // The live object behind `h`, or nullptr once it has been destroyed.
    static Object* Resolve(Handle h);
    static int LiveCount();

private:
    Handle _handle;
};

}  // namespace platform
