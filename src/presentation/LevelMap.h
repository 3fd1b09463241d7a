#pragma once
// The level map: the campaign's levels in order along a path over the chapters' art, each won one
// with its best stars, the next one open and those after it locked, and at the end of the path the
// loop that follows the last level. A won level replays from it; the next one plays as "Next level"
// would; a locked one answers a tap with a no. It opens over the start panel or the win panel,
// plays the map's theme, and goes back to the panel it came from with the level's own theme.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Animator.h"
#include "platform/Button.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Ref.h"
#include "platform/Text.h"
#include "platform/Tweens.h"

namespace game {

class LevelMap : public platform::Component {
    PLATFORM_COMPONENT(LevelMap)
public:
    struct Node {
        int level = 0;  // 0: the loop after the last level
        platform::Ref<platform::Button> button;
        platform::Ref<platform::Image> face;
        platform::Ref<platform::Text> number;
        platform::Ref<platform::Image> lock;
        platform::Ref<platform::Image> glow;  // around the next level to play
        platform::Ref<platform::Animator> shudder;
        std::vector<platform::Ref<platform::Image>> stars;
    };
    enum class State { Won, Next, Locked };

    std::vector<Node> nodes;
    platform::Ref<platform::GameObject> screen;  // what opens and closes
    platform::Ref<platform::Button> BackButton;
    std::string wonSprite, nextSprite, lockedSprite, starOn, starOff;

    bool IsOpen() const;
    // Shows the map over `from`, which is hidden until the map closes.
    void Open(platform::GameObject* from);
    void Close();
    // Each node's look from the store: won with its stars, next, or locked.
    void Refresh();
    static State StateOf(int level);
    // A tap on a node: plays a won or the next level, says no for a locked one.
    void Choose(int level);

    bool CallMethod(std::string_view name) override;

private:
    // The controls are wired when the map first opens: the builder fills them in after creation.
    void Wire();
    bool _wired = false;
    bool _leaving = false;
    platform::Ref<platform::GameObject> _from;
    platform::TweenId _glow = platform::NoTween;
};

}  // namespace game
