#pragma once
// Event<Args...>: a multicast callback held in a public field.
//
// Listeners are added and removed by value: an object and one of its member functions
// (`evt.Add<&Castle::OnHit>(this)`), or a plain function. Raise() calls every listener that was
// present when it was raised exactly once, in the order they were added, even if listeners add or
// remove listeners meanwhile: one added during the call waits for the next Raise, one removed during
// the call still gets this one. A listener whose object has been destroyed is skipped and dropped.
// Copying an event yields one without listeners (a copied component starts unwired).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Object.h"
#include "platform/Recycler.h"

namespace platform {

namespace detail {
inline std::uint64_t& EventStamp() {
    static std::uint64_t s = 0;
    return s;
}
template <auto M>
struct MethodTag {
    static constexpr char id = 0;
};
}  // namespace detail

// Returned by AddListener for lambdas, which have no value to remove them by.
struct EventToken {
    std::uint64_t id = 0;
};

template <class... Args>
class Event {
public:
    Event() = default;
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }

    template <auto Method, class C>
    void Add(C* obj) {
        Listener l;
        l.target = obj;
        l.key = &detail::MethodTag<Method>::id;
        l.call = [](void* o, const std::function<void(Args...)>*, Args... a) {
            (static_cast<C*>(o)->*Method)(std::forward<Args>(a)...);
        };
        if constexpr (std::is_base_of_v<Object, C>) l.owner = static_cast<Object*>(obj)->handle();
        Push(std::move(l));
    }
    template <auto Method, class C>
    void Remove(C* obj) {
        RemoveWhere(
            [&](const Listener& l) { return l.target == obj && l.key == &detail::MethodTag<Method>::id; });
    }

    void Add(void (*fn)(Args...)) {
        Listener l;
        l.target = reinterpret_cast<void*>(fn);
        l.key = nullptr;
        l.call = [](void* f, const std::function<void(Args...)>*, Args... a) {
            reinterpret_cast<void (*)(Args...)>(f)(std::forward<Args>(a)...);
        };
        Push(std::move(l));
    }
    void Remove(void (*fn)(Args...)) {
        RemoveWhere([&](const Listener& l) {
            return l.key == nullptr && l.target == reinterpret_cast<void*>(fn) && !l.fn;
        });
    }

    // `owner` (optional) ties the lambda's life to an object: once it is destroyed the lambda is dropped.
    EventToken AddListener(std::function<void(Args...)> fn, const Object* owner = nullptr) {
        Listener l;
        l.fn = std::make_shared<std::function<void(Args...)>>(std::move(fn));
        l.token = ++_nextToken;
        l.call = [](void*, const std::function<void(Args...)>* f, Args... a) {
            (*f)(std::forward<Args>(a)...);
        };
        if (owner) l.owner = owner->handle();
        std::uint64_t id = l.token;
        Push(std::move(l));
        return {id};
    }
    void RemoveListener(EventToken t) {
        RemoveWhere([&](const Listener& l) { return l.token != 0 && l.token == t.id; });
    }
    // Room for n listeners, so a crowd that comes to listen at once finds the list already grown;
    // room a larger crowd made earlier is given back (outside a Raise), so a list reused from a
    // pool holds what it needs now, and the bigger block waits for the next list that grows.
    void Reserve(std::size_t n) {
        const std::size_t room = std::max(n, _listeners.size());
        if (_listeners.capacity() <= room || _depth > 0) {
            _listeners.reserve(room);
            return;
        }
        decltype(_listeners) fitted;
        fitted.reserve(room);
        for (Listener& l : _listeners) fitted.push_back(std::move(l));
        _listeners.swap(fitted);
    }
    std::size_t Room() const { return _listeners.capacity(); }
    void RemoveAll() {
        for (Listener& l : _listeners) MarkRemoved(l);
        Compact();
    }

    void Raise(Args... args) {
        if (_listeners.empty()) return;
        const std::uint64_t stamp = ++detail::EventStamp();
        ++_depth;
        const std::size_t count = _listeners.size();
        for (std::size_t i = 0; i < count; ++i) {
            Listener& l = _listeners[i];
            if (l.added > stamp || (l.removed != 0 && l.removed < stamp)) continue;
            if (l.owner && !Object::IsAlive(l.owner)) {
                MarkRemoved(l);
                continue;
            }
            // A copy of the function: the vector may grow during the call.
            void* target = l.target;
            auto call = l.call;
            if (l.fn) {
                std::shared_ptr<std::function<void(Args...)>> keep = l.fn;
                call(target, keep.get(), args...);
            } else {
                call(target, nullptr, args...);
            }
        }
        if (--_depth == 0) Compact();
    }

    bool HasListeners() const {
        for (const Listener& l : _listeners)
            if (l.removed == 0 && (!l.owner || Object::IsAlive(l.owner))) return true;
        return false;
    }
    int ListenerCount() const {
        int n = 0;
        for (const Listener& l : _listeners)
            if (l.removed == 0 && (!l.owner || Object::IsAlive(l.owner))) ++n;
        return n;
    }

private:
    struct Listener {
        void* target = nullptr;
        const void* key = nullptr;
        void (*call)(void*, const std::function<void(Args...)>*, Args...) = nullptr;
        std::shared_ptr<std::function<void(Args...)>> fn;
        std::uint64_t token = 0;
        Handle owner;
        std::uint64_t added = 0;
        std::uint64_t removed = 0;
    };

    void Push(Listener&& l) {
        l.added = ++detail::EventStamp();
        _listeners.push_back(std::move(l));
    }
    void MarkRemoved(Listener& l) {
        if (l.removed == 0) l.removed = ++detail::EventStamp();
    }
    template <class Pred>
    void RemoveWhere(Pred pred) {
        // The most recently added match goes first, as multicast delegates do.
        for (std::size_t i = _listeners.size(); i-- > 0;) {
            if (_listeners[i].removed == 0 && pred(_listeners[i])) {
                MarkRemoved(_listeners[i]);
                break;
            }
        }
        if (_depth == 0) Compact();
    }
    void Compact() {
        std::erase_if(_listeners, [](const Listener& l) { return l.removed != 0; });
    }

    std::vector<Listener, RecycledAllocator<Listener>> _listeners;
    int _depth = 0;
    std::uint64_t _nextToken = 0;
};

}  // namespace platform
