// Every template the content builds, instantiated: each copied component must carry its template's
// settings, and its references must point at the copy's own parts (or, outside the template, at the
// same objects). A field a copy forgets shows up here as a difference.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "content/BattleContent.h"
#include "deployment/DraggableItem.h"
#include "deployment/RaycastPointers.h"
#include "platform/Animator.h"
#include "platform/Collider2D.h"
#include "platform/NavAgent.h"
#include "platform/ParticleEffect.h"
#include "platform/Physics.h"
#include "platform/Rigidbody2D.h"
#include "platform/SpriteRenderer.h"
#include "platform/TextLabel.h"
#include "platform/Trail.h"
#include "pooling/PoolManager.h"
#include "presentation/DepthSorter.h"
#include "presentation/SkinManager.h"
#include "presentation/TintGroup.h"
#include "support/TestWorld.h"
#include "units/CannonAnimEvents.h"
#include "units/CastleHandler.h"
#include "units/CharacterCanvas.h"
#include "units/CharacterHandler.h"
#include "units/DetectionSensor.h"
#include "units/RangedAttackPacer.h"
#include "units/TierBadge.h"
#include "units/WorldFillBar.h"
#include "weapons/GunBullet.h"
#include "weapons/GunsHandler.h"
#include "weapons/TrajectoryBullet2D.h"

namespace {

using namespace platform;
using namespace game;

// Writes a component's settings as "name=value;" so a template and its copy can be compared.
class Settings {
public:
    // The root is borrowed, not owned, and must outlive this object. A template and its copy each
    // need their own Settings with their own root, because references are written relative to it.
    explicit Settings(const GameObject* root) : _root(root) {}

    // The fallback for numbers, strings and whatever else a stream can print. Enums are excluded
    // so that they reach the casting overload, and the exact or more specialised overloads below
    // win over this one. A field type that no overload can print fails to compile.
    template <class V>
    requires(!std::is_enum_v<V>) Settings& operator()(const char* name, const V& v) {
        // Streams print floating-point values with six significant digits by default, so 0.1234567
        // is written as 0.123457, and two values that agree that far compare as equal.
        _out << name << '=' << v << ';';
        return *this;
    }
    // An exact non-template match is preferred to the generic overload, so flags read as words in
    // a failure message instead of 1 and 0.
    Settings& operator()(const char* name, bool v) {
        _out << name << '=' << (v ? "true" : "false") << ';';
        return *this;
    }
    Settings& operator()(const char* name, const Vector2& v) {
        _out << name << "=(" << v.x << ',' << v.y << ");";
        return *this;
    }
    Settings& operator()(const char* name, const Vector3& v) {
        _out << name << "=(" << v.x << ',' << v.y << ',' << v.z << ");";
        return *this;
    }
    // Written with w first, then x, y and z, which matters when reading a mismatch by eye.
    Settings& operator()(const char* name, const Quaternion& q) {
        _out << name << "=(" << q.w << ',' << q.x << ',' << q.y << ',' << q.z << ");";
        return *this;
    }
    Settings& operator()(const char* name, const Color& c) {
        _out << name << "=(" << c.r << ',' << c.g << ',' << c.b << ',' << c.a << ");";
        return *this;
    }
    // Scoped enums have no stream operator, so the value goes through the generic overload as an
    // integer. The cast also keeps an enum with a character-sized underlying type from being
    // printed as a character.
    template <class E>
    requires std::is_enum_v<E> Settings& operator()(const char* name, E e) {
        return (*this)(name, static_cast<long long>(e));
    }
    // A reference into the copy can never have the same address as its counterpart in the
    // template, so its position is written instead of its pointer. The dynamic_cast needs T to be
    // a complete type, so the header of a referenced class has to be included here.
    template <class T>
    Settings& operator()(const char* name, const Ref<T>& r) {
        _out << name << '=' << Where(r.get() ? dynamic_cast<const Object*>(r.get()) : nullptr) << ';';
        return *this;
    }
    // Order, length and empty entries all count. A list holding one empty reference and one to the
    // root object, named Unit, is written as "=none;=inside:/Unit#-1;" between the brackets.
    template <class T>
    Settings& operator()(const char* name, const std::vector<Ref<T>>& refs) {
        _out << name << "=[";
        // Each element goes back through the single-reference overload with an empty name, so
        // lists and plain references follow the same inside and outside rules.
        for (const auto& r : refs) (*this)("", r);
        _out << "];";
        return *this;
    }
    // Shared read-only assets: the copy shares the template's.
    template <class T>
    Settings& operator()(const char* name, const std::shared_ptr<T>& p) {
        // Only the address is compared. An asset with equal contents at another address therefore
        // shows up as a difference.
        _out << name << '=' << static_cast<const void*>(p.get()) << ';';
        return *this;
    }
    // More specialised than the generic overload, so a list of shared assets lands here. Each
    // entry is compared by address, and the order and number of entries must match too.
    template <class T>
    Settings& operator()(const char* name, const std::vector<std::shared_ptr<T>>& list) {
        _out << name << "=[";
        for (const auto& p : list) _out << static_cast<const void*>(p.get()) << ',';
        _out << "];";
        return *this;
    }

