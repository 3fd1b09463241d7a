/*
 * Gives each Object a handle from one shared pool and stores its address under the handle's slot.
 * Resolve checks the handle against the pool before reading that table, so a stale handle yields
 * null.
 */
#include "platform/Object.h"

#include <vector>

namespace platform {
namespace {

struct Registry {
    IdPool ids{4096};
    std::vector<Object*> objects;  // by slot
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

Object::Object() {
    Registry& r = registry();
    _handle = r.ids.Acquire();
    // Keeps the table as large as the pool, so the index just acquired has an entry.
    if (r.objects.size() < r.ids.Capacity()) r.objects.resize(r.ids.Capacity(), nullptr);
    r.objects[_handle.index] = this;
}

Object::~Object() {
    Registry& r = registry();
    r.objects[_handle.index] = nullptr;
    r.ids.Release(_handle.index);
}

bool Object::IsAlive(Handle h) {
    return registry().ids.IsCurrent(h);
}

Object* Object::Resolve(Handle h) {
    Registry& r = registry();
    return r.ids.IsCurrent(h) ? r.objects[h.index] : nullptr;
}

int Object::LiveCount() {
    return registry().ids.Count();
}

}  // namespace platform
