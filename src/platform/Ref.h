#pragma once
// Ref<T>: the only way a component keeps hold of another object or component. It reads as empty once
// its target is destroyed (scene unload included). T may be an interface: the target just has to
// be an Object.
//
// While Instantiate copies a hierarchy, every Ref copied is noted; afterwards those pointing into the
// source hierarchy are pointed at the matching copy. Copying and remapping need nothing of T, so a
// component's copy can be made where the types its Refs point at are only declared.
#include <cstddef>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/Object.h"

namespace platform {

class CloneContext {
public:
    struct Pending {
        void* ref;
        void (*fix)(void* ref, const CloneContext& ctx);
    };

    static bool Active() { return _active != nullptr; }
    static void Track(void* ref, void (*fix)(void*, const CloneContext&));
    static void Untrack(void* ref);

    // Objects of the source hierarchy mapped to their copies.
    Object* Find(Handle source) const {
        auto it = map.find(source.index);
        return it != map.end() && it->second.first == source.generation ? it->second.second : nullptr;
    }
    void Map(const Object& source, Object& copy) {
        map[source.handle().index] = {source.handle().generation, &copy};
    }

    void Begin();
    void End();  // fixes every tracked Ref, then stops tracking

private:
    std::unordered_map<std::uint32_t, std::pair<std::uint32_t, Object*>> map;
    std::vector<Pending> pending;
    static CloneContext* _active;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Set(target); }
    Ref(const Ref& o) : _ptr(o._ptr), _h(o._h) { TrackIfCloning(); }
    Ref(Ref&& o) noexcept : _ptr(o._ptr), _h(o._h) { TrackIfCloning(); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) {
        Set(o.get());
    }
    Ref& operator=(const Ref& o) {
        _ptr = o._ptr;
        _h = o._h;
        TrackIfCloning();
        return *this;
    }
    Ref& operator=(T* target) {
        Set(target);
        return *this;
    }
    ~Ref() {
        if (CloneContext::Active()) CloneContext::Untrack(this);
    }

    T* get() const {
        if (!Object::IsAlive(_h)) return nullptr;
        // A Ref remapped into a copy finds its typed pointer on first use.
        if (!_ptr) _ptr = Typed(Object::Resolve(_h));
        return _ptr;
    }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    Handle handle() const { return _h; }
    void Reset() {
        _ptr = nullptr;
        _h = {};
    }

private:
    template <class>
    friend class Ref;

    void Set(T* target) {
        _ptr = target;
        if (!target) {
            _h = {};
        } else if constexpr (std::is_base_of_v<Object, T>) {
            _h = static_cast<const Object*>(target)->handle();
        } else {
            auto* obj = dynamic_cast<const Object*>(target);
            _h = obj ? obj->handle() : Handle{};
        }
    }
    void TrackIfCloning() {
        if (CloneContext::Active() && _h) CloneContext::Track(this, &Fix);
    }
    // Needs nothing of T, so a component's copy can be made where T is only declared.
    static void Fix(void* self, const CloneContext& ctx) {
        auto* r = static_cast<Ref*>(self);
        if (Object* copy = ctx.Find(r->_h)) {
            r->_h = copy->handle();
            r->_ptr = nullptr;
        }
    }
    // A copy has the type of its source, which was a T.
    static T* Typed(Object* o) {
        if constexpr (std::is_base_of_v<Object, T>)
            return static_cast<T*>(o);
        else
            return dynamic_cast<T*>(o);
    }

    mutable T* _ptr = nullptr;
    Handle _h;
};

template <class T, class U>
bool operator==(const Ref<T>& a, const Ref<U>& b) {
    return a.get() == b.get();
}

}  // namespace platform
