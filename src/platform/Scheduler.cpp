/*
 * Drives coroutine routines and delayed calls by method name from one per-frame Update. Start
 * takes over a coroutine and runs it at once through Step; Update resumes the entries whose wait
 * is over, frees the stopped ones, then makes the delayed calls that are due. An entry points at
 * the innermost coroutine of a chain, and the outer ones are reached through parent. Stop and
 * CancelInvoke only set flags, because a pass over the vectors may be under way when they are
 * called.
 */
#include "platform/Scheduler.h"

#include <algorithm>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Time.h"

namespace platform {

namespace detail {
double GameTimeNow() {
    return Time::timeAsDouble();
}
double RealTimeNow() {
    return Time::unscaledTimeAsDouble();
}
std::int64_t FrameNow() {
    return Time::frameCount();
}
}  // namespace detail

Scheduler::Scheduler() {
    _entries.reserve(256);
    _delayed.reserve(256);
    _due.reserve(64);
}

Scheduler::~Scheduler() {
    Clear();
}

void Scheduler::DestroyChain(Routine::HandleType h) {
    while (h) {
        // Read before the destroy, since the promise lives inside the frame being freed.
        Routine::HandleType parent = h.promise().parent;
        h.destroy();
        h = parent;
    }
}

bool Scheduler::Ready(const Routine::promise_type& p) {
    switch (p.wait) {
        case Routine::WaitKind::None:
            return true;
        case Routine::WaitKind::Seconds:
            return detail::GameTimeNow() >= p.until;
        case Routine::WaitKind::Realtime:
            return detail::RealTimeNow() >= p.until;
        case Routine::WaitKind::Frames:
            return detail::FrameNow() >= p.frame;
        case Routine::WaitKind::Until:
            return p.predicate && p.predicate();
        case Routine::WaitKind::Child:
            // Step has already moved current down to the child, whose own wait is the one to test.
            return false;
    }
    return true;
}

RoutineId Scheduler::Start(Routine routine, const Component* owner) {
    Routine::HandleType h = routine.Release();
    if (!h) return 0;
    RoutineId id = _nextId++;
    // hasOwner is stored apart from the handle so that Update can tell a routine without an owner,
    // which runs on, from one whose owner no longer resolves.
    _entries.push_back({id, h, owner ? owner->handle() : Handle{}, owner != nullptr, false});
    if (!Step(_entries.size() - 1)) {
        // Finished (or stopped) before its first wait.
        auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.id == id; });
        // Outside Update the entry goes at once; during Update an erase would shift the indexes in
        // use, so it is only marked. The caller still gets the id, for which IsRunning returns
        // false.
        if (it != _entries.end() && !_updating) {
            DestroyChain(it->current);
            _entries.erase(it);
        } else if (it != _entries.end()) {
            it->stop = true;
        }
    }
    return id;
}

bool Scheduler::Step(std::size_t index) {
    for (;;) {
        Routine::HandleType h = _entries[index].current;
        const RoutineId id = _entries[index].id;
        h.promise().wait = Routine::WaitKind::None;
        // The routine may call Start, which steps another one inside this call, so the outer id is
        // put back afterwards.
        RoutineId outer = _running;
        _running = id;
        h.resume();
        _running = outer;
        // The vector may have grown while the routine ran.
        auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.id == id; });
        index = static_cast<std::size_t>(it - _entries.begin());
        Entry& e = _entries[index];
        if (e.stop) return false;
        if (h.done()) {
            Routine::HandleType parent = h.promise().parent;
            h.destroy();
            e.current = parent;
            if (!parent) return false;
            // The child's frame is gone, so the parent must not keep its handle. With A awaiting B
            // awaiting C, the end of C makes B current, and the next turn of the loop resumes it.
            parent.promise().child = {};
            continue;  // the awaiting routine carries on in the same frame
        }
        if (h.promise().wait == Routine::WaitKind::Child) {
            e.current = h.promise().child;
            continue;  // start the child at once
        }
        return true;
    }
}

void Scheduler::Stop(RoutineId id) {
    for (Entry& e : _entries)
        if (e.id == id) e.stop = true;
}

void Scheduler::StopAllOf(const Component* owner) {
    if (!owner) return;
    Handle h = owner->handle();
    for (Entry& e : _entries)
        if (e.hasOwner && e.owner == h) e.stop = true;
}

bool Scheduler::IsRunning(RoutineId id) const {
    for (const Entry& e : _entries)
        if (e.id == id) return !e.stop;
    return false;
}

