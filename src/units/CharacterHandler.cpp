#include "units/CharacterHandler.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>

#include "core/CanvasData.h"
#include "core/GameManager.h"
#include "economy/CoinsManager.h"
#include "platform/Animator.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/NavAgent.h"
#include "platform/ParticleEffect.h"
#include "platform/Physics.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "pooling/ObjectPoolHandler.h"
#include "pooling/PoolManager.h"
#include "presentation/DepthSorter.h"
#include "presentation/SkinManager.h"
#include "presentation/TintGroup.h"
#include "presentation/audiomanager.h"
#include "units/CharacterCanvas.h"
#include "units/DetectionSensor.h"
#include "units/TierBadge.h"

namespace game {

using platform::Log;
using platform::Vector3;

namespace {

// Refs are told apart by their targets' handles: a sight list can hold hundreds, and resolving each
// to compare pointers costs a lookup apiece. A live item never shares a handle with a gone one.
template <class T>
platform::Handle HandleOf(const T* item) {
    if constexpr (std::is_base_of_v<platform::Object, T>) {
        return item ? item->handle() : platform::Handle{};
    } else {
        // A type not derived from Object needs a cast across to the object behind it. A null item
        // casts to null and so gets an empty handle as well.
        const auto* o = dynamic_cast<const platform::Object*>(item);
        return o ? o->handle() : platform::Handle{};
    }
}

template <class T>
bool Contains(const std::vector<platform::Ref<T>>& list, const T* item) {
    const platform::Handle h = HandleOf(item);
    // An empty handle is refused first; otherwise a missing item would match any empty ref in the
    // list.
    return h &&
           std::any_of(list.begin(), list.end(), [&](const platform::Ref<T>& r) { return r.handle() == h; });
}

// Takes out one match and keeps the order of the rest. That is enough for the sight list, since
// OpponentEnteredInSight refuses duplicates.
template <class T>
void RemoveFirst(std::vector<platform::Ref<T>>& list, const T* item) {
    const platform::Handle h = HandleOf(item);
    if (!h) return;
    auto it =
        std::find_if(list.begin(), list.end(), [&](const platform::Ref<T>& r) { return r.handle() == h; });
    if (it != list.end()) list.erase(it);
}

// Bounds for the lists sized at load: a death heard by at most this many before it grows, and sight
// kept for at most this many (a content file could name any crowd).
constexpr std::size_t MaxListeners = 32;
constexpr int MaxCrowd = 8192;

// The player's powerup bonuses to reach and damage.
const IPowerUpBonuses* Bonuses() {
    const GameManager* gm = GameManager::Instance();
    // Null without a GameManager or a powerup handler; the two helpers below then count the bonus
    // as 0.
    return gm ? gm->powerupHandler.get() : nullptr;
}
float SightBonus() {
    const IPowerUpBonuses* b = Bonuses();
    return b ? static_cast<float>(b->eyesightValue()) : 0.f;
}
float StrengthBonus() {
    const IPowerUpBonuses* b = Bonuses();
    return b ? static_cast<float>(b->strengthValue()) : 0.f;
}

}  // namespace

// The bonus is added at each reading and never stored, so a new powerup reaches troops already on
// the field and a reload of the stats cannot lose it. Enemies get the plain value.
float CharacterHandler::AttackDistance() const {
    if (characterTeam == CharacterTeam::EnemyTeam) return _attackDistance;
    return _attackDistance + SightBonus();
}

// Built like AttackDistance: a troop with damage 10 and a strength bonus of 2 strikes for 12, an
// enemy with the same data for 10.
float CharacterHandler::AttackDamage() const {
    if (characterTeam == CharacterTeam::EnemyTeam) return _attackDamage;
    return _attackDamage + StrengthBonus();
}

platform::Transform* CharacterHandler::Transform() const {
    return transform();
}

// ---------------------------------------------------------------- model and stats

void CharacterHandler::OnStart() {
    GameManager* gm = GameManager::Instance();
    // A unit that appears mid-battle joins at once, while one placed beforehand waits for the
    // start event. Without initOnStart someone else must call InitCharacter, as the cannon does
    // for its troops.
    if (initOnStart) {
        if (gm && gm->gameStarted)
            InitCharacter(0);
        else if (gm)
            gm->OnGameStarted.Add<&CharacterHandler::OnGameStarted>(this);
    }
    // A unit that is not in the battle cannot be touched.
    if (!_initialized && characterCollider) characterCollider->SetEnabled(false);
    // Facing is done by the sign of the x scale in FlippinMech, so the agent must not turn the
    // unit.
    if (aiAgent) aiAgent->updateRotation = false;
    // Added here rather than in InitCharacter, which runs once for each life and would add the
    // handler again every time.
    if (gm) gm->OnGameOver.Add<&CharacterHandler::OnGameFinished>(this);
}

void CharacterHandler::OnGameStarted() {
    InitCharacter(0);
}

// Room is measured by the other side's peak, since opponents are what a unit sees and what listens
// for its death.
void CharacterHandler::ReserveForCrowd() {
    const GameManager* gm = GameManager::Instance();
    if (!gm) return;
    const int crowd = characterTeam == CharacterTeam::PlayerTeam ? gm->zombiesAtPeak : gm->troopsAtPeak;
    // The clamp comes before the cast, because a negative count would turn into a huge unsigned
    // one. A crowd of 500 gives 32 listener places and 500 sight places.
    const auto opponents = static_cast<std::size_t>(std::clamp(crowd, 0, MaxCrowd));
    // Only so many attackers crowd round one unit; a larger crowd grows the list until it dies.
    CHARACTER_DIED.Reserve(std::min<std::size_t>(opponents, MaxListeners));
    // A sight can take in most of the field, so it gets room for the whole crowd.
    if (!detectionSensor) return;
    opponentsInSight.reserve(opponents);
    if (platform::CircleCollider2D* sight = detectionSensor->detectionCollider.get())
        sight->ReserveInside(opponents);
}

// Runs the searches through the children and their Prepare calls ahead of the unit's first life.
// InitCharacter repeats only the reserving, so joining the battle does not search the children
// again.
void CharacterHandler::PrepareForPool() {
    ReserveForCrowd();
    platform::GameObject* root = gameObject();
    std::vector<platform::Animator*> animators;
    root->GetComponentsInChildren(animators, true);
    for (platform::Animator* a : animators) a->Prepare();
    std::vector<platform::ParticleEffect*> effects;
    root->GetComponentsInChildren(effects, true);
    for (platform::ParticleEffect* e : effects) e->Prepare();
    std::vector<DepthSorter*> sorters;
    root->GetComponentsInChildren(sorters, true);
    for (DepthSorter* s : sorters) s->Prepare();
    std::vector<TintGroup*> tints;
    root->GetComponentsInChildren(tints, true);
    for (TintGroup* t : tints) t->Prepare();
}

void CharacterHandler::InitCharacter(int level) {
    if (_initialized) return;
    _initialized = true;
    ReserveForCrowd();
    SwitchHitEffects(false);
    InitStates();
    _sinceContactAttack = 0;
    CharacterLevel = level;
    InitilaizationParams();
    if (detectionSensor) detectionSensor->Init(this);
    if (characterCanvas) characterCanvas->InitCanvas(_health);
    if (gunHandler) gunHandler->SetCharacterHandler(this);
    if (animator) animator->SetEnabled(true);

    GameManager* gm = GameManager::Instance();
    if (gm) {
        if (characterTeam == CharacterTeam::EnemyTeam)
            gm->AddItemToActiveEnemyList(this);
        else
            gm->AddItemToActivePlayerList(this);
        if (!currentTargetTransform) {
            ICastle* castle =
                characterTeam == CharacterTeam::PlayerTeam ? gm->enemyCastle.get() : gm->castleHandler.get();
            currentTargetTransform = castle;
        }
    }
    // Without a target there is nowhere to walk (a unit built outside a level).
    if (currentTargetTransform) MoveTowardsTarget();
}

// Undoes what CharacterDied switched off, which is why it runs on each life and not just the
// first.
void CharacterHandler::InitilaizationParams() {
    RefreshStats();
    _isCharacterAlive = true;
    if (isCharacterMoveable && aiAgent) aiAgent->SetEnabled(true);
    if (characterCollider) characterCollider->SetEnabled(true);
    // A unit in its second life had its bar and its sight hidden when it fell.
    if (characterCanvas) characterCanvas->gameObject()->SetActive(true);
    if (detectionSensor) detectionSensor->gameObject()->SetActive(true);
    // Only the panel inside the canvas is hidden: an unhurt unit shows no bar, and the first
    // ChangeHealth turns it on.
    if (characterCanvas && characterCanvas->healthPanel) characterCanvas->healthPanel->SetActive(false);
}

void CharacterHandler::RefreshStats() {
    if (!characterData) {
        Log::Error(gameObject()->name + ": no unit data to take stats from");
        return;
    }
    const auto& levels = characterData->TroopParams;
    if (CharacterLevel < 0 || CharacterLevel >= static_cast<int>(levels.size())) {
        Log::Error(gameObject()->name + ": unit data has no level " + std::to_string(CharacterLevel));
        return;
    }
    const Params& p = levels[static_cast<std::size_t>(CharacterLevel)];
    _health = _totalHealth = p.health;
    _attackDistance = p.attackDistance;
    MoveSpeed = p.walkSpeed;
    SightRadius = p.detectionRadius;
    TimeBetweenAttacks = p.timeIntervalBetweenAttacks;
    _attackDamage = p.attacksDamage;
    if (TierBadge* tier = tierBadge.get()) tier->Show(CharacterLevel);
    if (WeaponRenderer && characterTeam == CharacterTeam::EnemyTeam) {
        WeaponRenderer->SetSprite(p.WeaponIcon);
        WeaponRenderer->SetEnabled(!p.WeaponIcon.empty());
    }
}

void CharacterHandler::InitializeSkinAndData(int /*chapterId*/, CharacterType /*type*/) {
    if (!SkinsManager) return;
    // Every wave enemy wears the first chapter's melee skin, whatever it is asked for.
    if (SkinRef skin = SkinsManager->GetSkinFromChapter(0, CharacterType::Melee)) WearSkin(*skin);
}

void CharacterHandler::WearSkin(const SkinData& skin) {
    combatType = skin.combatType;
    shootableType = skin.shootableType;
    if (skin.data) characterData = skin.data;
    transform()->localScale = Vector3(-skin.scale, skin.scale, skin.scale);
    if (SkinsManager) SkinsManager->InitializeSkin(skin);
}

// The test for merging two troops: same pool type, same level, and that level below 2. Two troops
// of level 1 pass and can become level 2; two of level 2 do not.
bool CharacterHandler::IsSameType(const CharacterHandler* k) const {
    if (!k || !k->characterData || !characterData) return false;
    return k->characterData->troopPoolType == characterData->troopPoolType &&
           k->CharacterLevel == CharacterLevel && CharacterLevel < 2;
}

// The unit passed in is used up and leaves the field, while this one rises a level. A null
// argument upgrades without using up another unit.
void CharacterHandler::UpgradeCharacter(CharacterHandler* characterHandler) {
    if (characterHandler) characterHandler->InstantDisableCharacter();
    // Raised before the reload, which reads the stats of the new level.
    CharacterLevel += 1;
    RefreshStats();
    ChangeTotalHealth(_totalHealth);
    if (UpgradePS) UpgradePS->Play();
    if (audiomanager* audio = audiomanager::Instance()) audio->PlayUpgradeSound();
}

// ---------------------------------------------------------------- behaviour

void CharacterHandler::OnUpdate() {
    if (!_isCharacterAlive) return;
    FlippinMech();
    if (combatType == CombatType::Melee) FightByContact();
    if (!canShowDebug) return;
    if (IDamagable* target = currentTargetTransform.get()) {
        platform::Transform* t = target->Transform();
        Log::Error(t ? t->gameObject()->name : std::string("(no transform)"));
        refZombie = t;
    } else {
        refZombie = nullptr;
    }
}

void CharacterHandler::FightByContact() {
    if (connectedCharacters.empty()) {
        // The last foe it touched left or fell: a zombie goes on for the castle.
        if (_isAttacking) {
            StopAttacking();
            WalkOn();
        }
        return;
    }
    if (!canAttack) return;
    _sinceContactAttack += platform::Time::deltaTime();
    IDamagable* target = currentTargetTransform.get();
    if (!target || !Contains(connectedCharacters, target->Transform())) target = TakeTargetInContact();
    if (!target || _sinceContactAttack < TimeBetweenAttacks) return;
    _sinceContactAttack = 0;
    AttackTarget();
}

IDamagable* CharacterHandler::TakeTargetInContact() {
    for (auto it = connectedCharacters.begin(); it != connectedCharacters.end();) {
        platform::Transform* t = it->get();
        const auto* unit = t ? t->gameObject()->GetComponent<CharacterHandler>() : nullptr;
        IDamagable* d = t ? t->gameObject()->GetComponent<IDamagable>() : nullptr;
        // Gone with its scene, or fallen without the contact ending first.
        if (!d || (unit && !unit->IsCharacterAlive())) {
            it = connectedCharacters.erase(it);
            continue;
        }
        TakeAsTarget(d);
        return d;
    }
    return nullptr;
}

void CharacterHandler::TakeAsTarget(IDamagable* t) {
    currentTargetTransform = t;
    platform::Transform* tt = t ? t->Transform() : nullptr;
    CharacterHandler* c = tt ? tt->gameObject()->GetComponent<CharacterHandler>() : nullptr;
    if (!c) return;
    // Listen to one opponent at a time, once: sight looks several times a second.
    if (platform::Transform* previous = opponentTransform.get(); previous && previous != tt)
        if (CharacterHandler* old = previous->gameObject()->GetComponent<CharacterHandler>())
            old->CHARACTER_DIED.Remove<&CharacterHandler::OnTargetEnemyDies>(this);
    opponentTransform = tt;
    c->CHARACTER_DIED.Remove<&CharacterHandler::OnTargetEnemyDies>(this);
    c->CHARACTER_DIED.Add<&CharacterHandler::OnTargetEnemyDies>(this);
}

void CharacterHandler::WalkOn() {
    if (characterTeam != CharacterTeam::EnemyTeam || !isCharacterMoveable || !_isCharacterAlive) return;
    if (GameManager* gm = GameManager::Instance(); gm && gm->castleHandler)
        currentTargetTransform = gm->castleHandler.get();
    // Where the castle stands now: it may have slid away from the zombie at its wall.
    if (currentTargetTransform) MoveTowardsTarget();
}

void CharacterHandler::FlippinMech() {
    IDamagable* target = currentTargetTransform.get();
    if (!target || !target->Transform()) return;
    const Vector3 d = target->Transform()->Position() - transform()->Position();
    const float len = glm::length(d);
    const Vector3 dir = len > 0.00001f ? d / len : Vector3(0);
    // Turned, never resized: a kind drawn larger than 1 keeps its size whichever way it faces.
    Vector3& scale = transform()->localScale;
    const float size = std::abs(scale.x) > 0 ? std::abs(scale.x) : 1.f;
    if (dir.x < 0)
        scale.x = -size;
    else if (dir.x > 0)
        scale.x = size;
}

void CharacterHandler::MoveTowardsTarget() {
    if (animator) animator->SetBool("Walk", true);
    if (aiAgent) aiAgent->speed = MoveSpeed;
    SetAgentDestination();
}

// Hands over the target's position at this moment, so a target that moves on is followed only when
// this is called again.
void CharacterHandler::SetAgentDestination() {
    IDamagable* target = currentTargetTransform.get();
    if (!aiAgent || !target || !target->Transform()) return;
    aiAgent->SetDestination(target->Transform()->Position());
}

void CharacterHandler::SetIdleState() {
    if (!isCharacterMoveable) return;
    if (animator) animator->SetBool("Walk", false);
    // The agent stays enabled and merely stops, so MoveTowardsTarget can set it going again by
    // restoring the speed.
    if (aiAgent) aiAgent->speed = 0;
}

void CharacterHandler::StopAttacking() {
    _isAttacking = false;
    attackCooldownTimer = 0;
}

// The unit stays alive and in its list; its attack ends and its agent is switched off.
void CharacterHandler::OnGameFinished() {
    StopAttacking();
    if (aiAgent) aiAgent->SetEnabled(false);
}

void CharacterHandler::OnContactBegin(const platform::Collision2D& collision) {
    if (combatType != CombatType::Melee || !_isCharacterAlive || !collision.gameObject) return;
    const int layer = collision.gameObject->layer;
    if (layer < 0 || layer >= 32 || (opponentLayerMask & (1u << layer)) == 0) return;
    if (IDamagable* other = collision.gameObject->GetComponent<IDamagable>()) {
        other->TakeDamage(1, nullptr);
        TakeDamage(1, nullptr);
        // Touching, it fights on (FightByContact): a zombie at the castle keeps hurting it.
        platform::Transform* t = collision.gameObject->transform();
        if (_isCharacterAlive && !Contains(connectedCharacters, t)) {
            if (connectedCharacters.empty()) _sinceContactAttack = 0;
            connectedCharacters.emplace_back(t);
        }
    }
}

void CharacterHandler::OnContactEnd(const platform::Collision2D& collision) {
    if (collision.gameObject) RemoveFirst(connectedCharacters, collision.gameObject->transform());
}

void CharacterHandler::OpponentEnteredInSight(IDamagable* a_opponentInSight) {
    // A second report of the same opponent is dropped, so a single removal takes it fully out of
    // the list.
    if (a_opponentInSight && !Contains(opponentsInSight, a_opponentInSight))
        opponentsInSight.emplace_back(a_opponentInSight);
}

void CharacterHandler::OpponentRemovedFromSight(IDamagable* a_opponentRemovedFromSight) {
    RemoveFirst(opponentsInSight, a_opponentRemovedFromSight);
}

void CharacterHandler::CheckForVisibleTargets() {
    // Opponents whose objects went with their scene are no longer in sight.
    std::erase_if(opponentsInSight, [](const platform::Ref<IDamagable>& r) { return !r; });
    // A zombie that throws lays siege: once the castle is within its reach it throws at nothing else.
    if (characterTeam == CharacterTeam::EnemyTeam && combatType == CombatType::Shooter)
        if (GameManager* gm = GameManager::Instance(); gm && gm->castleHandler)
            if (platform::Transform* castle = gm->castleHandler->Transform();
                castle && glm::distance(castle->Position(), transform()->Position()) <= AttackDistance()) {
                TakeAsTarget(gm->castleHandler.get());
                return;
            }
    if (opponentsInSight.empty()) return;
    if (IDamagable* t = GetClosestTarget(opponentsInSight)) TakeAsTarget(t);
}

// Returns null for an empty list or when no entry still has a transform; gone entries are passed
// over.
IDamagable* CharacterHandler::GetClosestTarget(
    const std::vector<platform::Ref<IDamagable>>& a_targetsInRange) const {
    const Vector3 here = transform()->Position();
    IDamagable* best = nullptr;
    float bestDistance = 0;
    for (const auto& ref : a_targetsInRange) {
        IDamagable* d = ref.get();
        if (!d || !d->Transform()) continue;
        const float distance = glm::distance(here, d->Transform()->Position());
        // On equal distance the later entry wins: of two opponents at 3, the second in the list is
        // taken.
        if (!best || distance <= bestDistance) {
            best = d;
            bestDistance = distance;
        }
    }
    return best;
}

// The same search over colliders, with null entries skipped and ties again going to the later one.
platform::Transform* CharacterHandler::GetClosestTarget(
    const std::vector<platform::Collider2D*>& a_targetsInRange) const {
    const Vector3 here = transform()->Position();
    platform::Transform* best = nullptr;
    float bestDistance = 0;
    for (platform::Collider2D* c : a_targetsInRange) {
        if (!c) continue;
        platform::Transform* t = c->transform();
        const float distance = glm::distance(here, t->Position());
        if (!best || distance <= bestDistance) {
            best = t;
            bestDistance = distance;
        }
    }
    return best;
}

// Shooters go by distance, with the limit itself in reach: a range of 5 and a sight bonus of 1
// reach a target at exactly 6. Other units need the target in their contact list, however near it
// is.
bool CharacterHandler::CanAttackTarget() const {
    IDamagable* target = currentTargetTransform.get();
    if (!target || !target->Transform()) return false;
    if (combatType == CombatType::Shooter)
        return glm::distance(target->Transform()->Position(), transform()->Position()) <= AttackDistance();
    return Contains(connectedCharacters, target->Transform());
}

float CharacterHandler::ShotDamage(float damage) const {
    if (traits.shotArmour <= 0) return damage;
    audiomanager::PlayKindSound(traits.armourSound);
    return damage * (1 - std::min(traits.shotArmour, 1.f));
}

void CharacterHandler::AttackTarget() {
    IDamagable* target = currentTargetTransform.get();
    if (!target) return;
    if (canShowDebug) Log::Error("Attacking");
    if (animator) animator->SetBool("Walk", false);
    if (aiAgent) aiAgent->speed = 0;
    _isAttacking = true;
    const GameManager* gm = GameManager::Instance();
    const float bonus =
        characterTeam == CharacterTeam::PlayerTeam && gm && gm->doubleDamagePowerup ? AttackDamage() : 0.f;
    if (animator) animator->SetTrigger("Attack");
    audiomanager::PlayKindSound(traits.attackSound);
    if (combatType == CombatType::Shooter) {
        if (gunHandler) gunHandler->FireWeapon(target->Transform(), bonus + AttackDamage());
    } else {
        target->TakeDamage(bonus + AttackDamage(), this);
    }
}

// ---------------------------------------------------------------- damage, healing and death

void CharacterHandler::TakeDamage(float damageCount, CharacterHandler* characterHandler) {
    // A unit with no opponent, such as one walking to the castle, turns on whoever hit it; one
    // already engaged keeps its foe. The attacker must be alive, because a dead one has already
    // raised the event waited for here.
    if (!opponentTransform && characterHandler && characterHandler->IsCharacterAlive()) {
        opponentTransform = characterHandler->transform();
        currentTargetTransform = characterHandler;
        characterHandler->CHARACTER_DIED.Add<&CharacterHandler::OnTargetEnemyDies>(this);
    }
    ReduceHealth(damageCount);
    if (_health <= 0) CharacterDied();
}

void CharacterHandler::ReduceHealth(float damageValue) {
    _health -= damageValue;
    if (characterCanvas) characterCanvas->ChangeHealth(_health);
    if (animator) animator->SetTrigger("Hit");
}

void CharacterHandler::IncreaseHealth(float increaseValue) {
    // Capped at the total: 90 of 100 healed by 30 gives 100.
    _health = std::min(_health + increaseValue, _totalHealth);
    if (characterCanvas) characterCanvas->ChangeHealth(_health);
}

// The percentage is of the total, not of the present health, and the fraction is dropped: at 20 of
// 75, 50 percent is 37.5, heals 37 and gives 57.
void CharacterHandler::ChangeCurrentHealth(float a_percentToHeal) {
    const float heal = std::trunc(_totalHealth / 100.f * a_percentToHeal);
    _health = std::min(_health + heal, _totalHealth);
    if (characterCanvas) characterCanvas->ChangeHealth(_health);
    if (UpgradePS) UpgradePS->Play();
}

// Changes the maximum alone; neither the current health nor the drawn bar moves until health is
// next reported.
void CharacterHandler::ChangeTotalHealth(float value) {
    _totalHealth = value;
    if (characterCanvas) characterCanvas->totalHealth = value;
}

void CharacterHandler::SwitchHitEffects(bool canShowEffect) {
    for (const auto& r : spriteRenderersForMaterials)
        if (r) r->SetMaterialKeyword(platform::SpriteRenderer::HitEffectKeyword, canShowEffect);
}

void CharacterHandler::CharacterDied() {
    if (!_isCharacterAlive) return;
    _isCharacterAlive = false;
    if (_isAttacking) StopAttacking();
    if (isCharacterMoveable && aiAgent) aiAgent->SetEnabled(false);
    _initialized = false;
    StopListeningToOpponent();
    if (animator) animator->SetTrigger("Death");
    audiomanager::PlayKindSound(traits.deathSound);
    if (characterCollider) characterCollider->SetEnabled(false);
    if (characterCanvas) characterCanvas->gameObject()->SetActive(false);
    if (detectionSensor) detectionSensor->gameObject()->SetActive(false);
    currentTargetTransform = nullptr;
    opponentTransform = nullptr;
    GameManager* gm = GameManager::Instance();
    // Once the result panel is up the battle's count and coins are closed: a zombie that falls
    // then pays nothing, counts for nothing and opens no offer.
    if (characterTeam == CharacterTeam::EnemyTeam && !(gm && gm->battleOutcome != 0)) {
        const Vector3 position = transform()->Position();
        if (gm) gm->OnZombiesDied.Raise(this);
        if (CanvasData* canvas = CanvasData::Instance()) canvas->PlayCoin(position);
        // The double-coin powerup pays double until its wave is cleared (the last kill of the wave
        // clears it above, and is paid single).
        const bool doubled = gm && gm->doubleCoinPowerup;
        const float reward = doubled ? 4.f : 2.f;
        if (doubled) gm->bonusCoins += 2;
        if (CoinsManager* coins = CoinsManager::Instance()) coins->addCoins(reward, position, false);
    }
    DisableCharacter();
    // Once its death has played, the object goes back for another life: a long battle then holds
    // as many units as its busiest moment, not one for every unit that ever fought in it.
    Invoke("ReturnToPool", corpseSeconds);
}

void CharacterHandler::DisableCharacter() {
    _isCharacterAlive = false;
    // Listeners remove themselves from this event while it is being raised, as OnTargetEnemyDies
    // does, so the event has to allow that.
    CHARACTER_DIED.Raise(this);
    // Those who were after it have let go: room a crowd made the list grow to goes back now, for
    // the next unit a crowd gathers round, not when this one is reused.
    ReserveForCrowd();
    _initialized = false;
    LeaveRegistry();
}

void CharacterHandler::InstantDisableCharacter() {
    Log::Detail("DisablingCharacter");
    LeaveField();
}

void CharacterHandler::StopListeningToOpponent() {
    if (platform::Transform* opponent = opponentTransform.get())
        if (CharacterHandler* c = opponent->gameObject()->GetComponent<CharacterHandler>())
            c->CHARACTER_DIED.Remove<&CharacterHandler::OnTargetEnemyDies>(this);
}

void CharacterHandler::ForgetFoes() {
    StopListeningToOpponent();
    currentTargetTransform = nullptr;
    opponentTransform = nullptr;
    opponentsInSight.clear();
    connectedCharacters.clear();
    StopAttacking();
}

void CharacterHandler::LeaveField() {
    _initialized = false;
    _isCharacterAlive = false;
    // Its next life must not walk to this one's foe, nor stop when that foe falls.
    ForgetFoes();
    CHARACTER_DIED.Raise(this);
    gameObject()->SetActive(false);
    LeaveRegistry();
    ReturnToPool();
}

void CharacterHandler::ReturnToPool() {
    if (_isCharacterAlive) return;  // brought back meanwhile: not a corpse any more
    // Marks a finished life, so that OnTakenFromPool knows there is something to clear.
    _handedBack = true;
    ObjectPoolHandler* pools = ObjectPoolHandler::Instance();
    // A unit without a pool is just hidden.
    if (pools && pools->HasPool(objectPoolType))
        pools->DisableObject(gameObject());
    else
        gameObject()->SetActive(false);
}

void CharacterHandler::OnTakenFromPool() {
    if (!_handedBack) return;
    _handedBack = false;
    CancelInvoke("ReturnToPool");
    CancelInvoke("RetireIfIdle");
    ForgetFoes();
    canMultiply = _designCanMultiply;
    // What its first run did for a unit that joins the battle by itself.
    GameManager* gm = GameManager::Instance();
    if (initOnStart && gm && gm->gameStarted) InitCharacter(0);
}

void CharacterHandler::LeaveRegistry() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    if (characterTeam == CharacterTeam::PlayerTeam)
        gm->RemoveItemFromActivePlayerList(this);
    else
        gm->RemoveItemFromActiveEnemyList(this);
}

