#pragma once
// Lets the animator's tint and fade tracks reach every sprite below an object (a unit's "Body",
// whose parts are its children), multiplied into each sprite's own colour.
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SpriteRenderer.h"
#include "platform/Tintable.h"

namespace game {

class TintGroup : public platform::Component, public platform::ITintable {
    PLATFORM_COMPONENT(TintGroup)
public:
    void SetAnimatorTint(const platform::Color& multiply) override;
    // Room for the sprites it will tint, made before its first pose (a pool's copy at load).
    void Prepare();

private:
    std::vector<platform::Ref<platform::SpriteRenderer>> _sprites;
    bool _collected = false;
};

}  // namespace game
