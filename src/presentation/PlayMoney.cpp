/*
 * Recycles a fixed set of sprites through a queue of idle ones. Start hides and queues them, a
 * request takes the front one and tweens it towards the target, and the tween's completion hides
 * it and queues it again. Requests made before start find an empty queue and do nothing.
 */
#include "presentation/PlayMoney.h"

#include "platform/RectTransform.h"
#include "platform/Time.h"
#include "platform/Tweens.h"

namespace game {

float PlayMoney::FlightDuration() {
    // At time scale 2 this gives 0.5 x 2 = 1.
    return FlightSeconds * platform::Time::timeScale();
}

void PlayMoney::OnCreate() {
    maincamera = platform::Camera::main();
}

void PlayMoney::OnStart() {
    MoneySpritesQueue.clear();
    for (const auto& s : moneysprites) {
        if (!s) continue;
        MoneySpritesQueue.push_back(s);
        s->SetActive(false);
    }
}

void PlayMoney::Playmoney(const platform::Vector3& position, bool isworldpos) {
    while (!MoneySpritesQueue.empty() && !MoneySpritesQueue.front()) MoneySpritesQueue.pop_front();
    if (MoneySpritesQueue.empty()) return;
    platform::Ref<platform::GameObject> sprite = MoneySpritesQueue.front();
    // A flying sprite stays out of the queue, so a second request cannot take it in mid-flight.
    MoneySpritesQueue.pop_front();
    sprite->SetActive(true);

    platform::Camera* cam = maincamera ? maincamera.get() : platform::Camera::main();
    // Without a camera a world point is used unconverted.
    const platform::Vector3 start = isworldpos && cam ? cam->WorldToScreenPoint(position) : position;
    auto* rect = sprite->GetComponent<platform::RectTransform>();
    auto* targetRect = target ? target->GetComponent<platform::RectTransform>() : nullptr;
    const platform::Vector2 from(start.x, start.y);
    if (rect) rect->SetPivotPosition(from);
    // With no target the sprite stays where it appeared until the flight time is over.
    const platform::Vector2 to = targetRect ? targetRect->PivotPosition() : from;

    platform::Ref<PlayMoney> self = this;
    platform::Ref<platform::RectTransform> r = rect;
    platform::TweenOptions opts;
    opts.ease = platform::Ease::OutCirc;
    opts.alive = [sprite] { return static_cast<bool>(sprite); };
    opts.onComplete = [self, sprite] {
        sprite->SetActive(false);
        // The component may be gone by the time the flight ends, so it is checked before its queue
        // is touched.
        if (self) self->MoneySpritesQueue.push_back(sprite);
    };
    platform::Tweens::Current().Vec2(
        from, to, FlightDuration(),
        [r](platform::Vector2 p) {
            if (r) r->SetPivotPosition(p);
        },
        std::move(opts));
}

}  // namespace game
