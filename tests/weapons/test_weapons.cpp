/*
 * Fires the guns of ranged units and follows their projectiles from the pool through flight and
 * hit back to the pool. The fixture builds projectile templates, the registry and the pool
 * manager; a test then makes a unit with Gunner, initialises it, hands target and damage to
 * FireWeapon and launches with Fire. FireWeapon only stores the aim, so Fire can be repeated
 * without it. Bullets fly straight, while arrows and shells share one class that follows an arc
 * and differ by an explosive flag. Whatever ends a flight, be it a hit, the end of the arc or the
 * ten-second lifetime, must return the projectile exactly once, which many tests check through the
 * queue's idle count.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Log.h"
#include "platform/SpriteRenderer.h"
#include "platform/Time.h"
#include "platform/Trail.h"
#include "pooling/ObjectPoolHandler.h"
#include "pooling/PoolManager.h"
#include "units/RangedAttackPacer.h"
#include "units/UnitKit.h"
#include "weapons/Bullet.h"
#include "weapons/GunBullet.h"
#include "weapons/GunsHandler.h"
#include "weapons/TrajectoryBullet2D.h"
#include "weapons/WeaponManager.h"

namespace unit_tests {
namespace {

// Shared world of these tests. Templates are made in engine.Templates(), apart from the scene, so
// searches through the scene's objects see only the copies.
class Weapons : public UnitWorld {
protected:
    Weapons() {
        bullet = Projectile<GunBullet>("Bullet", ObjectPoolTypes::Bullet);
        arrow = Projectile<TrajectoryBullet2D>("Arrow", ObjectPoolTypes::Arrows);
        shell = Projectile<TrajectoryBullet2D>("Shell", ObjectPoolTypes::ExplosiveBullet);
        // Only this flag, the radius and the trigger collider separate the shell from the arrow.
        // As a trigger it passes through units instead of stopping at the first one.
        shell->isExplosiveBullet = true;
        shell->explosionRadius = 1.5f;
        shell->GetComponent<Collider2D>()->SetIsTrigger(true);
        shell->explosiveParticle =
            engine.Templates().CreateObject("Blast", shell->transform())->AddComponent<ParticleEffect>();
        // The blast hangs under the shell and would otherwise start to play as soon as the shell
        // is switched on for launch.
        shell->explosiveParticle->playOnEnable = false;

        GameObject* registry = Make("Pools");
        pools = registry->AddComponent<ObjectPoolHandler>();
        // One registry entry per template, under the same type that the template itself carries.
        for (auto [templ, type] :
             {std::pair<BulletBaseClass*, ObjectPoolTypes>{bullet, ObjectPoolTypes::Bullet},
              {arrow, ObjectPoolTypes::Arrows},
              {shell, ObjectPoolTypes::ExplosiveBullet}}) {
            PoolData d;
            d.objectTemplate = templ->gameObject();
            d.objectPoolType = type;
            pools->poolData.push_back(d);
        }
        // The manager is prepared as a template and then instantiated, so the scene's copy has its
        // projectile templates from the start. No throwable template is set, which the Stone test
        // relies on.
        GameObject* managerObj = engine.Templates().CreateObject("PoolManager");
        auto* manager = managerObj->AddComponent<PoolManager>();
        manager->bulletTemplate = bullet;
        manager->ArrowTemplate = arrow;
        manager->CanonTemplate = shell;
        poolManager = scene().Instantiate(managerObj)->GetComponent<PoolManager>();
        Castle("EnemyCastle", CharacterTeam::EnemyTeam, {0, 40});
        Castle("PlayerCastle", CharacterTeam::PlayerTeam, {0, -40});
    }

    template <class B>
    B* Projectile(const std::string& name, ObjectPoolTypes type) {
        // Builds a template with the body, collider and trail its class needs. `type` must be the
        // one used for the registry entry in the constructor.
        GameObject* o = engine.Templates().CreateObject(name);
        o->layer = layers.projectiles;
        auto* rb = o->AddComponent<Rigidbody2D>();
        o->AddComponent<CircleCollider2D>(0.1f);
        B* b = o->AddComponent<B>();
        b->rb = rb;
        b->objectPoolType = type;
        b->trailRenderer = o->AddComponent<Trail>();
        if constexpr (std::is_same_v<B, TrajectoryBullet2D>)
            b->bulletSprite = o->AddComponent<SpriteRenderer>();
        return b;
    }

    // A ranged troop with an arm that turns and a gun with a muzzle.
    ShooterHandler* Gunner(Vector2 at, WeaponType weapon = WeaponType::Pistol, float damage = 1) {
        // The arguments give health 3, the damage and a reach of 6.
        auto* s = Unit<ShooterHandler>("gunner", CharacterTeam::PlayerTeam, at, Data({3}, damage, 6, 7),
                                       CombatType::Shooter);
        s->shootableType = weapon;
        GameObject* arm = Make("Arm", s->transform());
        GameObject* gunObj = Make("Gun", arm->transform());
        GameObject* muzzle = Make("Muzzle", gunObj->transform());
        // The muzzle sits 0.4 to the right of the unit, so a shot at a target straight above
        // leaves slightly tilted to the left.
        muzzle->transform()->localPosition = Vector3(0.4f, 0, 0);
        gun = gunObj->AddComponent<GunsHandler>();
        gun->HandRotatable = arm->transform();
        gun->bulletSpwanPos = muzzle->transform();
        gun->gunType = weapon;
        // `gun` follows the gunner made last; a test with several gunners fires the newest one's
        // weapon.
        s->gunHandler = gun;
        return s;
    }

    // Projectiles made so far, flying or not.
    int Made(const std::string& name) {
        // Copies keep the name of their template, so the name picks the kind and the component
        // check leaves out other objects that share it.
        int n = 0;
        for (const auto& o : scene().Objects())
            if (o->name == name && o->GetComponent<BulletBaseClass>()) ++n;
        return n;
    }
    // A type without an entry falls back to the first pool, so ask only for types registered in
    // the constructor.
    PoolData& PoolOf(ObjectPoolTypes type) {
        for (auto& d : pools->poolData)
            if (d.objectPoolType == type) return d;
        return pools->poolData.front();
    }
    // The projectile most recently put in flight.
    template <class B>
    B* Flying(const std::string& name) {
        // The last match in the scene's object order wins. A shell whose blast still plays is
        // active but killed, so it does not count. Null when nothing flies, which is why callers
        // assert the result first.
        B* found = nullptr;
        for (const auto& o : scene().Objects())
            if (o->name == name && o->activeSelf())
                if (auto* b = o->GetComponent<B>(); b && !b->isKilled) found = b;
        return found;
    }

    // These three are the templates, not shots in flight; use Flying for those.
    GunBullet* bullet = nullptr;
    TrajectoryBullet2D* arrow = nullptr;
    TrajectoryBullet2D* shell = nullptr;
    ObjectPoolHandler* pools = nullptr;
    PoolManager* poolManager = nullptr;
    GunsHandler* gun = nullptr;
};

// ------------------------------------------------------------------ the gun

TEST_F(Weapons, TheHandTakesTheShortestTurnAndNeverOvershoots) {
    // The gap is wrapped into half a turn either way and multiplied by five times dt, at most 1.
    // From 350 to 10 the gap is +20: with dt 0.1 half of it is taken, giving 360, and with dt 1
    // the whole, giving 370. The result is not wrapped back below 360.
    struct Case {
        float current, wanted, dt, expected;
    };
    const Case cases[] = {
        {350, 10, 1, 370},                         // through 0: +20
        {10, 350, 1, -10},                         // through 0 the other way
        {0, 180, 1, 180},                          // half a turn goes the positive way
        {0, 190, 1, -170},  {350, 10, 0.1f, 360},  // five times the frame's share of the gap
        {90, 90, 0.5f, 90},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(GunsHandler::StepAngle(c.current, c.wanted, c.dt), c.expected)
            << c.current << " -> " << c.wanted;
}

// A negative x scale draws the art half a turn away from the hand's angle, so the hand must aim at
// 45 + 180 = 225 degrees. Mirroring both unit and gun cancels out and leaves 45.
TEST_F(Weapons, TheGunArtPointsAtTheTargetHoweverItIsMirrored) {
    struct Case {
        bool unitMirrored, gunMirrored;
        float handAngle;
    };
    // The target is at 45 degrees from the gun whichever way the unit faces.
    const Case cases[] = {{false, false, 45}, {true, false, 225}, {false, true, 225}, {true, true, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "unit mirrored " << c.unitMirrored << ", gun mirrored " << c.gunMirrored);
        // Leaves one gunner and one target for each case. The cases only aim and never call Fire,
        // so they do not need the fixture's pools.
        scene().Clear();
        ShooterHandler* s = Gunner({0, 0});  // not in battle: nothing turns the unit back
        auto* target = Unit("t", CharacterTeam::EnemyTeam, {3, 3}, Data({3}));
        if (c.unitMirrored) s->transform()->localScale.x = -1;
        if (c.gunMirrored) gun->transform()->localScale.x = -1;
        gun->FireWeapon(target->transform(), 1);
        Step(40, 0.1f);  // each frame closes half the gap
        const float hand = gun->HandRotatable->EulerAngles().z;
        EXPECT_NEAR(hand, c.handAngle, 0.5f);
        // A sprite is drawn at its world rotation, flipped by a negative world x scale.
        const float drawn = hand + (gun->transform()->LossyScale().x < 0 ? 180.f : 0.f);
        // For a single mirror the sum is 225 + 180 = 405, which the remainder brings back to 45.
        EXPECT_NEAR(std::fmod(drawn, 360.f), 45, 0.5f);
    }
}

// The unit's own damage is 2 but FireWeapon is given 4, so the shots show which of the two they
// carry.
TEST_F(Weapons, FireAimsFromTheMuzzleAndCarriesTheStoredTargetAndDamage) {
    ShooterHandler* s = Gunner({0, 0}, WeaponType::Pistol, 2);
    auto* target = Unit("t", CharacterTeam::EnemyTeam, {0, 5}, Data({30}));
    s->InitCharacter(0);
    gun->FireWeapon(target->transform(), 4);
    gun->Fire();
    gun->Fire();  // no FireWeapon between: the same target and damage
    std::vector<GunBullet*> shots;
    for (const auto& o : scene().Objects())
        if (o->name == "Bullet" && o->activeSelf()) shots.push_back(o->GetComponent<GunBullet>());
    ASSERT_EQ(shots.size(), 2u);
    // From the muzzle at (0.4, 0) to the target at (0, 5) the direction is (-0.4, 5), about 94.6
    // degrees rather than 90.
    for (GunBullet* b : shots) {
        EXPECT_EQ(b->target.get(), target->transform());
        EXPECT_FLOAT_EQ(b->DamageAssigned, 4);
        EXPECT_EQ(b->refHandler.get(), static_cast<CharacterHandler*>(s));
        // From the muzzle, 0.4 right of the unit, to the target straight above the unit.
        EXPECT_NEAR(b->transform()->EulerAngles().z, std::atan2(5.f, -0.4f) * 57.2957795f, 1e-3);
        EXPECT_NEAR(glm::length(b->rb->velocity()), 10, 1e-3);
    }
}

// Start and target coincide, so there is no direction to normalise. The shot must come out with
// angle 0 and speed 0, not with values that are not numbers.
TEST_F(Weapons, ATargetAtTheMuzzleGivesAnUnturnedProjectileThatStandsStill) {
    ShooterHandler* s = Gunner({0, 0});
    s->InitCharacter(0);
    gun->FireWeapon(gun->bulletSpwanPos.get(), 1);
    gun->Fire();
    GunBullet* b = Flying<GunBullet>("Bullet");
    ASSERT_TRUE(b);
    EXPECT_NEAR(b->transform()->EulerAngles().z, 0, 1e-4);
    EXPECT_FLOAT_EQ(glm::length(b->rb->velocity()), 0);
}

// Bow and rocket launcher have queues of their own; the other weapons listed use the bullet queue,
// and so does 42, which stands for a type the choice does not know.
TEST_F(Weapons, TheUnitsWeaponTypePicksThePool) {
    struct Case {
        WeaponType weapon;
        const char* pool;
    };
    const Case cases[] = {{WeaponType::Pistol, "BulletPool"},
                          {WeaponType::Sniper, "BulletPool"},
                          {WeaponType::CrossBow, "BulletPool"},
                          {WeaponType::Bow, "ArrowPool"},
                          {WeaponType::RocketLauncher, "CanonTemplatePool"},
                          {static_cast<WeaponType>(42), "BulletPool"}};
    const std::pair<const char*, Poolable<IProjectile*>*> queues[] = {
        {"BulletPool", poolManager->BulletPool.get()},
        {"ArrowPool", poolManager->ArrowPool.get()},
        {"CanonTemplatePool", poolManager->CanonTemplatePool.get()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.weapon));
        ShooterHandler* s = Gunner({0, 0}, c.weapon);
        s->InitCharacter(0);
        gun->gunType = WeaponType::Bow;  // the gun's own type only picks the sound
        auto* target = Unit("t", CharacterTeam::EnemyTeam, {0, 5}, Data({30}));
        // Shots of earlier cases are still out, so each case compares the queues before and after
        // its own shot instead of expecting fixed counts.
        std::vector<int> before;
        for (const auto& q : queues) before.push_back(q.second->IdleCount());
        gun->FireWeapon(target->transform(), 1);
        gun->Fire();
        for (std::size_t i = 0; i < std::size(queues); ++i)
            EXPECT_EQ(before[i] - queues[i].second->IdleCount(),
                      std::string(queues[i].first) == c.pool ? 1 : 0)
                << queues[i].first;
    }
}

// Stone leads to ThrowablePool, for which the fixture sets no template. The second Fire stays
// silent, so a unit that keeps shooting does not flood the log.
TEST_F(Weapons, AWeaponWithoutAProjectileTemplateReportsOnceAndDoesNotFire) {
    ShooterHandler* s = Gunner({0, 0}, WeaponType::Stone);
    s->InitCharacter(0);
    auto* target = Unit("t", CharacterTeam::EnemyTeam, {0, 5}, Data({30}));
    gun->FireWeapon(target->transform(), 1);
    gun->Fire();
    gun->Fire();
    EXPECT_EQ(Log::Count(LogLevel::Error, "ThrowablePool has no template"), 1);
}

// The queue starts with P projectiles. P shots empty it; the next one adds P more and takes one,
// leaving P - 1 idle. Another P - 1 shots empty it again at a total of 2 * P, and no further
// copies are made once those return.
TEST_F(Weapons, SpentProjectilesGoBackToTheQueueTheyWereFiredFrom) {
    ShooterHandler* s = Gunner({0, 0});
    s->InitCharacter(0);
    auto* target = Unit("t", CharacterTeam::EnemyTeam, {0, 50}, Data({1000}));
    gun->FireWeapon(target->transform(), 1);
    constexpr int P = PoolManager::ProjectilePoolSize;
    EXPECT_EQ(Made("Bullet"), P);
    for (int i = 0; i < P; ++i) gun->Fire();
    EXPECT_EQ(Made("Bullet"), P);
    EXPECT_EQ(poolManager->BulletPool->IdleCount(), 0);
    gun->Fire();
    EXPECT_EQ(Made("Bullet"), 2 * P) << "an empty queue doubles at once";
    EXPECT_EQ(poolManager->BulletPool->IdleCount(), P - 1);
    for (int i = 0; i < P - 1; ++i) gun->Fire();
    EXPECT_EQ(Made("Bullet"), 2 * P) << "and makes nothing more until it is dry again";
    // Outlasts the ten-second lifetime, so even shots that hit nothing are back.
    StepSeconds(10.1f);
    EXPECT_EQ(poolManager->BulletPool->IdleCount(), 2 * P) << "every spent one is back where it came from";
    // Spent shots belong in the manager's queue. If they landed in the registry's list instead,
    // the queue would run dry and go on growing.
    EXPECT_TRUE(PoolOf(ObjectPoolTypes::Bullet).inActiveObjects.empty());
    for (int i = 0; i < 2 * P; ++i) gun->Fire();
    EXPECT_EQ(Made("Bullet"), 2 * P) << "so a long battle makes no more than its busiest moment needs";
}

TEST_F(Weapons, ARangedUnitShootsOnceEveryTimeBetweenAttacksWhileItsTargetIsInReach) {
    // The shot is released by the Fire event inside the attack clip, so the test needs the real
    // animation data and not just a timer.
    ASSERT_TRUE(animators.LoadAnimations(testing_support::ContentDir() + "/animations.json"));
    ShooterHandler* s = Gunner({0, 0}, WeaponType::Pistol, 1);  // reach 6, an attack every 0.5 s
    Make("Body", s->transform());
    auto* animator = s->gameObject()->AddComponent<Animator>();
    animator->controllerName = "shooter";
    animator->SetEnabled(false);
    s->animator = animator;
    auto* pacer = s->gameObject()->AddComponent<RangedAttackPacer>();
    pacer->unit = s;
    auto* target = Unit("target", CharacterTeam::EnemyTeam, {0, 9}, Data({1000}));
    Step();
    s->InitCharacter(0);
    target->InitCharacter(0);
    target->aiAgent->isStopped = true;  // holds its ground under the hits
    s->currentTargetTransform = target;
    // The target is 9 away with a reach of 6. Projectiles made minus those idle gives the number
    // in flight, here none.
    StepSeconds(1);
    EXPECT_EQ(Made("Bullet") - poolManager->BulletPool->IdleCount(), 0) << "out of reach: no shot";

    s->transform()->SetPosition({0, 4, 0});  // 5 from the target
    StepSeconds(2.2f);  // attacks at 0, 0.5, 1, 1.5 and 2 s; each shot leaves 0.12 s into its clip
    EXPECT_TRUE(animator->GetBool("Aim"));
    EXPECT_FALSE(animator->GetBool("Walk")) << "a unit that attacks stands";

    s->canAttack = false;  // held by the player's finger
    StepSeconds(1);        // the last shots land; each takes one point
    EXPECT_FLOAT_EQ(target->Health(), 1000 - 5)
        << "at once, then every 0.5 s, each released by the clip's Fire";
    // At the old pace another second would bring more shots; the unchanged health shows that
    // canAttack holds them back.
    StepSeconds(1);
    EXPECT_FLOAT_EQ(target->Health(), 1000 - 5);
}

// Two records share id 7 to show that the earlier one wins. The null entry in front must be
// skipped, and an unknown id gives null.
TEST_F(Weapons, WeaponManagerFindsTheFirstRecordOfAnId) {
    auto* wm = Make("Weapons")->AddComponent<WeaponManager>();
    auto a = Data({1});
    a->itemID = 7;
    auto b = Data({2});
    b->itemID = 7;
    wm->allItems = {nullptr, a, b};
    EXPECT_EQ(wm->GetItem(7), a.get());
    EXPECT_EQ(wm->GetItem(8), nullptr);
}

// ------------------------------------------------------------------ projectiles

TEST_F(Weapons, AStraightShotKillsAZombieAndPaysItsCoins) {
    StartBattle();
    ShooterHandler* s = Gunner({0, 0}, WeaponType::Pistol, 1);
    auto* zombie = Unit("z", CharacterTeam::EnemyTeam, {0, 3}, Data({1}));
    Step();
    s->InitCharacter(0);
    zombie->InitCharacter(0);
    zombie->aiAgent->SetEnabled(false);
    const float before = coins->coins();
    gun->FireWeapon(zombie->transform(), s->AttackDamage());
    gun->Fire();
    // At speed 10 the three units take about 0.3 s, so the hit and the return fit in easily.
    StepSeconds(1);
    EXPECT_FALSE(zombie->IsCharacterAlive());
    EXPECT_FLOAT_EQ(coins->coins(), before + 2);
    EXPECT_EQ(poolManager->BulletPool->IdleCount(), PoolManager::ProjectilePoolSize) << "back in its queue";
}

// A wall has no health to take, but it still ends the flight. After that the bullet must ignore
// contacts, or one shot could do damage twice or enter the queue twice.
TEST_F(Weapons, AStraightShotIntoAWallEndsWithoutDamageAndLaterContactsAreIgnored) {
    GameObject* wall = Make("Wall");
    wall->transform()->SetPosition({0, 3, 0});
    wall->layer = layers.enemyCastle;  // projectiles touch castles
    wall->AddComponent<BoxCollider2D>(Vector2(4, 0.5f));
    ShooterHandler* s = Gunner({0, 0});
    s->InitCharacter(0);
    gun->FireWeapon(wall->transform(), 1);
    gun->Fire();
    GunBullet* b = Flying<GunBullet>("Bullet");
    ASSERT_TRUE(b);
    StepSeconds(1);
    EXPECT_TRUE(b->isKilled);
    EXPECT_FALSE(b->gameObject()->activeSelf());
    // The lifetime timer has to be cancelled with the hit. Left pending, it could end the bullet
    // after the queue had already given it to another shot.
    EXPECT_FALSE(b->IsInvoking("DisableBulletAfterTime"));

    auto* zombie = Unit("z", CharacterTeam::EnemyTeam, {5, 5}, Data({3}));
    zombie->InitCharacter(0);
    // This contact is delivered by hand to the spent bullet. Zombie health and idle count must
    // both stay as they are.
    Collision2D late;
    late.gameObject = zombie->gameObject();
    b->OnContactBegin(late);
    EXPECT_FLOAT_EQ(zombie->Health(), 3);
    EXPECT_EQ(poolManager->BulletPool->IdleCount(), PoolManager::ProjectilePoolSize) << "returned once";
}

// At speed 10 the mark, 500 away, would take 50 s to reach, so only the lifetime can end this
// flight. The checks stand at 9.9 s and 10.1 s.
TEST_F(Weapons, AProjectileThatTouchesNothingEndsTenSecondsAfterLaunch) {
    ShooterHandler* s = Gunner({0, 0});
    s->InitCharacter(0);
    GameObject* mark = Make("FarAway");
    mark->transform()->SetPosition({500, 0, 0});
    gun->FireWeapon(mark->transform(), 1);
    gun->Fire();
    GunBullet* b = Flying<GunBullet>("Bullet");
    ASSERT_TRUE(b);
    StepSeconds(9.9f);
    EXPECT_FALSE(b->isKilled);
    StepSeconds(0.2f);
    EXPECT_TRUE(b->isKilled);
    EXPECT_FALSE(b->gameObject()->activeSelf());
}

TEST_F(Weapons, AnExplosiveShellFliesThroughUnitsAndHitsEachOpponentColliderInItsBlastOnce) {
    ShooterHandler* s = Gunner({0, 0}, WeaponType::RocketLauncher, 2);
    s->InitCharacter(0);
    auto* onTheWay = Unit("onTheWay", CharacterTeam::EnemyTeam, {0, 2}, Data({10}));
    auto* target = Unit("target", CharacterTeam::EnemyTeam, {0, 6}, Data({10}));
    auto* twoBodies = Unit("twoBodies", CharacterTeam::EnemyTeam, {0.8f, 6}, Data({10}));
    twoBodies->gameObject()->AddComponent<CircleCollider2D>(0.2f);  // a second collider on the same unit
    auto* friendTroop = Unit("friend", CharacterTeam::PlayerTeam, {-0.9f, 6}, Data({10}));
    auto* outside = Unit("outside", CharacterTeam::EnemyTeam, {3, 6}, Data({10}));
    for (auto* u : std::vector<CharacterHandler*>{onTheWay, target, twoBodies, friendTroop, outside}) {
        u->InitCharacter(0);
        // With their agents off the units keep their places, and with them the distances the blast
        // depends on.
        u->aiAgent->SetEnabled(false);
    }
    Step();
    gun->FireWeapon(target->transform(), 2);
    gun->Fire();
    auto* shellShot = Flying<TrajectoryBullet2D>("Shell");
    ASSERT_TRUE(shellShot);
    StepSeconds(0.2f);
    EXPECT_FLOAT_EQ(onTheWay->Health(), 10) << "flies through";
    // The frame limit turns a shell that never bursts into a failed assertion instead of an
    // endless loop.
    int frames = 0;
    while (!shellShot->isKilled && frames++ < 120) Step();
    ASSERT_TRUE(shellShot->isKilled);
    EXPECT_FLOAT_EQ(target->Health(), 8);
    EXPECT_FLOAT_EQ(twoBodies->Health(), 6) << "once per collider";
    EXPECT_FLOAT_EQ(friendTroop->Health(), 10);
    EXPECT_FLOAT_EQ(outside->Health(), 10);
    EXPECT_FLOAT_EQ(onTheWay->Health(), 10);
    EXPECT_FALSE(target->opponentTransform) << "a blast has no attacker";
    EXPECT_TRUE(shellShot->explosiveParticle->IsPlaying());

    // Hidden but present while the blast plays, then handed back.
    EXPECT_TRUE(shellShot->gameObject()->activeSelf());
    EXPECT_FALSE(shellShot->bulletSprite->enabled());
    // The shell stays active for 3 s after the burst, since switching it off would cut off the
    // blast below it. The steps look at 2.9 s and 3.1 s, and only then does the queue get it back.
    StepSeconds(2.9f);
    EXPECT_TRUE(shellShot->gameObject()->activeSelf());
    EXPECT_EQ(poolManager->CanonTemplatePool->IdleCount(), PoolManager::ProjectilePoolSize - 1);
    StepSeconds(0.2f);
    EXPECT_FALSE(shellShot->gameObject()->activeSelf());
    EXPECT_EQ(poolManager->CanonTemplatePool->IdleCount(), PoolManager::ProjectilePoolSize);
    EXPECT_TRUE(PoolOf(ObjectPoolTypes::ExplosiveBullet).inActiveObjects.empty());
}

// Running out of time counts as an explosion, not as a quiet end: a unit standing at the shell
// loses the full 3 damage.
TEST_F(Weapons, AnExplosiveShellExplodesWhereItIsWhenItsLifetimeEnds) {
    ShooterHandler* s = Gunner({0, 0}, WeaponType::RocketLauncher, 3);
    s->InitCharacter(0);
    GameObject* mark = Make("FarAway");
    mark->transform()->SetPosition({0, 1000, 0});
    gun->FireWeapon(mark->transform(), 3);
    gun->Fire();
    auto* shot = Flying<TrajectoryBullet2D>("Shell");
    ASSERT_TRUE(shot);
    // Set on the shot in flight, so the template and the other copies keep their speed.
    shot->speed = 0.0001f;  // crawls: the lifetime ends it
    StepSeconds(5);
    // Placed halfway through the lifetime at the shell's current position. The shell passes
    // through units, so the damage can only come from the blast at the end.
    auto* nearby =
        Unit("nearby", CharacterTeam::EnemyTeam, Vector2(shot->transform()->Position()), Data({10}));
    nearby->InitCharacter(0);
    nearby->aiAgent->SetEnabled(false);
    StepSeconds(5.1f);
    EXPECT_TRUE(shot->isKilled);
    EXPECT_FLOAT_EQ(nearby->Health(), 7);
}

// Unlike the shell, an arrow stops at the first unit in its way: the nearer one loses 2 and the
// intended target nothing. The victim also learns who shot it.
TEST_F(Weapons, APlainArrowHitsTheFirstThingItTouchesAsTheShooterAndDoesNotExplode) {
    ShooterHandler* s = Gunner({0, 0}, WeaponType::Bow, 2);
    s->InitCharacter(0);
    auto* first = Unit("first", CharacterTeam::EnemyTeam, {0, 2.5f}, Data({10}));
    auto* target = Unit("target", CharacterTeam::EnemyTeam, {0, 5}, Data({10}));
    for (auto* u : {first, target}) {
        u->InitCharacter(0);
        u->aiAgent->SetEnabled(false);
    }
    arrow->arcHeight = 0;  // straight along the line, through `first`
    Step();
    gun->FireWeapon(target->transform(), 2);
    gun->Fire();
    auto* shot = Flying<TrajectoryBullet2D>("Arrow");
    ASSERT_TRUE(shot);
    StepSeconds(1);
    EXPECT_TRUE(shot->isKilled);
    EXPECT_FLOAT_EQ(first->Health(), 8);
    EXPECT_FLOAT_EQ(target->Health(), 10);
    EXPECT_EQ(first->opponentTransform.get(), s->transform()) << "the shooter is the attacker";
}

// Armour shrugs off its share of an arrow's hit; a shell's blast gets through whole.
TEST_F(Weapons, ArmourShrugsOffItsShareOfAShotButNotOfABlast) {
    // An armour of 0.75 lets a quarter of the arrow's 4 damage through, so health falls from 10 to
    // 9. The blast takes the full 4 and leaves 6.
    struct Case {
        WeaponType weapon;
        const char* shot;
        float health;
    };
    for (const Case c :
         {Case{WeaponType::Bow, "Arrow", 10 - 4 * 0.25f}, Case{WeaponType::RocketLauncher, "Shell", 6}}) {
        SCOPED_TRACE(c.shot);
        ShooterHandler* s = Gunner({0, 0}, c.weapon, 4);
        s->InitCharacter(0);
        auto* ironclad = Unit("ironclad", CharacterTeam::EnemyTeam, {0, 4}, Data({10}));
        ironclad->traits.shotArmour = 0.75f;
        ironclad->InitCharacter(0);
        ironclad->aiAgent->SetEnabled(false);
        arrow->arcHeight = 0;
        Step();
        gun->FireWeapon(ironclad->transform(), 4);
        gun->Fire();
        auto* shot = Flying<TrajectoryBullet2D>(c.shot);
        ASSERT_TRUE(shot);
        // Limits the wait, so an arrow or shell that never lands fails on the health check below.
        for (int frames = 0; !shot->isKilled && frames < 180; ++frames) Step();
        EXPECT_FLOAT_EQ(ironclad->Health(), c.health);
        // The next case places its units at the same spots, so these have to go first.
        Destroy(s->gameObject());
        Destroy(ironclad->gameObject());
        // Longer than the 3 s a spent shell stays active, so no shot of this case lingers into the
        // next.
        StepSeconds(3.5f);
    }
}

// The point moves evenly from start to end while height * sin(pi * t) is added across the line.
// With height 1, halfway gives a y of 1 and the end gives x = 4. At t = 1.5 the progress along the
// line stays at the end, but the sine is -1.
TEST_F(Weapons, TheArcEndsAtWhereTheTargetStoodAtLaunch) {
    const Vector2 a(0, 0), b(4, 0);
    EXPECT_NEAR(TrajectoryBullet2D::ArcPoint(a, b, 1, 0.5f).y, 1, 1e-5);
    EXPECT_NEAR(TrajectoryBullet2D::ArcPoint(a, b, 1, 1).x, 4, 1e-5);
    // Past the end it stands on the target's line, the unclamped sine bobbing it about.
    const Vector2 past = TrajectoryBullet2D::ArcPoint(a, b, 1, 1.5f);
    EXPECT_NEAR(past.x, 4, 1e-5);
    EXPECT_NEAR(past.y, -1, 1e-5);

    ShooterHandler* s = Gunner({0, 0}, WeaponType::Bow, 2);
    s->InitCharacter(0);
    auto* target = Unit("target", CharacterTeam::EnemyTeam, {4, 0}, Data({10}));
    target->InitCharacter(0);
    target->aiAgent->SetEnabled(false);
    gun->FireWeapon(target->transform(), 2);
    gun->Fire();
    auto* shot = Flying<TrajectoryBullet2D>("Arrow");
    ASSERT_TRUE(shot);
    // Copied while the target still stands where it was aimed at; the arrow must end here and not
    // follow it.
    const Vector2 aimed = shot->targetPosition;
    target->transform()->SetPosition({4, 10, 0});  // walks away at once
    StepSeconds(1.5f);
    EXPECT_TRUE(shot->isKilled);
    EXPECT_LE(glm::distance(Vector2(shot->transform()->Position()), aimed), 0.1f);
    EXPECT_FLOAT_EQ(target->Health(), 10) << "reaching the point deals nothing";
}

// Aimed at its own muzzle, the projectile has no distance to divide its progress by, so it has to
// finish inside Fire. No frame runs between Fire and the checks.
TEST_F(Weapons, AZeroLengthJourneyEndsAtOnce) {
    for (bool explosive : {false, true}) {
        SCOPED_TRACE(explosive ? "shell" : "arrow");
        // The shell case plays 20 units to the side, out of reach of what the arrow case leaves
        // behind.
        const float x = explosive ? 20.f : 0.f;
        ShooterHandler* s = Gunner({x, 0}, explosive ? WeaponType::RocketLauncher : WeaponType::Bow, 2);
        s->InitCharacter(0);
        // Straight above the muzzle by 0.9, inside the blast radius of 1.5. The shell therefore
        // takes 2 from it, while the arrow, which does not explode, takes nothing.
        auto* nearby = Unit("nearby", CharacterTeam::EnemyTeam, {x + 0.4f, 0.9f}, Data({10}));
        nearby->InitCharacter(0);
        gun->FireWeapon(gun->bulletSpwanPos.get(), 2);
        gun->Fire();
        EXPECT_FALSE(Flying<TrajectoryBullet2D>(explosive ? "Shell" : "Arrow")) << "no flight at all";
        EXPECT_FLOAT_EQ(nearby->Health(), explosive ? 8.f : 10.f) << "a shell still bursts where it is";
    }
}

// A loose bullet has no queue to return to, so after its hit it is destroyed rather than switched
// off.
TEST_F(Weapons, ABulletOutsideThePoolsFliesHitsAndIsGone) {
    GameObject* o = Make("Loose");
    o->AddComponent<Rigidbody2D>();
    o->AddComponent<CircleCollider2D>(0.1f);
    auto* b = o->AddComponent<Bullet>();
    // The last argument is the damage, which takes the zombie from 10 to 7.
    b->SetDirection({0, 1, 0}, 4, 3);
    auto* zombie = Unit("z", CharacterTeam::EnemyTeam, {0, 2}, Data({10}));
    zombie->InitCharacter(0);
    zombie->aiAgent->SetEnabled(false);
    // The plain pointer must not be used once the object is destroyed; the Ref turns false instead
    // and can still be asked.
    Ref<GameObject> ref(o);
    StepSeconds(1);
    EXPECT_FLOAT_EQ(zombie->Health(), 7);
    EXPECT_FALSE(ref) << "destroyed";
}

}  // namespace
}  // namespace unit_tests
