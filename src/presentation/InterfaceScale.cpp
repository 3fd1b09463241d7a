#include "presentation/InterfaceScale.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "presentation/SettingsPanel.h"

namespace game {

using platform::ScreenRect;
using platform::Vector2;

float InterfaceScale::Wanted() {
    return SettingsPanel::LargeInterface() ? Large : 1.f;
}

void InterfaceScale::OnLateUpdate() {
    if (_revision != _revisionNow) Apply();
}

void InterfaceScale::Apply() {
    _revision = _revisionNow;
    auto* rt = GetComponent<platform::RectTransform>();
    if (!rt) return;
    if (!_based) {
        _baseAnchored = rt->anchoredPosition;
        _based = true;
    }
    // Measured at its own size.
    rt->anchoredPosition = _baseAnchored;
    transform()->localScale = platform::Vector3(1, 1, 1);
    _applied = 1;
    float s = Wanted();
    if (s <= 1) return;

    const ScreenRect r = (content ? content.get() : rt)->Rect();
    const Vector2 a = r.min + r.Size() * about;
    // Each side of the content may reach its side of the zone, no further.
    auto limit = [&s](float room, float reach) {
        if (reach > 1e-3f) s = std::min(s, room / reach);
    };
    limit(a.x - zone.min.x, a.x - r.min.x);
    limit(zone.max.x - a.x, r.max.x - a.x);
    limit(a.y - zone.min.y, a.y - r.min.y);
    limit(zone.max.y - a.y, r.max.y - a.y);
    s = std::max(s, 1.f);
    if (s == 1) return;

    // The scale works about the pivot; moving the group by (1 - s)(a - pivot) makes it work about a.
    const platform::Transform* parent = transform()->Parent();
    const platform::UIFrame frame = platform::RectTransform::FrameOf(parent ? parent->gameObject() : nullptr);
    const Vector2 k = frame.toScreen.scale;
    if (std::abs(k.x) < 1e-6f || std::abs(k.y) < 1e-6f) return;
    const Vector2 shift = (1 - s) * (a - rt->PivotPosition());
    rt->anchoredPosition = _baseAnchored + shift / k;
    transform()->localScale = platform::Vector3(s, s, 1);
    _applied = s;
}

}  // namespace game
