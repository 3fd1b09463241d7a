#pragma once
// The autoplay player. It plays the whole game with one finger, as a person does: every press,
// move and release goes through the engine's input where the control or the troop is drawn, and
// it only reads the game to decide (where the zombies are, which controls show, meat and prices).
// It starts battles and the tutorial, reads and taps away first-time hints, holds and sweeps the castle under
// the thickest zombies, drags affordable cards onto free cells, merges troops of a kind, picks the offer's
// best card (or shuffles a poor offer), buys upgrades on the start screen, and goes on to the next level
// after a win or tries again after a loss. It writes one summary line per finished battle.
//
// With --idle it only presses what starts a battle (BATTLE!, the tutorial's control) or closes a
// first-time hint, and otherwise leaves the game alone: the player who never plays, whose every battle must
// still end. After a loss it taps Try again, so --battles N plays N of them.
#include "Options.h"
#include "platform/Engine.h"
#include "platform/Input.h"

namespace app {

// Each frame, right after the real input events.
void AutoplayFrame(platform::Engine& engine, const Options& o, platform::Input& input);
// True once the battles --battles asked for have been played.
bool AutoplayWantsQuit();
// At exit: the summary line of the battle under way, if it has not been written.
void AutoplayFinish(platform::Engine& engine);

}  // namespace app
