/*
 * Turns its object each frame by an angle proportional to the elapsed time.
 */
#include "presentation/Rotate.h"

#include "platform/Time.h"
#include "platform/Transform.h"

namespace game {

void Rotate::OnUpdate() {
    transform()->Rotate(eulerAngles * speed * platform::Time::deltaTime());
}

}  // namespace game
