#pragma once
// The battle's clock: the pause and the 2x speed, both through the global time scale. A pause stops
// the clock (scale 0) and remembers the scale it stopped, which Resume brings back, so a pause over 2x
// speed goes on at 2x. Every level starts at normal speed, and the speed is never stored.
//
// While paused the field takes no pointer: the castle, the troop being carried and the card being
// dragged let go of a press held into the pause (they ask Paused() every frame).
#include "core/Singleton.h"

namespace game {

class BattleClock : public Singleton<BattleClock> {
    PLATFORM_COMPONENT(BattleClock)
public:
    static constexpr float FastScale = 2;

    // True while the scene's clock is paused; false without one.
    static bool Paused();

    bool IsPaused() const { return _paused; }
    void Pause();   // nothing when already paused
    void Resume();  // nothing when not paused
    bool IsFast() const { return _fast; }
    // 2x or 1x; while paused, the scale the resume brings back.
    void SetFast(bool fast);

protected:
    void OnCreate() override;

private:
    bool _paused = false;
    bool _fast = false;
    float _resumeScale = 1;
};

}  // namespace game
