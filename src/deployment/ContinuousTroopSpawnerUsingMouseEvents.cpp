/*
 * Polls the pointer each frame and, while it is held in a started battle, places template copies
 * one after another. OnUpdate keeps the hold flag and the timer; PlaceTroop turns the pointer into
 * a world point, makes the copy there and plays the pistol sound.
 */
#include "deployment/ContinuousTroopSpawnerUsingMouseEvents.h"

#include "core/GameManager.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "presentation/BattleClock.h"
#include "presentation/audiomanager.h"

namespace game {

using platform::Input;

void ContinuousTroopSpawnerUsingMouseEvents::OnUpdate() {
    const GameManager* gm = GameManager::Instance();
    if (!gm || !gm->gameStarted) return;
    if (BattleClock::Paused()) {
        // Ends the hold for good: after the pause a new press is needed.
        isSpawning = false;
        return;
    }
    if (Input::GetMouseButtonDown(0)) {
        isSpawning = true;
        // The timer starts full, so the press frame places two.
        spawnTimer = spawnInterval;
        PlaceTroop();
    }
    if (Input::GetMouseButtonUp(0)) {
        isSpawning = false;
        spawnTimer = 0;
    } else if (isSpawning) {
        spawnTimer += platform::Time::deltaTime();
        if (spawnTimer >= spawnInterval) {
            PlaceTroop();
            // Time past the interval is dropped: with 0.2-second frames and an interval of 0.5,
            // copies come every 0.6 seconds.
            spawnTimer = 0;
        }
    }
}

void ContinuousTroopSpawnerUsingMouseEvents::PlaceTroop() {
    platform::Camera* cam = platform::Camera::main();
    if (!troopTemplate || !cam) return;
    const platform::Vector3 at =
        cam->ScreenToWorldPoint(platform::Vector3(Input::PointerPosition(), spawnZOffset));
    platform::GameObject* troop = gameObject()->scene()->Instantiate(
        troopTemplate.get(), platform::Vector3(at.x, at.y, 0), platform::Quaternion(1, 0, 0, 0));
    troop->SetActive(true);
    if (audiomanager* audio = audiomanager::Instance()) audio->PlayWeaponSound(WeaponType::Pistol);
}

}  // namespace game
