/*
 * Keeps three independent reasons to stand still and one chosen speed; each setter ends in Apply,
 * which derives the global time scale from all four flags.
 */
#include "presentation/BattleClock.h"

#include "platform/Time.h"

namespace game {

using platform::Time;

bool BattleClock::Paused() {
    const BattleClock* clock = Instance();
    return clock && (clock->_paused || clock->_held || clock->_hint);
}

void BattleClock::OnCreate() {
    Singleton::OnCreate();
    // Whatever the last scene left behind (a pause, 2x), a level begins at normal speed.
    Time::SetTimeScale(1);
}

void BattleClock::Apply() const {
    // Standing still wins over speed: with _paused and _held both set, Resume leaves the scale at
    // 0 until the choice is released too.
    Time::SetTimeScale(_paused || _held || _hint ? 0.f : _fast ? FastScale : 1.f);
}

void BattleClock::Pause() {
    if (_paused) return;
    _paused = true;
    Apply();
}

void BattleClock::Resume() {
    if (!_paused) return;
    _paused = false;
    Apply();
}

void BattleClock::HoldForChoice(bool held) {
    if (_held == held) return;
    _held = held;
    Apply();
}

void BattleClock::HoldForHint(bool held) {
    if (_hint == held) return;
    _hint = held;
    Apply();
}

void BattleClock::SetFast(bool fast) {
    _fast = fast;
    Apply();
}

}  // namespace game
