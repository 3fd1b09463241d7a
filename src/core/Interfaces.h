#pragma once
// The small interfaces components reach each other through; found with GetComponent<Interface>().
#include "core/Types.h"
#include "platform/Types.h"

namespace platform {
class Transform;
}

namespace game {

class CharacterHandler;
class DraggableItem;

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
};

class INPCState {
public:
    virtual ~INPCState() = default;
    virtual INPCState* DoState() = 0;
};

}  // namespace game

namespace platform {
template <class... Args>
class Event;
}  // namespace platform

namespace game {

// The wave manager (WaveManager): started and stopped by the game manager, shown by the wave
// display, continued by the chosen powerup.
class IWaves {
public:
    virtual ~IWaves() = default;
    virtual void StartNextWave() = 0;
    virtual void StopCurrentWave() = 0;
    virtual int WavesCount() const = 0;
    virtual int CurrentWave() const = 0;
    virtual float WaveProgress() const = 0;
    // Its OnWaveOver and OnWaveProgressed fields.
    virtual platform::Event<>& GetOnWaveOver() = 0;
    virtual platform::Event<>& GetOnWaveProgressed() = 0;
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

}  // namespace game
