#include "economy/ExtensionClass.h"

#include "platform/Format.h"

namespace game {

namespace {

// The integer part always shows; zero decimals and a bare point are dropped.
std::string Scaled(float num, double divisor, int maxDecimals, const char* suffix) {
    std::string text = platform::FormatFixed(static_cast<double>(num) / divisor, maxDecimals);
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    text += suffix;
    return text;
}

// The billions tier ends at 1e12 as a float (999999995904), as the coin balance is a float.
constexpr float TrillionThreshold = 1e12f;

std::string Abbreviate(float num, int plainDecimals) {
    if (num < 1000.f) return platform::FormatFixed(num, plainDecimals);
    if (num < 1000000.f) return Scaled(num, 1e3, 1, "K");
    if (num < 1000000000.f) return Scaled(num, 1e6, 2, "M");
    if (num < TrillionThreshold) return Scaled(num, 1e9, 3, "B");
    return Scaled(num, 1e12, 3, "T");
}

}  // namespace

std::string ExtensionClass::ToKMB(float num) {
    return Abbreviate(num, 0);
}

std::string ExtensionClass::ToKMBonedecimalplace(float num) {
    return Abbreviate(num, 1);
}

}  // namespace game
