#pragma once
// An engine subsystem (physics, navigation, rendering, UI, ...) that hooks into the frame.
// Systems run in ascending `order` within each phase.
#include <vector>

namespace platform {

class Scene;

class System {
public:
    explicit System(int order = 0) : _order(order) {}
    // Leaves the current engine, so nothing reaches a system that is gone.
    virtual ~System();
    int order() const { return _order; }

    virtual void OnInput() {}                  // after SDL events and input injection
    virtual void OnFixedStep(float /*dt*/) {}  // zero or more times a frame, scaled time
    virtual void OnTweens(float /*dt*/, float /*unscaledDt*/) {}
    virtual void OnAnimate(float /*dt*/) {}  // after late updates
    virtual void OnRender() {}
    // Once after a scene loads, before its first frame is drawn and with Graphics warming (see
    // Graphics::BeginWarm): draws everything the scenes hold, shown or not, so its rasters are made.
    virtual void OnWarm(const std::vector<Scene*>& /*scenes*/) {}
    virtual void OnEndFrame() {}  // after deferred destruction
    virtual void OnSceneUnloading(Scene&) {}

private:
    int _order;
};

}  // namespace platform
