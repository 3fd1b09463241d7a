#include "presentation/Bonus.h"

#include <cmath>
#include <random>

#include "platform/CanvasGroup.h"
#include "platform/Format.h"
#include "platform/RectTransform.h"

namespace game {

void Bonus::playbonus(const platform::Vector3& worldpos, float value) {
    // A cosmetic spread: its own generator, so it never shifts the game's random sequence.
    static std::minstd_rand spread(0x5eed);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    // Uniform inside the circle: the radius goes with the square root.
    const float a = 6.2831853f * unit(spread);
    const float r = SpreadRadius * std::sqrt(unit(spread));
    playbonus(worldpos + platform::Vector3(r * std::cos(a), r * std::sin(a), 0), value, true);
}

void Bonus::playbonus(const platform::Vector3& worldpos, float value, bool /*norandom*/) {
    platform::Camera* cam = main ? main.get() : platform::Camera::main();
    platform::GameObject* root = parent.get();
    if (!root) return;
    const platform::Vector3 screen = cam ? cam->WorldToScreenPoint(worldpos) : worldpos;
    auto* rect = root->GetComponent<platform::RectTransform>();
    if (rect) rect->SetPivotPosition({screen.x, screen.y});
    if (bonustext) bonustext->text = platform::Joined({"+", platform::FormatFloat(value), "$"});
    if (bonusanimator) bonusanimator->SetTrigger("Float");

    platform::Tweens& tweens = platform::Tweens::Current();
    tweens.Kill(_tween);  // a label still showing is taken over by the newer bonus
    _tween = platform::NoTween;
    root->SetActive(true);
    auto* group = root->GetComponent<platform::CanvasGroup>();
    if (group) group->alpha = 1;
    if (lifetime <= 0 || !rect) return;
    platform::Ref<platform::GameObject> alive = root;
    platform::Ref<platform::RectTransform> r = rect;
    platform::Ref<platform::CanvasGroup> g = group;
    const platform::Vector2 start = rect->anchoredPosition;
    const float up = rise;
    platform::TweenOptions opts;
    opts.ease = platform::Ease::Linear;
    opts.alive = [r] { return static_cast<bool>(r); };
    opts.onComplete = [alive] {
        if (alive) alive->SetActive(false);
    };
    _tween = tweens.Float(
        0, 1, lifetime,
        [r, g, start, up](float t) {
            r->anchoredPosition =
                start + platform::Vector2(0, up * platform::EaseValue(platform::Ease::OutQuad, t));
            // Fully readable for most of its life, then gone quickly.
            if (g) g->alpha = 1 - t * t * t;
        },
        std::move(opts));
}

}  // namespace game
