#pragma once
// Every unit on the field: the player's troops and the zombies. Stats come per level from its
// ItemData; it walks to its target by its NavAgent, faces its target, fights by contact (melee) or
// through its gun (ranged), and dies once. A unit object takes part in one battle life.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/CharacterEvent.h"
#include "core/Data.h"
#include "core/Enums.h"
#include "core/Interfaces.h"
#include "platform/Animator.h"
#include "platform/Collider2D.h"
#include "platform/Component.h"
#include "platform/NavAgent.h"
#include "platform/ParticleEffect.h"
#include "platform/Ref.h"
#include "platform/SpriteRenderer.h"
#include "platform/Transform.h"

namespace game {

class CharacterCanvas;
class DetectionSensor;
class TierBadge;
class SkinManager;
struct SkinData;

class CharacterHandler : public platform::Component, public IUnit, public IPoolable {
    PLATFORM_COMPONENT(CharacterHandler)
public:
    int CharacterLevel = 0;
    platform::Ref<platform::ParticleEffect> UpgradePS;
    CharacterEvent CHARACTER_DIED;
    CharacterTeam characterTeam = CharacterTeam::PlayerTeam;
    platform::Ref<platform::NavAgent> aiAgent;
    std::shared_ptr<const ItemData> characterData;
    platform::Ref<platform::SpriteRenderer> WeaponRenderer;
    platform::Ref<platform::Animator> animator;
    std::uint32_t opponentLayerMask = 0;
    bool isCharacterMoveable = true;
    bool initOnStart = false;
    platform::Ref<platform::Collider2D> characterCollider;
    platform::Ref<game::DetectionSensor> detectionSensor;
    platform::Ref<SkinManager> SkinsManager;
    WeaponType shootableType = WeaponType::Pistol;
    platform::Ref<IGun> gunHandler;  // GunsHandler
    platform::Ref<game::CharacterCanvas> characterCanvas;
    platform::Ref<TierBadge> tierBadge;  // shows the level; may be absent
    platform::Ref<platform::Transform> opponentTransform;
    platform::Ref<IDamagable> currentTargetTransform;
    float MoveSpeed = 0;
    float SightRadius = 0;
    float TimeBetweenAttacks = 0;
    bool canShowDebug = false;
    CombatType combatType = CombatType::Melee;
    std::vector<platform::Ref<IDamagable>> opponentsInSight;
    std::vector<platform::Ref<platform::SpriteRenderer>> spriteRenderersForMaterials;
    bool canMultiply = false;
    float attackCooldownTimer = 0;
    platform::Ref<platform::Transform> refZombie;
    bool canAttack = true;
    // How long a fallen unit shows its death before its object goes back to its pool, which hands
    // it out again for another life (the death clip runs 0.9 s).
    float corpseSeconds = 1.f;
    // How long a troop whose target fell stands with nothing in sight before it leaves the field,
    // and how long it then takes to fade out (its "Retire" clip) before its object goes back.
    float idleRetireSeconds = 5.f;
    float retireSeconds = 0.5f;
    static constexpr float RetirePuffSeconds = 1.f;  // the smoke puff it leaves in
    // What its kind's file adds: the share (0..1) of an arrow's or a bullet's hit its armour shrugs
    // off (blasts and blows get through whole), and its clips (content/sounds.json) for its death,
    // its attack and a hit its armour shrugged off; empty plays nothing.
    struct KindTraits {
        float shotArmour = 0;
        std::string deathSound, attackSound, armourSound;
    } traits;

    float Health() const override { return _health; }
    float TotalHealth() const override { return _totalHealth; }
    bool IsCharacterAlive() const { return _isCharacterAlive; }
    bool IsAttacking() const { return _isAttacking; }
    bool Initialized() const { return _initialized; }
    // Player troops add the powerup bonuses, read at every use.
    float AttackDistance() const;
    float AttackDamage() const;

    // IDamagable, through IUnit
    platform::Transform* Transform() const final;
    void TakeDamage(float damageCount, CharacterHandler* characterHandler) final;

    // Model and stats.
    void OnGameStarted();
    virtual void InitCharacter(int level);
    void InitilaizationParams();
    void RefreshStats();
    void InitializeSkinAndData(int chapterId, CharacterType type);
    // Takes the skin's look, combat settings, data (when it names one) and scale, mirrored.
    void WearSkin(const SkinData& skin);
    bool IsSameType(const CharacterHandler* k) const;
    void UpgradeCharacter(CharacterHandler* characterHandler);

