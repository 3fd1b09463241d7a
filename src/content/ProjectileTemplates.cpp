/*
 * Reads a projectile's description from content and builds an inactive template object from it.
 * ReadProjectileSpec checks the values and fills a ProjectileSpec; BuildProjectileTemplate turns
 * that into a body, a circle collider and a sprite, then adds either a TrajectoryBullet2D or a
 * GunBullet. An explosive one also gets a child particle effect for its burst, and a trail is
 * added on request. Both bullet classes are finished through their shared base, which receives the
 * body, the pool type and the trail.
 */
#include "content/ProjectileTemplates.h"

#include "content/ContentLimits.h"
#include "platform/Collider2D.h"
#include "platform/ParticleEffect.h"
#include "platform/Rigidbody2D.h"
#include "platform/SpriteRenderer.h"
#include "platform/Trail.h"
#include "platform/Transform.h"
#include "presentation/DepthSorter.h"
#include "weapons/GunBullet.h"
#include "weapons/TrajectoryBullet2D.h"

namespace game {

using platform::Color;
using platform::ContentNode;
using platform::GameObject;

namespace {

// In flight over the units, under the health bars.
constexpr int ProjectileLayer = DepthSorter::OverlayLayer - 1;

}  // namespace

// Problems are reported on the node and reading goes on, so a returned spec may hold defaults in
// place of bad values. A node that is not an object gives a spec with only its name set.
ProjectileSpec ReadProjectileSpec(const ContentNode& node, std::string name) {
    ProjectileSpec p;
    p.name = std::move(name);
    if (!node.RequireObject()) return p;
    ContentNode kind = node["kind"];
    const std::string k = kind.RequiredString();
    // An empty kind is left to RequiredString, so a missing one is not reported a second time
    // here.
    if (k == "arc")
        p.arcing = true;
    else if (k != "straight" && !k.empty())
        kind.ErrorExpected("\"straight\" or \"arc\"");
    p.explosive = node["explosive"].Bool(false);
    if (p.explosive && !p.arcing) node["explosive"].Error("only arcing projectiles explode");
    p.objectPoolType = RequiredPoolType(node["objectPoolType"]);
    p.team = node["team"].Enum(CharacterTeam::PlayerTeam);
    p.sprite = node["sprite"].RequiredString();
    p.size = RequiredSize(node["size"]);
    p.radius = node["radius"].Range(0.01f, 5, 0.08f);
    p.speed = node["speed"].Range(0.1f, 100, 10);
    p.arcHeight = node["arcHeight"].Range(-20, 20, 1);
    p.explosionRadius = node["explosionRadius"].Range(0, 50, 1);
    p.blastSprite = node["blastSprite"].String(p.blastSprite);
    if (ContentNode blast = node["blastColor"]; blast.Exists()) p.blastColor = blast.RequiredColor();
    ContentNode trail = node["trail"];
    // The colour is the whole setting: giving "trail" switches it on, leaving it out means none.
    if (trail.Exists()) {
        p.trail = true;
        p.trailColor = trail.RequiredColor();
    }
    return p;
}

GameObject* BuildProjectileTemplate(platform::Scene& templates, const ProjectileSpec& spec,
                                    const BattleLayers& layers) {
    GameObject* root = templates.CreateObject(spec.name);
    // The team picks the physics layer, which separates the zombies' shots from the player's.
    root->layer = spec.team == CharacterTeam::EnemyTeam ? layers.zombieProjectiles : layers.projectiles;
    auto* rb = root->AddComponent<platform::Rigidbody2D>();
    rb->SetMass(0.05f);
    auto* shape = root->AddComponent<platform::CircleCollider2D>(spec.radius);
    // A shell passes through everything and only bursts at the end of its arc.
    shape->SetIsTrigger(spec.explosive);
    auto* sprite = root->AddComponent<platform::SpriteRenderer>();
    sprite->SetSprite(spec.sprite);
    sprite->size = spec.size;
    sprite->sortingLayer = ProjectileLayer;

    BulletBaseClass* projectile = nullptr;
    if (spec.arcing) {
        auto* arc = root->AddComponent<TrajectoryBullet2D>();
        arc->isExplosiveBullet = spec.explosive;
        arc->speed = spec.speed;
        arc->arcHeight = spec.arcHeight;
        arc->explosionRadius = spec.explosionRadius;
        arc->bulletSprite = sprite;
        if (spec.explosive) {
            GameObject* blast = templates.CreateObject("Blast", root->transform());
            auto* fx = blast->AddComponent<platform::ParticleEffect>();
            // The blast is a child of the projectile, so playing on enable would set it off at
            // launch instead of at the burst.
            fx->playOnEnable = false;
            fx->sprite = spec.blastSprite;
            fx->count = 22;
            // The fastest sparks scale with the explosion: a radius of 2 gives speeds from 2.5 to
            // 8.
            fx->speed = {2.5f, spec.explosionRadius * 4};
            fx->lifetime = {0.25f, 0.5f};
            fx->startSize = 0.45f;
            fx->startColor = spec.blastColor;
            // Sparks fade out while turning redder: the default (1, 0.85, 0.4) ends at about (1,
            // 0.3, 0.1) with alpha 0.
            fx->endColor = spec.blastColor.WithAlpha(0) * Color(1, 0.35f, 0.25f, 1);
            fx->additive = true;
            fx->sortingLayer = DepthSorter::OverlayLayer;
            arc->explosiveParticle = fx;
        }
        projectile = arc;
    } else {
        projectile = root->AddComponent<GunBullet>();
    }
    projectile->rb = rb;
    projectile->objectPoolType = spec.objectPoolType;
    if (spec.trail) {
        auto* trail = root->AddComponent<platform::Trail>();
        trail->time = 0.18f;
        // A bullet 0.15 high leaves a trail 0.12 wide at its start.
        trail->startWidth = spec.size.y * 0.8f;
        trail->startColor = spec.trailColor.WithAlpha(0.8f);
        trail->endColor = spec.trailColor.WithAlpha(0);
        trail->sortingLayer = ProjectileLayer;
        // Same layer as the sprite, but one step behind it.
        trail->sortingOrder = -1;
        projectile->trailRenderer = trail;
    }
    // Inactive, the template itself neither flies nor hits anything; a copy has to be activated
    // before use.
    root->SetActive(false);
    return root;
}

}  // namespace game