// Switches the unit off where it stands. Unlike CharacterDied it raises no event, pays no reward,
// leaves the unit in its list and starts no timer for the pool.
void CharacterHandler::InstantKillCharacter() {
    _isCharacterAlive = false;
    if (aiAgent) aiAgent->SetEnabled(false);
    _initialized = false;
    if (characterCollider) characterCollider->SetEnabled(false);
    if (characterCanvas) characterCanvas->gameObject()->SetActive(false);
    currentTargetTransform = nullptr;
    opponentTransform = nullptr;
    StopAttacking();
}

void CharacterHandler::OnTargetEnemyDies(CharacterHandler* diedCharacterHandler) {
    if (_isAttacking) StopAttacking();
    if (diedCharacterHandler) {
        diedCharacterHandler->CHARACTER_DIED.Remove<&CharacterHandler::OnTargetEnemyDies>(this);
        OpponentRemovedFromSight(diedCharacterHandler);
    }
    opponentTransform = nullptr;
    currentTargetTransform = nullptr;
    if (combatType == CombatType::Melee && diedCharacterHandler)
        RemoveFirst(connectedCharacters, diedCharacterHandler->transform());
    // A zombie whose foe fell goes on for the castle; a troop stands (and retires, below).
    if (characterTeam == CharacterTeam::EnemyTeam)
        WalkOn();
    else
        SetIdleState();
    // A troop that beat its foe stands; once nothing more comes into its sight it leaves the field,
    // so standing troops never fill it (the cannon rests while it is full) and a battle goes on.
    if (characterTeam == CharacterTeam::PlayerTeam && isCharacterMoveable && idleRetireSeconds > 0 &&
        _isCharacterAlive) {
        CancelInvoke("RetireIfIdle");
        Invoke("RetireIfIdle", idleRetireSeconds);
    }
}

