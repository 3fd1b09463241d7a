#pragma once
// The small interfaces components reach each other through; found with GetComponent<Interface>().
//
// The game's folders depend one way (the order is in the README). Where a lower folder has to call a
// component of a higher one, it holds a Ref to one of the interfaces in the second half of this file
// and the higher class implements it. The calls go straight through, in the caller's order: several
// callers (BattleOver, the upgrades) need their steps to happen exactly in sequence.
#include "core/Enums.h"
#include "platform/Vector.h"

namespace platform {
class Transform;
template <class... Args>
class Event;
}  // namespace platform

namespace game {

class CharacterHandler;
class DraggableItem;
class GunsHandler;

class IDamagable {
public:
    virtual ~IDamagable() = default;
    // Attackers aim at and measure distance to this transform.
    virtual platform::Transform* Transform() const = 0;
    // `characterHandler` is the unit that dealt the blow, or nullptr for contact, gates and blasts.
    virtual void TakeDamage(float damageCount, CharacterHandler* characterHandler) = 0;
};

class IDraggable {
public:
    virtual ~IDraggable() = default;
    // Positions are world coordinates.
    virtual void OnStartDrag(platform::Vector2 mousePosition) = 0;
    virtual void OnDrag(platform::Vector2 mousePosition) = 0;
    virtual void OnEndDrag() = 0;
    // Named with Get: a member may not share its name with the class that implements it.
    virtual game::DraggableItem* GetDraggableItem() = 0;
};

// The kind is plain data on the implementer, set on its template and copied with it; the pool
// registry reads it to file an object back into its pool.
class IPoolable {
public:
    virtual ~IPoolable() = default;
    ObjectPoolTypes objectPoolType = ObjectPoolTypes::Shooter;
    // The pool made this copy at load: room for what its lives will need, before any battle frame.
    virtual void PrepareForPool() {}
};

class INPCState {
public:
    virtual ~INPCState() = default;
    virtual INPCState* DoState() = 0;
};

// ---------------------------------------------------------------- reached from lower folders
// Each names the class that implements it and who calls it. A member that would share its name with
// a field of the implementing class is named with Get.

// A unit on the field (CharacterHandler), as the game manager's registries hold it and the heal
// powerups walk it.
class IUnit : public IDamagable {
public:
    virtual float Health() const = 0;
    virtual float TotalHealth() const = 0;
    // Up by the value, capped at the total health.
    virtual void IncreaseHealth(float increaseValue) = 0;
    // Up by that percentage of the total health (truncated), capped at the total.
    virtual void ChangeCurrentHealth(float a_percentToHeal) = 0;
    virtual void ChangeTotalHealth(float value) = 0;
};

// A castle (CastleHandler), as the game manager's upgrades and the castle powerups reach it.
class ICastle : public IDamagable {
public:
    // Takes the persisted castle health as health and maximum; `upgraded` plays the upgrade effect.
    virtual void RefreshHealth(bool upgraded) = 0;
    virtual void IncreaseHealth(float recoverValue, bool a_isUpgrade) = 0;
    virtual void IncreaseMaxHealthByValue(float updatedHealthValue) = 0;
    virtual float GetMaxHealth() const = 0;
    virtual float GetHealth() const = 0;
};

// A ranged unit's weapon (GunsHandler), as its unit drives it.
class IGun {
public:
    virtual ~IGun() = default;
    // The gun's owner (its characterHandler field), set each time the unit goes to battle.
    virtual void SetCharacterHandler(CharacterHandler* owner) = 0;
    virtual void FireWeapon(platform::Transform* a_targetPos, float damageCount) = 0;
    // The attack clip's release frame, played on the unit.
    virtual void Fire() = 0;
};

// A projectile (BulletBaseClass), as PoolManager's queues hold it.
class IProjectile : public IPoolable {
public:
    // The queues' on-deinit hook.
    virtual void OnPooled() = 0;
};

// The placement grid (GridContainer), refreshed by the game manager's upgrades.
class IGrid {
public:
    virtual ~IGrid() = default;
    virtual void RefreshGrids(bool upgraded) = 0;
    // Cells the grid has: more active cells than that help nothing.
    virtual int CellCount() const = 0;
};

// The meat loader and card bar (TroopLoader): the game manager's upgrades and the meat powerup.
class ITroopLoader {
public:
    virtual ~ITroopLoader() = default;
    virtual void RefreshMeatRate(bool upgraded) = 0;
    virtual void IncreaseMeat(int a_increasedValue) = 0;
};

// The powerup parameter registry (ParametersManager), set up by the game manager's first run.
class IParameters {
public:
    virtual ~IParameters() = default;
    virtual void InitializeParameters() = 0;
};

// The bonuses every player troop adds to its reach and damage (PowerUpHandler).
class IPowerUpBonuses {
public:
    virtual ~IPowerUpBonuses() = default;
    virtual int eyesightValue() const = 0;
    virtual int strengthValue() const = 0;
};

// The wave manager (WaveManager): started and stopped by the game manager, shown by the wave
// display, continued by the chosen powerup.
class IWaves {
public:
    virtual ~IWaves() = default;
    virtual void StartNextWave() = 0;
    virtual void StopCurrentWave() = 0;
    virtual int WavesCount() const = 0;
    virtual int CurrentWave() const = 0;
    // The wave being played, counted from 1 from the moment it starts; 0 before the first.
    virtual int WavesStarted() const = 0;
    virtual float WaveProgress() const = 0;
    // Its OnWaveOver, OnWaveProgressed and OnWaveStarted fields.
    virtual platform::Event<>& GetOnWaveOver() = 0;
    virtual platform::Event<>& GetOnWaveProgressed() = 0;
    virtual platform::Event<>& GetOnWaveStarted() = 0;
};

// A result panel (FailPanel, WinPanel), opened by BattleOver.
class IResultPanel {
public:
    virtual ~IResultPanel() = default;
    virtual void Initialize(int zombiesCount) = 0;
};

// The HUD's wave display (WaveUImanager), bound by the canvas hub at level start.
class IWaveDisplay {
public:
    virtual ~IWaveDisplay() = default;
    virtual void InitializeUIs(IWaves* k) = 0;
};

// The battle's clock (BattleClock): the between-wave offer holds it still while it is open.
class IBattleClock {
public:
    virtual ~IBattleClock() = default;
    virtual void HoldForChoice(bool held) = 0;
};

// The between-wave offer panel (PowerUpContainer), filled by the canvas hub before it is shown.
class IPowerupOffer {
public:
    virtual ~IPowerupOffer() = default;
    virtual void Init() = 0;
    // Cards the last Init drew; 0 when there is nothing left to offer.
    virtual int OfferSize() const = 0;
};

}  // namespace game
