/*
 * Reads a unit's file into its ItemData and an optional template spec, and builds that spec into
 * an inactive object that units are copied from. Reading goes on past a bad field and the file's
 * state decides at the end, so a definition comes back whole or not at all. Building hangs
 * physics, navigation and the handler on the root, the sprites on a "Body" child and the health
 * bar on a separate "Canvas", then wires them together through the handler's pointers. The last
 * step stores the template in the ItemData, where the wave content looks for it.
 */
#include "content/UnitTemplates.h"

#include <utility>
#include <vector>

#include "content/ContentLimits.h"
#include "content/HealthBarTemplate.h"
#include "content/SkinContent.h"
#include "platform/Animator.h"
#include "platform/Collider2D.h"
#include "platform/NavAgent.h"
#include "platform/ParticleEffect.h"
#include "platform/Rigidbody2D.h"
#include "platform/SpriteRenderer.h"
#include "platform/Transform.h"
#include "presentation/DepthSorter.h"
#include "presentation/SkinManager.h"
#include "presentation/TintGroup.h"
#include "units/CharacterCanvas.h"
#include "units/CharacterHandler.h"
#include "units/DetectionSensor.h"
#include "units/RangedAttackPacer.h"
#include "units/UnitBehaviours.h"
#include "weapons/GunsHandler.h"

