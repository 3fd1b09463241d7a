#pragma once
// Wraps the frame's input into the engine: first of all the systems, it reads SDL's events and then
// lets tests and the hold driver inject theirs.
#include <functional>

#include "platform/Input.h"
#include "platform/System.h"

namespace platform {

class Graphics;

class InputSystem final : public System {
public:
    // `pollSdl` false for tests: only injected input is seen.
    explicit InputSystem(bool pollSdl = true);
    ~InputSystem() override;

    Input input;
    // Runs right after the frame's events, so injected input lands in the same frame (the hold driver,
    // tests).
    std::function<void(Input&)> injector;

    // Maps window and touch coordinates through the graphics letterbox.
    void UseGraphicsMapping(Graphics* graphics);
    void OnInput() override;

private:
    bool _pollSdl;
};

}  // namespace platform
