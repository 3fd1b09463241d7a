/*
 * Builds a health bar from three sprites under one panel and hands the canvas the panel and the
 * fill component. The sprites share the overlay layer, where orders 0, 1 and 2 put the fill over
 * the back and the frame over both.
 */
#include "content/HealthBarTemplate.h"

#include "platform/SpriteRenderer.h"
#include "platform/Transform.h"
#include "presentation/DepthSorter.h"
#include "units/CharacterCanvas.h"
#include "units/WorldFillBar.h"

namespace game {

using platform::Color;
using platform::GameObject;
using platform::Vector2;

namespace {

GameObject* OverlaySprite(platform::Scene& templates, GameObject* panel, const char* name, const char* sprite,
                          Vector2 size, int order, Color tint) {
    GameObject* o = templates.CreateObject(name, panel->transform());
    auto* r = o->AddComponent<platform::SpriteRenderer>();
    r->SetSprite(sprite);
    r->size = size;
    r->color = tint;
    r->sortingLayer = DepthSorter::OverlayLayer;
    r->sortingOrder = order;
    return o;
}

}  // namespace

GameObject* AddHealthBar(platform::Scene& templates, CharacterCanvas& canvas, Vector2 size, float fillHeight,
                         Color fillTint) {
    GameObject* panel = templates.CreateObject("Panel", canvas.transform());
    // A bar 2 units wide gets a fill of 1.8.
    const float fillWidth = size.x * 0.9f;
    OverlaySprite(templates, panel, "Back", "hp_back", size, 0, Color::White());
    GameObject* fillObj =
        OverlaySprite(templates, panel, "Fill", "hp_fill", {fillWidth, fillHeight}, 1, fillTint);
    auto* fill = fillObj->AddComponent<WorldFillBar>();
    // Must equal the width the fill sprite was created with, because that size stands for a full
    // bar.
    fill->fullWidth = fillWidth;
    OverlaySprite(templates, panel, "Frame", "hp_frame", size, 2, Color::White());
    canvas.healthPanel = panel;
    canvas.fillBarImage = fill;
    return panel;
}

}  // namespace game
