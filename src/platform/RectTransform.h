#pragma once
// Rectangles of the screen interface. A RectTransform sits next to the Transform of a UI object and
// places it inside its parent's rectangle; a root canvas's parent is the whole 1080x1920 screen.
//
// Layout, per axis (y up, so an anchored y of 500 is above 0):
//   anchor span   = parent.min + parent.size * anchorMin  ..  parent.min + parent.size * anchorMax
//   size          = span length + sizeDelta                 (stretching anchors add sizeDelta to the span)
//   pivot point   = lerp(span, pivot) + anchoredPosition
//   rect          = pivot point - size * pivot  ..  + size * (1 - pivot)
// The Transform's localScale (x, y) scales the rect and everything below it about the pivot; its
// position and rotation are ignored by the interface. An object under a canvas without a
// RectTransform covers its parent's rect.
#include "platform/Component.h"
#include "platform/Vector.h"

namespace platform {

class GameObject;

struct ScreenRect {
    Vector2 min{0, 0}, max{0, 0};

    Vector2 Size() const { return max - min; }
    Vector2 Centre() const { return (min + max) * 0.5f; }
    // Edges count as inside.
    bool Contains(Vector2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    static ScreenRect Full() { return {{0, 0}, {float(ReferenceWidth), float(ReferenceHeight)}}; }
};

// x -> scale * x + offset, per axis. The interface has no rotation, so this is all a parent chain adds.
struct UIMapping {
    Vector2 scale{1, 1}, offset{0, 0};

    Vector2 Apply(Vector2 p) const { return scale * p + offset; }
    ScreenRect Apply(const ScreenRect& r) const;  // normalised: min <= max even when mirrored
    // This mapping after `inner`: first inner, then this.
    UIMapping After(const UIMapping& inner) const {
        return {scale * inner.scale, scale * inner.offset + offset};
    }
    static UIMapping ScaleAbout(Vector2 point, Vector2 factor) { return {factor, point - factor * point}; }
};

// A rect in its own layout space and the mapping from that space to the screen. Children lay out
// against `rect` and are mapped by `toScreen`.
struct UIFrame {
    ScreenRect rect = ScreenRect::Full();
    UIMapping toScreen;

    ScreenRect OnScreen() const { return toScreen.Apply(rect); }
};

class RectTransform final : public Component {
    PLATFORM_COMPONENT(RectTransform)
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};
    Vector2 pivot{0.5f, 0.5f};

    // The rect on screen, through the parent chain and its scales (press feedback not included).
    ScreenRect Rect() const;
    bool Contains(Vector2 screenPoint) const { return Rect().Contains(screenPoint); }
    Vector2 Centre() const { return Rect().Centre(); }
    // Layout size before any scale: anchor span + sizeDelta.
    Vector2 Size() const;
    // Sets sizeDelta so that Size() becomes `size` under the current parent.
    void SetSize(Vector2 size);
    // The pivot on screen; Set moves anchoredPosition so the pivot lands on `screenPoint` (drags).
    Vector2 PivotPosition() const;
    void SetPivotPosition(Vector2 screenPoint);
    // Anchors and pivot in one go, keeping anchoredPosition and sizeDelta.
    void SetAnchors(Vector2 min, Vector2 max) {
        anchorMin = min;
        anchorMax = max;
    }

    // The rect laid out inside `parent` (both in the parent's layout space).
    ScreenRect LocalRect(const ScreenRect& parent) const;
    Vector2 LocalPivotPoint(const ScreenRect& parent) const;

    // Frame of any UI object: the root canvas is the screen; `withFeedback` adds the press scale that
    // buttons show (drawing uses it, hit tests do not).
    static UIFrame FrameOf(const GameObject* obj, bool withFeedback = false);
    // One step down: `obj`'s frame given its parent's.
    static UIFrame ChildFrame(const GameObject* obj, const UIFrame& parent, bool withFeedback);

    // Extra scale about the pivot that only drawing sees; buttons set it while pressed.
    void SetFeedbackScale(float s) { _feedbackScale = s; }
    float FeedbackScale() const { return _feedbackScale; }

private:
    float _feedbackScale = 1;
};

}  // namespace platform
