#pragma once
// Runs the tween runner in the frame, after the routines, and clears it when a scene goes.
#include "platform/System.h"
#include "platform/Tweens.h"

namespace platform {

class TweenSystem final : public System {
public:
    TweenSystem();
    ~TweenSystem() override;
    Tweens tweens;
    void OnTweens(float dt, float unscaledDt) override;
    void OnSceneUnloading(Scene&) override;
};

}  // namespace platform
