#pragma once
// A castle: takes damage from contact and projectiles, is healed and grown by powerups, and falls
// once; two seconds later it ends the battle. The player's castle also follows the held finger
// sideways while its cannon throws troops.
#include <cstdint>
#include <string_view>

#include "core/Enums.h"
#include "core/Interfaces.h"
#include "platform/Animator.h"
#include "platform/Collider2D.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/ParticleEffect.h"
#include "platform/Ref.h"
#include "platform/Transform.h"
#include "platform/Vector.h"

namespace game {

class CharacterCanvas;

class CastleHandler : public platform::Component, public ICastle {
    PLATFORM_COMPONENT(CastleHandler)
public:
    float Health = 100;
    float MaxHealth = 100;
    CharacterTeam castleTeam = CharacterTeam::PlayerTeam;
    bool canMoveObject = false;
    platform::Ref<game::CharacterCanvas> characterCanvas;
    platform::Ref<platform::ParticleEffect> UpgradeParticleSystem;
    platform::Ref<platform::Animator> anim;
    platform::Ref<platform::Animator> cannonAnim;
    platform::Ref<platform::ParticleEffect> CollapsePS;
    platform::Ref<platform::Collider2D> collider;
    platform::Event<> OnCastleDestroyed;
    // How far from its starting x a drag may take the castle; 0 leaves it unbounded.
    float dragHalfRange = 0;
    // The health the level's designer gave this castle; 0 takes the persisted castle health. The
    // enemy castle has its own, so the player's castle upgrades strengthen only the player's castle.
    float designedHealth = 0;
    // Walking troops on the field at which the cannon waits, however long the finger stays down:
    // gates multiply what it throws, so a held finger would otherwise flood the field for good.
    // Troops standing where a card put them do not count. 0: never.
    int maxTroopsOnField = 0;
    // The cannon is waiting for the field to thin out.
    bool FieldFull() const;

    // IDamagable, through ICastle
    platform::Transform* Transform() const final;
    void TakeDamage(float damageCount, CharacterHandler* characterHandler) final;

    virtual void ReduceHealth(float damageValue);
    void DestroyThis();
    void DelayedInvoke();
    void RefreshHealth(bool upgraded) override;
    void IncreaseHealth(float recoverValue, bool a_isUpgrade) override;
    virtual void IncreaseMaxHealthByPercent(float recoverPercentValue);
    void IncreaseMaxHealthByValue(float updatedHealthValue) override;
    float GetMaxHealth() const override { return MaxHealth; }
    float GetHealth() const override { return Health; }

    // Another control took the press in progress (a troop picked up to carry): the castle stays where
    // it is until the next press.
    void YieldPress();

    bool isAlive() const { return _isalive; }
    // Health lost to blows this battle, whatever heals gave back.
    float DamageTaken() const { return _damageTaken; }
    bool isDragging() const { return _isDragging; }

    bool CallMethod(std::string_view name) override;

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    float StartingHealth() const;
    void PlayUpgrade();
    platform::Vector3 PointerWorld() const;

    platform::Vector3 _dragOffset{0, 0, 0};
    bool _isDragging = false;
    std::int64_t _yieldedFrame = -1;
    bool _pausedUnderFinger = false;  // a press was held into a pause
    float _fixedY = 0;
    float _startX = 0;
    bool _isalive = false;
    float _damageTaken = 0;
};

}  // namespace game
