/*
 * Turns the anchors, pivots and scales of nested interface objects into screen rectangles, and
 * turns wanted sizes and screen points back into layout fields. LocalRect does the arithmetic for
 * one level, ChildFrame adds that level's scale, and FrameOf repeats this from below the root
 * canvas down to the object. The size and pivot methods first fetch the parent's frame and then
 * apply or invert the same formulas. Frames are not cached, so each call walks the hierarchy again
 * and sees the current field values.
 */
#include "platform/RectTransform.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/Canvas.h"
#include "platform/GameObject.h"

namespace platform {

// A negative scale swaps the corners, for example 10..30 at scale -1 becomes -10..-30, so they are
// sorted again.
ScreenRect UIMapping::Apply(const ScreenRect& r) const {
    Vector2 a = Apply(r.min), b = Apply(r.max);
    return {glm::min(a, b), glm::max(a, b)};
}

// On one axis, with parent 0..1000, both anchors 0.5, sizeDelta 100, pivot 0.5 and
// anchoredPosition 20: the span is 500..500, the size 100, the pivot point 520 and the rect
// 470..570.
ScreenRect RectTransform::LocalRect(const ScreenRect& parent) const {
    const Vector2 parentSize = parent.Size();
    const Vector2 spanMin = parent.min + parentSize * anchorMin;
    const Vector2 spanMax = parent.min + parentSize * anchorMax;
    const Vector2 size = (spanMax - spanMin) + sizeDelta;
    const Vector2 point = spanMin + (spanMax - spanMin) * pivot + anchoredPosition;
    const Vector2 min = point - size * pivot;
    return {min, min + size};
}

// Must give the same point LocalRect builds its rect around, because ChildFrame scales about it.
Vector2 RectTransform::LocalPivotPoint(const ScreenRect& parent) const {
    const Vector2 parentSize = parent.Size();
    const Vector2 spanMin = parent.min + parentSize * anchorMin;
    const Vector2 spanMax = parent.min + parentSize * anchorMax;
    return spanMin + (spanMax - spanMin) * pivot + anchoredPosition;
}

UIFrame RectTransform::ChildFrame(const GameObject* obj, const UIFrame& parent, bool withFeedback) {
    const RectTransform* rt = obj->GetComponent<RectTransform>();
    if (!rt) return parent;
    UIFrame f;
    f.rect = rt->LocalRect(parent.rect);
    const Vector3 s = obj->transform()->localScale;
    Vector2 scale{s.x, s.y};
    if (withFeedback) scale *= rt->_feedbackScale;
    if (scale == Vector2{1, 1}) {
        f.toScreen = parent.toScreen;
    } else {
        // The scale goes into the mapping and leaves f.rect unscaled, so children lay out against
        // the unscaled size and are scaled afterwards. It is the inner step because the pivot
        // point is in the parent's layout space.
        f.toScreen = parent.toScreen.After(UIMapping::ScaleAbout(rt->LocalPivotPoint(parent.rect), scale));
    }
    return f;
}

UIFrame RectTransform::FrameOf(const GameObject* obj, bool withFeedback) {
    if (!obj) return {};
    // Chain from obj up to (not including) its root canvas, or to the top of the hierarchy.
    constexpr int MaxDepth = 64;
    std::array<const GameObject*, MaxDepth> chain{};
    int depth = 0;
    const GameObject* root = nullptr;
    int rootDepth = 0;
    for (const Transform* t = obj->transform(); t && depth < MaxDepth; t = t->Parent()) {
        const GameObject* o = t->gameObject();
        chain[static_cast<std::size_t>(depth++)] = o;
        // Overwritten at each canvas on the way up, so the topmost one found becomes the root and
        // nested canvases count as ordinary objects.
        if (o->GetComponent<Canvas>()) {
            root = o;
            rootDepth = depth - 1;
        }
    }
    UIFrame frame;  // the screen
    // The chain runs from obj at index 0 upwards, so frames are built backwards. With the root at
    // index 2, levels 1 and 0 are applied; if obj is itself the root, start is -1 and the frame
    // stays the full screen.
    int start = root ? rootDepth - 1 : depth - 1;
    for (int i = start; i >= 0; --i)
        frame = ChildFrame(chain[static_cast<std::size_t>(i)], frame, withFeedback);
    return frame;
}

namespace {

bool IsRootCanvas(const GameObject* obj) {
    if (!obj->GetComponent<Canvas>()) return false;
    for (const Transform* t = obj->transform()->Parent(); t; t = t->Parent())
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

// The frame `obj` lays out in; null when obj is a root canvas (which simply is the screen).
bool ParentFrame(const GameObject* obj, UIFrame& out) {
    out = UIFrame{};
    if (!obj) return true;
    if (IsRootCanvas(obj)) return false;
    if (const Transform* p = obj->transform()->Parent()) out = RectTransform::FrameOf(p->gameObject());
    return true;
}

}  // namespace

ScreenRect RectTransform::Rect() const {
    if (!gameObject()) return LocalRect(ScreenRect::Full());
    return FrameOf(gameObject()).OnScreen();
}

Vector2 RectTransform::Size() const {
    UIFrame parent;
    if (!ParentFrame(gameObject(), parent)) return ScreenRect::Full().Size();
    return LocalRect(parent.rect).Size();
}

void RectTransform::SetSize(Vector2 size) {
    UIFrame parent;
    if (!ParentFrame(gameObject(), parent)) return;
    // Solves the Size() formula for sizeDelta: a size of 800 in a parent 1000 wide with anchors 0
    // and 1 gives -200.
    sizeDelta = size - parent.rect.Size() * (anchorMax - anchorMin);
}

Vector2 RectTransform::PivotPosition() const {
    UIFrame parent;
    if (!ParentFrame(gameObject(), parent)) return ScreenRect::Full().Size() * pivot;
    return parent.toScreen.Apply(LocalPivotPoint(parent.rect));
}

void RectTransform::SetPivotPosition(Vector2 screenPoint) {
    UIFrame parent;
    if (!ParentFrame(gameObject(), parent)) return;
    const UIMapping& m = parent.toScreen;
    if (std::abs(m.scale.x) < 1e-6f || std::abs(m.scale.y) < 1e-6f)
        return;  // a zero-scaled parent has no inverse
    // Undoes the parent's mapping: with scale 2 and offset 100, screen 300 is local 100. The pivot
    // point moves one for one with anchoredPosition, so adding the difference lands it exactly.
    const Vector2 local = (screenPoint - m.offset) / m.scale;
    anchoredPosition += local - LocalPivotPoint(parent.rect);
}

}  // namespace platform
