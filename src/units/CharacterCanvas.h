#pragma once
// The health bar over a unit or a castle: a panel with a fill bar and an optional number.
#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "platform/TextLabel.h"
#include "units/WorldFillBar.h"

namespace game {

class CharacterCanvas : public platform::Component {
    PLATFORM_COMPONENT(CharacterCanvas)
public:
    platform::Ref<platform::GameObject> healthPanel;
    platform::Ref<WorldFillBar> fillBarImage;
    float totalHealth = 0;
    platform::Ref<platform::TextLabel> HealthText;
    // Units turn by a negative x scale; the bar and its number stay readable.
    bool keepUpright = true;

    void InitCanvas(float a_totalHealth);
    void ChangeHealth(float currentHealth);
    void ChangeHealth(float currentHealth, float a_totalHealth);

protected:
    void OnBeforeDraw() override;

private:
    void ShowNumber(float value);
};

}  // namespace game
