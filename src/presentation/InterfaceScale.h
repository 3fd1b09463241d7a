#pragma once
// Grows a group of the screen interface by the player's interface scale (1.25 with the settings'
// "Large interface"), about a point of its own and only as far as it still fits inside `zone`: a
// group in the top-left corner grows from that corner, a modal from the middle of its card, and a
// card too wide to grow the whole way grows as far as the screen allows. A group never shrinks below
// its own size. The layout around the groups is made so that groups in different places never meet.
//
// The group's own RectTransform gets the scale, and its anchored position the shift that moves the
// growth to `about`. The change shows from the frame's late update on: at the group's first frame
// and whenever the setting changes.
#include "platform/Component.h"
#include "platform/RectTransform.h"
#include "platform/Ref.h"
#include "platform/Vector.h"

namespace game {

class InterfaceScale : public platform::Component {
    PLATFORM_COMPONENT(InterfaceScale)
public:
    static constexpr float Large = 1.25f;

    platform::Ref<platform::RectTransform> content;  // what must fit; empty: the group itself
    platform::Vector2 about{0.5f, 0.5f};             // the fixed point, 0..1 across `content`
    platform::ScreenRect zone = platform::ScreenRect::Full();

    // The scale the player asked for: Large with the large interface on, else 1.
    static float Wanted();
    // After the setting changes: every group lays itself out again.
    static void Refresh() { ++_revisionNow; }

    float Applied() const { return _applied; }

protected:
    void OnEnable() override { _revision = -1; }
    void OnLateUpdate() override;

private:
    void Apply();

    static inline int _revisionNow = 0;
    int _revision = -1;
    bool _based = false;
    platform::Vector2 _baseAnchored{0, 0};
    float _applied = 1;
};

}  // namespace game
