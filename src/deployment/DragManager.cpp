#include "deployment/DragManager.h"

#include "core/GameManager.h"
#include "platform/Camera.h"
#include "platform/Collider2D.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/UI.h"
#include "presentation/BattleClock.h"
#include "presentation/audiomanager.h"
#include "units/CastleHandler.h"

namespace game {

using platform::Input;

namespace {

void PlayPick() {
    if (audiomanager* audio = audiomanager::Instance()) audio->PlayPickSound();
}

}  // namespace

platform::Vector2 DragManager::PointerWorld() const {
    const GameManager* gm = GameManager::Instance();
    platform::Camera* cam = gm && gm->mainCam ? gm->mainCam.get() : platform::Camera::main();
    const platform::Vector2 p = Input::PointerPosition();
    if (!cam) return p;
    const platform::Vector3 w = cam->ScreenToWorldPoint(platform::Vector3(p, 0));
    return {w.x, w.y};
}

void DragManager::TryStartDrag() {
    // A press on the card bar or a panel is theirs, even over a troop: one press, one drag.
    if (platform::UISystem::IsPointerOverUI()) return;
    const platform::Vector2 at = PointerWorld();
    platform::Collider2D* hit = platform::Physics2D::OverlapPoint(at, DraggableLayerMask);
    if (!hit) return;
    // The pick area may be a child of the troop that carries the item.
    IDraggable* item = hit->gameObject()->GetComponentInParent<IDraggable>();
    currentDraggable = item;
    if (!item) return;
    isDragging = true;
    // The finger now carries a troop: the castle stays where it is.
    if (GameManager* gm = GameManager::Instance())
        if (auto* castle = dynamic_cast<CastleHandler*>(gm->castleHandler.get())) castle->YieldPress();
    item->OnStartDrag(at);
    PlayPick();
}

void DragManager::OnUpdate() {
    // A troop carried into a pause is put down where it is, and nothing is picked up while paused.
    if (BattleClock::Paused()) {
        if (IDraggable* item = currentDraggable.get()) item->OnEndDrag();
        currentDraggable = nullptr;
        isDragging = false;
        return;
    }
    if (Input::PointerDown()) TryStartDrag();
    if (isDragging && currentDraggable) currentDraggable->OnDrag(PointerWorld());
    if (Input::PointerUp()) {
        if (IDraggable* item = currentDraggable.get()) {
            PlayPick();
            item->OnEndDrag();
            currentDraggable = nullptr;
        }
        isDragging = false;
    }
}

}  // namespace game
