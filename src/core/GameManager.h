#pragma once
// The level's battle controller: scene-wide references, the live-unit registries, the battle
// lifecycle and the three persisted upgrade values. The components it reaches in higher folders are
// held through their interfaces (core/Interfaces.h); the concrete class is named beside each.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/CharacterEvent.h"
#include "core/Data.h"
#include "core/Interfaces.h"
#include "core/Singleton.h"
#include "platform/Camera.h"
#include "platform/EnumNames.h"
#include "platform/Event.h"

namespace game {

// What decided a battle: a castle fell, or a zombie got past the player's castle onto the line.
enum class BattleEnd : std::int32_t { None, EnemyCastle, PlayerCastle, AreaLine };
inline constexpr platform::EnumName<BattleEnd> BattleEndNames[] = {{"none", BattleEnd::None},
                                                                   {"enemyCastle", BattleEnd::EnemyCastle},
                                                                   {"playerCastle", BattleEnd::PlayerCastle},
                                                                   {"areaLine", BattleEnd::AreaLine}};
static_assert(platform::CoversEnum(BattleEndNames));
constexpr std::span<const platform::EnumName<BattleEnd>> EnumNames(BattleEnd) {
    return BattleEndNames;
}

class GameManager : public Singleton<GameManager> {
    PLATFORM_COMPONENT(GameManager)
public:
    std::vector<platform::Ref<IUnit>> activePlayers;
    std::vector<platform::Ref<IUnit>> activeEnemies;
    platform::Ref<ICastle> baseCastle;
    platform::Ref<ICastle> enemyCastle;
    platform::Ref<platform::Camera> mainCam;
    platform::Ref<IWaves> waveManager;
    platform::Ref<IPowerUpBonuses> powerupHandler;
    bool gameStarted = false;
    // How the last battle of this scene ended, for the run summary: 0 still going, 1 won, -1 lost.
    int battleOutcome = 0;
    // The first castle to fall, or the line, decides; the result panel follows up to 2 s later.
    BattleEnd endedBy = BattleEnd::None;
    int netZombiesKilled = 0;
    // What the win earned (1..3, by the castle's health left); 0 until a win.
    int starsEarned = 0;
    // Coins kills paid beyond their two under double coins: the result panels show them apart, since
    // the coins collected there are kills x 2.
    int bonusCoins = 0;
    CharacterEvent OnZombiesDied;
    platform::Event<> OnGameOver;
    platform::Ref<ICastle> castleHandler;
    platform::Ref<IGrid> GridContainer;
    platform::Ref<ITroopLoader> TroopsLoader;
    bool doubleDamagePowerup = false;
    bool doubleCoinPowerup = false;
    platform::Event<> OnGameStarted;
    platform::Ref<IParameters> playerParams;
    int baseCastleHealth = 0;
    float baseMeatRate = 0;
    int baseMGridIndex = 0;
    // The most units of each side the level can field at once (its placed zombies and largest wave;
    // its troop pools), so each unit's lists are sized once at load rather than grown mid-battle.
    int zombiesAtPeak = 0;
    int troopsAtPeak = 0;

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
    // The battle is decided now (its panel may come later). False when it already was: the first
    // says how it ended.
    bool Decide(BattleEnd why);
    bool Decided() const { return endedBy != BattleEnd::None; }
    // Opens the panel the deciding event calls for; once per battle.
    void BattleOver(bool isPlayerCastleDestroyed);
    void ZombiesCountTracker(CharacterHandler* k);

    void AddItemToActivePlayerList(IUnit* player);
    void AddItemToActiveEnemyList(IUnit* player);
    void RemoveItemFromActivePlayerList(IUnit* player);
    void RemoveItemFromActiveEnemyList(IUnit* player);

    void UpgradeCastle(int health);
    void UpgradeMeatRate(float upgradeValue);
    void UpgradeGrids();
    // True when another upgrade of that kind would change nothing: every grid cell is active, or a
    // value is at its ceiling.
    bool UpgradeMaxed(UpgradeType type) const;
    void ChacheSettingsValues();
    void UpdateMoneyPerSecText() {}

    bool CallMethod(std::string_view name) override;

protected:
    void OnStart() override;

private:
    GameData* _gameData = nullptr;
};

}  // namespace game
