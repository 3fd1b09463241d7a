/*
 * Runs the game frame by frame over three scenes: templates, a persistent one that outlives loads,
 * and the active one that each load replaces. Registered systems are called at fixed points of
 * RunFrame in ascending order, with the persistent scene going before the active one in each
 * phase. LoadScene only records an index, which DoPendingLoad acts on after the next input phase.
 * A load also sets a flag that makes the next RenderNow warm the scenes before drawing. The free
 * functions at the end pick a scene and forward to it.
 */
#include "platform/Engine.h"

#include <algorithm>

#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Time.h"

namespace platform {

Engine::Engine()
    : _templates(std::make_unique<Scene>("templates", -1, true)),
      _persistent(std::make_unique<Scene>("persistent", -1)),
      _active(std::make_unique<Scene>("empty", -1)) {
    // Engines can nest: the one that was current is kept here and restored by the destructor.
    _previous = _current;
    _current = this;
    _systems.reserve(16);
}

Engine::~Engine() {
    // Scenes go first so their hooks still see the engine and its systems.
    _active->Clear();
    _persistent->Clear();
    _templates->Clear();
    _scheduler.Clear();
    // Freed only once all three are cleared, so a hook run by one Clear can still reach the other
    // scenes.
    _active.reset();
    _persistent.reset();
    _templates.reset();
    if (_current == this) _current = _previous;
}

void Engine::AddSystem(System* s) {
    if (!s || std::find(_systems.begin(), _systems.end(), s) != _systems.end()) return;
    _systems.push_back(s);
    // Stable, so systems of equal order keep the order they were added in; InputSystem at -100
    // runs before TweenSystem at 0.
    std::stable_sort(_systems.begin(), _systems.end(),
                     [](System* a, System* b) { return a->order() < b->order(); });
}

void Engine::RemoveSystem(System* s) {
    std::erase(_systems, s);
}

void Engine::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCount()) {
        Log::Error("scene " + std::to_string(buildIndex) + " is not in the build (it has " +
                   std::to_string(SceneCount()) + " scenes)");
        return;
    }
    // A later request before the load replaces this one; a rejected index leaves it standing.
    _pendingLoad = buildIndex;
}

void Engine::LoadSceneNow(int buildIndex) {
    LoadScene(buildIndex);
    DoPendingLoad();
}

void Engine::DoPendingLoad() {
    if (_pendingLoad < 0) return;
    const int index = _pendingLoad;
    // Reset before the hooks and the build run, so a LoadScene they call stays pending for the
    // next frame.
    _pendingLoad = -1;
    for (System* s : _systems) s->OnSceneUnloading(*_active);
    _active->Clear();
    // Already active when build runs, so objects build creates through the shorthands land in the
    // new scene.
    _active = std::make_unique<Scene>(_sceneList[static_cast<std::size_t>(index)].name, index);
    Log::Info("scene: loaded " + std::to_string(index) + " (" + _active->name() + ")");
    if (_sceneList[static_cast<std::size_t>(index)].build)
        _sceneList[static_cast<std::size_t>(index)].build(*_active);
    _warmPending = true;
}

void Engine::DontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    // Whole hierarchies move, so a child takes its topmost ancestor and all its siblings along.
    GameObject* root = obj;
    while (root->transform()->Parent()) root = root->transform()->Parent()->gameObject();
    if (root->scene() == _active.get()) _active->MoveRootTo(root, *_persistent);
}

void Engine::RunFrame(float unscaledDt) {
    Time::BeginFrame(unscaledDt);
    for (System* s : _systems) s->OnInput();
    DoPendingLoad();
    _persistent->FlushStarts();
    _active->FlushStarts();

    _fixedAccumulator += Time::deltaTime();
    const float fixed = Time::fixedDeltaTime();
    int steps = 0;
    // With a fixed step of 0.02, a delta of 0.05 runs two steps and carries 0.01 over. The
    // tolerance keeps rounding from delaying a step that is due.
    while (_fixedAccumulator >= fixed - 1e-6f && steps < 8) {
        _fixedAccumulator -= fixed;
        for (System* s : _systems) s->OnFixedStep(fixed);
        ++steps;
    }
    if (steps == 8) _fixedAccumulator = 0;  // too far behind: drop the debt rather than spiral

    _persistent->Update();
    _active->Update();
    _scheduler.Update();
    for (System* s : _systems) s->OnTweens(Time::deltaTime(), Time::unscaledDeltaTime());
    _persistent->LateUpdate();
    _active->LateUpdate();
    for (System* s : _systems) s->OnAnimate(Time::deltaTime());
    if (renderEnabled) RenderNow();
    _persistent->FlushDestroyed();
    _active->FlushDestroyed();
    for (System* s : _systems) s->OnEndFrame();
}

void Engine::RenderNow() {
    _persistent->BeforeDraw();
    _active->BeforeDraw();
    if (_warmPending) {
        // Under the scene's fade-in: what it can show is rasterised now rather than as it first shows.
        _warmPending = false;
        Graphics* g = Graphics::Current();
        if (g && g->IsInitialised()) {
            const std::vector<Scene*> scenes{_templates.get(), _persistent.get(), _active.get()};
            // What shows only later in its other looks (a level, another card), until none is left.
            auto looks = [&](int n) {
                bool any = false;
                // WarmLook stands before the `||` so that every component is called, even after
                // one has returned true.
                for (Scene* scene : scenes)
                    for (const auto& obj : scene->Objects())
                        for (const auto& c : obj->Components()) any = c->WarmLook(n) || any;
                return any;
            };
            g->BeginWarm();
            if (g->Warming()) {
                for (System* s : _systems) s->OnWarm(scenes);
                for (int n = 1; n <= MaxWarmLooks && looks(n); ++n)
                    for (System* s : _systems) s->OnWarm(scenes);
                looks(0);
            }
            g->EndWarm();
        }
    }
    for (System* s : _systems) s->OnRender();
}

void Engine::RunFor(float seconds, float dt) {
    // The last frame may overshoot: 0.1 seconds at 0.04 runs three frames. `dt` must be above zero
    // or the loop never ends.
    for (float t = 0; t < seconds - 1e-6f; t += dt) RunFrame(dt);
}

GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    // A parent decides the scene; without one, a current engine must exist.
    Scene& target = parent ? *parent->gameObject()->scene() : Engine::Current()->ActiveScene();
    return target.Instantiate(original, position, rotation, parent);
}

GameObject* Instantiate(const GameObject* original, Transform* parent) {
    Scene& target = parent ? *parent->gameObject()->scene() : Engine::Current()->ActiveScene();
    return target.Instantiate(original, parent);
}

void Destroy(GameObject* obj) {
    if (obj && obj->scene()) obj->scene()->Destroy(obj);
}

GameObject* CreateObject(std::string name, Transform* parent) {
    Scene& target = parent ? *parent->gameObject()->scene() : Engine::Current()->ActiveScene();
    return target.CreateObject(std::move(name), parent);
}

}  // namespace platform
