#include "units/CastleHandler.h"

#include <algorithm>
#include <cmath>

#include "core/GameManager.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/Collider2D.h"
#include "platform/Format.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/ParticleEffect.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/UI.h"
#include "presentation/BattleClock.h"
#include "presentation/FloatingTextManager.h"
#include "presentation/audiomanager.h"
#include "units/CharacterCanvas.h"
#include "units/CharacterHandler.h"

namespace game {

using platform::Vector3;

platform::Transform* CastleHandler::Transform() const {
    return transform();
}

// The designed value wins, then the persisted one; with no GameManager the present MaxHealth
// stands. RefreshHealth asks again, which is how a raised castle health gets in.
float CastleHandler::StartingHealth() const {
    if (designedHealth > 0) return designedHealth;
    const GameManager* gm = GameManager::Instance();
    return gm ? static_cast<float>(gm->CastleHealth()) : MaxHealth;
}

void CastleHandler::OnStart() {
    Health = MaxHealth = StartingHealth();
    if (characterCanvas) characterCanvas->InitCanvas(Health);
    _isalive = true;
    _fixedY = transform()->Position().y;
    _startX = transform()->Position().x;
}

Vector3 CastleHandler::PointerWorld() const {
    const platform::Vector2 p = platform::Input::PointerPosition();
    platform::Camera* cam = platform::Camera::main();
    return cam ? cam->ScreenToWorldPoint(Vector3(p, 0)) : Vector3(p, 0);
}

void CastleHandler::OnUpdate() {
    if (!canMoveObject) return;
    // A finger held into a pause lets go of the castle: it takes a new press once the game goes on.
    // The cannon keeps its pose while paused and rests when the game goes on.
    if (BattleClock::Paused()) {
        // Latched, because _isDragging is already false from the second paused frame on.
        _pausedUnderFinger = _pausedUnderFinger || _isDragging;
        _isDragging = false;
        return;
    }
    if (_pausedUnderFinger) {
        _pausedUnderFinger = false;
        YieldPress();
    }
    platform::Transform* t = transform();
    // A press on the interface (a troop card, a button) or one another control took is not the field's.
    if (platform::Input::PointerDown() && _yieldedFrame != platform::Time::frameCount() &&
        !platform::UISystem::IsPointerOverUI()) {
        _isDragging = true;
        const Vector3 w = PointerWorld();
        const Vector3 here = t->Position();
        // Keeps the castle from jumping under the finger: grabbed at x 5 while standing at 2, the
        // offset is -3, so a pointer at 6 puts it at 3.
        _dragOffset = Vector3(here.x - w.x, here.y - _fixedY, here.z - w.z);
    }
    const GameManager* gm = GameManager::Instance();
    if (_isDragging && platform::Input::PointerHeld() && gm && gm->gameStarted) {
        // At the cap the cannon rests in plain sight and takes up throwing once troops fall.
        if (cannonAnim) cannonAnim->SetBool("IsPressed", !FieldFull());
        float x = PointerWorld().x + _dragOffset.x;
        // With a start at 0 and a half range of 3, a wanted x of 5 becomes 3.
        if (dragHalfRange > 0) x = std::clamp(x, _startX - dragHalfRange, _startX + dragHalfRange);
        t->SetPosition(Vector3(x, _fixedY, 0));
    } else if (cannonAnim && !(gm && gm->gameStarted)) {
        // Once the battle is over the cannon rests, even under a finger still held down.
        cannonAnim->SetBool("IsPressed", false);
    }
    if (platform::Input::PointerUp()) {
        _isDragging = false;
        if (cannonAnim) cannonAnim->SetBool("IsPressed", false);
    }
}

bool CastleHandler::FieldFull() const {
    const GameManager* gm = GameManager::Instance();
    if (maxTroopsOnField <= 0 || !gm || static_cast<int>(gm->activePlayers.size()) < maxTroopsOnField)
        return false;
    // Only troops that walk count: those a card stood on the field never go on to the enemy castle,
    // so a field of them would rest the cannon for good and the battle could never end.
    int walking = 0;
    for (const auto& ref : gm->activePlayers) {
        const auto* unit = dynamic_cast<const CharacterHandler*>(ref.get());
        if (unit && unit->isCharacterMoveable && ++walking >= maxTroopsOnField) return true;
    }
    return false;
}

void CastleHandler::YieldPress() {
    _isDragging = false;
    // Together with the cleared flag this works in either update order: a control that runs
    // earlier in the frame blocks the press in OnUpdate, and one that runs later undoes it.
    _yieldedFrame = platform::Time::frameCount();
    if (cannonAnim) cannonAnim->SetBool("IsPressed", false);
}

void CastleHandler::TakeDamage(float damageCount, CharacterHandler* /*characterHandler*/) {
    if (!_isalive) return;
    _damageTaken += damageCount;
    ReduceHealth(damageCount);
    if (Health <= 0) DestroyThis();
}

void CastleHandler::ReduceHealth(float damageValue) {
    Health -= damageValue;
    if (characterCanvas) characterCanvas->ChangeHealth(Health);
    // Signed, so a loss never reads like the "+2$" of a reward.
    if (FloatingTextManager* texts = FloatingTextManager::Instance())
        texts->SpawnText(transform()->Position(),
                         platform::Joined({"-", platform::FormatFloat(damageValue)}));
    if (anim) anim->SetTrigger("Hit");
}

void CastleHandler::DestroyThis() {
    if (!_isalive) return;
    if (collider) collider->SetEnabled(false);
    if (GameManager* gm = GameManager::Instance())
        gm->Decide(castleTeam == CharacterTeam::PlayerTeam ? BattleEnd::PlayerCastle
                                                           : BattleEnd::EnemyCastle);
    Invoke("DelayedInvoke", 2.f);
    _isalive = false;
    OnCastleDestroyed.Raise();
    if (audiomanager* audio = audiomanager::Instance()) audio->PlayDestroySound();
    if (anim) anim->SetTrigger("Death");
    if (CollapsePS) CollapsePS->Play();
}

void CastleHandler::DelayedInvoke() {
    // The argument is true when the fallen castle was the player's.
    if (GameManager* gm = GameManager::Instance()) gm->BattleOver(castleTeam == CharacterTeam::PlayerTeam);
}

// Fills the castle up to its starting health, dropping both damage taken and any growth from
// powerups.
void CastleHandler::RefreshHealth(bool upgraded) {
    Health = MaxHealth = StartingHealth();
    if (characterCanvas) characterCanvas->ChangeHealth(Health, MaxHealth);
    if (upgraded) PlayUpgrade();
}

void CastleHandler::IncreaseHealth(float recoverValue, bool a_isUpgrade) {
    Health = std::min(Health + recoverValue, MaxHealth);
    if (a_isUpgrade) PlayUpgrade();
    if (characterCanvas) characterCanvas->ChangeHealth(Health);
}

void CastleHandler::IncreaseMaxHealthByPercent(float recoverPercentValue) {
    platform::Log::Error("Increased max health");
    // The fraction is dropped: 25 percent of 150 is 37.5 and adds 37, so 100 of 150 becomes 137 of
    // 187.
    const float inc = std::trunc(MaxHealth / 100.f * recoverPercentValue);
    Health += inc;
    MaxHealth += inc;
    PlayUpgrade();
    if (characterCanvas) {
        characterCanvas->totalHealth = MaxHealth;
        characterCanvas->ChangeHealth(Health);
    }
}

// Takes the new maximum, not an increase. The health already lost stays lost: 80 of 100 with a new
// value of 150 becomes 130 of 150.
void CastleHandler::IncreaseMaxHealthByValue(float updatedHealthValue) {
    Health += updatedHealthValue - MaxHealth;
    MaxHealth = updatedHealthValue;
    PlayUpgrade();
    if (characterCanvas) {
        // Set before ChangeHealth, which divides by it.
        characterCanvas->totalHealth = MaxHealth;
        characterCanvas->ChangeHealth(Health);
    }
}

void CastleHandler::PlayUpgrade() {
    if (UpgradeParticleSystem) UpgradeParticleSystem->Play();
}

bool CastleHandler::CallMethod(std::string_view name) {
    if (name == "DelayedInvoke") return DelayedInvoke(), true;
    return Component::CallMethod(name);
}

}  // namespace game
