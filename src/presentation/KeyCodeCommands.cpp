#include "presentation/KeyCodeCommands.h"

#include "platform/Input.h"

namespace game {

void KeyCodeCommands::OnUpdate() {
    // By index: an event may add an entry.
    for (std::size_t i = 0; i < keyCodesDefined.size(); ++i)
        if (platform::Input::GetKeyDown(keyCodesDefined[i].keycode)) keyCodesDefined[i].WhatToDo.Raise();
}

}  // namespace game
