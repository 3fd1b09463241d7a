/*
 * Builds the interface's canvas elements and reads their layout from content. The basic builders
 * create an object, give it a rectangle through Place or Stretch, then add its graphic; the Box
 * overloads mostly call those and then move the anchors. A palette has to be read before the boxes
 * that use it, because ReadBox resolves colour names through it. Bad content is reported at its
 * node and a usable value still comes back, so a returned box does not prove that the file was
 * good.
 */
#include "content/UIBuilder.h"

#include "platform/GameObject.h"
#include "presentation/InterfaceScale.h"

namespace game::ui {

using namespace platform;

// With both anchors at one point the rectangle has no stretch, so sizeDelta is its real size; in
// Stretch the anchors span the parent and a sizeDelta of zero means exactly the parent's size.
RectTransform* Place(GameObject* o, Vector2 anchor, Vector2 pos, Vector2 size) {
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

RectTransform* Stretch(GameObject* o) {
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->anchoredPosition = {0, 0};
    rt->sizeDelta = {0, 0};
    return rt;
}

GameObject* Panel(Scene& s, const char* name, Transform* parent, Color colour) {
    GameObject* o = s.CreateObject(name, parent);
    Stretch(o);
    o->AddComponent<Image>()->color = colour;
    return o;
}

// A negative outline means 8% of the text size, so size 50 gets an outline of 4, while 0 is kept
// and draws none.
Text* Label(Scene& s, const char* name, Transform* parent, const std::string& text, float size, Vector2 pos,
            Vector2 box, Color colour, float outline) {
    GameObject* o = s.CreateObject(name, parent);
    Place(o, {0.5f, 0.5f}, pos, box);
    auto* t = o->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = colour;
    t->outline = outline < 0 ? size * 0.08f : outline;
    t->outlineColor = Ink;
    t->wrap = true;
    t->bestFit = true;
    return t;
}

Image* Picture(Scene& s, const char* name, Transform* parent, const std::string& sprite, Vector2 pos,
               Vector2 size) {
    GameObject* o = s.CreateObject(name, parent);
    Place(o, {0.5f, 0.5f}, pos, size);
    auto* image = o->AddComponent<Image>();
    image->sprite = sprite;
    image->preserveAspect = true;
    image->raycastTarget = false;
    return image;
}

// The caption must stay the button's first child, since Caption finds it by position and not by
// name; add further children after it.
Button* SpriteButton(Scene& s, const char* name, Transform* parent, const std::string& sprite,
                     const std::string& caption, Vector2 pos, Vector2 size, float fontSize) {
    GameObject* o = s.CreateObject(name, parent);
    Place(o, {0.5f, 0.5f}, pos, size);
    o->AddComponent<Image>()->sprite = sprite;
    auto* b = o->AddComponent<Button>();
    GameObject* c = s.CreateObject("Caption", o->transform());
    // A button 170 high lifts its caption by 8.5.
    Stretch(c)->anchoredPosition = {0, size.y * 0.05f};  // the art's face sits above its shadow
    auto* t = c->AddComponent<Text>();
    t->text = caption;
    t->fontSize = fontSize;
    t->outline = fontSize * 0.07f;
    t->outlineColor = Ink;
    t->bestFit = true;
    return b;
}

// Returns null for a button without children, or whose first child carries no Text.
Text* Caption(Button* button) {
    Transform* t = button->transform();
    return t->ChildCount() > 0 ? t->GetChild(0)->gameObject()->GetComponent<Text>() : nullptr;
}

Palette ReadPalette(const ContentNode& node) {
    Palette p;
    if (!node.RequireObject()) return p;
    // Members whose name starts with an underscore are skipped, so their values need not be
    // colours. The empty test comes first because name[0] needs a character to look at.
    for (const auto& [name, value] : node.Members())
        if (name.empty() || name[0] != '_') p[name] = value.RequiredColor();
    return p;
}

// The palette is searched before the '#' test, so a palette entry wins over a literal of the same
// spelling. Any other string is an error and gives white.
Color ReadColour(const ContentNode& node, const Palette& palette) {
    if (!node.IsString()) return node.RequiredColor();
    const std::string name = node.String("");
    if (auto it = palette.find(name); it != palette.end()) return it->second;
    if (!name.empty() && name[0] == '#') return node.RequiredColor();
    node.ErrorExpected("a name of \"colors\" or a colour");
    return Color::White();
}

// `needs` is a set of BoxNeeds bits: 5 makes the font and the colour required, while radius and
// sprite may be left out.
Box ReadBox(const ContentNode& node, const Palette& palette, unsigned needs) {
    Box b;
    if (!node.RequireObject()) return b;
    b.anchor = node["anchor"].Vec2In({0, 0}, {1, 1}, b.anchor);
    b.at = node["at"].Vec2In({-2000, -2000}, {2000, 2000}, b.at);
    b.size = node["size"].RequiredVec2In({0, 0}, {4000, 4000});
    ContentNode font = node["font"];
    b.font = (needs & NeedsFont) ? font.RequiredRange(1, 400) : font.Range(1, 400, b.font);
    ContentNode radius = node["radius"];
    b.radius = (needs & NeedsRadius) ? radius.RequiredRange(0, 1000) : radius.Range(0, 1000, b.radius);
    ContentNode colour = node["color"];
    // An absent optional colour must not reach ReadColour, which would treat it as a required one.
    if ((needs & NeedsColour) || colour.Exists()) b.colour = ReadColour(colour, palette);
    ContentNode sprite = node["sprite"];
    b.sprite = (needs & NeedsSprite) ? sprite.RequiredString() : sprite.String("");
    // The IsString test leaves a missing or mistyped sprite to RequiredString, so this error is
    // for an empty string alone.
    if ((needs & NeedsSprite) && sprite.IsString() && b.sprite.empty()) sprite.Error("must not be empty");
    return b;
}

RectTransform* Place(GameObject* o, const Box& box) {
    return Place(o, box.anchor, box.at, box.size);
}

Text* Label(Scene& s, const char* name, Transform* parent, const std::string& text, const Box& box,
            float outline) {
    Text* t = Label(s, name, parent, text, box.font, box.at, box.size, box.colour, outline);
    // The basic overload anchors at the parent's middle. Moving both anchors together keeps size
    // and offset, so `at` now counts from the box's own anchor.
    t->GetComponent<RectTransform>()->anchorMin = t->GetComponent<RectTransform>()->anchorMax = box.anchor;
    return t;
}

Image* Picture(Scene& s, const char* name, Transform* parent, const Box& box) {
    Image* image = Picture(s, name, parent, box.sprite, box.at, box.size);
    image->GetComponent<RectTransform>()->anchorMin = image->GetComponent<RectTransform>()->anchorMax =
        box.anchor;
    return image;
}

Button* SpriteButton(Scene& s, const char* name, Transform* parent, const std::string& caption,
                     const Box& box) {
    Button* b = SpriteButton(s, name, parent, box.sprite, caption, box.at, box.size, box.font);
    b->GetComponent<RectTransform>()->anchorMin = b->GetComponent<RectTransform>()->anchorMax = box.anchor;
    return b;
}

GameObject* Plate(Scene& s, const char* name, Transform* parent, const Box& box) {
    GameObject* o = s.CreateObject(name, parent);
    Place(o, box);
    auto* image = o->AddComponent<Image>();
    image->color = box.colour;
    image->cornerRadius = box.radius;
    image->raycastTarget = false;
    return o;
}

void ScaleWithInterface(GameObject* group, Vector2 about) {
    group->AddComponent<InterfaceScale>()->about = about;
}

void ScaleModalWithInterface(GameObject* root, GameObject* card) {
    auto* scale = root->AddComponent<InterfaceScale>();
    // The scale sits on the veil but measures the card, because it is the card that has to fit the
    // zone.
    scale->content = card->GetComponent<RectTransform>();
    scale->zone = ModalZone;
}

}  // namespace game::ui
