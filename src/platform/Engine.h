#pragma once
// The frame loop. One RunFrame() call is one frame, driven from outside (a desktop loop, a test, or a
// browser's animation callback), in this order:
//   input → pending scene load → first-run hooks → fixed steps (navigation, physics, contact and
//   trigger events) → updates → routines and delayed calls → tweens → late updates → animators →
//   render → deferred destruction.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Scene.h"
#include "platform/Scheduler.h"
#include "platform/System.h"

namespace platform {

struct SceneEntry {
    std::string name;
    std::function<void(Scene&)> build;  // fills a fresh scene with its objects
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine the game talks to; the most recently constructed one that is still alive.
    static Engine* Current() { return _current; }

    Scene& ActiveScene() { return *_active; }
    Scene& PersistentScene() { return *_persistent; }
    Scene& Templates() { return *_templates; }
    Scheduler& scheduler() { return _scheduler; }

    // Systems are owned by whoever made them and must outlive their registration.
    void AddSystem(System* s);
    void RemoveSystem(System* s);
    template <class T>
    T* GetSystem() const {
        for (System* s : _systems)
            if (auto* t = dynamic_cast<T*>(s)) return t;
        return nullptr;
    }

    // The build's scene list; scene 0 is start-up.
    void SetSceneList(std::vector<SceneEntry> scenes) { _sceneList = std::move(scenes); }
    int SceneCount() const { return static_cast<int>(_sceneList.size()); }
    // Takes effect at the start of the next frame.
    void LoadScene(int buildIndex);
    bool LoadPending() const { return _pendingLoad >= 0; }
    int ActiveSceneIndex() const { return _active->buildIndex(); }
    // Loads immediately (start-up and tests).
    void LoadSceneNow(int buildIndex);
    void DontDestroyOnLoad(GameObject* obj);

    // One frame of `unscaledDt` seconds. SDL events are read by the input system, not here.
    void RunFrame(float unscaledDt);
    // Runs frames of `dt` until `seconds` of unscaled time have passed.
    void RunFor(float seconds, float dt = 1.f / 60.f);

    bool quitRequested = false;
    // Headless runs skip drawing until a frame is wanted (a screenshot), then call RenderNow.
    bool renderEnabled = true;
    void RenderNow();
    // The next drawn frame first warms the scenes (System::OnWarm); every scene load asks for it.
    void WarmNextFrame() { _warmPending = true; }
    // At most this many looks of a component are warmed (Component::WarmLook).
    static constexpr int MaxWarmLooks = 16;

private:
    void DoPendingLoad();

    static inline Engine* _current = nullptr;
    Engine* _previous = nullptr;
    std::unique_ptr<Scene> _templates;
    std::unique_ptr<Scene> _persistent;
    std::unique_ptr<Scene> _active;
    Scheduler _scheduler;
    std::vector<System*> _systems;
    std::vector<SceneEntry> _sceneList;
    int _pendingLoad = -1;
    bool _warmPending = false;
    float _fixedAccumulator = 0;
};

// Shorthands for game code: they act on the current engine's active scene.
GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
template <class T>
T* Instantiate(const T* componentOfOriginal, const Vector3& position, const Quaternion& rotation,
               Transform* parent = nullptr) {
    Engine* e = Engine::Current();
    Scene& target = parent ? *parent->gameObject()->scene() : e->ActiveScene();
    return target.Instantiate(componentOfOriginal, position, rotation, parent);
}
void Destroy(GameObject* obj);
GameObject* CreateObject(std::string name, Transform* parent = nullptr);

}  // namespace platform
