/*
 * Refreshes its own Input once per frame: old edges are cleared, SDL's queued events applied, then
 * injected input added on top.
 */
#include "platform/InputSystem.h"

#include <SDL.h>

#include "platform/Graphics.h"

namespace platform {

InputSystem::InputSystem(bool pollSdl) : System(-100), _pollSdl(pollSdl) {
    Input::SetCurrent(&input);
}

InputSystem::~InputSystem() {
    // Another InputSystem may have made its own input current since; that one must stay.
    if (Input::Current() == &input) Input::SetCurrent(nullptr);
}

void InputSystem::UseGraphicsMapping(Graphics* g) {
    if (!g) return;
    input.SetWindowToScreen(
        [g](int wx, int wy) { return g->WindowToScreen(static_cast<float>(wx), static_cast<float>(wy)); });
    input.SetNormalisedToScreen([g](float nx, float ny) { return g->NormalisedToScreen(nx, ny); });
}

void InputSystem::OnInput() {
    input.BeginFrame();
    if (_pollSdl) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) input.HandleEvent(e);
    }
    if (injector) injector(input);
}

}  // namespace platform
