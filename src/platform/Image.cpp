/*
 * Turns an interface element's rect, colour and fill amount into at most one shape or sprite draw.
 * Draw gets its id from spriteId, which loads the art on first use and keeps it, then settles the
 * final rect before choosing a rounded panel, a partial fill or a whole sprite. SetNativeSize
 * relies on the same cached id.
 */
#include "platform/Image.h"

#include <algorithm>

#include "platform/GameObject.h"

namespace platform {

SpriteId Image::spriteId() {
    Graphics* g = Graphics::Current();
    if (sprite.empty() || !g) return {};
    // An id belongs to the Graphics that loaded it, so a new current Graphics forces a reload even
    // under the same name.
    if (_loadedBy != g || _loadedName != sprite) {
        _id = g->LoadSprite(sprite);
        _loadedName = sprite;
        _loadedBy = g;
    }
    return _id;
}

void Image::SetNativeSize() {
    SpriteId id = spriteId();
    if (!id) return;
    if (auto* rt = GetComponent<RectTransform>()) rt->SetSize(Graphics::Current()->SpriteNaturalSize(id));
}

void Image::Draw(Graphics& g, const UIDrawState& state) {
    Color c = color * _stateTint;
    c.a *= state.alpha;
    // Fully transparent images still go through while warming, so their rasters get made under a
    // fade.
    if (c.a <= 0 && !g.Warming()) return;
    ScreenRect r = state.rect;
    const bool filled = type == Type::Filled;
    const float fill = std::clamp(fillAmount, 0.f, 1.f);
    if (filled && fill <= 0) return;

    SpriteId id;
    if (!sprite.empty()) {
        if (&g != Graphics::Current()) return;  // ids come from the current graphics only
        id = spriteId();
    }
    if (id && preserveAspect) {
        Vector2 natural = g.SpriteNaturalSize(id), size = r.Size();
        if (natural.x > 0 && natural.y > 0 && size.x > 0 && size.y > 0) {
            // The smaller ratio keeps both sides inside: 100x50 art in a 200x200 rect gives k = 2,
            // so 200x100.
            float k = std::min(size.x / natural.x, size.y / natural.y);
            Vector2 fit = natural * k, centre = r.Centre();
            r = {centre - fit * 0.5f, centre + fit * 0.5f};
        }
    }
    const Vector2 centre = r.Centre(), size = r.Size();
    if (size.x <= 0 || size.y <= 0) return;

    const float radius = id ? 0.f : std::min(cornerRadius * state.scale, std::min(size.x, size.y) * 0.5f);
    if (radius > 0 && (!filled || fillMethod != FillMethod::Radial)) {
        if (filled && fill < 1) {
            Vector2 clipMax = r.max;
            if (fillMethod == FillMethod::Horizontal)
                clipMax.x = r.min.x + size.x * fill;
            else
                clipMax.y = r.min.y + size.y * fill;
            // Clipping the full shape, not narrowing it, keeps the corners' curve at every fill
            // amount.
            g.SetClipRect(r.min, clipMax);
            g.DrawRoundedRect(r.min, r.max, radius, c);
            g.ClearClipRect();
        } else {
            g.DrawRoundedRect(r.min, r.max, radius, c);
        }
        return;
    }
    if (filled)
        g.DrawSpriteFilled(id, centre, size, c, fill, fillMethod);
    else
        g.DrawSprite(id, centre, size, 0, c);
}

}  // namespace platform
