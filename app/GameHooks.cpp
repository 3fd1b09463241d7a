#include "GameHooks.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "content/BattleContent.h"
#include "content/GameContent.h"
#include "core/CanvasData.h"
#include "core/GameManager.h"
#include "core/TutorialManager.h"
#include "deployment/TroopLoader.h"
#include "platform/Format.h"
#include "platform/SettingsStore.h"
#include "platform/Time.h"
#include "units/CannonAnimEvents.h"
#include "units/CastleHandler.h"
#include "units/CharacterHandler.h"
#include "waves/GateMultiplier.h"
#include "waves/WaveManager.h"

using namespace platform;

namespace app {

namespace {

// The hold driver: a finger that stays down and sweeps slowly across the field.
struct HoldDriver {
    bool pressed = false;
    double sweep = 0;
    double endedAt = -1;
} g_hold;

Vector2 sweepPoint(double t) {
    const float x = ReferenceWidth * (0.5f + 0.32f * static_cast<float>(std::sin(t * 0.6)));
    return {x, ReferenceHeight * 0.35f};
}

int Meat(game::GameManager* gm) {
    auto* loader = gm ? dynamic_cast<game::TroopLoader*>(gm->TroopsLoader.get()) : nullptr;
    return loader ? loader->MeatCount : 0;
}

// Troops in the battle now: thrown, copied by gates or put down from cards, and not yet fallen.
int TroopsOnField(const game::GameManager& gm) {
    int n = 0;
    for (const auto& troop : gm.activePlayers)
        if (auto* unit = dynamic_cast<game::CharacterHandler*>(troop.get()); unit && unit->IsCharacterAlive())
            ++n;
    return n;
}

}  // namespace

bool LoadGame(Engine& engine, const std::string& contentDir, const Options& o) {
    // Units, castles and projectiles first: the level files' pools name their templates.
    if (!game::LoadBattleContent(engine, contentDir)) return false;
    if (!game::LoadGameContent(engine, contentDir)) return false;
    if (o.level && !game::SetLevelOverride(*o.level)) return false;
    game::CannonAnimEvents::ResetTotalThrown();
    game::GateMultiplier::ResetTotalCopies();
    return true;
}

void GameFrameBegin(Engine&, const Options& o, Input& input) {
    if (!o.hold) return;
    game::GameManager* gm = game::GameManager::Instance();
    if (!gm) return;
    // Start the battle as the start control would, and pass the first-run tutorial as a player would.
    if (!gm->gameStarted && gm->battleOutcome == 0) {
        if (game::CanvasData* canvas = game::CanvasData::Instance(); canvas && canvas->TutorialShowing()) {
            canvas->OnTutorialPressed();
        } else if (!gm->gameStarted) {
            gm->StartBattle();
        }
    }
    // The finger goes down on the field once the battle runs, not on the start or tutorial panel: a
    // press on the interface does not move the castle.
    if (!g_hold.pressed && !gm->gameStarted) return;
    g_hold.sweep += Time::unscaledDeltaTime();
    Vector2 p = sweepPoint(g_hold.sweep);
    // Injected after this frame's events through the input system's hook.
    if (!g_hold.pressed) {
        input.InjectPointerDown(p);
        g_hold.pressed = true;
    } else {
        input.InjectPointerMove(p);
    }
    if (gm->battleOutcome != 0 && g_hold.endedAt < 0) g_hold.endedAt = Time::unscaledTime();
}

bool GameWantsQuit() {
    // A held run ends a moment after the battle does, so the result panel is in the last frame.
    return g_hold.endedAt >= 0 && Time::unscaledTime() - g_hold.endedAt > 1.0;
}

void PrintSummary(Engine& engine, const Options& o, double seconds) {
    if (o.demo) return;
    game::GameManager* gm = game::GameManager::Instance();
    const char* result = !gm || gm->battleOutcome == 0 ? "none" : gm->battleOutcome > 0 ? "win" : "fail";
    auto castle = [](game::ICastle* held) {
        auto* c = dynamic_cast<game::CastleHandler*>(held);
        if (!c) return std::string("[0,0]");
        return "[" + FormatFloat(c->Health) + "," + FormatFloat(c->MaxHealth) + "]";
    };
    // The wave being played (1-based, 0 before the first) of how many.
    const game::WaveManager* waves = engine.ActiveScene().FindObjectOfType<game::WaveManager>(true);
    const std::string wave =
        waves ? "[" + std::to_string(waves->WavesStarted()) + "," + std::to_string(waves->WavesCount()) + "]"
              : std::string("[0,0]");
    std::string line = "{\"level\":" + std::to_string(engine.ActiveSceneIndex()) + ",\"result\":\"" + result +
                       "\",\"seconds\":" + FormatFixed(seconds, 2) +
                       ",\"kills\":" + std::to_string(gm ? gm->netZombiesKilled : 0) +
                       ",\"coins\":" + FormatFloat(SettingsStore::Current().GetFloat("CoinsCurrent", 0)) +
                       ",\"troopsThrown\":" + std::to_string(game::CannonAnimEvents::TotalThrown()) +
                       ",\"gateCopies\":" + std::to_string(game::GateMultiplier::TotalCopies()) +
                       ",\"wave\":" + wave +
                       ",\"wavesCleared\":" + std::to_string(waves ? waves->WavesCleared() : 0) +
                       ",\"meat\":" + std::to_string(Meat(gm)) +
                       ",\"troopsOnField\":" + std::to_string(gm ? TroopsOnField(*gm) : 0) +
                       ",\"playerCastle\":" + (gm ? castle(gm->castleHandler) : "[0,0]") +
                       ",\"enemyCastle\":" + (gm ? castle(gm->enemyCastle) : "[0,0]") + "}";
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace app