namespace game {

using platform::ContentNode;
using platform::GameObject;
using platform::SpriteRenderer;
using platform::Vector2;
using platform::Vector3;

namespace {

// Reads one level's stats; the position in "TroopParams" is the level. Health has a minimum above
// zero, so no level can be defined as dead from the start. The impact radius and the weapon icon
// may be missing.
Params ReadParams(const ContentNode& n) {
    Params p;
    p.walkSpeed = n["walkSpeed"].RequiredRange(0, 50);
    p.timeIntervalBetweenAttacks = n["timeIntervalBetweenAttacks"].RequiredRange(0, 60);
    p.attackDistance = n["attackDistance"].RequiredRange(0, 100);
    p.detectionRadius = n["detectionRadius"].RequiredRange(0, 100);
    p.attacksDamage = n["attacksDamage"].RequiredRange(0, 100000);
    p.health = n["health"].RequiredRange(0.001f, 1000000);
    p.BulltImpactRadius = n["BulltImpactRadius"].Range(0, 100, 0);
    p.WeaponIcon = n["WeaponIcon"].String("");
    return p;
}

// The rig, in the Body's frame (world units): where each part sits and which draws over which.
struct Part {
    const char* name;
    // Measured from the parent handed to Sprite, which is the Body for most parts and the Arm for
    // the front weapon and the hand.
    Vector2 at;
    Vector2 size;
    // Becomes the renderer's sortingOrder. The rig runs from 0 for the shadow to 8 for the hand,
    // so the hand covers the weapon it holds.
    int order;
};
constexpr Part Shadow{"Shadow", {0, -0.46f}, {0.72f, 0}, 0};
constexpr Part BehindHand{"BehindHand", {-0.24f, -0.06f}, {0.2f, 0}, 1};
constexpr Part WeaponBehind{"WeaponBehind", {0, -0.1f}, {0.62f, 0.651f}, 2};
constexpr Part BodyPart{"BodySprite", {0, -0.1f}, {0.62f, 0.651f}, 3};
constexpr Part BodyArmor{"BodyArmor", {0, -0.1f}, {0.62f, 0.651f}, 4};
constexpr Part Head{"Head", {0.04f, 0.37f}, {0.6f, 0.6f}, 5};
constexpr Part HeadArmor{"HeadArmor", {0.04f, 0.37f}, {0.758f, 0.758f}, 6};
// The front hand and its weapon turn about the shoulder. Their art is drawn in one arm frame with
// the shoulder at its centre, so nothing under the turning arm is offset from it: under a mirrored
// unit an offset child would swing the other way than its sprite turns.
constexpr Vector2 Shoulder{0.02f, -0.04f};
constexpr Part WeaponFront{"WeaponFront", {0, 0}, {1.8f, 0.9f}, 7};
constexpr Part Hand{"Hand", {0, 0}, {1.8f, 0.9f}, 8};
constexpr float BarHeight = 0.98f;
// Also places the level badge, which sits off the bar's left end.
constexpr float BarWidth = 0.8f;
constexpr float BadgeSize = 0.55f;

// A part without art still gets its object and a disabled renderer, so SkinManager's pointers are
// set for every part and a unit can gain, say, a helmet later.
SpriteRenderer* Sprite(platform::Scene& s, platform::Transform* parent, const Part& p,
                       const std::string& art) {
    GameObject* o = s.CreateObject(p.name, parent);
    o->transform()->localPosition = Vector3(p.at, 0);
    auto* r = o->AddComponent<SpriteRenderer>();
    r->SetSprite(art);
    r->SetEnabled(!art.empty());
    r->size = p.size;
    r->sortingOrder = p.order;
    return r;
}

}  // namespace

// Field errors do not stop the reading; they mark the file, and the check before the return turns
// them into nullopt. A root that is no object ends it at once, as there is nothing to read.
std::optional<UnitDefinition> ReadUnitDefinition(const platform::ContentFile& file, std::string fileName) {
    ContentNode root = file.Root();
    if (!root.RequireObject()) return std::nullopt;
    UnitDefinition def;
    def.fileName = std::move(fileName);
    def.data = std::make_shared<ItemData>();
    ItemData& d = *def.data;
    d.itemID = root["itemID"].RequiredInt();
    d.characterType = root["characterType"].RequiredEnum<CharacterType>();
    d.troopPoolType = RequiredPoolType(root["troopPoolType"]);
    d.TroopName = root["TroopName"].String("");
    d.TroopIcon = root["TroopIcon"].String("");
    d.TroopCost = root["TroopCost"].IntRange(0, 10000, 0);  // meat: a few units a second
    ContentNode levels = root["TroopParams"];
    if (levels.RequireArray()) {
        for (ContentNode l : levels.Elements()) d.TroopParams.push_back(ReadParams(l));
        // The count is checked only while the file has no error, so an earlier mistake stays the
        // one reported. Extra levels pass: four are accepted, two are not.
        if (file.Ok() && static_cast<int>(d.TroopParams.size()) < UnitLevels)
            levels.Error("expected " + std::to_string(UnitLevels) + " levels, got " +
                         std::to_string(d.TroopParams.size()));
    }

    ContentNode t = root["template"];
    // A file without "template" is valid and leaves def.templ empty; such a unit has stats but no
    // body of its own.
    if (t.Exists()) {
        UnitTemplateSpec spec;
        spec.name = t["name"].RequiredString();
        ContentNode handler = t["handler"];
        spec.handler = handler.String("MeleeHandler");
        if (!BehaviourNamed(spec.handler)) {
            std::string names;
            // Builds the list for the message, for example: one of "A", "B".
            for (const UnitBehaviour& b : UnitBehaviours())
                names += (names.empty() ? "one of \"" : ", \"") + std::string(b.name) + "\"";
            handler.ErrorExpected(names);
        }
        spec.team = t["team"].RequiredEnum<CharacterTeam>();
        spec.combatType = t["combatType"].RequiredEnum<CombatType>();
        spec.shootableType = t["shootableType"].Enum(WeaponType::Pistol);
        // Falls back to the shootable type, which therefore has to be read first.
        spec.gunType = t["gunType"].Enum(spec.shootableType);
        spec.objectPoolType = RequiredPoolType(t["objectPoolType"]);
        spec.animator = t["animator"].RequiredString();
        spec.radius = t["radius"].Range(0.05f, 5, 0.3f);
        spec.mass = t["mass"].Range(0.01f, 1000, 1);
        spec.muzzle = Offset(t["muzzle"], spec.muzzle);
        spec.weaponRenderer = t["weaponRenderer"].Bool(false);
        spec.moveable = t["moveable"].Bool(true);
        // The cap leaves at least a twentieth of a shot's hit, so armour cannot make a unit immune
        // to shots.
        spec.traits.shotArmour = t["armour"].Range(0, 0.95f, 0);
        ContentNode sounds = t["sounds"];
        if (sounds.Exists() && sounds.RequireObject()) {
            spec.traits.deathSound = sounds["death"].String("");
            spec.traits.attackSound = sounds["attack"].String("");
            spec.traits.armourSound = sounds["armour"].String("");
        }
        ContentNode skin = t["skin"];
        // Unlike "sounds", the skin has no Exists test, so a template must have one.
        if (skin.RequireObject()) {
            ReadSkinParts(skin, spec.look);
            spec.look.scale = skin["scale"].Range(0.1f, 10, 1);
        }
        // The look repeats the spec's combat settings, so the unit and its starting skin agree.
        spec.look.combatType = spec.combatType;
        spec.look.shootableType = spec.shootableType;
        if (spec.name.empty()) t["name"].Error("must not be empty");
        def.templ = std::move(spec);
    }
    if (!file.Ok()) return std::nullopt;
    return def;
}

// `data` is shared with its other holders and is changed here: it gains the pointer to the new
// template. The steps depend on each other, since the handler must exist before parts are wired to
// it and the sprites before the gun that sits on one of them.
GameObject* BuildUnitTemplate(platform::Scene& templates, const UnitTemplateSpec& spec,
                              const std::shared_ptr<ItemData>& data, const BattleLayers& layers,
                              std::shared_ptr<const std::vector<TierLook>> tiers) {
    const bool player = spec.team == CharacterTeam::PlayerTeam;
    GameObject* root = templates.CreateObject(spec.name);
    root->layer = player ? layers.troops : layers.zombies;

    auto* rb = root->AddComponent<platform::Rigidbody2D>();
    rb->SetMass(spec.mass);
    auto* body = root->AddComponent<platform::CircleCollider2D>(spec.radius);
    auto* agent = root->AddComponent<platform::NavAgent>();
    agent->SetEnabled(false);  // InitCharacter sends it walking
    agent->updateRotation = false;
    agent->stoppingDistance = 0.05f;

    const UnitBehaviour* behaviour = BehaviourNamed(spec.handler);
    // A handler name that matches no row falls back to the first behaviour. Specs from
    // ReadUnitDefinition have had their name checked, so this matters for specs filled in by other
    // code. `add` attaches the handler to the root and returns it.
    CharacterHandler* unit = (behaviour ? behaviour : &UnitBehaviours().front())->add(*root);
    unit->characterTeam = spec.team;
    unit->combatType = spec.combatType;
    unit->shootableType = spec.shootableType;
    unit->objectPoolType = spec.objectPoolType;
    unit->characterData = data;
    unit->opponentLayerMask = player ? layers.TroopOpponents() : layers.ZombieOpponents();
    unit->aiAgent = agent;
    unit->characterCollider = body;
    unit->isCharacterMoveable = spec.moveable;
    unit->traits = spec.traits;
    // Kinematic bodies are not moved by contacts, so a crowd cannot push this unit out of its
    // place.
    if (!spec.moveable) rb->SetBodyType(platform::RigidbodyType2D::Kinematic);

    auto* animator = root->AddComponent<platform::Animator>();
    animator->controllerName = spec.animator;
    animator->SetEnabled(false);  // InitCharacter starts it
    unit->animator = animator;
    root->AddComponent<DepthSorter>();

    // Sprites hang from "Body", which the clips move; the physics body stays where navigation puts it.
    GameObject* bodyObj = templates.CreateObject("Body", root->transform());
    platform::Transform* b = bodyObj->transform();
    bodyObj->AddComponent<TintGroup>();  // hit flashes and the death fade reach every part
    auto* skins = root->AddComponent<SkinManager>();
    unit->SkinsManager = skins;
    // The shadow's renderer is not kept: it is neither a SkinManager part nor in the handler's
    // material list, so a change of skin leaves it alone.
    Sprite(templates, b, Shadow, "shadow");
    skins->behindHand = Sprite(templates, b, BehindHand, spec.look.behindHand);
    skins->weaponBehind = Sprite(templates, b, WeaponBehind, spec.look.weaponBehind);
    skins->body = Sprite(templates, b, BodyPart, spec.look.body);
    skins->bodyArmor = Sprite(templates, b, BodyArmor, spec.look.bodyArmor);
    skins->head = Sprite(templates, b, Head, spec.look.head);
    skins->headArmor = Sprite(templates, b, HeadArmor, spec.look.headArmor);
    GameObject* arm = templates.CreateObject("Arm", b);
    // The Arm's origin is the shoulder, so turning this one object swings the weapon and the hand
    // about that point.
    arm->transform()->localPosition = Vector3(Shoulder, 0);
    skins->weaponFront = Sprite(templates, arm->transform(), WeaponFront, spec.look.weaponFront);
    skins->hand = Sprite(templates, arm->transform(), Hand, spec.look.hand);
    // Disabled parts are listed too, so a part that a later skin switches on is already known to
    // the handler.
    for (SpriteRenderer* r :
         {skins->behindHand.get(), skins->weaponBehind.get(), skins->body.get(), skins->bodyArmor.get(),
          skins->head.get(), skins->headArmor.get(), skins->weaponFront.get(), skins->hand.get()})
        unit->spriteRenderersForMaterials.emplace_back(r);
    // This is the same renderer as the front weapon, so a level's icon takes the place of the
    // weapon's art and is no extra sprite.
    if (spec.weaponRenderer) unit->WeaponRenderer = skins->weaponFront;

    // Only shooters get a gun, a muzzle and a pacer; for other units gunHandler is not set here.
    if (spec.combatType == CombatType::Shooter) {
        GameObject* gunObj = skins->weaponFront->gameObject();
        auto* gun = gunObj->AddComponent<GunsHandler>();
        gun->gunType = spec.gunType;
        gun->HandRotatable = arm->transform();
        // Shots leave from the gun hand, which does not turn with the arm (see the rig above).
        GameObject* muzzle = templates.CreateObject("Muzzle", b);
        // Both offsets are in the Body's frame: the default muzzle of (0.5, 0.06) plus the
        // shoulder gives (0.52, 0.02).
        muzzle->transform()->localPosition = Vector3(Shoulder + spec.muzzle, 0);
        gun->bulletSpwanPos = muzzle->transform();
        unit->gunHandler = gun;
        auto* pacer = root->AddComponent<RangedAttackPacer>();
        pacer->unit = unit;
    }

    // A sight that could see nothing would still cost the physics its pairs with every unit nearby;
    // zombies that fight by contact never look.
    if ((player ? layers.troopSight : layers.zombieSight) != 0 &&
        (player || spec.combatType == CombatType::Shooter)) {
        // Troops get a sensor whatever their combat type, provided their sight mask is not empty.
        // Units without one have no detectionSensor set here, so code that uses it must allow for
        // that.
        GameObject* sensorObj = templates.CreateObject("Sensor", root->transform());
        sensorObj->layer = player ? layers.troopSensors : layers.zombieSensors;
        auto* sight = sensorObj->AddComponent<platform::CircleCollider2D>(1.f);
        sight->SetIsTrigger(true);
        // A sight over a crowd would cost Box2D a contact per unit inside it (Collider2D.h).
        sight->SetQueryTrigger(true);
        auto* sensor = sensorObj->AddComponent<DetectionSensor>();
        sensor->detectionCollider = sight;
        unit->detectionSensor = sensor;
    }

    // The health bar: hidden until the first change of health.
    GameObject* canvasObj = templates.CreateObject("Canvas", root->transform());
    // The canvas hangs from the root and not from the Body, so the clips that move the sprites do
    // not shake the bar.
    canvasObj->transform()->localPosition = Vector3(0, BarHeight, 0);
    auto* canvas = canvasObj->AddComponent<CharacterCanvas>();
    const platform::Color fill =
        player ? platform::Color(0.31f, 0.76f, 0.97f) : platform::Color(1.f, 0.35f, 0.31f);
    AddHealthBar(templates, *canvas, {BarWidth, 0.15f}, 0.08f, fill)->SetActive(false);

    // The level: the rig's size, and a badge at the bar's left end that stays upright with the bar.
    auto* tier = root->AddComponent<TierBadge>();
    // TierBadge gets the Body and the canvas separately: the rig can change size while the bar
    // keeps its own, and canvasHeight gives the height to start from.
    tier->body = b;
    tier->canvas = canvasObj->transform();
    tier->canvasHeight = BarHeight;
    tier->looks = std::move(tiers);
    GameObject* badgeObj = templates.CreateObject("TierBadge", canvasObj->transform());
    // That is -0.4 for the bar's left end less 0.165, so the badge's centre is at -0.565 and its
    // right part overlaps the bar.
    badgeObj->transform()->localPosition = Vector3(-BarWidth * 0.5f - BadgeSize * 0.3f, -0.22f, 0);
    auto* badge = badgeObj->AddComponent<SpriteRenderer>();
    badge->size = {BadgeSize, BadgeSize};
    badge->sortingLayer = DepthSorter::OverlayLayer;
    badge->sortingOrder = 3;  // over the bar's frame
    badge->SetEnabled(false);
    tier->badge = badge;
    unit->tierBadge = tier;

    GameObject* upgrade = templates.CreateObject("UpgradePS", root->transform());
    auto* ps = upgrade->AddComponent<platform::ParticleEffect>();
    ps->sprite = "fx_star";
    // Otherwise the burst would play whenever a copy is switched on, and not just for an upgrade.
    ps->playOnEnable = false;
    ps->count = 10;
    ps->speed = {1.5f, 3};
    ps->lifetime = {0.4f, 0.7f};
    ps->startSize = 0.3f;
    ps->sortingLayer = DepthSorter::OverlayLayer;
    unit->UpgradePS = ps;

    // ReadEnemyKind takes a unit without this pointer as one with no template of its own, so the
    // template must be built before levels that name the unit are read.
    data->characterTemplate = root;
    // The template stays inactive so that it does not act as a unit itself; a copy has to be
    // switched on by whoever uses it.
    root->SetActive(false);
    return root;
}

}  // namespace game
