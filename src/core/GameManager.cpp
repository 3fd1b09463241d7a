/*
 * Runs a battle from its start to its result and keeps the three stored upgrade values.
 * StartBattle leads to StartWave, at once or through the canvas's tutorial callback. Decide
 * records in endedBy what ended the battle, and BattleOver turns that into battleOutcome, the
 * stars and a result panel. Once battleOutcome is set, the kill count is frozen and further ends
 * are ignored. The upgrades write to the settings store first and only then ask the component
 * concerned to refresh.
 */
#include "core/GameManager.h"

#include <algorithm>

#include "core/Campaign.h"
#include "core/CanvasData.h"
#include "core/TutorialManager.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SettingsStore.h"

namespace game {

using platform::SettingsStore;

namespace {

// Null is ignored and a unit already listed is not added again, so a single removal takes it out.
void AddOnce(std::vector<platform::Ref<IUnit>>& list, IUnit* c) {
    if (!c) return;
    for (const auto& r : list)
        if (r.get() == c) return;
    list.emplace_back(c);
}

// Erasing shifts the later entries, so a loop walking the same list must not call this midway. A
// unit that is not listed changes nothing.
void RemoveOne(std::vector<platform::Ref<IUnit>>& list, IUnit* c) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r.get() == c; });
    if (it != list.end()) list.erase(it);
}

}  // namespace

GameData* GameManager::gameData() {
    // Only a successful load is kept: while the asset is missing, each call looks it up and logs
    // again.
    if (!_gameData) _gameData = platform::Resources::Load<GameData>("GameData");
    if (!_gameData) platform::Log::Error("GameData not found in Resources!");
    return _gameData;
}

namespace {
// Upgrades only ever add to the base values, so those are the floor of what is stored; the
// ceilings keep health, sums and cell counts far from overflowing.
constexpr int MaxCastleHealth = 1000000;
constexpr float MaxMeatRate = 1000000;
constexpr int MaxGridIndex = 1000;
}  // namespace

int GameManager::CastleHealth() const {
    // A base of 500 gives a floor of 500, and an unset base of 0 gives 1. The clamp also keeps the
    // floor from passing the ceiling.
    const int floor = std::clamp(baseCastleHealth, 1, MaxCastleHealth);
    return SettingsStore::Current().GetInt("CastleHealth", baseCastleHealth, floor, MaxCastleHealth);
}
void GameManager::SetCastleHealth(int value) {
    SettingsStore::Current().SetInt("CastleHealth", value);
}
float GameManager::MeatRate() const {
    // A rate of 0 is a battle without meat, not damage: only negative rates are out of range.
    return SettingsStore::Current().GetFloat("MeatRate", baseMeatRate, 0, MaxMeatRate);
}
void GameManager::SetMeatRate(float value) {
    SettingsStore::Current().SetFloat("MeatRate", value);
}
int GameManager::GridIndex() const {
    const int floor = std::clamp(baseMGridIndex, 0, MaxGridIndex);
    return SettingsStore::Current().GetInt("GridIndex", baseMGridIndex, floor, MaxGridIndex);
}
void GameManager::SetGridIndex(int value) {
    SettingsStore::Current().SetInt("GridIndex", value);
}

void GameManager::OnStart() {
    if (CanvasData* canvas = CanvasData::Instance()) canvas->InitializeCanvas();
    if (playerParams) playerParams->InitializeParameters();
}

void GameManager::StartBattle() {
    if (TutorialManager::TutorialIndex() >= 1) {
        StartWave();
        return;
    }
    CanvasData* canvas = CanvasData::Instance();
    if (!canvas) {
        // Without the canvas there is no tutorial control to wait for.
        platform::Log::Warning("StartBattle: no CanvasData for the tutorial; starting at once");
        StartWave();
        return;
    }
    // The callback can run after this manager is destroyed with its scene. The Ref then reads
    // null, where a captured this would dangle.
    platform::Ref<GameManager> self(this);
    canvas->ActivateTutorial([self] {
        if (self) self->StartWave();
    });
}

void GameManager::StartWave() {
    // Listeners run before the first wave starts and while gameStarted is still false.
    OnGameStarted.Raise();
    if (waveManager) waveManager->StartNextWave();
    gameStarted = true;
    if (CanvasData* canvas = CanvasData::Instance()) canvas->OnGameStart();
    OnZombiesDied.Add<&GameManager::ZombiesCountTracker>(this);
}

bool GameManager::Decide(BattleEnd why) {
    // The first cause stands. None is refused because storing it would leave the battle undecided
    // while reporting success.
    if (Decided() || why == BattleEnd::None) return false;
    endedBy = why;
    return true;
}

