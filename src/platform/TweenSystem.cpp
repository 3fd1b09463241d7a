#include "platform/TweenSystem.h"

namespace platform {

TweenSystem::TweenSystem() : System(0) {
    Tweens::SetCurrent(&tweens);
}

TweenSystem::~TweenSystem() {
    tweens.Clear();
    Tweens::SetCurrent(nullptr);
}

void TweenSystem::OnTweens(float dt, float unscaledDt) {
    tweens.Update(dt, unscaledDt);
}

// Tweens hold callbacks into the old scene's objects; their alive checks would catch it, but a
// clean slate is cheaper and clearer.
void TweenSystem::OnSceneUnloading(Scene&) {
    tweens.Clear();
}

}  // namespace platform
