#pragma once
// The game clock. Game time advances by the frame step times the global time scale; unscaled time
// advances by the frame step alone. The engine is the only writer.
#include <cstdint>

namespace platform {

class Time {
public:
    static float deltaTime() { return static_cast<float>(_delta); }
    static float unscaledDeltaTime() { return static_cast<float>(_unscaledDelta); }
    static float time() { return static_cast<float>(_time); }
    static float unscaledTime() { return static_cast<float>(_unscaledTime); }
    static double timeAsDouble() { return _time; }
    static double unscaledTimeAsDouble() { return _unscaledTime; }
    static float timeScale() { return _scale; }
    static void SetTimeScale(float scale) { _scale = scale < 0 ? 0 : scale; }
    static float fixedDeltaTime() { return _fixedDelta; }
    static void SetFixedDeltaTime(float dt) { _fixedDelta = dt > 0 ? dt : _fixedDelta; }
    static std::int64_t frameCount() { return _frame; }

    // Engine side.
    static void BeginFrame(double unscaledStep);
    static void Reset();

private:
    static inline double _time = 0, _unscaledTime = 0, _delta = 0, _unscaledDelta = 0;
    static inline float _scale = 1, _fixedDelta = 1.f / 60.f;
    static inline std::int64_t _frame = 0;
};

}  // namespace platform
