/*
 * Takes a system out of the current engine on destruction.
 */
#include "platform/System.h"

#include "platform/Engine.h"

namespace platform {

System::~System() {
    if (Engine* e = Engine::Current()) e->RemoveSystem(this);
}

}  // namespace platform
