/*
 * Steps a three-phase fade and asks the engine for the new scene once the cover is complete. Start
 * sets the target and phase, OnInput turns elapsed time into coverage, and OnRender paints that
 * coverage. When the engine has no such system, LoadWithFade loads the scene directly.
 */
#include "platform/SceneTransition.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Format.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Time.h"

namespace platform {

void SceneTransition::LoadWithFade(int sceneIndex, float seconds, Color color) {
    Engine* e = Engine::Current();
    if (!e) return;
    if (auto* t = e->GetSystem<SceneTransition>()) {
        t->Start(sceneIndex, seconds, color);
    } else {
        Log::Info("scene: loading " + std::to_string(sceneIndex) + " (no fade available)");
        e->LoadScene(sceneIndex);
    }
}

void SceneTransition::Start(int sceneIndex, float seconds, Color color) {
    Log::Info("scene: loading " + std::to_string(sceneIndex) + " behind a " + FormatFloat(seconds) +
              " s fade");
    _target = sceneIndex;
    _seconds = std::max(0.f, seconds);
    _color = color;
    // A start during a fade-in carries on from the present cover: at coverage 0.4 and 0.5 s,
    // elapsed becomes 0.2, so the screen does not jump back to clear.
    _elapsed = _phase == Phase::Out ? _elapsed : _coverage * _seconds;
    _phase = Phase::Out;
    // Zero length is handled here because OnInput divides by _seconds.
    if (_seconds == 0) {
        Engine::Current()->LoadScene(_target);
        _phase = Phase::Idle;
        _coverage = 0;
    }
}

void SceneTransition::OnInput() {
    // Advanced before the engine's pending-load step, so the load happens under full cover.
    if (_phase == Phase::Idle) return;
    _elapsed += Time::unscaledDeltaTime();
    if (_phase == Phase::Out) {
        _coverage = std::min(1.f, _elapsed / _seconds);
        if (_elapsed >= _seconds) {
            Engine::Current()->LoadScene(_target);
            _phase = Phase::In;
            // The overshoot is dropped, so the fade-in begins from full cover.
            _elapsed = 0;
        }
    } else {
        _coverage = std::max(0.f, 1.f - _elapsed / _seconds);
        if (_elapsed >= _seconds) {
            _phase = Phase::Idle;
            _coverage = 0;
        }
    }
}

void SceneTransition::OnRender() {
    if (_coverage <= 0) return;
    if (Graphics* g = Graphics::Current()) g->FillScreen(FadeColor());
}

}  // namespace platform
