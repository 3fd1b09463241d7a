#pragma once
// Keyboard shortcuts for desktop players: each entry raises its event on the frame its key goes
// down; several may fire in one frame, in list order.
#include <SDL_keycode.h>

#include <vector>

#include "platform/Component.h"
#include "platform/Event.h"

namespace game {

struct KeyCodeClass {
    SDL_Keycode keycode = SDLK_UNKNOWN;
    platform::Event<> WhatToDo;
};

class KeyCodeCommands : public platform::Component {
    PLATFORM_COMPONENT(KeyCodeCommands)
public:
    std::vector<KeyCodeClass> keyCodesDefined;

protected:
    void OnUpdate() override;
};

}  // namespace game