    // Behaviour.
    virtual void FlippinMech();
    void MoveTowardsTarget();
    void SetAgentDestination();
    virtual void SetIdleState();
    virtual void StopAttacking();
    void OnGameFinished();
    void OpponentEnteredInSight(IDamagable* a_opponentInSight);
    void OpponentRemovedFromSight(IDamagable* a_opponentRemovedFromSight);
    void CheckForVisibleTargets();
    // Needs a non-empty list; null entries (objects gone with their scene) never win.
    IDamagable* GetClosestTarget(const std::vector<platform::Ref<IDamagable>>& a_targetsInRange) const;
    platform::Transform* GetClosestTarget(const std::vector<platform::Collider2D*>& a_targetsInRange) const;
    virtual bool CanAttackTarget() const;
    // What a projectile's direct hit of `damage` takes from it, after its armour.
    float ShotDamage(float damage) const;
    virtual void AttackTarget();
    // A melee unit fights what it touches (connectedCharacters fills on contact): an attack every
    // TimeBetweenAttacks on the opponent in contact, its target first. Runs every frame.
    void FightByContact();
    // The target, and the death it listens for when the target is a unit.
    void TakeAsTarget(IDamagable* t);
    // A zombie whose fight is over goes on for the castle where it stands now; others stay.
    void WalkOn();
    void HandleCharacter() {}
    const std::vector<platform::Ref<platform::Transform>>& ConnectedCharacters() const {
        return connectedCharacters;
    }

    // Damage, healing and death.
    virtual void ReduceHealth(float damageValue);
    void IncreaseHealth(float increaseValue) override;
    void ChangeCurrentHealth(float a_percentToHeal) override;
    void ChangeTotalHealth(float value) override;
    void SwitchHitEffects(bool canShowEffect);
    virtual void CharacterDied();
    void DisableCharacter();
    void InstantDisableCharacter();
    void InstantKillCharacter();
    virtual void OnTargetEnemyDies(CharacterHandler* diedCharacterHandler);
    // Hands the object to the registry's pool of its kind (or just switches it off without one).
    void ReturnToPool();
    // The registry hands the object out again: after a life, it starts over as a fresh copy would.
    void OnTakenFromPool();
    // Sizes the lists a battle fills (who listens for this unit's death, who it sees) for the level's
    // crowd of opponents, so that a steady battle never grows them. Cheap when already sized.
    void ReserveForCrowd();
    // Also what the copy's first start would make room for (animation, particles, sorting, tints).
    void PrepareForPool() override;
    // A standing troop with nothing in sight leaves the field; one that still sees foes waits on.
    void RetireIfIdle();
    // Leaves the battle at once and the field after its fade, in a puff of smoke.
    void Retire();

    void OnContactBegin(const platform::Collision2D& collision) override;
    void OnContactEnd(const platform::Collision2D& collision) override;
    bool CallMethod(std::string_view name) override;

protected:
    void OnCreate() override { _designCanMultiply = canMultiply; }
    void OnStart() override;
    void OnUpdate() override;
    void OnEnable() override {}
    void OnDisable() override {}
    virtual void InitStates() {}

private:
    // Off the game manager's list of its side.
    void LeaveRegistry();
    // Gone without a death: listeners let go of it, the registry forgets it, its object goes back to
    // the pool.
    void LeaveField();
    // Off the death event of the opponent it adopted.
    void StopListeningToOpponent();
    // Target, opponent (and its death listener), sight and contacts of a life that is over.
    void ForgetFoes();

    // The first live opponent in contact becomes the target (nullptr for none).
    IDamagable* TakeTargetInContact();

    std::vector<platform::Ref<platform::Transform>> connectedCharacters;
    float _sinceContactAttack = 0;
    float _health = 0;
    float _totalHealth = 0;
    float _attackDistance = 0;
    float _attackDamage = 0;
    bool _isCharacterAlive = false;
    bool _isAttacking = false;
    bool _initialized = false;
    bool _designCanMultiply = false;  // as the template had it
    bool _handedBack = false;
};

}  // namespace game
