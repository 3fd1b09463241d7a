#pragma once
// One card of the troop card bar: its troop record, its cost, whether the meat covers it, and the
// gesture that deploys it. Drag the card over the ground and let go: a troop of its kind stands
// there and the cost is paid. Over the ground the card gives way to a picture of that troop under
// the finger (its ghost), and the cells it would take are tinted as for a carried troop: a drop where
// they fit puts the troop on them, one on a twin it would merge with merges it. Cards the meat does not cover
// are dimmed; they still take the press (so it is not the field's), start no drag and say no, as a card let
// go off the ground does before it flies home.
#include "core/Data.h"
#include "platform/Animator.h"
#include "platform/CanvasGroup.h"
#include "platform/Component.h"
#include "platform/Image.h"
#include "platform/RectTransform.h"
#include "platform/Ref.h"
#include "platform/Text.h"
#include "platform/Tweens.h"
#include "platform/UI.h"
#include "platform/Vector.h"

namespace game {

class DraggableItem;
class GridData;
class TroopLoader;

class TroopCardInteractable : public platform::Component,
                              public platform::IPointerDownHandler,
                              public platform::IDragHandler,
                              public platform::IPointerUpHandler {
    PLATFORM_COMPONENT(TroopCardInteractable)
public:
    TroopCardInteractable() = default;
    // Defaulted where the loader is complete.
    TroopCardInteractable(const TroopCardInteractable&);

    platform::Ref<platform::CanvasGroup> canvasGroup;
    platform::Ref<platform::RectTransform> rectTransform;
    platform::Vector2 originalPosition{0, 0};  // the anchored position it always flies back to
    platform::Vector3 offset{0, 0, 0};         // card minus pointer, taken at the press
    bool isDragging = false;
    platform::Ref<platform::Image> ThisImage;  // the face: its tint and raycast show affordability
    platform::Ref<platform::Text> CostText;
    platform::Ref<platform::Image> Icon;
    platform::Ref<platform::Text> NameText;  // may be absent
    platform::Ref<game::TroopLoader> troopLoader;
    int Cost = 0;
    TroopData troopData;
    platform::Ref<platform::RectTransform> groundArea;  // a release over it deploys
    platform::Ref<platform::Animator> CardAnimator;     // "Error" when it says no; may be absent
    platform::Ref<DraggableItem> ghost;                 // the troop's picture under the finger; may be absent

    void InitializeThis(game::TroopLoader* loader, const TroopData& a_troopData);
    void SetCardData(const TroopData& a_troopData);
    // A card whose cost equals the meat is affordable.
    void CheckIntractablity(int meatCount);
    void SetIntractable(bool interactable);
    // What the last SetIntractable said: the meat covers the card.
    bool IsAffordable() const { return _affordable; }

    void OnPointerDown(const platform::PointerEventData& e) override;
    void OnDrag(const platform::PointerEventData& e) override;
    void OnPointerUp(const platform::PointerEventData& e) override;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    // Lets go of the card: it flies back to its place on the bar and shows again.
    void FlyHome();
    void SpawnTroopAtPointer(platform::Vector2 pointerPosition);
    // `restart`: even when a fade to the same opacity is under way.
    void FadeTo(float alpha, float duration, bool restart = false);
    // The ghost at the pointer (over the ground), or away.
    void ShowGhost(platform::Vector2 pointer);
    void HideGhost();
    // The cell whose troop a drop here would merge with, if the ghost says so.
    GridData* MergeTarget(platform::Vector2 pointer);
    void MergeInto(GridData& cell);

    // A tap or a drop the card cannot answer with a troop: the card shudders, the meat too when it
    // is what is missing, and the "no" sound plays.
    void Refuse(bool shortOfMeat);

    static constexpr float ReturnDuration = 0.5f;
    bool _affordable = true;
    bool _refusedPress = false;  // pressed while dimmed: the release says no
    platform::TweenId _flightHome = platform::NoTween;
    platform::TweenId _fade = platform::NoTween;
    float _fadeTarget = 1;
};

}  // namespace game
