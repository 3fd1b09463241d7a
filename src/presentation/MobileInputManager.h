#pragma once
// The first touch's movement since the previous frame, for code that steers by swiping.
#include "platform/Component.h"
#include "platform/Ref.h"

namespace game {

class MobileInputManager : public platform::Component {
    PLATFORM_COMPONENT(MobileInputManager)
public:
    static MobileInputManager* instance() { return _instance.get(); }

    // Screen units; 0 without a touch, and for a touch that began, stayed still or ended this frame.
    static float mobileX();
    static float mobileY();

protected:
    void OnCreate() override { _instance = this; }

private:
    static inline platform::Ref<MobileInputManager> _instance;
};

}  // namespace game