    // Returns everything written so far, in call order. Both sides must be described by the same
    // calls for their strings to be comparable.
    std::string str() const { return _out.str(); }

private:
    // Inside the hierarchy: the path from the root and the component's place on its object, the same
    // for the template and its copy. Outside: the object itself.
    std::string Where(const Object* target) const {
        // An unset reference has a text of its own, so a reference that is set on one side and
        // empty on the other gives different strings.
        if (!target) return "none";
        // A target is either an object or a component on one. For an object the index stays at -1,
        // which tells a reference to the object apart from a reference to its component in slot 0.
        const GameObject* go = dynamic_cast<const GameObject*>(target);
        int index = -1;
        if (!go) {
            // Whatever is not a GameObject must be a Component, since c is used straight away to
            // find its owner.
            const auto* c = dynamic_cast<const Component*>(target);
            go = c->gameObject();
            // The slot number separates several components on the same object, even when they
            // share a type.
            const auto& all = go->Components();
            for (std::size_t i = 0; i < all.size(); ++i)
                if (all[i].get() == c) index = static_cast<int>(i);
        }
        std::string path;
        // Climbs from the target's own object to its ancestors, putting each name in front. With a
        // root named Unit, a child named Body and a target in Body's slot 1, the result is
        // "inside:/Unit/Body#1".
        for (const Transform* t = go->transform(); t; t = t->Parent()) {
            path = "/" + t->gameObject()->name + path;
            // The test is against this side's root only. If a copy still points at a part of the
            // template, the climb never meets the copy's root and the result starts with
            // "outside:", while the template's own text starts with "inside:", so the strings
            // differ.
            if (t->gameObject() == _root) return "inside:" + path + "#" + std::to_string(index);
        }
        // Reached when the climb runs out of parents without meeting the root. The address is
        // written because a copy is expected to keep pointing at the very same outside object.
        std::ostringstream outside;
        outside << "outside:" << static_cast<const void*>(target);
        return outside.str();
    }

