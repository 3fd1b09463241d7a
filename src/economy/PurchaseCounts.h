#pragma once
// Purchases counted since the program started, in all and by kind, for the run summary.
#include <array>
#include <cstddef>

#include "core/Enums.h"

namespace game {

struct PurchaseCounts {
    int total = 0;
    std::array<int, 16> ofKind{};  // by UpgradeType; kinds past it count only in the total

    void Add(UpgradeType kind) {
        ++total;
        if (const auto i = static_cast<std::size_t>(kind); i < ofKind.size()) ++ofKind[i];
    }
    int Of(UpgradeType kind) const {
        const auto i = static_cast<std::size_t>(kind);
        return i < ofKind.size() ? ofKind[i] : 0;
    }
};

}  // namespace game