void CharacterHandler::RetireIfIdle() {
    if (!_isCharacterAlive) return;
    if (!opponentsInSight.empty()) {
        Invoke("RetireIfIdle", idleRetireSeconds);  // still has something to shoot at
        return;
    }
    Retire();
}

void CharacterHandler::Retire() {
    // Out of the battle at once, as a merged troop is; but seen to go: it fades in a puff of smoke
    // rather than vanishing between two frames.
    _initialized = false;
    _isCharacterAlive = false;
    ForgetFoes();
    CHARACTER_DIED.Raise(this);
    LeaveRegistry();
    if (aiAgent) aiAgent->SetEnabled(false);
    if (characterCollider) characterCollider->SetEnabled(false);
    if (characterCanvas) characterCanvas->gameObject()->SetActive(false);
    if (detectionSensor) detectionSensor->gameObject()->SetActive(false);
    if (animator) animator->SetTrigger("Retire");
    if (PoolManager* effects = PoolManager::Instance(); effects && effects->DeathParticlePool)
        effects->DeathParticlePool->Get(transform()->Position(), std::nullopt, RetirePuffSeconds);
    Invoke("ReturnToPool", retireSeconds);
}

// The strings have to match the names used in animation events and in Invoke and CancelInvoke; a
// name not listed goes on to the base class.
bool CharacterHandler::CallMethod(std::string_view name) {
    if (name == "CheckForVisibleTargets") return CheckForVisibleTargets(), true;
    // The attack clip is played on the unit; its release frame belongs to the gun.
    if (name == "Fire") {
        // Without a gun the event still counts as handled, so it is not passed on to the base
        // class.
        if (gunHandler) gunHandler->Fire();
        return true;
    }
    if (name == "AttackTarget") return AttackTarget(), true;
    if (name == "HandleCharacter") return HandleCharacter(), true;
    if (name == "OnGameFinished") return OnGameFinished(), true;
    if (name == "ReturnToPool") return ReturnToPool(), true;
    if (name == "RetireIfIdle") return RetireIfIdle(), true;
    if (name == "OnTakenFromPool") return OnTakenFromPool(), true;
    return Component::CallMethod(name);
}

}  // namespace game
