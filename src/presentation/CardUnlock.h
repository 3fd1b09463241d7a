#pragma once
// The moment a troop card is unlocked: on the start panel of the level that brings it, the first
// time that level is played, the new card rises into a glow with its name and what it does, over a
// veil, until "Got it!" closes it; the card in the card bar then pops. Kept in the store (the key
// names the card), so it is shown once.
#include <string>
#include <string_view>

#include "platform/Animator.h"
#include "platform/Button.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/RectTransform.h"
#include "platform/Ref.h"
#include "platform/Tweens.h"

namespace game {

class CardUnlock : public platform::Component {
    PLATFORM_COMPONENT(CardUnlock)
public:
    platform::Ref<platform::GameObject> panel;  // the veil and what is on it
    platform::Ref<platform::Button> button;
    platform::Ref<platform::RectTransform> card;  // rises into place
    platform::Ref<platform::Image> glow;
    platform::Ref<platform::Animator> barCard;  // the card in the bar, which pops once it is closed
    std::string storeKey;
    float rise = 300;

    static std::string KeyFor(std::string_view unit) { return "UnlockShown_" + std::string(unit); }
    bool Showing() const;
    // Shows the moment unless the store says it was shown; the store keeps it from now on.
    void Show();
    void Close();

protected:
    void OnStart() override;

private:
    bool _wired = false;
    platform::Vector2 _home{0, 0};
    bool _homeKnown = false;
};

}  // namespace game
