/*
 * Reads the first touch afresh on every call and hands out its movement one axis at a time,
 * keeping nothing between frames.
 */
#include "presentation/MobileInputManager.h"

#include "platform/Input.h"

namespace game {

namespace {

platform::Vector2 FirstTouchMove() {
    if (platform::Input::touchCount() == 0) return {0, 0};
    const platform::Touch t = platform::Input::GetTouch(0);
    return t.phase == platform::TouchPhase::Moved ? t.deltaPosition : platform::Vector2{0, 0};
}

}  // namespace

float MobileInputManager::mobileX() {
    return FirstTouchMove().x;
}

float MobileInputManager::mobileY() {
    return FirstTouchMove().y;
}

}  // namespace game
