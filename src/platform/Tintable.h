#pragma once
// What the animator's tint and fade tracks drive. The multiply is a channel of its own, on top of
// whatever colour the component already has; white (1, 1, 1, 1) means "no animation tint".
#include "platform/Color.h"

namespace platform {

class ITintable {
public:
    virtual ~ITintable() = default;
    virtual void SetAnimatorTint(const Color& multiply) = 0;
};

}  // namespace platform
