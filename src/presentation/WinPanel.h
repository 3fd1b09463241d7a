#pragma once
// The result panel of a won battle: the stars the win earned, the coins collected, a control that
// replays the level and one that goes on to the next. The stored level moves on, and the level
// keeps its best stars, as the panel opens; "Next level" loads the stored level behind the fade.
#include <string_view>
#include <vector>

#include "platform/Image.h"
#include "platform/Tweens.h"
#include "presentation/ResultPanel.h"

namespace game {

class WinPanel : public ResultPanel {
    PLATFORM_COMPONENT(WinPanel)
public:
    platform::Ref<platform::Button> NextLevelButton;
    // One per star a win can earn, in a row: each earned one drops onto its empty place in turn.
    std::vector<platform::Ref<platform::Image>> EarnedStars;
    // Seconds before the first star drops (the panel comes in first), and between two.
    float starsDelay = 0.2f;
    float starsStagger = 0.18f;
    // How far above its place a star starts, in canvas units.
    float starDrop = 90;

    void Initialize(int zombiesCount) override;
    void NextLevel();
    // The first `stars` stars drop in, one after the other, each with its chime; the rest stay empty.
    void PlayStars(int stars);

    bool CallMethod(std::string_view name) override;

protected:
    void WireControls() override;

private:
    std::vector<platform::TweenId> _starTweens;
    std::vector<platform::Vector2> _starHomes;
};

}  // namespace game
