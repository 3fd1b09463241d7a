#include "platform/Object.h"

#include <vector>

namespace platform {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

struct Registry {
    std::vector<Slot> slots{Slot{}};  // index 0 is never handed out
    std::vector<std::uint32_t> free;
    int live = 0;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

Object::Object() {
    Registry& r = registry();
    std::uint32_t index;
    if (!r.free.empty()) {
        index = r.free.back();
        r.free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(r.slots.size());
        r.slots.push_back(Slot{});
    }
    r.slots[index].object = this;
    _handle = {index, r.slots[index].generation};
    ++r.live;
}

Object::~Object() {
    Registry& r = registry();
    Slot& s = r.slots[_handle.index];
    s.object = nullptr;
    if (++s.generation == 0) s.generation = 1;
    r.free.push_back(_handle.index);
    --r.live;
}

bool Object::IsAlive(Handle h) {
    const Registry& r = registry();
    return h.generation != 0 && h.index < r.slots.size() && r.slots[h.index].generation == h.generation;
}

Object* Object::Resolve(Handle h) {
    return IsAlive(h) ? registry().slots[h.index].object : nullptr;
}

int Object::LiveCount() {
    return registry().live;
}

}  // namespace platform
