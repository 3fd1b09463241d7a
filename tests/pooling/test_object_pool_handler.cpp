/*
 * Exercises a registry that keeps pools of inactive game objects by type, lends them out and
 * shelves them again. Most tests build templates carrying a poolable component, wrap each in a
 * PoolData and hand them to Registry, which adds the registry component, copies the pools in and
 * steps the engine once so that they fill. After that a test compares the idle and the handed-out
 * list of a pool directly to see where an object went. Errors are checked through the log, so
 * those tests clear it first and then count entries.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Interfaces.h"
#include "platform/Engine.h"
#include "pooling/ObjectPoolHandler.h"
#include "support/TestWorld.h"

using namespace platform;
using game::ObjectPoolHandler;
using game::ObjectPoolTypes;
using game::PoolData;

namespace {

class Pooled : public Component, public game::IPoolable {
    PLATFORM_COMPONENT(Pooled)
};

class ObjectPoolHandlerTest : public testing_support::TestWorld {
protected:
    // The template is made among the engine's templates, not in the active scene. The type is
    // written on its component because DisableObject is given only an object and has to find the
    // pool from what the object itself carries.
    GameObject* Template(const std::string& name, ObjectPoolTypes type) {
        GameObject* t = engine.Templates().CreateObject(name);
        t->AddComponent<Pooled>()->objectPoolType = type;
        return t;
    }
    // The pool's type is set apart from the template's own. The tests pass the same value for
    // both, so that an object goes back to the pool it was taken from. A null parent is a valid
    // choice and changes where instances are placed.
    static PoolData Pool(GameObject* tmpl, ObjectPoolTypes type, int count, Transform* parent = nullptr) {
        PoolData p;
        p.objectTemplate = tmpl;
        p.objectPoolType = type;
        p.count = count;
        p.poolParent = parent;
        return p;
    }
    // The pools have to be in place before the Step, because that first run is what fills them.
    // Take references into poolData only after this returns.
    ObjectPoolHandler* Registry(std::initializer_list<PoolData> pools) {
        auto* r = Make("Pools")->AddComponent<ObjectPoolHandler>();
        for (const PoolData& p : pools) r->poolData.push_back(p);
        Step();
        return r;
    }
};

TEST_F(ObjectPoolHandlerTest, FirstRunFillsEveryPoolUnderItsParentOrTheRegistry) {
    GameObject* holder = Make("ZombieHolder");
    GameObject* shooter = Template("Shooter", ObjectPoolTypes::Shooter);
    GameObject* zombie = Template("Zombie", ObjectPoolTypes::Zombie);
    ObjectPoolHandler* r = Registry({Pool(shooter, ObjectPoolTypes::Shooter, 3),
                                     Pool(zombie, ObjectPoolTypes::Zombie, 2, holder->transform())});
    ASSERT_EQ(r->poolData.size(), 2u);
    EXPECT_EQ(r->poolData[0].objectNameId, "Shooter");
    EXPECT_EQ(r->poolData[0].inActiveObjects.size(), 3u);
    // No parent was given for the shooters, so the three hang under the registry itself. The two
    // zombies are under their holder and do not count here.
    EXPECT_EQ(r->transform()->ChildCount(), 3);
    EXPECT_EQ(holder->transform()->ChildCount(), 2);
    for (const auto& o : r->poolData[1].inActiveObjects) EXPECT_FALSE(o->activeSelf());
    EXPECT_TRUE(r->poolData[0].activeObjects.empty());
}

TEST_F(ObjectPoolHandlerTest, GetObjectTakesTheLongestIdleAndTracksItAsHandedOut) {
    ObjectPoolHandler* r =
        Registry({Pool(Template("Shooter", ObjectPoolTypes::Shooter), ObjectPoolTypes::Shooter, 2)});
    // A reference, not a copy, so the checks below see the lists as GetObject changes them.
    PoolData& pool = r->poolData[0];
    // Read before the take, since GetObject removes the object from the idle list.
    GameObject* first = pool.inActiveObjects.front();
    GameObject* a = r->GetObject(ObjectPoolTypes::Shooter);
    EXPECT_EQ(a, first);
    EXPECT_TRUE(a->activeSelf());
    // With false the object is lent but stays inactive. It still moves to the handed-out list, so
    // being inactive does not mean being idle.
    GameObject* b = r->GetObject(ObjectPoolTypes::Shooter, false);
    EXPECT_FALSE(b->activeSelf());
    ASSERT_EQ(pool.activeObjects.size(), 2u);
    EXPECT_EQ(pool.activeObjects[1].get(), b);
    EXPECT_TRUE(pool.inActiveObjects.empty());
}

TEST_F(ObjectPoolHandlerTest, AnEmptyPoolGrowsByOneUnderItsParentOrAtTheRoot) {
    GameObject* holder = Make("Holder");
    ObjectPoolHandler* r = Registry(
        {Pool(Template("Shooter", ObjectPoolTypes::Shooter), ObjectPoolTypes::Shooter, 0),
         Pool(Template("Zombie", ObjectPoolTypes::Zombie), ObjectPoolTypes::Zombie, 0, holder->transform())});
    // The pool was configured with a count of 0, so the first run made nothing and this call has
    // to create the object.
    GameObject* s = r->GetObject(ObjectPoolTypes::Shooter);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->transform()->Parent(), nullptr);  // no fallback to the registry here
    EXPECT_TRUE(s->activeSelf());
    EXPECT_EQ(r->poolData[0].activeObjects.size(), 1u);
    // The new object goes straight to the handed-out list without passing through the idle one.
    EXPECT_TRUE(r->poolData[0].inActiveObjects.empty());

    GameObject* z = r->GetObject(ObjectPoolTypes::Zombie);
    EXPECT_EQ(z->transform()->Parent(), holder->transform());
    // The first zombie is still out, so the pool is empty again and grows a second time, giving
    // the holder two children.
    EXPECT_NE(r->GetObject(ObjectPoolTypes::Zombie), z);
    EXPECT_EQ(holder->transform()->ChildCount(), 2);
}

TEST_F(ObjectPoolHandlerTest, OnlyTheFirstPoolOfATypeIsUsedButBothAreFilled) {
    GameObject* one = Template("One", ObjectPoolTypes::Shooter);
    GameObject* two = Template("Two", ObjectPoolTypes::Shooter);
    ObjectPoolHandler* r =
        Registry({Pool(one, ObjectPoolTypes::Shooter, 1), Pool(two, ObjectPoolTypes::Shooter, 2)});
    EXPECT_EQ(r->poolData[1].inActiveObjects.size(), 2u);
    // The first take uses up the only idle "One". The second and third make new ones from the same
    // template instead of drawing on the two idle objects of the second pool.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r->GetObject(ObjectPoolTypes::Shooter)->name, "One");
    EXPECT_EQ(r->poolData[1].inActiveObjects.size(), 2u);
    EXPECT_TRUE(r->poolData[1].activeObjects.empty());
}

TEST_F(ObjectPoolHandlerTest, DisableObjectShelvesIntoThePoolOfItsType) {
    GameObject* bullet = Template("Bullet", ObjectPoolTypes::Bullet);
    ObjectPoolHandler* r = Registry({Pool(bullet, ObjectPoolTypes::Bullet, 1)});
    PoolData& pool = r->poolData[0];
    GameObject* taken = r->GetObject(ObjectPoolTypes::Bullet);
    r->DisableObject(taken);
    EXPECT_FALSE(taken->activeSelf());
    EXPECT_TRUE(pool.activeObjects.empty());
    ASSERT_EQ(pool.inActiveObjects.size(), 1u);

    // One made elsewhere (a projectile queue's) just joins the idle list.
    GameObject* stranger = Instantiate(bullet);
    // This object was never on the handed-out list, so shelving has to cope with not finding it
    // there. It goes to the back, behind the one returned before it, and would be lent last.
    r->DisableObject(stranger);
    EXPECT_FALSE(stranger->activeSelf());
    ASSERT_EQ(pool.inActiveObjects.size(), 2u);
    EXPECT_EQ(pool.inActiveObjects.back().get(), stranger);
}

TEST_F(ObjectPoolHandlerTest, DelayedDisableKeepsTheObjectVisibleUntilTheDelay) {
    ObjectPoolHandler* r =
        Registry({Pool(Template("Canon", ObjectPoolTypes::CanonBullet), ObjectPoolTypes::CanonBullet, 1)});
    GameObject* shot = r->GetObject(ObjectPoolTypes::CanonBullet);
    r->DisableObjectAfterDelay(shot, 3.f);
    StepSeconds(2.9f);
    EXPECT_TRUE(shot->activeSelf());
    // While it waits the object still counts as handed out, so it cannot be lent a second time.
    EXPECT_EQ(r->poolData[0].activeObjects.size(), 1u);
    // 2.9 and 0.2 seconds make 3.1, just past the delay of 3. The margins keep the checks off the
    // exact frame on which it ends.
    StepSeconds(0.2f);
    EXPECT_FALSE(shot->activeSelf());
    EXPECT_TRUE(r->poolData[0].activeObjects.empty());
    EXPECT_EQ(r->poolData[0].inActiveObjects.size(), 1u);

    // An object destroyed during the wait is dropped.
    GameObject* gone = r->GetObject(ObjectPoolTypes::CanonBullet);
    r->DisableObjectAfterDelay(gone, 1.f);
    // The pool's only object dies with the return still pending. When the second is over, the idle
    // list must stay empty rather than gain a dead entry.
    Destroy(gone);
    StepSeconds(1.2f);
    EXPECT_TRUE(r->poolData[0].inActiveObjects.empty());
}

TEST_F(ObjectPoolHandlerTest, ConfigurationErrorsNameTheTypeAndHandOutNothing) {
    ObjectPoolHandler* r =
        Registry({Pool(Template("Shooter", ObjectPoolTypes::Shooter), ObjectPoolTypes::Shooter, 1)});
    Log::Clear();
    EXPECT_EQ(r->GetObject(ObjectPoolTypes::ZombieBullets), nullptr);
    // The total and the count by text are both 1, which shows that the expected error is the only
    // one.
    EXPECT_EQ(Log::Count(LogLevel::Error), 1);
    EXPECT_EQ(Log::Count(LogLevel::Error, "no pool for type ZombieBullets"), 1);

    Log::Clear();
    GameObject* plain = Make("Plain");
    // Without the component there is no type to look up, so the object cannot be shelved, yet it
    // is still deactivated.
    r->DisableObject(plain);
    EXPECT_FALSE(plain->activeSelf());
    EXPECT_EQ(Log::Count(LogLevel::Error), 1);
    EXPECT_EQ(Log::Count(LogLevel::Error, "\"Plain\" has no IPoolable component"), 1);

    Log::Clear();
    GameObject* arrow = Instantiate(Template("Arrow", ObjectPoolTypes::Arrows));
    r->DisableObjectAfterDelay(arrow, 0.5f);
    // The missing pool is reported when the delay is requested, not when it ends, and the object
    // stays visible until then.
    EXPECT_EQ(Log::Count(LogLevel::Error, "no pool for type Arrows"), 1);
    EXPECT_TRUE(arrow->activeSelf());
    StepSeconds(0.6f);
    EXPECT_FALSE(arrow->activeSelf());
    // Still one error after the delay has run out: the end of the wait does not report the same
    // problem again.
    EXPECT_EQ(Log::Count(LogLevel::Error), 1);
    EXPECT_EQ(r->poolData[0].inActiveObjects.size(), 1u);
}

TEST_F(ObjectPoolHandlerTest, InstanceIsTheFirstLiveRegistryAcrossScenesToo) {
    // Each scene builds its own registry, so after the switch there is a new one to find.
    engine.SetSceneList(
        {{"one", [](Scene& s) { s.CreateObject("Pools")->AddComponent<ObjectPoolHandler>(); }},
         {"two", [](Scene& s) { s.CreateObject("Pools")->AddComponent<ObjectPoolHandler>(); }}});
    engine.LoadSceneNow(0);
    ObjectPoolHandler* first = ObjectPoolHandler::Instance();
    ASSERT_NE(first, nullptr);
    // A later registry in the same scene does not take over from the first.
    auto* second = Make("More")->AddComponent<ObjectPoolHandler>();
    EXPECT_EQ(ObjectPoolHandler::Instance(), first);

    engine.LoadScene(1);
    Step();
    ObjectPoolHandler* next = ObjectPoolHandler::Instance();
    ASSERT_NE(next, nullptr);
    // Compared by scene and not by pointer: the registry found must belong to the scene just
    // loaded, not to the one left behind.
    EXPECT_EQ(next->gameObject()->scene(), &engine.ActiveScene());
    (void)second;
}

}  // namespace
