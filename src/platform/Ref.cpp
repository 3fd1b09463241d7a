/*
 * Between Begin and End, notes the Refs copied while a hierarchy is cloned, then has each
 * repointed by its own fix function.
 */
#include "platform/Ref.h"

namespace platform {

CloneContext* CloneContext::_active = nullptr;

void CloneContext::Track(void* ref, void (*fix)(void*, const CloneContext&)) {
    _active->pending.push_back({ref, fix});
}

void CloneContext::Untrack(void* ref) {
    auto& p = _active->pending;
    for (std::size_t i = p.size(); i-- > 0;) {
        if (p[i].ref == ref) {
            p.erase(p.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void CloneContext::Begin() {
    map.clear();
    pending.clear();
    _active = this;
}

void CloneContext::End() {
    // Tracking stops before the walk, so nothing can change pending while it is iterated.
    _active = nullptr;
    for (const Pending& p : pending) p.fix(p.ref, *this);
    pending.clear();
}

}  // namespace platform
