/*
 * Checks the instance slot that a component type gets by deriving from Singleton: when it is
 * filled, who holds it and when it reads empty. The two manager types are there to show that slots
 * are not shared.
 */
#include <gtest/gtest.h>

#include "core/Singleton.h"
#include "support/TestWorld.h"

using namespace platform;

namespace {

class Manager : public game::Singleton<Manager> {
    PLATFORM_COMPONENT(Manager)
};

class OtherManager : public game::Singleton<OtherManager> {
    PLATFORM_COMPONENT(OtherManager)
public:
    int createdSeen = 0;

protected:
    void OnCreate() override {
        // The base call fills the slot, so it must come before Instance() is read. createdSeen
        // then holds 1 if the slot was filled, -1 if not, and 0 if OnCreate did not run.
        Singleton::OnCreate();
        createdSeen = Instance() == this ? 1 : -1;
    }
};

class SingletonTest : public testing_support::TestWorld {};

TEST_F(SingletonTest, LastCreatedWinsAndEachTypeHasItsOwnSlot) {
    EXPECT_EQ(Manager::Instance(), nullptr);
    auto* first = Make("a")->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), first);
    auto* second = Make("b")->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), second);
    EXPECT_EQ(OtherManager::Instance(), nullptr);

    auto* other = Make("c")->AddComponent<OtherManager>();
    EXPECT_EQ(other->createdSeen, 1);
    EXPECT_EQ(Manager::Instance(), second);
}

TEST_F(SingletonTest, DestroyedInstanceReadsEmptyUntilAnotherRegisters) {
    auto* first = Make("a")->AddComponent<Manager>();
    auto* second = Make("b")->AddComponent<Manager>();
    Destroy(second->gameObject());
    Step();
    // The earlier manager does not take the slot back.
    EXPECT_EQ(Manager::Instance(), nullptr);
    (void)first;
}

TEST_F(SingletonTest, TemplatesAndInactiveObjectsRegisterOnlyWhenTheyComeAlive) {
    GameObject* tmpl = engine.Templates().CreateObject("tmpl");
    tmpl->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), nullptr);

    GameObject* dormant = Make("dormant");
    dormant->SetActive(false);
    auto* m = dormant->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), nullptr);
    dormant->SetActive(true);
    EXPECT_EQ(Manager::Instance(), m);

    // The copy is alive and registers, taking the slot from m, while the template it came from
    // still does not.
    GameObject* copy = Instantiate(tmpl);
    EXPECT_EQ(Manager::Instance(), copy->GetComponent<Manager>());
}

}  // namespace
