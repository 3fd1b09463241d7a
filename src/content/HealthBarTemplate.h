#pragma once
// The health bar units and castles wear: a panel of back, fill and frame drawn over the field.
#include "platform/Color.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Vector.h"

namespace game {

class CharacterCanvas;

// Adds the "Panel" under the canvas's object and points the canvas at it and at its fill. The fill
// is 90% of the bar's width and `fillHeight` tall. Returns the panel, for a number or to hide it.
platform::GameObject* AddHealthBar(platform::Scene& templates, CharacterCanvas& canvas,
                                   platform::Vector2 size, float fillHeight, platform::Color fillTint);

}  // namespace game