    // Marks where the climb in Where stops and which references count as inside.
    const GameObject* _root;
    std::ostringstream _out;
};

// Writes the drawing order shared by sprites, labels, particles and trails. After this declaration
// the bare name Renderer means this function, so the class has to be written as
// platform::Renderer.
void Renderer(Settings& s, const platform::Renderer& r) {
    s("sortingLayer", r.sortingLayer)("sortingOrder", r.sortingOrder);
}

// Writes the fields both bullet kinds inherit. State that changes in play, such as isKilled and
// DamageAssigned, is included because a fresh copy must start from the template's values.
void BulletBase(Settings& s, const BulletBaseClass& b) {
    s("objectPoolType", b.objectPoolType)("target", b.target)("GunsHandler", b.GunsHandler)("rb", b.rb)(
        "DamageAssigned", b.DamageAssigned)("isKilled", b.isKilled)("trailRenderer", b.trailRenderer)(
        "refHandler", b.refHandler);
}

// One description serves all four handler types, and it sees them only as CharacterHandler. A
// field declared in a derived handler is not compared until that type gets a description of its
// own. The traits are written member by member, so a new trait has to be added here as well.
void Unit(Settings& s, const CharacterHandler& u) {
    s("CharacterLevel", u.CharacterLevel)("UpgradePS", u.UpgradePS)("characterTeam", u.characterTeam)(
        "aiAgent", u.aiAgent)("characterData", u.characterData)("WeaponRenderer", u.WeaponRenderer)(
        "animator", u.animator)("opponentLayerMask", u.opponentLayerMask)(
        "isCharacterMoveable", u.isCharacterMoveable)("initOnStart", u.initOnStart)(
        "characterCollider", u.characterCollider)("detectionSensor", u.detectionSensor)(
        "SkinsManager", u.SkinsManager)("shootableType", u.shootableType)("gunHandler", u.gunHandler)(
        "characterCanvas", u.characterCanvas)("tierBadge", u.tierBadge)(
        "opponentTransform", u.opponentTransform)("currentTargetTransform", u.currentTargetTransform)(
        "MoveSpeed", u.MoveSpeed)("SightRadius", u.SightRadius)("TimeBetweenAttacks", u.TimeBetweenAttacks)(
        "canShowDebug", u.canShowDebug)("combatType", u.combatType)("opponentsInSight", u.opponentsInSight)(
        "spriteRenderersForMaterials", u.spriteRenderersForMaterials)("canMultiply", u.canMultiply)(
        "attackCooldownTimer", u.attackCooldownTimer)("refZombie", u.refZombie)("canAttack", u.canAttack)(
        "objectPoolType", u.objectPoolType)("shotArmour", u.traits.shotArmour)(
        "deathSound", u.traits.deathSound)("attackSound", u.traits.attackSound)("armourSound",
                                                                                u.traits.armourSound);
}

using Describe = std::function<void(Settings&, const Component&)>;

// Builds one table entry, hiding the concrete component type behind the common Describe signature.
// T has to be spelled out at each use, because it cannot be deduced from a lambda that still has
// to be converted to a function pointer.
template <class T>
std::pair<const std::string, Describe> As(const char* type, void (*describe)(Settings&, const T&)) {
    // The cast to a reference throws std::bad_cast if the component registered under this name is
    // not a T. T may be a base class, as it is for the unit handlers.
    return {type, [describe](Settings& s, const Component& c) { describe(s, dynamic_cast<const T&>(c)); }};
}

// The key is the string a component returns from TypeName, so each entry's text must match it
// exactly. A new component type used in a template needs an entry here, and a new field needs a
// line in its type's entry.
const std::map<std::string, Describe>& Describers() {
    // Built on the first call and kept afterwards. Returning the same map each time is what lets
    // Compare check an iterator from one call against end() from another.
    static const std::map<std::string, Describe> table = {
        As<Transform>("Transform",
                      [](Settings& s, const Transform& t) {
                          // Only the local placement is written. Parents and children are checked
                          // by Compare, which walks both hierarchies together.
                          s("localPosition", t.localPosition)("localRotation", t.localRotation)("localScale",
                                                                                                t.localScale);
                      }),
        As<SpriteRenderer>("SpriteRenderer",
                           [](Settings& s, const SpriteRenderer& r) {
                               Renderer(s, r);
                               // The hit effect is a keyword asked for through a call rather than
                               // read from a field, so it is easy to miss when adding settings.
                               s("sprite", r.sprite)("color", r.color)("size", r.size)("flipX", r.flipX)(
                                   "flipY", r.flipY)("additive", r.additive)(
                                   "hitEffect", r.IsKeywordEnabled(SpriteRenderer::HitEffectKeyword));
                           }),
        As<TextLabel>("TextLabel",
                      [](Settings& s, const TextLabel& t) {
                          Renderer(s, t);
                          s("text", t.text)("fontSize", t.fontSize)("color", t.color)("outline", t.outline)(
                              "outlineColor", t.outlineColor)("wrapWidth", t.wrapWidth);
                      }),
        As<ParticleEffect>(
            "ParticleEffect",
            [](Settings& s, const ParticleEffect& p) {
                Renderer(s, p);
                // Speed and lifetime are ranges with no overload of their own, so each is packed
                // into a Vector2 as minimum and maximum. A speed from 1 to 3 is written as
                // "speed=(1,3);".
                s("sprite", p.sprite)("count", p.count)("speed", Vector2(p.speed.min, p.speed.max))(
                    "lifetime", Vector2(p.lifetime.min, p.lifetime.max))("startSize", p.startSize)(
                    "endSize", p.endSize)("startColor", p.startColor)("endColor", p.endColor)(
                    "gravity", p.gravity)("spread", p.spread)("direction", p.direction)("radius", p.radius)(
                    "playOnEnable", p.playOnEnable)("looping", p.looping)("rate", p.rate)(
                    "additive", p.additive)("maxParticles", p.maxParticles);
            }),
        As<Trail>("Trail",
                  [](Settings& s, const Trail& t) {
                      Renderer(s, t);
                      s("time", t.time)("startWidth", t.startWidth)("endWidth", t.endWidth)(
                          "startColor", t.startColor)("endColor", t.endColor)(
                          "minVertexDistance", t.minVertexDistance)("maxPoints", t.maxPoints)("emitting",
                                                                                              t.emitting);
                  }),
        As<Animator>("Animator",
                     [](Settings& s, const Animator& a) {
                         s("controllerName", a.controllerName)("speed", a.speed)("updateMode", a.updateMode);
                     }),
        As<BoxCollider2D>("BoxCollider2D",
                          [](Settings& s, const BoxCollider2D& c) {
                              s("size", c.size())("offset", c.offset())("isTrigger", c.isTrigger());
                          }),
        As<CircleCollider2D>("CircleCollider2D",
                             [](Settings& s, const CircleCollider2D& c) {
                                 s("radius", c.radius())("offset", c.offset())("isTrigger", c.isTrigger());
                             }),
        As<Rigidbody2D>("Rigidbody2D",
                        [](Settings& s, const Rigidbody2D& r) {
                            // Motion state is compared along with the configuration, so a copy
                            // must also start with the template's velocity and spin.
                            s("bodyType", r.bodyType())("simulated", r.simulated())("velocity", r.velocity())(
                                "angularVelocity", r.angularVelocity())("mass", r.mass())(
                                "linearDamping", r.linearDamping())("fixedRotation", r.fixedRotation());
                        }),
        As<NavAgent>("NavAgent",
                     [](Settings& s, const NavAgent& a) {
                         // The destination and path flag are included, so a copy must agree with
                         // its template on where it is heading as well as on its tuning.
                         s("speed", a.speed)("acceleration", a.acceleration)(
                             "stoppingDistance", a.stoppingDistance)("updateRotation", a.updateRotation)(
                             "isStopped", a.isStopped)("destination", a.destination())("hasPath",
                                                                                       a.hasPath());
                     }),
        As<CannonAnimEvents>("CannonAnimEvents",
                             [](Settings& s, const CannonAnimEvents& c) {
                                 s("SpawnPoint", c.SpawnPoint)("thrownCount", c.thrownCount);
                             }),
        As<CastleHandler>("CastleHandler",
                          [](Settings& s, const CastleHandler& c) {
                              s("Health", c.Health)("MaxHealth", c.MaxHealth)("castleTeam", c.castleTeam)(
                                  "canMoveObject", c.canMoveObject)("characterCanvas", c.characterCanvas)(
                                  "UpgradeParticleSystem", c.UpgradeParticleSystem)("anim", c.anim)(
                                  "cannonAnim", c.cannonAnim)("CollapsePS", c.CollapsePS)(
                                  "collider", c.collider)("dragHalfRange", c.dragHalfRange);
                          }),
        As<CharacterCanvas>("CharacterCanvas",
                            [](Settings& s, const CharacterCanvas& c) {
                                s("healthPanel", c.healthPanel)("fillBarImage", c.fillBarImage)(
                                    "totalHealth", c.totalHealth)("HealthText", c.HealthText)("keepUpright",
                                                                                              c.keepUpright);
                            }),
        As<TierBadge>("TierBadge",
                      [](Settings& s, const TierBadge& t) {
                          s("body", t.body)("canvas", t.canvas)("badge", t.badge)(
                              "canvasHeight", t.canvasHeight)("looks", t.looks);
                      }),
        As<WorldFillBar>("WorldFillBar",
                         [](Settings& s, const WorldFillBar& w) {
                             // The fill is read through its accessor, next to the plain fields
                             // that hold the bar's geometry.
                             s("fullWidth", w.fullWidth)("centreX", w.centreX)("fillAmount", w.fillAmount());
                         }),
        As<DepthSorter>("DepthSorter", [](Settings& s, const DepthSorter& d) { s("offset", d.offset); }),
        As<TintGroup>("TintGroup", [](Settings&, const TintGroup&) {}),
        As<DetectionSensor>("DetectionSensor",
                            [](Settings& s, const DetectionSensor& d) {
                                s("detectionCollider", d.detectionCollider)("rangeVisualizer",
                                                                            d.rangeVisualizer);
                            }),
        As<CharacterHandler>("MeleeHandler", Unit),
        As<CharacterHandler>("ShooterHandler", Unit),
        As<CharacterHandler>("HeavyHandler", Unit),
        As<CharacterHandler>("HealerHandler", Unit),
        As<SkinManager>("SkinManager",
                        [](Settings& s, const SkinManager& m) {
                            s("head", m.head)("hand", m.hand)("body", m.body)("behindHand", m.behindHand)(
                                "headArmor", m.headArmor)("bodyArmor", m.bodyArmor)(
                                "weaponBehind", m.weaponBehind)("weaponFront", m.weaponFront)(
                                "skins", m.skins)("chapterSkins", m.chapterSkins);
                        }),
        As<GunsHandler>("GunsHandler",
                        [](Settings& s, const GunsHandler& g) {
                            s("bulletSpwanPos", g.bulletSpwanPos)("characterHandler", g.characterHandler)(
                                "gunType", g.gunType)("HandRotatable", g.HandRotatable);
                        }),
        As<RangedAttackPacer>("RangedAttackPacer",
                              [](Settings& s, const RangedAttackPacer& p) { s("unit", p.unit); }),
        As<GunBullet>("GunBullet", [](Settings& s, const GunBullet& b) { BulletBase(s, b); }),
        As<TrajectoryBullet2D>("TrajectoryBullet2D",
                               [](Settings& s, const TrajectoryBullet2D& b) {
                                   // The inherited bullet fields come first, then the ones
                                   // particular to this type. Leaving out this call would let a
                                   // difference in the shared fields pass unnoticed.
                                   BulletBase(s, b);
                                   s("isExplosiveBullet", b.isExplosiveBullet)("explosiveParticle",
                                                                               b.explosiveParticle)(
                                       "explosionRadius", b.explosionRadius)("bulletSprite", b.bulletSprite)(
                                       "speed", b.speed)("arcHeight", b.arcHeight);
                               }),
        As<DraggableItem>("DraggableItem",
                          [](Settings& s, const DraggableItem& d) {
                              s("CharacterHandler", d.CharacterHandler)("RangeObject", d.RangeObject)(
                                  "isSpawned", d.isSpawned)("RaycastPoints", d.RaycastPoints)(
                                  "GridLayers", d.GridLayers)("allHit", d.allHit)(
                                  "isBeingDragged", d.isBeingDragged)("DragOffset", d.DragOffset)("pickArea",
                                                                                                  d.pickArea);
                          }),
        As<RaycastPointers>("RaycastPointers",
                            [](Settings& s, const RaycastPointers& r) {
                                s("CurrentGrid", r.CurrentGrid)("AssumedGrid", r.AssumedGrid)(
                                    "draggableItem", r.draggableItem);
                            }),
        As<PoolManager>("PoolManager",
                        [](Settings& s, const PoolManager& p) {
                            s("bulletTemplate", p.bulletTemplate)("ArrowTemplate", p.ArrowTemplate)(
                                "SpearTemplate", p.SpearTemplate)("Throwable", p.Throwable)(
                                "CanonTemplate", p.CanonTemplate)("shooterCharacter", p.shooterCharacter)(
                                "meleeCaracter", p.meleeCaracter)("archerCharacter", p.archerCharacter)(
                                "rocketLauncherCharacter", p.rocketLauncherCharacter)(
                                "deathParticleTemplate", p.deathParticleTemplate)("fireEffectTemplate",
                                                                                  p.fireEffectTemplate);
                        }),
    };
    // Callers get a reference to the one table and cannot change it.
    return table;
}

// The object, then each component, of the template and of the copy side by side.
void Compare(const GameObject* t, const GameObject* c, const GameObject* tRoot, const GameObject* cRoot) {
    // The trace stays active during the recursion below, so a failure deep in the hierarchy is
    // reported with the names of the objects above it, up to the root.
    SCOPED_TRACE(t->name);
    EXPECT_EQ(c->name, t->name);
    EXPECT_EQ(c->tag, t->tag);
    EXPECT_EQ(c->layer, t->layer);
    // This is the object's own flag.
    EXPECT_EQ(c->activeSelf(), t->activeSelf());
    // The loop indexes both lists using the template's count, so unequal sizes have to stop here.
    // An ASSERT returns only from this call: this object's children are skipped, but the caller
    // goes on to its next sibling.
    ASSERT_EQ(c->Components().size(), t->Components().size());
    for (std::size_t i = 0; i < t->Components().size(); ++i) {
        const Component& tc = *t->Components()[i];
        const Component& cc = *c->Components()[i];
        // Slots must match in type before either side is described, because the description is
        // looked up by the template's type and then applied to the copy, where a wrong type would
        // make the cast throw.
        ASSERT_STREQ(cc.TypeName(), tc.TypeName());
        auto describe = Describers().find(tc.TypeName());
        // An unlisted type is a failure rather than a silent skip, and the loop goes on so that
        // one run reports further unlisted types too. An entry that writes nothing, like the one
        // for TintGroup, still counts as listed.
        if (describe == Describers().end()) {
            ADD_FAILURE() << tc.TypeName() << " is in a template: list its settings in this test";
            continue;
        }
        // Each side is measured from its own root. This makes matching internal references produce
        // the same text although they point at different objects.
        Settings ts(tRoot), cs(cRoot);
        // The enabled flag is common to all components, so it is written here once instead of in
        // each table entry.
        ts("enabled", tc.enabled());
        cs("enabled", cc.enabled());
        describe->second(ts, tc);
        describe->second(cs, cc);
        // The whole descriptions are compared at once. On a mismatch both strings are printed, and
        // the differing name=value pair shows which setting was not carried over.
        EXPECT_EQ(cs.str(), ts.str()) << tc.TypeName();
    }
    // Checked before the loop for the same reason as the component count: the copy's children are
    // fetched with the template's indices.
    ASSERT_EQ(c->transform()->ChildCount(), t->transform()->ChildCount());
    // Children are paired by position, so their order must survive copying. The two roots are
    // passed down unchanged, since a child may refer to a part anywhere in its hierarchy.
    for (int i = 0; i < t->transform()->ChildCount(); ++i)
        Compare(t->transform()->GetChild(i)->gameObject(), c->transform()->GetChild(i)->gameObject(), tRoot,
                cRoot);
}

// Gives the test an engine with physics registered and its layers loaded before any content is
// built.
class TemplateCopies : public testing_support::TestWorld {
protected:
    TemplateCopies() {
        engine.AddSystem(&physics);
        // Runs in the constructor, so the layers are loaded before the test body calls
        // LoadBattleContent.
        physics.LoadLayers(testing_support::ContentDir() + "/physics.json");
    }
    PhysicsSystem physics;
};

TEST_F(TemplateCopies, EveryComponentOfEveryTemplateCopiesItsSettings) {
    // Without loaded content there is nothing to compare, so the test stops here on failure.
    ASSERT_TRUE(LoadBattleContent(engine, testing_support::ContentDir()));
    // The roots are gathered before any copying starts. Copies are made through the same template
    // store that this loop walks, so instantiating inside it could disturb the iteration and pick
    // up copies as if they were templates.
    std::vector<const GameObject*> roots;
    // Child objects are left out because Compare reaches them through their root.
    for (const auto& o : engine.Templates().Objects())
        if (!o->transform()->Parent()) roots.push_back(o.get());
    // A floor against a hollow pass: with no roots the loop below would do nothing and the test
    // would succeed.
    ASSERT_GE(roots.size(), 10u);
    for (const GameObject* t : roots) {
        // Into the templates, so that the copy runs no hook either and stays as it was made.
        const GameObject* c = engine.Templates().Instantiate(t);
        // A null copy ends the whole test, because Compare dereferences it at once.
        ASSERT_TRUE(c);
        // At the top level each object is also its own root. A fatal check inside Compare returns
        // only from there, so the remaining templates are still compared.
        Compare(t, c, t, c);
    }
}

}  // namespace
