#include "deployment/TroopCardInteractable.h"

#include <string>

#include "core/SayNo.h"
#include "deployment/DraggableItem.h"
#include "deployment/GridData.h"
#include "deployment/TroopLoader.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Transform.h"
#include "platform/Tweens.h"
#include "pooling/ObjectPoolHandler.h"
#include "presentation/BattleClock.h"
#include "presentation/audiomanager.h"
#include "units/CharacterHandler.h"
#include "units/TierBadge.h"

namespace game {

TroopCardInteractable::TroopCardInteractable(const TroopCardInteractable&) = default;

using platform::Color;
using platform::Vector2;
using platform::Vector3;

void TroopCardInteractable::OnCreate() {
    if (!rectTransform) rectTransform = GetComponent<platform::RectTransform>();
    if (rectTransform) originalPosition = rectTransform->anchoredPosition;
}

void TroopCardInteractable::InitializeThis(game::TroopLoader* loader, const TroopData& a_troopData) {
    troopLoader = loader;
    SetCardData(a_troopData);
    // Lit or dimmed by the meat there is from the first frame: a card dealt lit before the first
    // change of meat could be dropped without the meat to pay for it.
    SetIntractable(loader ? loader->MeatCount >= Cost : Cost <= 0);
    if (loader) loader->OnMeatModified.Add<&TroopCardInteractable::CheckIntractablity>(this);
}

void TroopCardInteractable::SetCardData(const TroopData& a_troopData) {
    troopData = a_troopData;
    Cost = troopData.troopMeat;
    if (Icon) Icon->sprite = troopData.troopIcon;
    if (CostText) CostText->text = std::to_string(Cost);
    if (NameText) NameText->text = troopData.troopName;
}

void TroopCardInteractable::CheckIntractablity(int meatCount) {
    SetIntractable(meatCount >= Cost);
}

void TroopCardInteractable::SetIntractable(bool interactable) {
    _affordable = interactable;
    const Color tint = interactable ? Color(1, 1, 1, 1) : Color(0.6f, 0.6f, 0.6f, 0.5f);
    // The troop on it dims with the face, so an unaffordable card reads as one at a glance.
    if (Icon) Icon->color = tint;
    if (!ThisImage) return;
    // A dimmed card still takes its press: a tap on it is answered, and is no press on the field.
    ThisImage->raycastTarget = true;
    ThisImage->color = tint;
}

void TroopCardInteractable::Refuse(bool shortOfMeat) {
    platform::Animator* meat = shortOfMeat && troopLoader ? troopLoader->MeatAnimator.get() : nullptr;
    SayNo(CardAnimator.get(), meat);
}

void TroopCardInteractable::OnPointerDown(const platform::PointerEventData& e) {
    if (!_affordable) {
        _refusedPress = true;
        return;
    }
    if (!rectTransform) return;
    // Caught again on its way home: the finger has it now.
    platform::Tweens::Current().Kill(_flightHome);
    // The interface is an overlay: the card's plane is the screen itself.
    offset = Vector3(rectTransform->PivotPosition() - e.position, 0);
    if (canvasGroup) canvasGroup->blocksRaycasts = false;
    isDragging = true;
}

void TroopCardInteractable::OnDrag(const platform::PointerEventData& e) {
    if (!isDragging || !rectTransform) return;
    rectTransform->SetPivotPosition(e.position + Vector2(offset));
    // Over the ground the card gives way to the troop it will become.
    const bool overGround = groundArea && groundArea->Contains(e.position);
    if (overGround)
        ShowGhost(e.position);
    else
        HideGhost();
    if (!canvasGroup) return;
    if (overGround) {
        if (canvasGroup->alpha != 0) FadeTo(0, 0.1f);
    } else if (canvasGroup->alpha != 1) {
        FadeTo(1, 0.3f);
    }
}

namespace {

Vector2 WorldAt(Vector2 pointer) {
    platform::Camera* cam = platform::Camera::main();
    if (!cam) return pointer;
    const Vector3 at = cam->ScreenToWorldPoint(Vector3(pointer, 10));
    return {at.x, at.y};
}

}  // namespace

void TroopCardInteractable::ShowGhost(Vector2 pointer) {
    DraggableItem* g = ghost.get();
    if (!g) return;
    const Vector2 at = WorldAt(pointer);
    if (!g->gameObject()->activeSelf()) {
        g->gameObject()->SetActive(true);
        g->OnStartDrag(at);
    }
    g->OnDrag(at);
    // Over a twin it shows the troop the merge would make.
    if (auto* tier = g->GetComponent<TierBadge>()) {
        const GridData* cell = g->IsUpgradable() ? g->AssumedGridData() : nullptr;
        const DraggableItem* twin = cell ? cell->objectOnGrid.get() : nullptr;
        tier->Show(twin && twin->CharacterHandler ? twin->CharacterHandler->CharacterLevel + 1 : 0);
    }
}

void TroopCardInteractable::HideGhost() {
    DraggableItem* g = ghost.get();
    if (!g || !g->gameObject()->activeSelf()) return;
    g->CancelDrag();
    g->gameObject()->SetActive(false);
}

GridData* TroopCardInteractable::MergeTarget(Vector2 pointer) {
    DraggableItem* g = ghost.get();
    if (!g) return nullptr;
    if (!g->gameObject()->activeSelf()) ShowGhost(pointer);
    g->OnDrag(WorldAt(pointer));
    GridData* cell = g->IsUpgradable() ? g->AssumedGridData() : nullptr;
    return cell && cell->objectOnGrid && cell->objectOnGrid->CharacterHandler ? cell : nullptr;
}

void TroopCardInteractable::MergeInto(GridData& cell) {
    if (troopLoader && troopLoader->MeatCount < Cost) return;  // as a drop that cannot be paid
    // The card's troop joins the one on the cell: that troop rises a level, and the meat is paid.
    cell.objectOnGrid->CharacterHandler->UpgradeCharacter(nullptr);
    if (troopLoader) troopLoader->ConsumeMeat(Cost);
    platform::Log::Detail("Merged a card's troop into the troop on its cell.");
}

void TroopCardInteractable::OnPointerUp(const platform::PointerEventData& e) {
    if (_refusedPress) {
        _refusedPress = false;
        Refuse(true);
        return;
    }
    if (!isDragging) return;  // a pause took the card from the finger already
    const bool paused = BattleClock::Paused();
    const bool deploy = !paused && groundArea && groundArea->Contains(e.position);
    GridData* twin = deploy ? MergeTarget(e.position) : nullptr;
    FlyHome();
    if (twin) {
        MergeInto(*twin);
    } else if (deploy) {
        SpawnTroopAtPointer(e.position);
    } else if (!paused) {
        Refuse(false);  // let go where no troop can stand: it says so on its way home
    }
}

void TroopCardInteractable::OnUpdate() {
    // A card dragged into a pause goes back to the bar: nothing is deployed while the game waits.
    if (isDragging && BattleClock::Paused()) FlyHome();
}

void TroopCardInteractable::FlyHome() {
    HideGhost();
    isDragging = false;
    if (canvasGroup) canvasGroup->blocksRaycasts = true;
    if (!rectTransform) return;
    platform::Ref<TroopCardInteractable> self = this;
    platform::Tweens::Current().Kill(_flightHome);
    _flightHome = platform::Tweens::Current().Vec2(
        rectTransform->anchoredPosition, originalPosition, ReturnDuration,
        [self](Vector2 p) {
            if (self && self->rectTransform) self->rectTransform->anchoredPosition = p;
        },
        {.ease = platform::Ease::OutBack, .alive = [self] { return static_cast<bool>(self); }});
    FadeTo(1, ReturnDuration, true);
}

void TroopCardInteractable::FadeTo(float alpha, float duration, bool restart) {
    if (!canvasGroup) return;
    platform::Tweens& tweens = platform::Tweens::Current();
    // One fade at a time, each run to its end: one started afresh on every drag event would start
    // again from where the last had got to, and the card would crawl instead of fading in its time.
    if (!restart && tweens.IsRunning(_fade) && _fadeTarget == alpha) return;
    tweens.Kill(_fade);
    _fadeTarget = alpha;
    platform::Ref<platform::CanvasGroup> group = canvasGroup;
    _fade = tweens.Float(
        group->alpha, alpha, duration,
        [group](float a) {
            if (group) group->alpha = a;
        },
        {.ease = platform::Ease::InOutQuad, .alive = [group] { return static_cast<bool>(group); }});
}

void TroopCardInteractable::SpawnTroopAtPointer(Vector2 pointerPosition) {
    // A drop the meat cannot pay for places nothing (the card may have been taken up just before a
    // spend elsewhere dimmed it).
    if (troopLoader && troopLoader->MeatCount < Cost) return;
    ObjectPoolHandler* pools = ObjectPoolHandler::Instance();
    platform::GameObject* troop = pools ? pools->GetObject(troopData.troopPoolType, true) : nullptr;
    // No pool for the kind: the registry has said so, and nothing is placed or paid.
    if (!troop) return;
    if (platform::Camera* cam = platform::Camera::main()) {
        const Vector3 at = cam->ScreenToWorldPoint(Vector3(pointerPosition, 10));
        troop->transform()->SetPosition(Vector3(at.x, at.y, 0));
    }
    if (audiomanager* audio = audiomanager::Instance()) audio->PlayWeaponSound(WeaponType::Pistol);
    if (troopLoader) troopLoader->ConsumeMeat(Cost);
    platform::Log::Detail("Spawned troop at pointer.");
    // Where the cells under it showed that it fits, it takes them, as a carried troop dropped there.
    if (auto* item = troop->GetComponent<DraggableItem>()) item->SettleWhereItStands();
}

}  // namespace game
