/*
 * Drives a small game world through deployment gestures, one frame at a time. The constructor
 * registers the systems, resolves the layers and makes the camera, pool registry and canvas; the
 * builders then add objects when a test asks for them. Loader also leaves the ground rect on the
 * fixture, and Grid points the game manager at the cells it made. Screen points count from the
 * bottom left of a 1080 by 1920 screen, and ScreenOf turns world points into them through the
 * camera.
 */
#pragma once
// The unit world plus what deployment needs: the interface with pointer routing, tweens, injected
// input, a camera, the pool registry and the audio manager; and small builders for the loader, its
// cards, grid cells and draggable troops, put together as the content builder does.
#include <string>
#include <vector>

#include "core/SayNo.h"
#include "core/TroopsDataHandler.h"
#include "deployment/DragManager.h"
#include "deployment/DraggableItem.h"
#include "deployment/GridContainer.h"
#include "deployment/GridData.h"
#include "deployment/RaycastPointers.h"
#include "deployment/TroopCardInteractable.h"
#include "deployment/TroopLoader.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/InputSystem.h"
#include "platform/TweenSystem.h"
#include "platform/UIElements.h"
#include "pooling/ObjectPoolHandler.h"
#include "presentation/audiomanager.h"
#include "units/UnitKit.h"

namespace deploy_tests {

using namespace platform;
using namespace game;

class DeployWorld : public unit_tests::UnitWorld {
protected:
    DeployWorld() : input(false) {
        audio.LoadClips(testing_support::ContentDir() + "/sounds.json");  // heard by count
        Audio::SetCurrent(&audio);
        engine.AddSystem(&input);
        engine.AddSystem(&tweens);
        engine.AddSystem(&ui);
        // These are layer indices, not masks: objects take the index as it is, while GridLayers
        // and DraggableLayerMask take 1u shifted left by it. Cells and pick areas sit on separate
        // layers, so a search for one does not return the other.
        cellLayer = physics.LayerFromName("GridCells");
        pickLayer = physics.LayerFromName("TroopPick");
        GameObject* camObj = Make("Main Camera");
        camObj->tag = "MainCamera";
        camObj->transform()->SetPosition({0, 0, -10});
        cam = camObj->AddComponent<Camera>();
        cam->orthographicSize = 12.5f;
        gm->mainCam = cam;
        gm->baseMeatRate = 1;
        pools = Make("Pools")->AddComponent<ObjectPoolHandler>();
        Make("Audio")->AddComponent<audiomanager>();
        canvas = Make("Canvas");
        canvas->AddComponent<Canvas>();
    }

    // ---- input, as a finger gives it, one frame per call
    void Inject(std::function<void(Input&)> f) {
        // The injector is live for exactly one Step and then cleared; left in place, it would
        // repeat the same press or move on the frames a test steps afterwards.
        input.injector = std::move(f);
        Step();
        input.injector = nullptr;
    }
    void Press(Vector2 screen) {
        Inject([=](Input& in) { in.InjectPointerDown(screen); });
    }
    void MoveTo(Vector2 screen) {
        Inject([=](Input& in) { in.InjectPointerMove(screen); });
    }
    void Release(Vector2 screen) {
        Inject([=](Input& in) { in.InjectPointerUp(screen); });
    }
    // Press, drag in steps (each step a frame), release.
    void Drag(Vector2 from, Vector2 to, int steps = 6) {
        Press(from);
        // The fraction is taken in float, as i / steps in integers would stay 0 until the last
        // step. The last move lands on the end point before the release there, so the default drag
        // of 6 steps takes 8 frames with its press and release.
        for (int i = 1; i <= steps; ++i) MoveTo(from + (to - from) * (float(i) / float(steps)));
        Release(to);
    }
    // Steps until the loader holds `meat`, for at most five seconds.
    bool RunUntilMeat(TroopLoader& loader, int meat) {
        // The count is tested before each Step, so a loader that already holds enough returns true
        // with no frame run. The 300 frames of 1/60 s are the five seconds.
        for (int f = 0; f < 300 && loader.MeatCount < meat; ++f) Step();
        return loader.MeatCount >= meat;
    }
    Vector2 ScreenOf(Vector2 world) const {
        const Vector3 s = cam->WorldToScreenPoint(Vector3(world, 0));
        return {s.x, s.y};
    }

