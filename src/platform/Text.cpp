/*
 * Draws a label in its rectangle: scales the font, shrinks it if asked, picks the anchor from the
 * alignment and fades both colours by the state's alpha.
 */
#include "platform/Text.h"

#include <algorithm>

namespace platform {

void Text::Draw(Graphics& g, const UIDrawState& state) {
    if (text.empty() || fontSize <= 0) return;
    Color c = color;
    c.a *= state.alpha;
    if (c.a <= 0) return;
    const ScreenRect& r = state.rect;
    const Vector2 box = r.Size();
    float size = fontSize * state.scale;
    const float wrapWidth = wrap ? box.x : 0;
    if (bestFit && box.x > 0 && box.y > 0) {
        Vector2 m = g.MeasureText(text, size, wrapWidth);
        // Text measuring 400 x 60 in a 200 x 50 box gets the smaller factor, 0.5, so size 40
        // becomes 20. The floor below stops tiny boxes from taking it under 1.
        if (m.x > box.x || m.y > box.y)
            size *= std::min(box.x / std::max(m.x, 1.f), box.y / std::max(m.y, 1.f));
        size = std::max(size, 1.f);
    }

    Vector2 anchor = r.Centre();
    if (alignment.h == HAlign::Left)
        anchor.x = r.min.x;
    else if (alignment.h == HAlign::Right)
        anchor.x = r.max.x;
    if (alignment.v == VAlign::Bottom)
        anchor.y = r.min.y;
    else if (alignment.v == VAlign::Top)
        anchor.y = r.max.y;

    Color oc = outlineColor;
    oc.a *= state.alpha;
    g.DrawText(text, anchor, size, c, alignment, outline * state.scale, oc, wrapWidth);
}

}  // namespace platform
