/*
 * Builds panels, plates, labels and buttons, all laid out through Rect, which takes both anchors
 * so that one helper serves fixed and stretched boxes. Each builder creates a new object under the
 * parent and returns the object or component the caller goes on to set up.
 */
#include "content/UiKit.h"

#include "platform/Image.h"

namespace game::ui {

using namespace platform;

// Equal anchors make `size` the full size. Anchors {0, 0} and {1, 1} make it an addition to the
// parent's size, so a zero size covers the parent.
RectTransform* Rect(GameObject* o, Vector2 anchorMin, Vector2 anchorMax, Vector2 pos, Vector2 size) {
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

GameObject* Panel(Scene& s, const char* name, Transform* parent, Color colour) {
    GameObject* o = s.CreateObject(name, parent);
    Rect(o, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    o->AddComponent<Image>()->color = colour;
    return o;
}

GameObject* Plate(Scene& s, const char* name, Transform* parent, Vector2 pos, Vector2 size, Color colour,
                  float radius) {
    GameObject* o = s.CreateObject(name, parent);
    Rect(o, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    auto* image = o->AddComponent<Image>();
    image->color = colour;
    image->cornerRadius = radius;
    // A plate is only a backdrop, so presses pass through it.
    image->raycastTarget = false;
    return o;
}

Text* Label(Scene& s, const char* name, Transform* parent, const std::string& text, float size, Vector2 pos,
            Vector2 box, Color colour) {
    GameObject* o = s.CreateObject(name, parent);
    Rect(o, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, box);
    auto* t = o->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = colour;
    // The outline follows the font size: 50 gives 4.
    t->outline = size * 0.08f;
    t->outlineColor = Ink;
    t->wrap = true;
    return t;
}

Button* BigButton(Scene& s, const char* name, Transform* parent, const char* caption, Vector2 pos,
                  Vector2 size, const char* sprite, float captionSize) {
    GameObject* o = s.CreateObject(name, parent);
    Rect(o, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    o->AddComponent<Image>()->sprite = sprite;
    auto* b = o->AddComponent<Button>();
    GameObject* c = s.CreateObject("Caption", o->transform());
    // The caption covers the button, shifted by a twentieth of its height: 8 for a height of 160.
    Rect(c, {0, 0}, {1, 1}, {0, size.y * 0.05f}, {0, 0});
    auto* t = c->AddComponent<Text>();
    t->text = caption;
    t->fontSize = captionSize;
    t->outline = captionSize * 0.07f;
    t->outlineColor = Ink;
    t->bestFit = true;
    return b;
}

}  // namespace game::ui
