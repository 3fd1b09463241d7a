#pragma once
// Timed routines as C++20 coroutines:
//
//   Routine SpawnWave(Wave w) {
//       co_await WaitSeconds(w.delayBeforeStart);
//       for (...) { Spawn(); co_await WaitSeconds(w.interval); }
//   }
//   StartRoutine(SpawnWave(w));
//
// A routine runs synchronously up to its first wait when started. WaitSeconds counts game time
// (nothing moves at time scale 0); WaitRealtime counts unscaled time; NextFrame resumes next frame
// whatever the scale. `co_await Other()` runs another routine to its end first.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <new>
#include <utility>

#include "platform/Recycler.h"

namespace platform {

using RoutineId = std::uint32_t;

class Routine {
public:
    struct promise_type;
    using HandleType = std::coroutine_handle<promise_type>;

    enum class WaitKind { None, Seconds, Realtime, Frames, Until, Child };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;        // Seconds / Realtime: clock value to wake at
        std::int64_t frame = 0;  // Frames: frame number to wake at
        std::function<bool()> predicate;
        HandleType child;  // Child: the routine being awaited
        HandleType parent;

        // A battle starts short routines all the time (a gate's copies, a delayed return); their
        // frames are recycled rather than taken from the system heap each time.
        static void* operator new(std::size_t bytes) {
            if (void* p = RecycledAllocate(bytes)) return p;
            throw std::bad_alloc();
        }
        static void operator delete(void* p) noexcept { RecycledFree(p); }

        Routine get_return_object() { return Routine(HandleType::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    Routine() = default;
    explicit Routine(HandleType h) : _h(h) {}
    Routine(Routine&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (_h) _h.destroy();
            _h = std::exchange(o._h, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (_h) _h.destroy();
    }

    HandleType Release() { return std::exchange(_h, {}); }
    explicit operator bool() const { return static_cast<bool>(_h); }

    // co_await Routine: run it to its end, then carry on.
    bool await_ready() const noexcept { return !_h; }
    void await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
        parent.promise().wait = WaitKind::Child;
        parent.promise().child = Release();
        parent.promise().child.promise().parent = parent;
    }
    void await_resume() const noexcept {}

private:
    HandleType _h;
};

namespace detail {
double GameTimeNow();
double RealTimeNow();
std::int64_t FrameNow();
}  // namespace detail

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) const noexcept {
        h.promise().wait = Routine::WaitKind::Seconds;
        h.promise().until = detail::GameTimeNow() + seconds;
    }
    void await_resume() const noexcept {}
};

struct WaitRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) const noexcept {
        h.promise().wait = Routine::WaitKind::Realtime;
        h.promise().until = detail::RealTimeNow() + seconds;
    }
    void await_resume() const noexcept {}
};

struct WaitFrames {
    int frames = 1;
    bool await_ready() const noexcept { return frames <= 0; }
    void await_suspend(Routine::HandleType h) const noexcept {
        h.promise().wait = Routine::WaitKind::Frames;
        h.promise().frame = detail::FrameNow() + frames;
    }
    void await_resume() const noexcept {}
};

inline WaitFrames NextFrame() {
    return WaitFrames{1};
}

struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::HandleType h) {
        h.promise().wait = Routine::WaitKind::Until;
        h.promise().predicate = std::move(predicate);
    }
    void await_resume() const noexcept {}
};

}  // namespace platform
