#pragma once
// Money sprites of the interface that fly from a point to `target` (the coin balance). A fixed set
// is prepared with the scene; a request while every sprite is flying is dropped.
#include <vector>

#include "platform/Camera.h"
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "platform/Vector.h"
#include "pooling/RingQueue.h"

namespace game {

class PlayMoney : public platform::Component {
    PLATFORM_COMPONENT(PlayMoney)
public:
    static constexpr float FlightSeconds = 0.5f;  // at time scale 1

    platform::Ref<platform::GameObject> target;
    platform::Ref<platform::Camera> maincamera;
    std::vector<platform::Ref<platform::GameObject>> moneysprites;
    RingQueue<platform::Ref<platform::GameObject>> MoneySpritesQueue;

    // From `position` (a world point when `isworldpos`, else a screen point) to where `target` is
    // now; a later move of the target is not followed.
    void Playmoney(const platform::Vector3& position, bool isworldpos);
    // The flight time at the current time scale: longer when the game runs faster, none at 0.
    static float FlightDuration();

protected:
    void OnCreate() override;
    void OnStart() override;
};

}  // namespace game
