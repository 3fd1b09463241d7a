#include "platform/Text.h"

#include <algorithm>

namespace platform {

void Text::Draw(Graphics& g, const UIDrawState& state) {
    if (text.empty() || fontSize <= 0) return;
    Color c = color;
    c.a *= state.alpha;
    if (c.a <= 0 && !g.Warming()) return;
    const ScreenRect& r = state.rect;
    const Vector2 box = r.Size();
    float size = fontSize * state.scale;
    const float wrapWidth = wrap ? box.x : 0;
    if (bestFit && box.x > 0 && box.y > 0) {
        if (_fit.text != text || _fit.size != size || _fit.box != box) {
            _fit = {text, size, box, FittedSize(g, text, size, box, wrap)};
        }
        size = _fit.fitted;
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

float Text::FittedSize(Graphics& g, std::string_view text, float size, Vector2 box, bool wrap) {
    // A few percent to spare across: drawn at the output's own pixel size, a line measured right at
    // the box's width can come out a pixel wider and break in two. Lines are measured as broken a
    // little short of the box, so none of them reaches its edge.
    const float across = box.x * 0.97f;
    const float wrapWidth = wrap ? across : 0;
    auto fits = [&](float s) {
        const Vector2 m = g.MeasureText(text, s, wrapWidth);
        return m.x <= across + 0.5f && m.y <= box.y + 0.5f;
    };
    if (fits(size)) return size;
    // Scaled by the overflow: small enough, or nearly; then grown back as far as it still fits.
    const Vector2 m = g.MeasureText(text, size, wrapWidth);
    float lo = size * std::min(across / std::max(m.x, 1.f), box.y / std::max(m.y, 1.f));
    while (lo > 1 && !fits(lo)) lo *= 0.9f;
    lo = std::max(lo, 1.f);
    float hi = size;
    for (int i = 0; i < 8 && hi - lo > 0.5f; ++i) {
        const float mid = (lo + hi) / 2;
        (fits(mid) ? lo : hi) = mid;
    }
    return lo;
}

}  // namespace platform
