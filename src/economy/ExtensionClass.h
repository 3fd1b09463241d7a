#pragma once
// Short coin and price texts: 1250 -> "1.3K", 2500000 -> "2.5M". Never depends on the locale.
#include <string>

namespace game {

class ExtensionClass {
public:
    // Below 1000: the whole number, rounded. Above: K/M/B/T with at most 1/2/3/3 decimals.
    static std::string ToKMB(float num);
    // As ToKMB, but below 1000 with exactly one decimal (5 -> "5.0").
    static std::string ToKMBonedecimalplace(float num);
};

}  // namespace game
