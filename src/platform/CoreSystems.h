#pragma once
// The small systems that wrap engine services into the frame: input first of all, tweens after
// the routines.
#include <functional>

#include "platform/Input.h"
#include "platform/System.h"
#include "platform/Tweens.h"

namespace platform {

class Graphics;

class InputSystem final : public System {
public:
    // `pollSdl` false for tests: only injected input is seen.
    explicit InputSystem(bool pollSdl = true);
    ~InputSystem() override;

    Input input;
    // Runs right after the frame's events, so injected input lands in the same frame (autoplay, tests).
    std::function<void(Input&)> injector;

    // Maps window and touch coordinates through the graphics letterbox.
    void UseGraphicsMapping(Graphics* graphics);
    void OnInput() override;

private:
    bool _pollSdl;
};

class TweenSystem final : public System {
public:
    TweenSystem();
    ~TweenSystem() override;
    Tweens tweens;
    void OnTweens(float dt, float unscaledDt) override;
    void OnSceneUnloading(Scene&) override;
};

}  // namespace platform
