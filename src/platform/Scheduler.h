#pragma once
// Runs timed routines and delayed named calls, once per frame after the updates.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Object.h"
#include "platform/Routine.h"

namespace platform {

class Component;

class Scheduler {
public:
    Scheduler();
    ~Scheduler();

    // Runs the routine up to its first wait now. An owner that dies or deactivates ends it; with no
    // owner it runs to its end.
    RoutineId Start(Routine routine, const Component* owner);
    void Stop(RoutineId id);
    void StopAllOf(const Component* owner);
    bool IsRunning(RoutineId id) const;
    int RoutineCount() const;

    void Invoke(Component* target, std::string_view method, float delay, float repeatRate);
    void CancelInvoke(const Component* target, std::string_view method);  // empty name: every call
    bool IsInvoking(const Component* target, std::string_view method) const;

    void Update();
    void Clear();

private:
    struct Entry {
        RoutineId id;
        Routine::HandleType current;
        Handle owner;
        bool hasOwner;
        bool stop;
    };
    struct Delayed {
        Handle target;
        std::string_view method;  // one of _names
        double due;
        float repeat;
        bool cancelled;
    };

    // Resumes the entry's innermost routine and unwinds finished children. Returns false when done.
    bool Step(std::size_t index);
    static bool Ready(const Routine::promise_type& p);
    static void DestroyChain(Routine::HandleType innermost);
    // The one copy of a method name: a game calls few, often (every shot), and a name kept per call
    // would allocate each time.
    std::string_view Intern(std::string_view method);

    std::vector<Entry> _entries;
    std::vector<Delayed> _delayed;
    std::vector<std::size_t> _due;
    std::vector<std::unique_ptr<const std::string>> _names;
    RoutineId _nextId = 1;
    RoutineId _running = 0;
    bool _updating = false;
};

}  // namespace platform
