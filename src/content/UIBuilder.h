#pragma once
// Small helpers the screen builders share: rectangles, panels, labels, pictures and buttons on the
// 1080x1920 canvas in the game's style (white text with an ink outline, rounded dark cards).
#include <map>
#include <string>

#include "platform/Button.h"
#include "platform/Color.h"
#include "platform/ContentFile.h"
#include "platform/Image.h"
#include "platform/RectTransform.h"
#include "platform/Scene.h"
#include "platform/Text.h"
#include "platform/Vector.h"

namespace game::ui {

inline const platform::Color Ink{0.176f, 0.165f, 0.196f, 1};

// One element of a screen as content lays it out: "at" from the point "anchor" of its parent (0..1
// each way, its middle unless given) and "size", on the 1080x1920 canvas; where the element has
// them, the text size "font", the corner "radius", the "color" (a name of the file's "colors",
// or a colour) and the "sprite".
struct Box {
    platform::Vector2 anchor{0.5f, 0.5f};
    platform::Vector2 at{0, 0};
    platform::Vector2 size{0, 0};
    float font = 0;
    float radius = 0;
    platform::Color colour = platform::Color::White();
    std::string sprite;
};
// What a box must give besides its size; the rest keeps the defaults above.
enum BoxNeeds : unsigned { NeedsFont = 1, NeedsRadius = 2, NeedsColour = 4, NeedsSprite = 8 };
using Palette = std::map<std::string, platform::Color, std::less<>>;

// A "colors" section: each member a colour.
Palette ReadPalette(const platform::ContentNode& node);
// A colour by its palette name, or given outright.
platform::Color ReadColour(const platform::ContentNode& node, const Palette& palette);
Box ReadBox(const platform::ContentNode& node, const Palette& palette, unsigned needs = 0);

// Anchored at one point of the parent (0..1 each way), pivot in the middle.
platform::RectTransform* Place(platform::GameObject* o, platform::Vector2 anchor, platform::Vector2 pos,
                               platform::Vector2 size);
// Covering the parent.
platform::RectTransform* Stretch(platform::GameObject* o);
// A plain coloured rectangle covering the parent; it takes presses, so nothing under it does.
platform::GameObject* Panel(platform::Scene& s, const char* name, platform::Transform* parent,
                            platform::Color colour);
// A label centred at `pos` of its parent's middle, wrapping inside `box`; outline 0 for none.
platform::Text* Label(platform::Scene& s, const char* name, platform::Transform* parent,
                      const std::string& text, float size, platform::Vector2 pos, platform::Vector2 box,
                      platform::Color colour = platform::Color::White(), float outline = -1);
platform::Image* Picture(platform::Scene& s, const char* name, platform::Transform* parent,
                         const std::string& sprite, platform::Vector2 pos, platform::Vector2 size);
// A sprite button with a caption across it (the caption is its first child).
platform::Button* SpriteButton(platform::Scene& s, const char* name, platform::Transform* parent,
                               const std::string& sprite, const std::string& caption, platform::Vector2 pos,
                               platform::Vector2 size, float fontSize);
platform::Text* Caption(platform::Button* button);

// The same, laid out by a box: its anchor, place and size, and its font, colour and sprite.
platform::RectTransform* Place(platform::GameObject* o, const Box& box);
platform::Text* Label(platform::Scene& s, const char* name, platform::Transform* parent,
                      const std::string& text, const Box& box, float outline = -1);
platform::Image* Picture(platform::Scene& s, const char* name, platform::Transform* parent, const Box& box);
platform::Button* SpriteButton(platform::Scene& s, const char* name, platform::Transform* parent,
                               const std::string& caption, const Box& box);
// A rounded plate of the box's colour and radius that takes no presses.
platform::GameObject* Plate(platform::Scene& s, const char* name, platform::Transform* parent,
                            const Box& box);

// Where a modal's card may grow with the large interface: the screen less a margin, and below the top
// bar's groups at their large size (the coin balance is drawn over every panel).
inline const platform::ScreenRect ModalZone{{16, 20}, {1064, 1650}};
// The group grows with the large interface about `about` of itself (0..1 each way), on the screen.
void ScaleWithInterface(platform::GameObject* group, platform::Vector2 about);
// A modal: its root (the veil) grows about the middle of its card, as far as the card fits ModalZone.
void ScaleModalWithInterface(platform::GameObject* root, platform::GameObject* card);

}  // namespace game::ui
