/*
 * Shows an unlock panel once per store key, tried when the component starts. Show records the key,
 * reveals the panel and starts two tweens, one lifting the card and one pulsing the glow. The
 * button then calls Close, which hides the panel and triggers the bar card's pop.
 */
#include "presentation/CardUnlock.h"

#include <algorithm>

#include "platform/Audio.h"
#include "platform/SettingsStore.h"

namespace game {

namespace {
constexpr float RiseSeconds = 0.55f;
constexpr float GlowSeconds = 0.8f;
}  // namespace

void CardUnlock::OnStart() {
    Show();
}

bool CardUnlock::Showing() const {
    return panel && panel->activeInHierarchy();
}

void CardUnlock::Show() {
    platform::SettingsStore& store = platform::SettingsStore::Current();
    if (!panel || storeKey.empty() || store.GetInt(storeKey, 0) != 0) return;
    // Written before anything is shown, so a panel left without pressing the button does not come
    // back.
    store.SetInt(storeKey, 1);
    if (!_wired && button) {
        _wired = true;
        button->onClick.Add<&CardUnlock::Close>(this);
    }
    panel->SetActive(true);
    platform::Audio::Current().PlayOneShot("unlock");
    platform::Tweens& tweens = platform::Tweens::Current();
    if (platform::RectTransform* rt = card.get()) {
        if (!_homeKnown) _home = rt->anchoredPosition, _homeKnown = true;
        const platform::Vector2 home = _home;
        const float drop = rise;
        rt->anchoredPosition = {home.x, home.y - drop};
        platform::Ref<platform::RectTransform> target = rt;
        platform::TweenOptions opts;
        opts.ease = platform::Ease::OutBack;
        opts.unscaled = true;
        opts.alive = [target] { return static_cast<bool>(target); };
        // Moved, never scaled: the card's rasters stay those made at load.
        tweens.Float(
            0, 1, RiseSeconds,
            [target, home, drop](float t) {
                // With rise at 300 the card starts 300 below home and is 150 below at t = 0.5;
                // OutBack passes 1 before settling, so the card briefly overshoots upward.
                if (target) target->anchoredPosition = {home.x, home.y - drop * (1 - t)};
            },
            opts);
    }
    if (platform::Image* g = glow.get()) {
        platform::Ref<platform::Image> target = g;
        platform::TweenOptions opts;
        opts.ease = platform::Ease::InOutSine;
        opts.unscaled = true;
        // The pulse has no end of its own, so `alive` below turns false once the glow is no longer
        // active in the hierarchy.
        opts.loops = -1;
        opts.yoyo = true;
        opts.alive = [target] { return target && target->gameObject()->activeInHierarchy(); };
        tweens.Float(
            0.35f, 1, GlowSeconds,
            [target](float a) {
                if (target) target->color.a = a;
            },
            opts);
    }
}

void CardUnlock::Close() {
    if (!Showing()) return;
    platform::Audio::Current().PlayOneShot("button");
    panel->SetActive(false);
    if (barCard) barCard->SetTrigger("Pop");
}

}  // namespace game
