#pragma once
// Where the driver meets the game: content loading, the hold driver and the summary line.
#include <string>

#include "Options.h"
#include "platform/Button.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Vector.h"

namespace app {

bool LoadGame(platform::Engine& engine, const std::string& contentDir, const Options& o);
// Each frame, right after the real input events: the hold driver injects its finger here.
void GameFrameBegin(platform::Engine& engine, const Options& o, platform::Input& input);
bool GameWantsQuit(const Options& o);
// The centre, on the reference canvas, of the control the game waits for a press on (start, the
// tutorial's control, an offer card), when a press there would land on it.
bool WaitingControlCentre(platform::Vector2& centre);
void PrintSummary(platform::Engine& engine, const Options& o, double seconds);

// The counters a summary line reports, as they stand now. A line reports their change since `since`:
// the whole run, or one battle.
struct SummaryCounts {
    int troopsThrown = 0, gateCopies = 0, powerupsBought = 0, upgradesBought = 0;
    int castlePowerupsBought = 0, castleUpgradesBought = 0;
    float coinsEarned = 0;
};
SummaryCounts CountsNow();
std::string SummaryLine(platform::Engine& engine, double seconds, const SummaryCounts& since);

// True when a press at `point` lands on `control`, not on something drawn over it.
bool PressLandsOn(const platform::Button& control, platform::Vector2 point);

}  // namespace app
