#pragma once
#include <string>

#include "platform/Engine.h"

namespace app {

// A small scene that shows every engine piece alive: sprites, a text label, a button, two bodies that
// collide, a particle burst, a tween.
bool BuildDemo(platform::Engine& engine, const std::string& contentDir);

}  // namespace app
