/*
 * Shows a screen of level nodes and turns a tap into a level start. Open wires the controls once,
 * hides the calling panel and has Refresh paint the nodes before the screen appears; Close shows
 * that panel again and brings back the level's music. Looks and taps both go through StateOf,
 * which asks init, so the map keeps no progress of its own. Once Choose has started a level,
 * _leaving makes later taps and Close do nothing.
 */
#include "presentation/LevelMap.h"

#include <string>

#include "core/Campaign.h"
#include "core/SayNo.h"
#include "core/init.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "presentation/audiomanager.h"

namespace game {

namespace {
constexpr float GlowSeconds = 0.7f;
}

void LevelMap::Wire() {
    // A second pass would add the listeners again, and one tap would then call Choose twice.
    if (_wired) return;
    _wired = true;
    if (BackButton) BackButton->onClick.Add<&LevelMap::Close>(this);
    for (const Node& n : nodes) {
        if (!n.button) continue;
        const int level = n.level;
        platform::Ref<LevelMap> self(this);
        n.button->onClick.AddListener(
            [self, level] {
                if (self) self->Choose(level);
            },
            this);
        // Refresh makes a locked node's button non-interactable, so both events lead to Choose,
        // which decides by the state it reads itself.
        n.button->onRefused.AddListener(
            [self, level] {
                if (self) self->Choose(level);
            },
            this);
    }
}

bool LevelMap::IsOpen() const {
    return screen && screen->activeInHierarchy();
}

void LevelMap::Open(platform::GameObject* from) {
    Wire();
    // An open map returns here, so _from keeps the panel that Close must show again.
    if (!screen || IsOpen()) return;
    _from = from;
    if (from) from->SetActive(false);
    Refresh();
    screen->SetActive(true);
    audiomanager::PlayMapMusic();
}

void LevelMap::Close() {
    if (!IsOpen() || _leaving) return;
    platform::Audio::Current().PlayOneShot("button");
    screen->SetActive(false);
    if (_from) _from->SetActive(true);
    _from = nullptr;
    platform::Tweens::Current().Kill(_glow);
    _glow = platform::NoTween;
    if (audiomanager* audio = audiomanager::Instance()) audio->PlayBackgroundSound();
}

LevelMap::State LevelMap::StateOf(int level) {
    // Level 0 is settled here and is never Won: the loop is Next while NextOpen() gives 0,
    // otherwise Locked.
    if (level == 0) return init::NextOpen() == 0 ? State::Next : State::Locked;
    if (level == init::NextOpen()) return State::Next;
    return init::Won(level) ? State::Won : State::Locked;
}

void LevelMap::Refresh() {
    platform::Tweens& tweens = platform::Tweens::Current();
    // The old glow tween loops without end, so it is stopped before a new one can write the same
    // alpha.
    tweens.Kill(_glow);
    _glow = platform::NoTween;
    for (const Node& n : nodes) {
        const State state = StateOf(n.level);
        if (n.face)
            n.face->sprite = state == State::Won    ? wonSprite
                             : state == State::Next ? nextSprite
                                                    : lockedSprite;
        if (n.button) n.button->interactable = state != State::Locked;
        if (n.lock) n.lock->gameObject()->SetActive(state == State::Locked);
        if (n.number) {
            // The loop's node shows the number the next loop level will have.
            if (n.level == 0)
                n.number->text = state == State::Next ? std::to_string(init::leveltoshow()) : "";
            n.number->gameObject()->SetActive(state != State::Locked);
        }
        const int best = state == State::Won ? BestStars(n.level) : 0;
        for (std::size_t i = 0; i < n.stars.size(); ++i) {
            if (!n.stars[i]) continue;
            n.stars[i]->gameObject()->SetActive(state == State::Won);
            // With a best of 2, images 0 and 1 get starOn and the rest starOff.
            n.stars[i]->sprite = static_cast<int>(i) < best ? starOn : starOff;
        }
        if (n.glow) {
            n.glow->gameObject()->SetActive(state == State::Next);
            if (state == State::Next) {
                // A slow breath of light around the level to play: faded, never scaled.
                platform::Ref<platform::Image> glow = n.glow;
                platform::TweenOptions opts;
                opts.ease = platform::Ease::InOutSine;
                opts.unscaled = true;
                opts.loops = -1;
                opts.yoyo = true;
                opts.alive = [glow] { return static_cast<bool>(glow); };
                // One id is enough while no level has two nodes, since StateOf gives Next to a
                // single level number.
                _glow = tweens.Float(
                    0.25f, 1, GlowSeconds,
                    [glow](float a) {
                        if (glow) glow->color.a = a;
                    },
                    opts);
            }
        }
    }
}

void LevelMap::Choose(int level) {
    if (_leaving) return;
    const Node* node = nullptr;
    for (const Node& n : nodes)
        if (n.level == level) node = &n;
    if (StateOf(level) == State::Locked) {
        SayNo(node ? node->shudder.get() : nullptr);
        return;
    }
    init* start = init::instance();
    if (!start) return;
    platform::Audio::Current().PlayOneShot("button");
    // Set before the call so a second tap can't start another level; PlayLevel returning false
    // clears it and the map stays usable.
    _leaving = true;
    if (level == 0)
        start->ContinueToStoredLevel();
    else if (!start->PlayLevel(level))
        _leaving = false;
}

bool LevelMap::CallMethod(std::string_view name) {
    if (name == "Close") return Close(), true;
    return Component::CallMethod(name);
}

}  // namespace game
