#include "platform/CoreSystems.h"

#include <SDL.h>

#include "platform/Graphics.h"

namespace platform {

InputSystem::InputSystem(bool pollSdl) : System(-100), _pollSdl(pollSdl) {
    Input::SetCurrent(&input);
}

InputSystem::~InputSystem() {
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

TweenSystem::TweenSystem() : System(0) {
    Tweens::SetCurrent(&tweens);
}

TweenSystem::~TweenSystem() {
    tweens.Clear();
    Tweens::SetCurrent(nullptr);
}

void TweenSystem::OnTweens(float dt, float unscaledDt) {
    tweens.Update(dt, unscaledDt);
}

// Tweens hold callbacks into the old scene's objects; their alive checks would catch it, but a
// clean slate is cheaper and clearer.
void TweenSystem::OnSceneUnloading(Scene&) {
    tweens.Clear();
}

}  // namespace platform
