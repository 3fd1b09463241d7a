/*
 * Writes a string the caller has already formatted into an optional text, and does nothing while
 * no text is assigned.
 */
#pragma once
// A money amount label.
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Text.h"

namespace game {

class MoneySprites : public platform::Component {
    PLATFORM_COMPONENT(MoneySprites)
public:
    platform::Ref<platform::Text> AmountText;

    void Moneyplay(const std::string& value) {
        if (AmountText) AmountText->text = value;
    }
};

}  // namespace game