void GameManager::BattleOver(bool isPlayerCastleDestroyed) {
    // A second end (the other castle falling within the first one's two seconds) would open a
    // second panel over the first.
    if (battleOutcome != 0) return;
    // Has no effect when the cause was already decided. The argument is then rederived from
    // endedBy: after Decide(EnemyCastle), a BattleOver(true) still counts as a win, and AreaLine
    // counts as a loss.
    Decide(isPlayerCastleDestroyed ? BattleEnd::PlayerCastle : BattleEnd::EnemyCastle);
    isPlayerCastleDestroyed = endedBy != BattleEnd::EnemyCastle;
    gameStarted = false;
    // Set before the wave stops and the panel opens, so a nested call from either returns at the
    // top.
    battleOutcome = isPlayerCastleDestroyed ? -1 : 1;
    if (waveManager) waveManager->StopCurrentWave();
    if (!isPlayerCastleDestroyed) {
        const ICastle* castle = castleHandler.get();
        const float max = castle ? castle->GetMaxHealth() : 0;
        // Stars follow the share of health left: 300 of 400 passes 0.75. With no castle or a
        // maximum of 0, the share is taken as 1, which also avoids dividing by zero.
        starsEarned = Campaign().StarsFor(max > 0 ? castle->GetHealth() / max : 1);
    }
    if (CanvasData* canvas = CanvasData::Instance()) {
        if (isPlayerCastleDestroyed) {
            if (canvas->FailPanel) canvas->FailPanel->Initialize(netZombiesKilled);
        } else {
            if (canvas->WinPanel) canvas->WinPanel->Initialize(netZombiesKilled);
        }
    }
    // Raised last, so listeners find the outcome, stars and panel already set.
    OnGameOver.Raise();
}

void GameManager::ZombiesCountTracker(CharacterHandler* /*k*/) {
    // The result panel has shown its count: a later kill must not make the store disagree with it.
    if (battleOutcome == 0) ++netZombiesKilled;
}

void GameManager::AddItemToActivePlayerList(IUnit* player) {
    AddOnce(activePlayers, player);
}
void GameManager::AddItemToActiveEnemyList(IUnit* player) {
    AddOnce(activeEnemies, player);
}
void GameManager::RemoveItemFromActivePlayerList(IUnit* player) {
    RemoveOne(activePlayers, player);
}
void GameManager::RemoveItemFromActiveEnemyList(IUnit* player) {
    RemoveOne(activeEnemies, player);
}

void GameManager::UpgradeCastle(int health) {
    // The sum is made in long long so that it cannot overflow before the clamp: 999900 plus 500 is
    // stored as 1000000.
    SetCastleHealth(static_cast<int>(std::clamp(static_cast<long long>(CastleHealth()) + health, 1LL,
                                                static_cast<long long>(MaxCastleHealth))));
    // Must follow the store write, because the castle takes its health from the persisted value.
    if (castleHandler) castleHandler->RefreshHealth(true);
}

void GameManager::UpgradeMeatRate(float upgradeValue) {
    SetMeatRate(MeatRate() + upgradeValue);
    if (TroopsLoader) TroopsLoader->RefreshMeatRate(true);
}

void GameManager::UpgradeGrids() {
    SetGridIndex(std::min(GridIndex() + 1, MaxGridIndex));
    if (GridContainer) GridContainer->RefreshGrids(false);
}

bool GameManager::UpgradeMaxed(UpgradeType type) const {
    switch (type) {
        case UpgradeType::CastleHealth:
            return CastleHealth() >= MaxCastleHealth;
        case UpgradeType::MeatRate:
            return MeatRate() >= MaxMeatRate;
        case UpgradeType::Grid: {
            const IGrid* grid = GridContainer.get();
            // The lower limit wins: a grid of 12 cells is maxed at index 12. Without a grid only
            // the ceiling applies.
            return GridIndex() >= (grid ? std::min(grid->CellCount(), MaxGridIndex) : MaxGridIndex);
        }
        default:
            return false;
    }
}

// Reapplies the stored values without changing them; false keeps the castle from playing its
// upgrade effect.
void GameManager::ChacheSettingsValues() {
    if (TroopsLoader) TroopsLoader->RefreshMeatRate(false);
    if (castleHandler) castleHandler->RefreshHealth(false);
    if (GridContainer) GridContainer->RefreshGrids(false);
}

bool GameManager::CallMethod(std::string_view name) {
    // The comma runs the void call and then yields true, meaning the name was handled. Names not
    // matched here go to the base class.
    if (name == "StartBattle") return StartBattle(), true;
    if (name == "StartWave") return StartWave(), true;
    if (name == "UpgradeGrids") return UpgradeGrids(), true;
    if (name == "ChacheSettingsValues") return ChacheSettingsValues(), true;
    if (name == "UpdateMoneyPerSecText") return UpdateMoneyPerSecText(), true;
    return Singleton::CallMethod(name);
}

}  // namespace game
