/*
 * Maps pool names to numbers and back, using the enum's own names first and then one list that
 * lasts the whole run.
 */
#include "core/PoolTypes.h"

#include <string>
#include <vector>

namespace game {

namespace {

std::vector<std::string>& Named() {
    static std::vector<std::string> names;
    return names;
}

}  // namespace

std::optional<ObjectPoolTypes> PoolTypeNamed(std::string_view name, bool add) {
    if (auto value = platform::ValueNamed<ObjectPoolTypes>(name)) return value;
    std::vector<std::string>& names = Named();
    // A name's position is its number, so entries are never removed or reordered: the first is
    // 1000, the second 1001.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<ObjectPoolTypes>(FirstNamedPool + static_cast<int>(i));
    if (!add || names.size() >= static_cast<std::size_t>(MaxNamedPools)) return std::nullopt;
    names.emplace_back(name);
    return static_cast<ObjectPoolTypes>(FirstNamedPool + static_cast<int>(names.size()) - 1);
}

std::string_view PoolTypeName(ObjectPoolTypes type) {
    const int i = static_cast<int>(type) - FirstNamedPool;
    const std::vector<std::string>& names = Named();
    // The view points into the list, so it may dangle once another name is added.
    if (i >= 0 && i < static_cast<int>(names.size())) return names[static_cast<std::size_t>(i)];
    return platform::NameOf(type);
}

}  // namespace game
