#include "presentation/BattleClock.h"

#include "platform/Time.h"

namespace game {

using platform::Time;

bool BattleClock::Paused() {
    const BattleClock* clock = Instance();
    return clock && clock->_paused;
}

void BattleClock::OnCreate() {
    Singleton::OnCreate();
    // Whatever the last scene left behind (a pause, 2x), a level begins at normal speed.
    Time::SetTimeScale(1);
}

void BattleClock::Pause() {
    if (_paused) return;
    _paused = true;
    _resumeScale = Time::timeScale();
    Time::SetTimeScale(0);
}

void BattleClock::Resume() {
    if (!_paused) return;
    _paused = false;
    Time::SetTimeScale(_resumeScale);
}

void BattleClock::SetFast(bool fast) {
    _fast = fast;
    const float scale = fast ? FastScale : 1.f;
    if (_paused)
        _resumeScale = scale;
    else
        Time::SetTimeScale(scale);
}

}  // namespace game
