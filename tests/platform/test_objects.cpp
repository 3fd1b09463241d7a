/*
 * Checks the order in which components are created, enabled, started, updated, drawn and
 * destroyed, and what survives copying, removal and scene changes. Small components append
 * labelled entries to one global trace as their hooks run; a test changes objects, steps the
 * engine and compares the trace with what it expects. The fixture empties the trace, and some
 * tests clear it again before the part they want to look at. Much rests on deferral: destruction,
 * component removal and LoadScene take effect during a step, not at the call.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/TestWorld.h"

using namespace platform;
using testing_support::TestWorld;

namespace {

std::vector<std::string> g_trace;

// Traces the one-time and on/off hooks but only counts updates, so exact trace comparisons do not
// depend on how many frames a test steps.
class Tracer : public Component {
    PLATFORM_COMPONENT(Tracer)
public:
    std::string label = "t";
    Ref<Tracer> other;
    Ref<GameObject> otherObject;
    GameObject* spawnTemplate = nullptr;  // copied on start, to test starts during starts
    int updates = 0;
    int* updateCount = nullptr;  // outlives the component

protected:
    void OnCreate() override { g_trace.push_back(label + ":create"); }
    void OnEnable() override { g_trace.push_back(label + ":enable"); }
    void OnStart() override {
        g_trace.push_back(label + ":start");
        if (spawnTemplate) {
            // The copy has run its create hook under the template's label by the time it is
            // renamed, yet its start is still to come and is traced as "spawned:start". The
            // template used with this field has no spawnTemplate of its own, so the chain ends
            // after one copy.
            GameObject* copy =
                gameObject()->scene()->Instantiate(spawnTemplate, Vector3(0), Quaternion(1, 0, 0, 0));
            copy->GetComponent<Tracer>()->label = "spawned";
        }
    }
    void OnUpdate() override {
        ++updates;
        if (updateCount) ++*updateCount;
    }
    void OnDisable() override { g_trace.push_back(label + ":disable"); }
    void OnDestroy() override { g_trace.push_back(label + ":destroy"); }
};

class Objects : public TestWorld {
protected:
    Objects() { g_trace.clear(); }
};

TEST_F(Objects, LifecycleOrderAcrossActivationAndDestruction) {
    GameObject* o = Make("a");
    o->AddComponent<Tracer>();
    // On an active object create and enable run inside AddComponent; start waits for the step,
    // which also brings the first update.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"t:create", "t:enable"}));
    Step();
    EXPECT_EQ(g_trace.back(), "t:start");
    EXPECT_EQ(o->GetComponent<Tracer>()->updates, 1);

    o->SetActive(false);
    Step();
    EXPECT_EQ(o->GetComponent<Tracer>()->updates, 1);
    o->SetActive(true);
    Step();
    Destroy(o);
    EXPECT_EQ(g_trace.back(), "t:enable") << "destruction is deferred to the end of the frame";
    Step();
    // Two enables but a single start: switching back on does not start a component again.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"t:create", "t:enable", "t:start", "t:disable", "t:enable",
                                                 "t:disable", "t:destroy"}));
}

TEST_F(Objects, RemovingAComponentIsDeferredToTheEndOfTheFrame) {
    GameObject* o = Make("a");
    auto* stays = o->AddComponent<Tracer>();
    stays->label = "stays";
    auto* goes = o->AddComponent<Tracer>();
    goes->label = "goes";
    Ref<Tracer> gone(goes);
    Step();
    g_trace.clear();

    o->RemoveComponent(goes);
    o->RemoveComponent(goes);  // twice is once
    EXPECT_TRUE(g_trace.empty()) << "nothing runs at the call";
    EXPECT_EQ(o->Components().size(), 3u) << "still there until the frame ends";
    goes->SetEnabled(false);
    goes->SetEnabled(true);  // cannot bring it back
    Step();
    EXPECT_FALSE(gone);
    // One disable and no enable: a component waiting for removal ignores being switched back on.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"goes:disable", "goes:destroy"}));
    EXPECT_EQ(stays->updates, 2);
    EXPECT_EQ(o->Components().size(), 2u);
    EXPECT_EQ(o->GetComponent<Tracer>(), stays);
}

// Removes its victim during its own update, before the victim's turn.
class Remover : public Component {
    PLATFORM_COMPONENT(Remover)
public:
    Component* victim = nullptr;

protected:
    void OnUpdate() override {
        if (victim) gameObject()->RemoveComponent(victim);
        // Cleared so that the removal is asked for once and no pointer to a removed component is
        // kept.
        victim = nullptr;
    }
};

TEST_F(Objects, ARemovedComponentMissesTheRestOfTheFrame) {
    GameObject* o = Make("a");
    // Added first, so its update comes before the Tracer's in the same frame.
    auto* remover = o->AddComponent<Remover>();
    auto* t = o->AddComponent<Tracer>();
    // Read after the Tracer is gone, so the count has to live outside it.
    int updates = 0;
    t->updateCount = &updates;
    Step();
    ASSERT_EQ(updates, 1);
    remover->victim = t;
    Step();
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(o->GetComponent<Tracer>(), nullptr);
}

// Writes its label into the trace on each frame hook; can act on others during its update.
class Recorder : public Component {
    PLATFORM_COMPONENT(Recorder)
public:
    std::string label;
    GameObject* addTo = nullptr;          // gets a Recorder "<label>+" during our next update
    GameObject* deactivate = nullptr;     // is deactivated during our next update
    GameObject* spawnTemplate = nullptr;  // is copied during our next update, as "<label>*"

protected:
    void OnUpdate() override {
        g_trace.push_back(label + ":update");
        // std::exchange empties the field before acting, so each request is carried out in one
        // update and not repeated in the next.
        if (addTo) std::exchange(addTo, nullptr)->AddComponent<Recorder>()->label = label + "+";
        if (deactivate) std::exchange(deactivate, nullptr)->SetActive(false);
        if (spawnTemplate) {
            GameObject* copy = gameObject()->scene()->Instantiate(std::exchange(spawnTemplate, nullptr));
            // The copy comes from an inactive template and is switched on below, so the label is
            // in place before its hooks can write to the trace.
            copy->GetComponent<Recorder>()->label = label + "*";
            copy->SetActive(true);
        }
    }
    void OnLateUpdate() override { g_trace.push_back(label + ":late"); }
};

class LateOnly : public Component {
    PLATFORM_COMPONENT(LateOnly)
protected:
    void OnLateUpdate() override { g_trace.push_back("lateonly:late"); }
};

class Plain : public Component {
    PLATFORM_COMPONENT(Plain)
};

TEST_F(Objects, FrameHooksRunInSceneOrderAndJoinersWaitForTheNextFrame) {
    // FrameHooks gives one bit for each frame hook that the class overrides. Temporaries without a
    // GameObject are enough to ask.
    EXPECT_EQ(Plain().FrameHooks(), 0u) << "a class without frame hooks costs a frame nothing";
    EXPECT_EQ(LateOnly().FrameHooks(), unsigned(Component::LateUpdateHook));
    EXPECT_EQ(Recorder().FrameHooks(), unsigned(Component::UpdateHook | Component::LateUpdateHook));

    GameObject* a = Make("a");
    GameObject* b = Make("b");
    GameObject* c = Make("c");
    b->AddComponent<Recorder>()->label = "b";
    c->AddComponent<Recorder>()->label = "c";
    a->AddComponent<Plain>();
    a->AddComponent<LateOnly>();
    a->AddComponent<Recorder>()->label = "a";  // added last, runs first: its object is first
    Step();
    // All updates finish before the first late update. On a, LateOnly precedes the Recorder
    // because it was added earlier.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a:update", "b:update", "c:update", "lateonly:late",
                                                 "a:late", "b:late", "c:late"}));

    GameObject* templ = Make("templ");
    templ->SetActive(false);
    templ->AddComponent<Recorder>()->label = "unused";
    auto* ra = a->GetComponent<Recorder>();
    ra->deactivate = c;  // switched off before its turn: it misses the frame
    ra->spawnTemplate = templ;
    b->GetComponent<Recorder>()->addTo = a;  // a gains a Recorder during b's update: it waits a frame
    g_trace.clear();
    Step();
    // Missing are c, switched off before its turn, and both newcomers, "b+" and "a*", in the late
    // pass as well as in the update pass.
    EXPECT_EQ(g_trace,
              (std::vector<std::string>{"a:update", "b:update", "lateonly:late", "a:late", "b:late"}));

    c->SetActive(true);
    g_trace.clear();
    Step();
    // b+ sits on a, behind a's own Recorder, so it runs before b. a* belongs to the object made
    // last and runs last.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a:update", "b+:update", "b:update", "c:update", "a*:update",
                                                 "lateonly:late", "a:late", "b+:late", "b:late", "c:late",
                                                 "a*:late"}));

    // Moved to the persistent scene (which runs first), each joins after what is already there.
    engine.DontDestroyOnLoad(c);
    // Moved second, so a now runs behind c; b and a* stay in the active scene and follow.
    engine.DontDestroyOnLoad(a);
    g_trace.clear();
    Step();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"c:update", "a:update", "b+:update", "b:update", "a*:update",
                                                 "c:late", "lateonly:late", "a:late", "b+:late", "b:late",
                                                 "a*:late"}));
    // The object goes at the end of the coming frame, but its update and late update are already
    // skipped in that frame.
    Destroy(c);
    g_trace.clear();
    Step();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a:update", "b+:update", "b:update", "a*:update",
                                                 "lateonly:late", "a:late", "b+:late", "b:late", "a*:late"}));
}

class Drawer : public Component {
    PLATFORM_COMPONENT(Drawer)
public:
    std::string label;

protected:
    void OnLateUpdate() override { g_trace.push_back(label + ":late"); }
    void OnBeforeDraw() override { g_trace.push_back(label + ":draw"); }
};

TEST_F(Objects, BeforeDrawRunsOnlyWhenAFrameIsDrawnAfterTheLateUpdates) {
    EXPECT_EQ(Drawer().FrameHooks(), unsigned(Component::LateUpdateHook | Component::BeforeDrawHook));
    GameObject* a = Make("a");
    GameObject* b = Make("b");
    b->AddComponent<Drawer>()->label = "b";
    a->AddComponent<Drawer>()->label = "a";
    Step();
    // The draw pass starts after the last late update and follows scene order, although b's Drawer
    // was added first.
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a:late", "b:late", "a:draw", "b:draw"}));

    engine.renderEnabled = false;  // headless: nothing is drawn, nothing gets ready for it
    g_trace.clear();
    Step(2);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a:late", "b:late", "a:late", "b:late"}));
    g_trace.clear();
    // Runs the draw hooks on its own, with no late update, even while renderEnabled is false.
    engine.RenderNow();  // a screenshot
    EXPECT_EQ(g_trace, (std::vector<std::string>{"a:draw", "b:draw"}));

    engine.renderEnabled = true;
    b->SetActive(false);
    // Silent in the next frame already, though its destruction is still pending.
    Destroy(a);
    g_trace.clear();
    Step(2);
    EXPECT_TRUE(g_trace.empty()) << g_trace.front();
}

TEST_F(Objects, InactiveObjectCreatesOnFirstActivationAndStartsOnce) {
    GameObject* parent = Make("p");
    parent->SetActive(false);
    // Not switched off itself, but its inactive parent keeps the Tracer's create hook from running
    // until the parent is switched on.
    GameObject* child = Make("c", parent->transform());
    child->AddComponent<Tracer>();
    Step(2);
    EXPECT_TRUE(g_trace.empty());
    parent->SetActive(true);
    Step();
    // Off and on again after the start, which must repeat neither create nor start.
    parent->SetActive(false);
    parent->SetActive(true);
    Step();
    EXPECT_EQ(std::count(g_trace.begin(), g_trace.end(), "t:create"), 1);
    EXPECT_EQ(std::count(g_trace.begin(), g_trace.end(), "t:start"), 1);
}

TEST_F(Objects, ObjectsCreatedDuringAStartGetTheirStartInTheSameFlush) {
    GameObject* tmpl = engine.Templates().CreateObject("tmpl");
    tmpl->AddComponent<Tracer>()->label = "tmpl";
    EXPECT_TRUE(g_trace.empty()) << "templates never run hooks";
    GameObject* o = Make("a");
    o->AddComponent<Tracer>()->spawnTemplate = tmpl;
    Step();
    // Gives the index in the trace, or the trace's size when the entry is missing, which the
    // ASSERT_NE below rules out before the order is compared.
    auto pos = [&](const std::string& s) {
        return std::find(g_trace.begin(), g_trace.end(), s) - g_trace.begin();
    };
    ASSERT_NE(pos("spawned:start"), static_cast<long>(g_trace.size()));
    EXPECT_LT(pos("t:start"), pos("spawned:start"));
    EXPECT_EQ(std::count(g_trace.begin(), g_trace.end(), "tmpl:create"), 1)
        << "the copy's, before its relabel";
}

TEST_F(Objects, RefEmptiesWhenTargetIsDestroyedOrSceneUnloads) {
    GameObject* a = Make("a");
    Ref<Tracer> ref = a->AddComponent<Tracer>();
    Ref<GameObject> objRef = a;
    Destroy(a);
    EXPECT_TRUE(ref) << "still there until the end of the frame";
    Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objRef);
    EXPECT_EQ(ref.get(), nullptr);

    // Each scene is a name and an optional function that fills it; the second has none.
    engine.SetSceneList(
        {{"zero", [](Scene& s) { s.CreateObject("x")->AddComponent<Tracer>(); }}, {"one", nullptr}});
    // LoadSceneNow has the scene ready on return, while LoadScene is followed by a step before its
    // result is checked.
    engine.LoadSceneNow(0);
    Ref<Tracer> inScene = engine.ActiveScene().Find("x")->GetComponent<Tracer>();
    EXPECT_TRUE(inScene);
    engine.LoadScene(1);
    Step();
    EXPECT_FALSE(inScene);
    EXPECT_EQ(engine.ActiveSceneIndex(), 1);
}

TEST_F(Objects, InstantiateRemapsReferencesInsideTheCopyAndKeepsOutsideOnes) {
    Scene& lib = engine.Templates();
    GameObject* outside = Make("outside");
    Tracer* outsideTracer = outside->AddComponent<Tracer>();

    GameObject* root = lib.CreateObject("root");
    GameObject* child = lib.CreateObject("child", root->transform());
    auto* rootTracer = root->AddComponent<Tracer>();
    auto* childTracer = child->AddComponent<Tracer>();
    rootTracer->other = childTracer;
    rootTracer->otherObject = child;
    // Points out of the copied tree, so the copy has to keep this very target instead of looking
    // for a counterpart.
    childTracer->other = outsideTracer;

    GameObject* copy = Instantiate(root, Vector3(1, 2, 0), Quaternion(1, 0, 0, 0));
    auto* copyRoot = copy->GetComponent<Tracer>();
    GameObject* copyChild = copy->transform()->Find("child")->gameObject();
    // References within the tree now name the copy's own child, not the template's.
    EXPECT_EQ(copyRoot->other.get(), copyChild->GetComponent<Tracer>());
    EXPECT_EQ(copyRoot->otherObject.get(), copyChild);
    EXPECT_EQ(copyChild->GetComponent<Tracer>()->other.get(), outsideTracer);
    EXPECT_EQ(copy->transform()->Position(), Vector3(1, 2, 0));
    EXPECT_FALSE(copy->IsTemplate());
    EXPECT_EQ(rootTracer->other.get(), childTracer) << "the template is untouched";

    // Instantiating by component hands back the matching component of the copy.
    Tracer* viaComponent = scene().Instantiate(childTracer, Vector3(0), Quaternion(1, 0, 0, 0));
    ASSERT_NE(viaComponent, nullptr);
    EXPECT_NE(viaComponent, childTracer);
    EXPECT_EQ(viaComponent->gameObject()->name, "child");
}

TEST_F(Objects, TransformWorldLocalConversionsAndEuler) {
    GameObject* p = Make("p");
    GameObject* c = Make("c", p->transform());
    p->transform()->localPosition = {10, 0, 0};
    p->transform()->SetEulerAngles({0, 0, 90});
    c->transform()->localPosition = {1, 0, 0};
    // A quarter turn carries the child's local (1, 0) to (0, 1); adding the parent's (10, 0) gives
    // (10, 1).
    Vector3 w = c->transform()->Position();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.y, 1, 1e-4);
    EXPECT_NEAR(c->transform()->EulerAngles().z, 90, 1e-3);
    // Sets the world angle, whatever the parent's 90, and it reads back wrapped: -10 + 360 = 350.
    c->transform()->SetEulerAngles({0, 0, -10});
    EXPECT_NEAR(c->transform()->EulerAngles().z, 350, 1e-3);
    Vector3 back = p->transform()->InverseTransformPoint(w);
    EXPECT_NEAR(back.x, 1, 1e-4);
    EXPECT_NEAR(back.y, 0, 1e-4);
    c->transform()->SetParent(nullptr);
    EXPECT_NEAR(c->transform()->Position().y, 1, 1e-4) << "world position stays";
}

TEST_F(Objects, DontDestroyOnLoadSurvivesSceneChanges) {
    engine.SetSceneList(
        {{"a", [](Scene& s) { s.CreateObject("tracker")->AddComponent<Tracer>(); }}, {"b", nullptr}});
    engine.LoadSceneNow(0);
    GameObject* tracker = scene().Find("tracker");
    Ref<Tracer> ref = tracker->GetComponent<Tracer>();
    engine.DontDestroyOnLoad(tracker);
    engine.LoadScene(1);
    Step(2);
    ASSERT_TRUE(ref);
    // The count carries on across the scene change, one update for each of the two steps.
    EXPECT_EQ(ref->updates, 2);
}

}  // namespace
