#pragma once
// How a unit's level reads at a glance, one scheme for every kind, troops and zombies alike: the rig
// grows a little with each level, and from the second level a numbered badge in the level's colour
// sits at the left end of the health bar (over the head while the bar is hidden), so a merged troop
// stands apart from a fresh one on the field and while it is carried.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SpriteRenderer.h"
#include "platform/Transform.h"

namespace game {

struct TierLook {
    float scale = 1;    // of the rig, and of the bar's height over the unit
    std::string badge;  // sprite; empty: no badge
};

class TierBadge : public platform::Component {
    PLATFORM_COMPONENT(TierBadge)
public:
    platform::Ref<platform::Transform> body;    // the rig that grows (its animations work on top)
    platform::Ref<platform::Transform> canvas;  // the health bar, which rises with the rig
    platform::Ref<platform::SpriteRenderer> badge;
    float canvasHeight = 0;  // the bar's height over the unit at scale 1
    // By level; a level past the last looks as the last. Shared by every copy.
    std::shared_ptr<const std::vector<TierLook>> looks;

    void Show(int level);
    int ShownLevel() const { return _shown; }
    // Each level's size and badge, for the warm-up: look n is level n - 1.
    bool WarmLook(int n) override;

private:
    int _shown = -1;
    // What showed before the warm-up's looks: the level, the rig's scale, the bar's height, the badge.
    struct Kept {
        int shown = -1;
        platform::Vector3 rigScale;
        float barY = 0;
        std::string badge;
        bool badgeOn = false;
    };
    std::optional<Kept> _kept;
};

}  // namespace game
