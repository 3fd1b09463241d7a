#include "platform/Time.h"

namespace platform {

void Time::BeginFrame(double unscaledStep) {
    // A long stall (window drag, debugger) must not turn into one giant step.
    if (unscaledStep > 0.1) unscaledStep = 0.1;
    if (unscaledStep < 0) unscaledStep = 0;
    ++_frame;
    _unscaledDelta = unscaledStep;
    _unscaledTime += unscaledStep;
    _delta = unscaledStep * _scale;
    _time += _delta;
}

void Time::Reset() {
    _time = _unscaledTime = _delta = _unscaledDelta = 0;
    _scale = 1;
    _fixedDelta = 1.f / 60.f;
    _frame = 0;
}

}  // namespace platform
