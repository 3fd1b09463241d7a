#pragma once
// Loading a scene behind a colour fade: the screen fades to the colour over `seconds`, the scene
// loads, then the colour fades away over `seconds` again. Runs on unscaled time, so a paused game
// still changes scene.
#include "platform/Color.h"
#include "platform/System.h"

namespace platform {

class SceneTransition final : public System {
public:
    SceneTransition() : System(100) {}

    static void LoadWithFade(int sceneIndex, float seconds, Color color);
    void Start(int sceneIndex, float seconds, Color color);
    bool Busy() const { return _phase != Phase::Idle; }
    // 0 = clear, 1 = fully covered.
    float Coverage() const { return _coverage; }
    Color FadeColor() const { return _color.WithAlpha(_color.a * _coverage); }

    void OnInput() override;
    void OnRender() override;

private:
    enum class Phase { Idle, Out, In };
    Phase _phase = Phase::Idle;
    int _target = -1;
    float _seconds = 0;
    float _elapsed = 0;
    float _coverage = 0;
    Color _color;
};

}  // namespace platform
