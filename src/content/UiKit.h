#pragma once
// The pieces the interface builders lay screens out with: rectangles, plain panels, labels in the
// game's outlined style, and the big pill buttons.
#include <string>

#include "platform/Button.h"
#include "platform/Color.h"
#include "platform/GameObject.h"
#include "platform/RectTransform.h"
#include "platform/Scene.h"
#include "platform/Text.h"
#include "platform/Vector.h"

namespace game::ui {

inline const platform::Color Ink{0.176f, 0.165f, 0.196f, 1};    // outlines and dark text
inline const platform::Color Veil{0.06f, 0.05f, 0.09f, 0.72f};  // dims the field behind a modal
inline const platform::Color Gold{1, 0.85f, 0.3f, 1};

platform::RectTransform* Rect(platform::GameObject* o, platform::Vector2 anchorMin,
                              platform::Vector2 anchorMax, platform::Vector2 pos, platform::Vector2 size);
// A full-size plain rectangle under `parent` (a veil, a backdrop).
platform::GameObject* Panel(platform::Scene& s, const char* name, platform::Transform* parent,
                            platform::Color colour);
// A rounded plate that takes no presses.
platform::GameObject* Plate(platform::Scene& s, const char* name, platform::Transform* parent,
                            platform::Vector2 pos, platform::Vector2 size, platform::Color colour,
                            float radius);
// An outlined label centred on `pos` (from the parent's centre) inside a box of `box`.
platform::Text* Label(platform::Scene& s, const char* name, platform::Transform* parent,
                      const std::string& text, float size, platform::Vector2 pos, platform::Vector2 box,
                      platform::Color colour = platform::Color::White());
// A pill button with its caption; `sprite` is its art.
platform::Button* BigButton(platform::Scene& s, const char* name, platform::Transform* parent,
                            const char* caption, platform::Vector2 pos, platform::Vector2 size = {560, 170},
                            const char* sprite = "demo_button", float captionSize = 72);

}  // namespace game::ui
