/*
 * Checks how an event behaves when its list of listeners changes, above all while a raise is under
 * way. Listeners append their name and the raised value to a shared log, so one comparison shows
 * who was called, in which order and how often. The last test ties listeners to a component in a
 * test world and shows that its destruction ends the calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Event.h"
#include "support/TestWorld.h"

using namespace platform;

namespace {

// A listener whose methods can change the event that is calling them. evt and victim are borrowed
// pointers and are needed only by the Remove and Add methods; plain OnValue works with both null.
struct Listener {
    std::vector<std::string>* log;
    std::string name;
    Event<int>* evt = nullptr;
    Listener* victim = nullptr;
    void OnValue(int v) { log->push_back(name + std::to_string(v)); }
    void RemoveSelf(int v) {
        log->push_back(name + std::to_string(v));
        // A registration is identified by the method together with the object, so both must match
        // those given to Add.
        evt->Remove<&Listener::RemoveSelf>(this);
    }
    void RemoveVictim(int v) {
        log->push_back(name + std::to_string(v));
        evt->Remove<&Listener::OnValue>(victim);
    }
    void AddVictim(int v) {
        log->push_back(name + std::to_string(v));
        evt->Add<&Listener::OnValue>(victim);
    }
};

TEST(Events, RaiseWithNoListenerDoesNothing) {
    Event<int> e;
    e.Raise(1);
    EXPECT_FALSE(e.HasListeners());
}

TEST(Events, ListenersRemovingThemselvesOrOthersDuringRaise) {
    std::vector<std::string> log;
    Event<int> e;
    Listener self{&log, "self", &e};
    Listener b{&log, "b", &e};
    Listener remover{&log, "rem", &e, &b};
    e.Add<&Listener::RemoveSelf>(&self);
    e.Add<&Listener::RemoveVictim>(&remover);
    e.Add<&Listener::OnValue>(&b);
    // Calls follow the order of adding. b is removed by the second listener before its own turn,
    // yet still gets this value.
    e.Raise(1);
    // Everybody present at the raise is called once, the removed ones included.
    EXPECT_EQ(log, (std::vector<std::string>{"self1", "rem1", "b1"}));
    log.clear();
    // Only the remover is left. It tries to remove b again, which is no longer there, and that has
    // no effect.
    e.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"rem2"}));
}

TEST(Events, ListenerAddedDuringRaiseWaitsForTheNextOne) {
    std::vector<std::string> log;
    Event<int> e;
    Listener late{&log, "late"};
    Listener adder{&log, "add", &e, &late};
    e.Add<&Listener::AddVictim>(&adder);
    e.Raise(1);
    EXPECT_EQ(log, (std::vector<std::string>{"add1"}));
    log.clear();
    // The adder runs first and adds once more during this raise, but only the entry made by the
    // previous raise is called, so "late2" appears once.
    e.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"add2", "late2"}));
}

TEST(Events, ReserveGivesBackTheRoomALargerCrowdMadeAndKeepsTheListeners) {
    std::vector<std::string> log;
    Event<int> e;
    std::vector<Listener> crowd;
    // The vector is filled completely before any address is taken, since push_back may move its
    // elements and leave the event with dangling pointers.
    for (int i = 0; i < 40; ++i) crowd.push_back(Listener{&log, "l" + std::to_string(i)});
    e.Reserve(4);
    EXPECT_GE(e.Room(), 4u);
    for (Listener& l : crowd) e.Add<&Listener::OnValue>(&l);
    EXPECT_GE(e.Room(), 40u);
    for (int i = 0; i < 38; ++i) e.Remove<&Listener::OnValue>(&crowd[static_cast<std::size_t>(i)]);
    e.Reserve(4);
    EXPECT_EQ(e.Room(), 4u) << "the grown list is back to what was asked for";
    e.Raise(7);
    // Listeners 38 and 39 remain, and the raised 7 is glued to their names: "l38" + "7" gives
    // "l387".
    EXPECT_EQ(log, (std::vector<std::string>{"l387", "l397"}));
    e.Reserve(1);
    EXPECT_EQ(e.Room(), 2u) << "never less than it holds";
}

TEST(Events, RemoveByValueAndLambdaTokens) {
    std::vector<std::string> log;
    Event<int> e;
    Listener a{&log, "a"};
    Listener a2{&log, "x"};
    e.Add<&Listener::OnValue>(&a);
    e.Add<&Listener::OnValue>(&a2);
    e.Remove<&Listener::OnValue>(&a);
    e.Remove<&Listener::OnValue>(&a);  // not there any more: nothing happens
    int calls = 0;
    EventToken t = e.AddListener([&](int) { ++calls; });
    e.Raise(3);
    e.RemoveListener(t);
    e.Raise(4);
    // Removing a leaves a2 alone although both registered the same method; a2 logs as "x".
    EXPECT_EQ(log, (std::vector<std::string>{"x3", "x4"}));
    EXPECT_EQ(calls, 1);
}

// Counts into the test's own variable, which outlives the component: a call that reached a
// destroyed listener would still be counted.
class Counter : public Component {
    PLATFORM_COMPONENT(Counter)
public:
    // Must point at a live int before Hit can run. It is static so that the count does not sit
    // inside the component being destroyed.
    static inline int* calls = nullptr;
    void Hit() { ++*calls; }
};

class EventOwners : public testing_support::TestWorld {};

TEST_F(EventOwners, DestroyedListenersAreSkippedAndDropped) {
    int memberCalls = 0;
    int lambdaCalls = 0;
    Counter::calls = &memberCalls;
    Event<> e;
    GameObject* o = Make("o");
    Counter* c = o->AddComponent<Counter>();
    e.Add<&Counter::Hit>(c);
    // The second argument names the lambda's owner, which ends the lambda's registration along
    // with the component's life.
    e.AddListener([&lambdaCalls] { ++lambdaCalls; }, c);
    e.Raise();
    EXPECT_EQ(memberCalls, 1);
    EXPECT_EQ(lambdaCalls, 1);
    Destroy(o);
    Step();
    e.Raise();
    EXPECT_EQ(memberCalls, 1) << "a destroyed object's member listener is skipped";
    EXPECT_EQ(lambdaCalls, 1) << "so is a lambda tied to it";
    // The entries are gone from the list, not merely passed over, without any Remove call from the
    // test.
    EXPECT_EQ(e.ListenerCount(), 0);
    // memberCalls is a local, so the static pointer must not keep its address after the test.
    Counter::calls = nullptr;
}

}  // namespace
