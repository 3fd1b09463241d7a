#include "GameHooks.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "Autoplay.h"
#include "content/BattleContent.h"
#include "content/GameContent.h"
#include "core/CanvasData.h"
#include "core/GameManager.h"
#include "core/TutorialManager.h"
#include "deployment/TroopLoader.h"
#include "economy/CoinsManager.h"
#include "economy/PowerUpContainer.h"
#include "economy/PowerupCard.h"
#include "economy/UpgradesButton.h"
#include "hints/FirstTimeHints.h"
#include "platform/Audio.h"
#include "platform/Button.h"
#include "platform/Format.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/RectTransform.h"
#include "platform/SettingsStore.h"
#include "platform/Time.h"
#include "platform/UI.h"
#include "presentation/LevelMap.h"
#include "units/CannonAnimEvents.h"
#include "units/CastleHandler.h"
#include "units/CharacterHandler.h"
#include "waves/GateMultiplier.h"
#include "waves/WaveManager.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

using namespace platform;

namespace app {

namespace {

// The hold driver: a finger that stays down and sweeps slowly across the field, and lifts to tap the
// controls a player must press to go on (start, the tutorial's control, a first-time hint, the
// offer's first card).
// Taps go through the same input a person's finger does, where the control is drawn.
struct HoldDriver {
    bool pressed = false;
    Vector2 at{0, 0};
    double sweep = 0;
    double endedAt = -1;
    int tapStep = 0;  // 0 none; then lift, press, release, a frame each
    Vector2 tapAt{0, 0};
    const Button* waiting = nullptr;  // the control to tap once it has been up a moment
    double waitingSince = 0;
} g_hold;

// The counters as the run began: the run's summary line reports what it added.
SummaryCounts g_runStart;
// When the run's --until moment came (unscaled time), or -1.
double g_untilSince = -1;

// A player reads a panel before pressing, and the offer's cards must have flown in.
constexpr double ReadingTime = 0.8;

Vector2 sweepPoint(double t) {
    const float x = ReferenceWidth * (0.5f + 0.32f * static_cast<float>(std::sin(t * 0.6)));
    return {x, ReferenceHeight * 0.35f};
}

const game::PowerUpContainer* OpenOffer() {
    const game::CanvasData* canvas = game::CanvasData::Instance();
    const auto* offer =
        canvas ? dynamic_cast<const game::PowerUpContainer*>(canvas->powerupContainer.get()) : nullptr;
    return offer && offer->IsOpen() ? offer : nullptr;
}

// The first-time hint up now, if any.
const game::FirstTimeHints* HintUp() {
    const auto* hints = game::FirstTimeHints::Instance();
    return hints && hints->Showing() && hints->catcher ? hints : nullptr;
}

// The control the battle is waiting for a press on, if any; `leaveOffer`: not the offer's cards (a
// run that ends at the offer leaves it open); `leaveHint`: not a first-time hint's.
const Button* ControlToPress(const game::GameManager& gm, bool leaveOffer = false, bool leaveHint = false) {
    // A first-time hint closes at a tap, and nothing else can be pressed while it is up.
    if (const game::FirstTimeHints* hint = HintUp()) return leaveHint ? nullptr : hint->catcher.get();
    const game::CanvasData* canvas = game::CanvasData::Instance();
    if (!canvas || gm.battleOutcome != 0) return nullptr;
    if (!gm.gameStarted) {
        if (canvas->TutorialShowing()) return canvas->tutorialButton.get();
        if (canvas->UnlockShowing()) return canvas->unlockButton.get();
        const Button* start = canvas->StartButton.get();
        return start && start->gameObject()->activeInHierarchy() ? start : nullptr;
    }
    const game::PowerUpContainer* offer = OpenOffer();
    if (!offer || leaveOffer) return nullptr;
    for (const auto& card : offer->powerupCards)
        if (card && card->gameObject()->activeInHierarchy() && card->buyButton) return card->buyButton.get();
    return nullptr;
}

// The level map, open.
bool MapOpen() {
    game::CanvasData* canvas = game::CanvasData::Instance();
    const Button* control = canvas ? canvas->MapButton.get() : nullptr;
    if (!control) return false;
    auto* map = control->gameObject()->scene()->FindObjectOfType<game::LevelMap>(true);
    return map && map->IsOpen();
}

// Taps the start panel's map control once it has been up a moment; the map then stays open.
void TapMapControl(Input& input) {
    static int step = 0;
    static double since = -1;
    game::CanvasData* canvas = game::CanvasData::Instance();
    const Button* control = canvas ? canvas->MapButton.get() : nullptr;
    const auto* rect = control ? control->GetComponent<RectTransform>() : nullptr;
    if (!rect || MapOpen() || !control->gameObject()->activeInHierarchy()) return;
    if (since < 0) since = Time::unscaledTime();
    if (Time::unscaledTime() - since < ReadingTime) return;
    if (step++ % 2 == 0)
        input.InjectPointerDown(rect->Centre());
    else
        input.InjectPointerUp(rect->Centre());
}

// The troop cards the battle deals, by name, as a JSON list.
std::string Deck(game::GameManager* gm) {
    auto* loader = gm ? dynamic_cast<game::TroopLoader*>(gm->TroopsLoader.get()) : nullptr;
    std::string out = "[";
    if (loader && loader->troopsDataHandler)
        for (const game::TroopData& card : loader->troopsDataHandler->allTroopsData)
            out += (out.size() > 1 ? "," : "") + JsonString(card.troopName);
    return out + "]";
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

bool PressLandsOn(const Button& control, Vector2 point) {
    for (GameObject* hit = UISystem::RaycastUI(point); hit;
         hit = hit->transform()->Parent() ? hit->transform()->Parent()->gameObject() : nullptr)
        if (hit == control.gameObject()) return true;
    return false;
}

bool WaitingControlCentre(Vector2& centre) {
    game::GameManager* gm = game::GameManager::Instance();
    const Button* control = gm ? ControlToPress(*gm) : nullptr;
    const auto* rect = control ? control->GetComponent<RectTransform>() : nullptr;
    if (!rect || !PressLandsOn(*control, rect->Centre())) return false;
    centre = rect->Centre();
    return true;
}

bool LoadGame(Engine& engine, const std::string& contentDir, const Options& o) {
    // Units, castles and projectiles first: the level files' pools name their templates.
    if (!game::LoadBattleContent(engine, contentDir)) return false;
    if (!game::LoadGameContent(engine, contentDir)) return false;
    if (o.level && !game::SetLevelOverride(*o.level)) return false;
    game::CannonAnimEvents::ResetTotalThrown();
    game::GateMultiplier::ResetTotalCopies();
    game::PowerupCard::ResetTotalBought();
    game::UpgradesButton::ResetTotalBought();
    g_runStart = CountsNow();
    return true;
}

void GameFrameBegin(Engine& engine, const Options& o, Input& input) {
    if (o.until == "map") return TapMapControl(input);
    if (o.autoplay || o.idle) return AutoplayFrame(engine, o, input);
    if (!o.hold) return;
    game::GameManager* gm = game::GameManager::Instance();
    if (!gm) return;
    if (gm->battleOutcome != 0 && g_hold.endedAt < 0) g_hold.endedAt = Time::unscaledTime();

    switch (g_hold.tapStep) {
        case 1:
            if (g_hold.pressed) input.InjectPointerUp(g_hold.at);
            g_hold.pressed = false;
            g_hold.tapStep = 2;
            return;
        case 2:
            input.InjectPointerDown(g_hold.tapAt);
            g_hold.tapStep = 3;
            return;
        case 3:
            input.InjectPointerUp(g_hold.tapAt);
            g_hold.tapStep = 0;
            g_hold.waiting = nullptr;
            return;
        default:
            break;
    }

    const Button* control = ControlToPress(*gm, o.until == "offer", o.until == "hint");
    if (control != g_hold.waiting) {
        g_hold.waiting = control;
        g_hold.waitingSince = Time::unscaledTime();
    }
    // A card of the offer waits --offer-wait seconds, if given; the battle stands meanwhile.
    const bool offerCard = control && gm->gameStarted && OpenOffer() && !HintUp();
    const double wait = offerCard && o.offerWait ? *o.offerWait : ReadingTime;
    if (control && Time::unscaledTime() - g_hold.waitingSince >= wait) {
        const auto* rect = control->GetComponent<RectTransform>();
        const Vector2 centre = rect ? rect->Centre() : Vector2{0, 0};
        if (rect && PressLandsOn(*control, centre)) {
            g_hold.tapAt = centre;
            g_hold.tapStep = 1;
            return;
        }
    }

    // The finger goes down on the field once the battle runs, not on the start or tutorial panel: a
    // press on the interface does not move the castle.
    if (!g_hold.pressed && !gm->gameStarted) return;
    // The sweep keeps the battle's time: where the finger is does not depend on how long an offer
    // or a pause stood.
    g_hold.sweep += Time::deltaTime();
    g_hold.at = sweepPoint(g_hold.sweep);
    // Injected after this frame's events through the input system's hook.
    if (!g_hold.pressed) {
        input.InjectPointerDown(g_hold.at);
        g_hold.pressed = true;
    } else {
        input.InjectPointerMove(g_hold.at);
    }
}

bool GameWantsQuit(const Options& o) {
    // A held run ends a moment after the battle does, so the result panel is in the last frame.
    if (AutoplayWantsQuit()) return true;
    if (g_hold.endedAt >= 0 && Time::unscaledTime() - g_hold.endedAt > 1.0) return true;
    if (o.until.empty()) return false;
    const game::GameManager* gm = game::GameManager::Instance();
    const bool reached = o.until == "offer"  ? OpenOffer() != nullptr
                         : o.until == "hint" ? HintUp() != nullptr
                         : o.until == "map"  ? MapOpen()
                                             : gm && gm->battleOutcome != 0;
    if (!reached) return false;
    if (g_untilSince < 0) g_untilSince = Time::unscaledTime();
    // A moment on, so the panel has come in and the last frame shows it.
    return Time::unscaledTime() - g_untilSince > 1.0;
}

SummaryCounts CountsNow() {
    SummaryCounts c;
    c.troopsThrown = game::CannonAnimEvents::TotalThrown();
    c.gateCopies = game::GateMultiplier::TotalCopies();
    c.powerupsBought = game::PowerupCard::TotalBought();
    c.upgradesBought = game::UpgradesButton::TotalBought();
    c.castlePowerupsBought = game::PowerupCard::BoughtOf(game::UpgradeType::CastleMaxHealth) +
                             game::PowerupCard::BoughtOf(game::UpgradeType::CastleHeal);
    c.castleUpgradesBought = game::UpgradesButton::BoughtOf(game::UpgradeType::CastleHealth);
    c.coinsEarned = game::CoinsManager::MoneyMadeTillnow();
    return c;
}

std::string SummaryLine(Engine& engine, double seconds, const SummaryCounts& since) {
    game::GameManager* gm = game::GameManager::Instance();
    const char* result = !gm || gm->battleOutcome == 0 ? "none" : gm->battleOutcome > 0 ? "win" : "fail";
    auto castle = [](game::ICastle* held) {
        auto* c = dynamic_cast<game::CastleHandler*>(held);
        if (!c) return std::string("[0,0]");
        return Joined({"[", FormatFloat(c->Health), ",", FormatFloat(c->MaxHealth), "]"});
    };
    // The wave being played (1-based, 0 before the first) of how many.
    const game::WaveManager* waves = engine.ActiveScene().FindObjectOfType<game::WaveManager>(true);
    const std::string wave = waves ? Joined({"[", std::to_string(waves->WavesStarted()), ",",
                                             std::to_string(waves->WavesCount()), "]"})
                                   : std::string("[0,0]");
    const SummaryCounts now = CountsNow();
    const auto* player = gm ? dynamic_cast<const game::CastleHandler*>(gm->castleHandler.get()) : nullptr;
    // What decided the battle, once something has.
    auto endedBy = [](game::BattleEnd why) {
        return why == game::BattleEnd::None ? std::string("null") : "\"" + std::string(NameOf(why)) + "\"";
    };
    return "{\"level\":" + std::to_string(engine.ActiveSceneIndex()) + ",\"result\":\"" + result +
           "\",\"endedBy\":" + endedBy(gm ? gm->endedBy : game::BattleEnd::None) +
           ",\"seconds\":" + FormatFixed(seconds, 2) +
           ",\"stars\":" + std::to_string(gm && gm->battleOutcome > 0 ? gm->starsEarned : 0) +
           ",\"kills\":" + std::to_string(gm ? gm->netZombiesKilled : 0) +
           ",\"coins\":" + FormatFloat(SettingsStore::Current().GetFloat("CoinsCurrent", 0)) +
           ",\"coinsEarned\":" + FormatFloat(now.coinsEarned - since.coinsEarned) +
           ",\"troopsThrown\":" + std::to_string(now.troopsThrown - since.troopsThrown) +
           ",\"gateCopies\":" + std::to_string(now.gateCopies - since.gateCopies) + ",\"wave\":" + wave +
           ",\"wavesCleared\":" + std::to_string(waves ? waves->WavesCleared() : 0) +
           ",\"meat\":" + std::to_string(Meat(gm)) +
           ",\"troopsOnField\":" + std::to_string(gm ? TroopsOnField(*gm) : 0) + ",\"sceneObjects\":" +
           std::to_string(engine.ActiveScene().ObjectCount() + engine.PersistentScene().ObjectCount()) +
           ",\"powerupsBought\":" + std::to_string(now.powerupsBought - since.powerupsBought) +
           ",\"upgradesBought\":" + std::to_string(now.upgradesBought - since.upgradesBought) +
           ",\"castlePowerupsBought\":" +
           std::to_string(now.castlePowerupsBought - since.castlePowerupsBought) +
           ",\"castleUpgradesBought\":" +
           std::to_string(now.castleUpgradesBought - since.castleUpgradesBought) + ",\"deck\":" + Deck(gm) +
           ",\"playerCastle\":" + (gm ? castle(gm->castleHandler) : "[0,0]") +
           ",\"playerCastleDamage\":" + FormatFloat(player ? player->DamageTaken() : 0) +
           ",\"enemyCastle\":" + (gm ? castle(gm->enemyCastle) : "[0,0]") + "}";
}

void PrintSummary(Engine& engine, const Options& o, double seconds) {
    if (o.demo) return;
    // The autoplay has written a line for each battle it finished; it adds the unfinished one.
    if (o.autoplay || o.idle) return AutoplayFinish(engine);
    std::printf("%s\n", SummaryLine(engine, seconds, g_runStart).c_str());
    std::fflush(stdout);
}

}  // namespace app

#ifdef __EMSCRIPTEN__
// For the browser test, which taps like a player: where the control the game waits for is drawn, in
// the canvas's pixels from its top-left corner, packed as x * 4096 + y; -1 when nothing waits.
extern "C" EMSCRIPTEN_KEEPALIVE int cd_waiting_control() {
    Vector2 c;
    if (!app::WaitingControlCentre(c)) return -1;
    return static_cast<int>(c.x) * 4096 + static_cast<int>(ReferenceHeight - c.y);
}

// Bytes of the music loops made so far: above 0 once the level's theme is ready to play.
extern "C" EMSCRIPTEN_KEEPALIVE int cd_music_bytes() {
    return static_cast<int>(platform::Audio::Current().MusicBytes());
}

// The longest a frame has spent making music, in microseconds.
extern "C" EMSCRIPTEN_KEEPALIVE int cd_music_slice_us() {
    return static_cast<int>(platform::Audio::Current().LongestMusicSliceMs() * 1000.0);
}

// Logs each raster made from now on (or stops), with what it is, to the console.
extern "C" EMSCRIPTEN_KEEPALIVE void cd_trace_rasters(int on) {
    platform::Log::SetTraceRasters(on != 0);
}

// Sprite rasters and text textures made so far, for the browser test's count of those made in battle.
extern "C" EMSCRIPTEN_KEEPALIVE int cd_rasters_made() {
    Graphics* g = Graphics::Current();
    return g ? g->RastersMade() : 0;
}
// The draw calls the last frame's draws make on a GPU (batches), and the atlas pages they come from.
extern "C" EMSCRIPTEN_KEEPALIVE int cd_batches() {
    Graphics* g = Graphics::Current();
    return g ? g->BatchesThisFrame() : 0;
}
extern "C" EMSCRIPTEN_KEEPALIVE int cd_atlas_pages() {
    Graphics* g = Graphics::Current();
    return g ? g->Atlas().Pages() : 0;
}
// 1 while a battle is being fought (started, not yet won or lost).
extern "C" EMSCRIPTEN_KEEPALIVE int cd_in_battle() {
    const game::GameManager* gm = game::GameManager::Instance();
    return gm && gm->gameStarted && gm->battleOutcome == 0 ? 1 : 0;
}
#endif