    // ---- the card bar
    TroopData Record(const std::string& name, int meat, ObjectPoolTypes pool = ObjectPoolTypes::Tank) {
        TroopData t;
        t.troopName = name;
        t.troopMeat = meat;
        t.troopIcon = "icon_" + name;
        t.troopPoolType = pool;
        return t;
    }
    // A loader on a bar along the bottom with `cards` cards, dealing `records`; the ground is the
    // screen above y 300.
    TroopLoader* Loader(std::vector<TroopData> records, int cards) {
        GameObject* groundObj = Make("Ground", canvas->transform());
        ground = groundObj->AddComponent<RectTransform>();
        ground->anchorMin = {0, 0};
        ground->anchorMax = {1, 1};
        // With the anchors stretched over the canvas, sizeDelta takes 300 off its height and the
        // shift of 150 lifts the centre: on a screen 1920 high the rect is 1620 high around y
        // 1110, so it spans 300 to 1920.
        ground->sizeDelta = {0, -300};
        ground->anchoredPosition = {0, 150};
        auto* deck = Make("Deck")->AddComponent<TroopsDataHandler>();
        deck->allTroopsData = std::move(records);
        GameObject* bar = Make("Bar", canvas->transform());
        auto* loader = bar->AddComponent<TroopLoader>();
        loader->troopsDataHandler = deck;
        loader->MeatText = Make("MeatText", bar->transform())->AddComponent<Text>();
        loader->MeatProgressBar = Make("MeatBar", bar->transform())->AddComponent<Image>();
        loader->MeatProgressBar->raycastTarget = false;  // it covers the screen here
        for (int i = 0; i < cards; ++i) {
            GameObject* o = Make("Card" + std::to_string(i), bar->transform());
            auto* rt = o->AddComponent<RectTransform>();
            // CardHome counts from the bottom left of the screen, anchoredPosition from its
            // centre: card 0 at (200, 150) becomes (-340, -810).
            rt->anchoredPosition = CardHome(i) - Vector2(540, 960);
            rt->sizeDelta = {200, 200};
            auto* card = o->AddComponent<TroopCardInteractable>();
            card->canvasGroup = o->AddComponent<CanvasGroup>();
            card->ThisImage = o->AddComponent<Image>();
            card->Icon = Make("Icon", o->transform())->AddComponent<Image>();
            // The icon is left out of raycasts, so that a press on it goes to the card's image
            // beneath.
            card->Icon->raycastTarget = false;
            card->CostText = Make("Cost", o->transform())->AddComponent<Text>();
            card->groundArea = ground;
            loader->troopsCards.emplace_back(card);
        }
        return loader;
    }
    // Cards are 200 wide and 260 apart, which leaves gaps of 60; four fit, the last at x 980
    // ending at 1080. Their top edge is y 250, below the ground's lower edge at 300.
    static Vector2 CardHome(int i) { return {200 + 260 * float(i), 150}; }

    // ---- the grid: cells at world points, all active
    GridContainer* Grid(std::vector<Vector2> at, float size = 1) {
        GameObject* root = Make("Grid");
        auto* grid = root->AddComponent<GridContainer>();
        grid->IdleColor = Idle;
        grid->FilledColor = Filled;
        grid->NotRightFitColor = NotRight;
        grid->AllFilledColor = AllFilled;
        for (Vector2 p : at) {
            GameObject* o = Make("Cell", root->transform());
            o->layer = cellLayer;
            o->transform()->SetPosition({p, 0});
            o->AddComponent<BoxCollider2D>(Vector2(size, size))->SetIsTrigger(true);
            auto* cell = o->AddComponent<GridData>();
            cell->spriteRenderer = o->AddComponent<SpriteRenderer>();
            cell->FilledColor = Filled;
            cell->UnfilledColor = Idle;
            // Called once the renderer and both colours are set, so the cell begins unfilled in a
            // known state.
            cell->RemoveFill();
            grid->grids.emplace_back(cell);
        }
        gm->GridContainer = grid;
        gm->baseMGridIndex = static_cast<int>(at.size());
        return grid;
    }

    // A standing troop of the given pool kind with probes at the given offsets, picked by a finger.
    DraggableItem* Troop(const std::string& name, Vector2 at, std::vector<Vector2> probes,
                         ObjectPoolTypes kind = ObjectPoolTypes::Tank, int levels = 3) {
        std::vector<float> healths;
        // Health by level is 6, 12, 18 for the default three levels.
        for (int i = 0; i < levels; ++i) healths.push_back(6.f * float(i + 1));
        auto* unit = Unit(name, CharacterTeam::PlayerTeam, at, unit_tests::Data(healths, 1, 3, 4, kind));
        unit->isCharacterMoveable = false;
        GameObject* o = unit->gameObject();
        auto* item = o->AddComponent<DraggableItem>();
        item->CharacterHandler = unit;
        item->isSpawned = true;
        item->GridLayers = 1u << cellLayer;
        GameObject* pick = Make(name + "/Pick", o->transform());
        pick->layer = pickLayer;
        item->pickArea = pick->AddComponent<CircleCollider2D>(0.6f);
        item->pickArea->SetIsTrigger(true);
        for (Vector2 p : probes) {
            GameObject* probe = Make(name + "/Probe", o->transform());
            // Probe offsets are local to the troop, so they travel with it when it is dragged.
            probe->transform()->localPosition = Vector3(p, 0);
            item->RaycastPoints.emplace_back(probe->AddComponent<RaycastPointers>());
        }
        item->RangeObject = Make(name + "/Range", o->transform());
        item->RangeObject->SetActive(false);
        return item;
    }
    DragManager* Dragger() {
        auto* d = Make("DragManager")->AddComponent<DragManager>();
        d->DraggableLayerMask = 1u << pickLayer;
        return d;
    }

    // The four colours differ from one another, so a test can tell a cell's state by its colour.
    static constexpr Color Idle{1, 1, 1, 0.5f};
    static constexpr Color Filled{0, 1, 0, 1};
    static constexpr Color NotRight{1, 0, 0, 1};
    static constexpr Color AllFilled{1, 1, 0, 1};

    Audio audio;
    InputSystem input;
    TweenSystem tweens;
    UISystem ui;
    Camera* cam = nullptr;
    ObjectPoolHandler* pools = nullptr;
    GameObject* canvas = nullptr;
    RectTransform* ground = nullptr;
    int cellLayer = -1, pickLayer = -1;
};

}  // namespace deploy_tests
