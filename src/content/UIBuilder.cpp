/*
 * Makes interface objects under a given parent: most helpers create an object, lay it out with
 * Place or Stretch, then add its image, text or button. They return a pointer for further setup.
 * The last two attach an InterfaceScale to objects built earlier.
 */
#include "content/UIBuilder.h"

#include "platform/GameObject.h"
#include "presentation/InterfaceScale.h"

namespace game::ui {

using namespace platform;

// With both anchors on one point, sizeDelta is the full size of the rectangle. It adds the
// RectTransform itself, so call it once, on an object without one.
RectTransform* Place(GameObject* o, Vector2 anchor, Vector2 pos, Vector2 size) {
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

// With the anchors on opposite corners, sizeDelta is added to the parent's size, so zero covers it
// exactly.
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

Text* Label(Scene& s, const char* name, Transform* parent, const std::string& text, float size, Vector2 pos,
            Vector2 box, Color colour, float outline) {
    GameObject* o = s.CreateObject(name, parent);
    Place(o, {0.5f, 0.5f}, pos, box);
    auto* t = o->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = colour;
    // A negative outline asks for one in proportion: size 50 gives 4. Zero is kept and means none.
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
    // Pictures let presses through, so one laid over a button does not block it.
    image->raycastTarget = false;
    return image;
}

Button* SpriteButton(Scene& s, const char* name, Transform* parent, const std::string& sprite,
                     const std::string& caption, Vector2 pos, Vector2 size, float fontSize) {
    GameObject* o = s.CreateObject(name, parent);
    Place(o, {0.5f, 0.5f}, pos, size);
    o->AddComponent<Image>()->sprite = sprite;
    auto* b = o->AddComponent<Button>();
    GameObject* c = s.CreateObject("Caption", o->transform());
    Stretch(c)->anchoredPosition = {0, size.y * 0.05f};  // the art's face sits above its shadow
    auto* t = c->AddComponent<Text>();
    t->text = caption;
    t->fontSize = fontSize;
    t->outline = fontSize * 0.07f;
    t->outlineColor = Ink;
    t->bestFit = true;
    return b;
}

// Relies on the caption staying the first child. Null means there is no child, or that the first
// one has no Text.
Text* Caption(Button* button) {
    Transform* t = button->transform();
    return t->ChildCount() > 0 ? t->GetChild(0)->gameObject()->GetComponent<Text>() : nullptr;
}

void ScaleWithInterface(GameObject* group, Vector2 about) {
    group->AddComponent<InterfaceScale>()->about = about;
}

void ScaleModalWithInterface(GameObject* root, GameObject* card) {
    auto* scale = root->AddComponent<InterfaceScale>();
    // The card must already have its RectTransform, so lay it out before this call.
    scale->content = card->GetComponent<RectTransform>();
    scale->zone = ModalZone;
}

}  // namespace game::ui
