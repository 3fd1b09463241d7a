/*
 * Reads one castle's description from JSON into a CastleSpec and builds from it an inactive object
 * tree that serves as the castle's template. The root carries what must stay still, namely the
 * collider, the CastleHandler and its Animator, while the picture, health bar and optional cannon
 * hang from the "Art" child that the clips deform. The CastleHandler is the hub: each part is
 * created first and then stored in one of its fields. The two sides share this code, and the team
 * decides only the physics layer and whether the castle can be moved.
 */
#include "content/CastleTemplates.h"

#include "content/ContentLimits.h"
#include "content/HealthBarTemplate.h"
#include "platform/Animator.h"
#include "platform/Collider2D.h"
#include "platform/ParticleEffect.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"
#include "platform/Transform.h"
#include "presentation/DepthSorter.h"
#include "units/CannonAnimEvents.h"
#include "units/CastleHandler.h"
#include "units/CharacterCanvas.h"

namespace game {

using platform::Color;
using platform::ContentNode;
using platform::GameObject;
using platform::SpriteRenderer;
using platform::Vector2;
using platform::Vector3;

namespace {

// Castles are the backdrop at either end of the field: everything else draws over them.
constexpr int CastleLayer = -50000;

// Both effects stay silent when the castle is enabled, so something has to start them through the
// pointers kept in CastleHandler. The caller sets the sprite, count and motion afterwards.
platform::ParticleEffect* Effect(platform::Scene& s, platform::Transform* parent, const char* name) {
    GameObject* o = s.CreateObject(name, parent);
    auto* p = o->AddComponent<platform::ParticleEffect>();
    p->playOnEnable = false;
    p->sortingLayer = DepthSorter::OverlayLayer;
    return p;
}

}  // namespace

// A node that is not an object returns the defaults at once. After that, no bad field stops the
// reading, so one pass can report several problems in the same castle.
CastleSpec ReadCastleSpec(const ContentNode& node) {
    CastleSpec c;
    if (!node.RequireObject()) return c;
    c.name = node["name"].RequiredString();
    c.sprite = node["sprite"].RequiredString();
    c.size = RequiredSize(node["size"]);
    c.collider = RequiredSize(node["collider"]);
    c.colliderOffset = Offset(node["colliderOffset"], {0, 0});
    ContentNode bar = node["healthBar"];
    if (bar.RequireObject()) {
        c.barAt = RequiredOffset(bar["at"]);
        // The bar's height, number size and outline are all derived from this width, so the lower
        // limit also keeps them above zero.
        c.barWidth = bar["width"].RequiredRange(0.1f, 50);
        c.barFill = bar["fill"].ColorValue(Color::White());
    }
    c.dragHalfRange = node["dragHalfRange"].Range(0, 100, 0);
    // The cannon is optional: without this section the spec's cannon stays empty and no cannon
    // objects are built. Once the section exists, its positions, sizes and sprites are required,
    // and only maxTroopsOnField falls back to 0.
    ContentNode cannon = node["cannon"];
    if (cannon.Exists()) {
        CannonSpec k;
        k.at = RequiredOffset(cannon["at"]);
        k.barrel = cannon["barrel"].RequiredString();
        k.barrelSize = RequiredSize(cannon["barrelSize"]);
        k.base = cannon["base"].RequiredString();
        k.baseSize = RequiredSize(cannon["baseSize"]);
        k.spawnPoint = RequiredOffset(cannon["spawnPoint"]);
        k.maxTroopsOnField = cannon["maxTroopsOnField"].IntRange(0, 1000, 0);
        c.cannon = k;
    }
    return c;
}

// The layers must already be looked up, since the root takes its index from them unchecked. The
// returned root belongs to the templates scene and is inactive.
GameObject* BuildCastleTemplate(platform::Scene& templates, const CastleSpec& spec, CharacterTeam team,
                                const BattleLayers& layers) {
    const bool player = team == CharacterTeam::PlayerTeam;
    GameObject* root = templates.CreateObject(spec.name);
    root->layer = player ? layers.playerCastle : layers.enemyCastle;

    auto* box = root->AddComponent<platform::BoxCollider2D>(spec.collider);
    box->SetOffset(spec.colliderOffset);
    // The castle's clips squash, swell and sink "Art" (and the cannon and the bar on it), never the
    // root: a collider whose object changes scale is rebuilt, and every zombie at the wall would
    // touch it anew each frame.
    GameObject* artObj = templates.CreateObject("Art", root->transform());
    // Parent of the canvas and the cannon, so both follow the castle's squash and sink.
    platform::Transform* artAt = artObj->transform();
    auto* art = artObj->AddComponent<SpriteRenderer>();
    art->SetSprite(spec.sprite);
    art->size = spec.size;
    art->sortingLayer = CastleLayer;

    auto* castle = root->AddComponent<CastleHandler>();
    castle->castleTeam = team;
    castle->canMoveObject = player;
    castle->dragHalfRange = spec.dragHalfRange;
    castle->collider = box;
    auto* anim = root->AddComponent<platform::Animator>();
    anim->controllerName = "castle";
    castle->anim = anim;

    // Health bar with its number.
    GameObject* canvasObj = templates.CreateObject("Canvas", artAt);
    canvasObj->transform()->localPosition = Vector3(spec.barAt, 0);
    auto* canvas = canvasObj->AddComponent<CharacterCanvas>();
    canvas->keepUpright = false;
    // Everything on the bar scales from its width: a width of 3 gives a height of 0.48, a number
    // of font size about 0.35 and an outline of about 0.04.
    const float h = spec.barWidth * 0.16f;
    GameObject* panel = AddHealthBar(templates, *canvas, {spec.barWidth, h}, h * 0.5f, spec.barFill);
    GameObject* number = templates.CreateObject("Number", panel->transform());
    number->transform()->localPosition = Vector3(0, h * 0.05f, 0);
    auto* label = number->AddComponent<platform::TextLabel>();
    label->fontSize = h * 0.72f;
    label->color = Color::White();
    label->outline = h * 0.09f;
    label->outlineColor = Color(0.18f, 0.16f, 0.2f);
    label->sortingLayer = DepthSorter::OverlayLayer;
    label->sortingOrder = 3;
    canvas->HealthText = label;
    castle->characterCanvas = canvas;

    // The effects hang from the root rather than from Art, so the clips that squash or sink the
    // picture do not distort them. Their radius follows the castle's width: at 6 units it is 2.1
    // here and 2.4 for the collapse.
    auto* upgrade = Effect(templates, root->transform(), "UpgradePS");
    upgrade->sprite = "fx_star";
    upgrade->count = 24;
    upgrade->speed = {2, 5};
    upgrade->radius = spec.size.x * 0.35f;
    upgrade->startSize = 0.45f;
    castle->UpgradeParticleSystem = upgrade;

    auto* collapse = Effect(templates, root->transform(), "CollapsePS");
    collapse->sprite = "fx_debris";
    collapse->count = 40;
    collapse->speed = {2, 7};
    collapse->lifetime = {0.8f, 1.6f};
    collapse->startSize = 0.45f;
    collapse->endSize = 0.2f;
    collapse->gravity = -6;
    collapse->radius = spec.size.x * 0.4f;
    castle->CollapsePS = collapse;

    // Without a cannon the handler's cannonAnim and maxTroopsOnField keep their own defaults.
    if (spec.cannon) {
        const CannonSpec& k = *spec.cannon;
        GameObject* cannon = templates.CreateObject("Cannon", artAt);
        cannon->transform()->localPosition = Vector3(k.at, 0);
        GameObject* baseObj = templates.CreateObject("Base", cannon->transform());
        // Lowers the base by 35% of its own height below the cannon's origin; a height of 0.75
        // puts it at about -0.26.
        baseObj->transform()->localPosition = Vector3(0, -k.baseSize.y * 0.35f, 0);
        auto* base = baseObj->AddComponent<SpriteRenderer>();
        base->SetSprite(k.base);
        base->size = k.baseSize;
        base->sortingLayer = CastleLayer;
        // One above the barrel's order, so the base covers the barrel where the two overlap.
        base->sortingOrder = 2;
        // The barrel on the cannon's own object: the throw animation squashes and kicks it.
        auto* barrel = cannon->AddComponent<SpriteRenderer>();
        barrel->SetSprite(k.barrel);
        barrel->size = k.barrelSize;
        barrel->sortingLayer = CastleLayer;
        barrel->sortingOrder = 1;
        auto* cannonAnim = cannon->AddComponent<platform::Animator>();
        cannonAnim->controllerName = "cannon";
        castle->cannonAnim = cannonAnim;
        castle->maxTroopsOnField = k.maxTroopsOnField;
        auto* events = cannon->AddComponent<CannonAnimEvents>();
        // Being a child of the cannon, the spawn point moves with the barrel when the throw
        // animation kicks it.
        GameObject* spawn = templates.CreateObject("SpawnPoint", cannon->transform());
        spawn->transform()->localPosition = Vector3(k.spawnPoint, 0);
        events->SpawnPoint = spawn->transform();
    }
    // Switched off only after all parts are wired, so that the template itself takes no part in
    // the battle.
    root->SetActive(false);
    return root;
}

}  // namespace game