int Scheduler::RoutineCount() const {
    int n = 0;
    for (const Entry& e : _entries) n += e.stop ? 0 : 1;
    return n;
}

void Scheduler::Invoke(Component* target, std::string_view method, float delay, float repeatRate) {
    if (!target) return;
    _delayed.push_back(
        {target->handle(), Intern(method), Time::timeAsDouble() + std::max(0.f, delay), repeatRate, false});
}

std::string_view Scheduler::Intern(std::string_view method) {
    for (const auto& name : _names)
        if (*name == method) return *name;
    // Each name has its own heap allocation, so the views held in _delayed stay valid when _names
    // grows.
    _names.push_back(std::make_unique<const std::string>(method));
    return *_names.back();
}

void Scheduler::CancelInvoke(const Component* target, std::string_view method) {
    if (!target) return;
    for (Delayed& d : _delayed)
        if (d.target == target->handle() && (method.empty() || d.method == method)) d.cancelled = true;
}

bool Scheduler::IsInvoking(const Component* target, std::string_view method) const {
    if (!target) return false;
    for (const Delayed& d : _delayed)
        if (!d.cancelled && d.target == target->handle() && (method.empty() || d.method == method))
            return true;
    return false;
}

void Scheduler::Update() {
    _updating = true;
    // Routines present at the start of the phase; ones started meanwhile already ran their first step.
    const std::size_t count = _entries.size();
    for (std::size_t i = 0; i < count && i < _entries.size(); ++i) {
        Entry& e = _entries[i];
        if (e.stop) continue;
        if (e.hasOwner) {
            auto* owner = static_cast<Component*>(Object::Resolve(e.owner));
            // Inactivity ends the routine for good; reactivating the owner does not resume it.
            if (!owner || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
                e.stop = true;
                continue;
            }
        }
        if (!Ready(e.current.promise())) continue;
        // Copied because e may dangle after Step: a Start inside the routine can grow the vector.
        const RoutineId id = e.id;
        if (!Step(i)) {
            for (Entry& x : _entries)
                if (x.id == id) x.stop = true;
        }
    }
    _updating = false;
    for (std::size_t i = 0; i < _entries.size();) {
        // A coroutine that is still executing, as when Update is called from inside it, must not
        // be destroyed.
        if (_entries[i].stop && _entries[i].id != _running) {
            DestroyChain(_entries[i].current);
            _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }

    // Delayed calls due by now, earliest first; ones added during a call wait for the next frame.
    _due.clear();
    const double now = Time::timeAsDouble();
    for (std::size_t i = 0; i < _delayed.size(); ++i)
        if (!_delayed[i].cancelled && _delayed[i].due <= now) _due.push_back(i);
    // Ties in the order they were asked for; std::stable_sort would take a buffer from the heap.
    std::sort(_due.begin(), _due.end(), [&](std::size_t a, std::size_t b) {
        // Due times 2.0, 1.5 and 2.0 at indexes 0, 1 and 2 give the order 1, 0, 2.
        return _delayed[a].due < _delayed[b].due || (_delayed[a].due == _delayed[b].due && a < b);
    });
    for (std::size_t k = 0; k < _due.size(); ++k) {
        Delayed& d = _delayed[_due[k]];
        if (d.cancelled) continue;
        auto* target = static_cast<Component*>(Object::Resolve(d.target));
        if (!target) {
            d.cancelled = true;
            continue;
        }
        // Settled before the call, so that a CancelInvoke made inside it is not undone. Repeats
        // count from the due time, not from now: due 1.0, repeat 0.25 and now 1.6 give 1.25, which
        // is due again at the next Update, one call per frame until caught up.
        if (d.repeat > 0) {
            d.due += d.repeat;
        } else {
            d.cancelled = true;
        }
        // The call may add delayed calls and move the vector; the name itself stays where it is.
        const std::string_view name = d.method;
        const std::size_t slot = _due[k];
        if (!target->CallMethod(name)) {
            Log::Warning(std::string(target->TypeName()) + " has no method named " + std::string(name));
            // Ends a repeating call too, so the warning is not repeated every time. The slot is
            // used because d may be stale after the call.
            _delayed[slot].cancelled = true;
        }
    }
    // Removed only now, as _due holds indexes into _delayed.
    std::erase_if(_delayed, [](const Delayed& d) { return d.cancelled; });
}

void Scheduler::Clear() {
    for (Entry& e : _entries) DestroyChain(e.current);
    _entries.clear();
    _delayed.clear();
}

}  // namespace platform
