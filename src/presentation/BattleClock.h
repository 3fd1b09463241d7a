#pragma once
// The battle's clock: the pause, the 2x speed, the wait while the player chooses between waves and
// the one while a first-time hint is read, all through the global time scale. A pause, a choice or a
// hint stops the clock (scale 0); when none holds it any more it runs again at the speed chosen, so a
// pause over 2x speed goes on at 2x. Every
// level starts at normal speed, and the speed is never stored.
//
// While the clock stands the field takes no pointer: the castle, the troop being carried and the card
// being dragged let go of a press held into it (they ask Paused() every frame).
#include "core/Interfaces.h"
#include "core/Singleton.h"

namespace game {

class BattleClock : public Singleton<BattleClock>, public IBattleClock {
    PLATFORM_COMPONENT(BattleClock)
public:
    static constexpr float FastScale = 2;

    // True while the scene's clock stands (paused, or held for a choice); false without one.
    static bool Paused();

    bool IsPaused() const { return _paused; }
    void Pause();   // nothing when already paused
    void Resume();  // nothing when not paused
    // The between-wave offer is open: nothing moves, no meat, no damage until a card is picked.
    void HoldForChoice(bool held) override;
    bool IsHeld() const { return _held; }
    // A first-time hint is up: the battle waits for the tap that closes it.
    void HoldForHint(bool held);
    bool IsHeldForHint() const { return _hint; }
    bool IsFast() const { return _fast; }
    // 2x or 1x; while the clock stands, the speed it goes on at.
    void SetFast(bool fast);

protected:
    void OnCreate() override;

private:
    void Apply() const;

    bool _paused = false;
    bool _held = false;
    bool _hint = false;
    bool _fast = false;
};

}  // namespace game
