#pragma once
// One floating text in the world: shows a few words near a point for a second, then goes back to
// its manager's queue.
#include <string>
#include <string_view>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/TextLabel.h"
#include "platform/Vector.h"

namespace game {

class FloatingTextManager;

class FloatingTet : public platform::Component {
    PLATFORM_COMPONENT(FloatingTet)
public:
    platform::Ref<platform::TextLabel> text;
    platform::Ref<FloatingTextManager> textManager;

    void SpawnText(const platform::Vector3& position, const std::string& textContent);
    void Deactivate();

    bool CallMethod(std::string_view name) override;
};

}  // namespace game
