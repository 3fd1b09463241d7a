#pragma once
// The level's battle controller: scene-wide references, the live-unit registries, the battle
// lifecycle and the three persisted upgrade values.
#include <string_view>
#include <vector>

#include "core/CharacterEvent.h"
#include "core/Data.h"
#include "core/Enums.h"
#include "core/Singleton.h"
#include "deployment/GridContainer.h"
#include "deployment/TroopLoader.h"
#include "economy/ParametersManager.h"
#include "economy/PowerUpHandler.h"
#include "platform/Camera.h"
#include "platform/Event.h"
#include "units/CastleHandler.h"
#include "units/CharacterHandler.h"
#include "waves/WaveManager.h"

namespace game {

class GameManager : public Singleton<GameManager> {
    PLATFORM_COMPONENT(GameManager)
public:
    GameManager() = default;
    // A copy carries the designer-set fields only; lists, counts and listeners start fresh.
    GameManager(const GameManager& o);

    std::vector<platform::Ref<CharacterHandler>> activePlayers;
    std::vector<platform::Ref<CharacterHandler>> activeEnemies;
    platform::Ref<CastleHandler> baseCastle;
    platform::Ref<CastleHandler> enemyCastle;
    platform::Ref<platform::Camera> mainCam;
    platform::Ref<WaveManager> waveManager;
    platform::Ref<PowerUpHandler> powerupHandler;
    bool gameStarted = false;
    // How the last battle of this scene ended, for the run summary: 0 still going, 1 won, -1 lost.
    int battleOutcome = 0;
    int netZombiesKilled = 0;
    CharacterEvent OnZombiesDied;
    platform::Event<> OnGameOver;
    platform::Ref<CastleHandler> castleHandler;
    platform::Ref<game::GridContainer> GridContainer;
    platform::Ref<TroopLoader> TroopsLoader;
    bool doubleDamagePowerup = false;
    bool doubleCoinPowerup = false;
    platform::Event<> OnGameStarted;
    platform::Ref<ParametersManager> playerParams;
    int baseCastleHealth = 0;
    float baseMeatRate = 0;
    int baseMGridIndex = 0;

    // nullptr (after one error line) when the "GameData" asset is missing.
    GameData* gameData();
    void SetGameData(GameData* data) { _gameData = data; }

    // Persisted in the settings store; the base values apply to a player with nothing stored.
    int CastleHealth() const;
    void SetCastleHealth(int value);
    float MeatRate() const;
    void SetMeatRate(float value);
    int GridIndex() const;
    void SetGridIndex(int value);

    void StartBattle();
    void StartWave();
    void BattleOver(bool isPlayerCastleDestroyed);
    void ZombiesCountTracker(CharacterHandler* k);

    void AddItemToActivePlayerList(CharacterHandler* player);
    void AddItemToActiveEnemyList(CharacterHandler* player);
    void RemoveItemFromActivePlayerList(CharacterHandler* player);
    void RemoveItemFromActiveEnemyList(CharacterHandler* player);

    void UpgradeCastle(int health);
    void UpgradeMeatRate(float upgradeValue);
    void UpgradeGrids();
    void ChacheSettingsValues();
    void UpdateMoneyPerSecText() {}

    bool CallMethod(std::string_view name) override;

protected:
    void OnStart() override;

private:
    GameData* _gameData = nullptr;
};

}  // namespace game
