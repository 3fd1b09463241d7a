/*
 * Adds the win's stars and the way onward to the shared result panel. Initialize first stores the
 * win, then lets the base class fill and open the panel, and last starts the star drops. PlayStars
 * can run again: it ends its earlier tweens and starts from remembered resting places. NextLevel
 * relies on the win having been stored already and shares the base class's single press with the
 * reload control.
 */
#include "presentation/WinPanel.h"

#include <algorithm>
#include <string>

#include "core/GameManager.h"
#include "core/init.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/RectTransform.h"

namespace game {

void WinPanel::WireControls() {
    // The base call hooks up the reload button. ResultPanel::Initialize runs this override once,
    // so handlers are not added twice.
    ResultPanel::WireControls();
    if (NextLevelButton) NextLevelButton->onClick.Add<&WinPanel::NextLevel>(this);
}

void WinPanel::Initialize(int zombiesCount) {
    const GameManager* gm = GameManager::Instance();
    const int stars = gm ? gm->starsEarned : 0;
    // Stored now, not on "Next level": a player who closes the game on this panel keeps the win.
    if (init* start = init::instance())
        if (platform::Engine* e = platform::Engine::Current()) start->StoreWin(e->ActiveSceneIndex(), stars);
    ResultPanel::Initialize(zombiesCount);
    PlayStars(stars);
}

void WinPanel::PlayStars(int stars) {
    platform::Tweens& tweens = platform::Tweens::Current();
    // Earlier tweens end before the stars are reset, so none of them keeps moving a star
    // afterwards.
    for (platform::TweenId id : _starTweens) tweens.Kill(id, true);
    _starTweens.clear();
    // Resting places are read once, before a drop has moved anything; reading them later could
    // catch a star in mid-air. A missing star still gets an entry, which keeps both lists in step
    // by index, so EarnedStars must not grow after the first call.
    if (_starHomes.empty())
        for (const auto& star : EarnedStars) {
            const auto* rt = star ? star->GetComponent<platform::RectTransform>() : nullptr;
            _starHomes.push_back(rt ? rt->anchoredPosition : platform::Vector2{0, 0});
        }
    for (std::size_t i = 0; i < EarnedStars.size(); ++i) {
        platform::Image* star = EarnedStars[i].get();
        auto* rt = star ? star->GetComponent<platform::RectTransform>() : nullptr;
        if (!rt) continue;
        const platform::Vector2 home = _starHomes[i];
        rt->anchoredPosition = home;
        // Hides every star that has a rectangle, including the unearned ones skipped by the next
        // line.
        star->color.a = 0;
        if (static_cast<int>(i) >= stars) continue;
        // Moved and faded, never scaled: the star's raster stays the one made at load.
        platform::Ref<platform::Image> target = star;
        platform::TweenOptions opts;
        opts.ease = platform::Ease::OutBack;
        // With the default timings the stars start at 0.2, 0.38 and 0.56 seconds.
        opts.delay = starsDelay + starsStagger * static_cast<float>(i);
        opts.unscaled = true;
        opts.alive = [target] { return static_cast<bool>(target); };
        const std::string chime = "star" + std::to_string(i + 1);
        opts.onComplete = [chime] { platform::Audio::Current().PlayOneShot(chime); };
        const float drop = starDrop;
        _starTweens.push_back(tweens.Float(
            0, 1, 0.32f,
            [target, home, drop](float t) {
                if (!target) return;
                // Full opacity comes at t = 0.5, when a star with a drop of 90 is still 45 units
                // up. OutBack overshoots 1, hence the cap on alpha; at t = 1.1 the star sits 9
                // units below home before it settles.
                target->color.a = std::min(1.f, t * 2);
                if (auto* r = target->GetComponent<platform::RectTransform>())
                    r->anchoredPosition = {home.x, home.y + drop * (1 - t)};
            },
            opts));
    }
}

void WinPanel::NextLevel() {
    if (!TakePress()) return;
    if (init* start = init::instance()) start->ContinueToStoredLevel();
}

bool WinPanel::CallMethod(std::string_view name) {
    if (name == "NextLevel") return NextLevel(), true;
    return ResultPanel::CallMethod(name);
}

}  // namespace game
