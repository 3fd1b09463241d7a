#pragma once
// The pools a level can hold: one per ObjectPoolTypes value, and one per name that content gives a
// unit or projectile kind of its own ("Spearmen"), numbered from FirstNamedPool on in the order the
// names are first met in the run. Such a number is an ObjectPoolTypes like any other.
#include <optional>
#include <string_view>

#include "core/Enums.h"

namespace game {

inline constexpr int FirstNamedPool = 1000;
inline constexpr int MaxNamedPools = 256;

// The enum's value of that name, or the number of a name content has given a pool; with `add`, a
// new name gets the next number (nullopt once MaxNamedPools are taken).
std::optional<ObjectPoolTypes> PoolTypeNamed(std::string_view name, bool add);
// "Shooter", a content name, or "unknown".
std::string_view PoolTypeName(ObjectPoolTypes type);

}  // namespace game
