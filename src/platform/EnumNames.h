#pragma once
// Names of an enum's values, declared once beside the enum and found from its type:
//
//   enum class Kind : std::int32_t { Melee = 0, Ranged = 1 };
//   inline constexpr EnumName<Kind> KindNames[] = {{"Melee", Kind::Melee}, {"Ranged", Kind::Ranged}};
//   static_assert(platform::CoversEnum(KindNames));   // a value added to Kind without a name fails here
//   constexpr std::span<const EnumName<Kind>> EnumNames(Kind) { return KindNames; }   // found by ADL
//
//   NameOf(Kind::Ranged) == "Ranged";  ValueNamed<Kind>("Melee") == Kind::Melee;
//   node["kind"].RequiredEnum<Kind>()   (ContentFile.h)
//
// CoversEnum asks the compiler which numbers are enumerators: a template's signature spells a
// value that has a name as that name and any other number as a cast, "(Kind)2". The probes below
// make a compiler that spells them otherwise fail to build rather than pass every table.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace platform {

template <class E>
using EnumName = std::pair<std::string_view, E>;

namespace detail {

template <auto V>
constexpr std::string_view ValueSignature() {
    return __PRETTY_FUNCTION__;
}

// GCC: "... [with auto V = game::Kind::Melee; ...]", clang: "... [V = game::Kind::Melee]".
template <auto V>
constexpr bool IsEnumerator() {
    constexpr std::string_view s = ValueSignature<V>();
    constexpr std::size_t at = s.find("V = ");
    return at != std::string_view::npos && s[at + 4] != '(';
}

enum class Probe : int { Zero = 0, Two = 2 };
static_assert(IsEnumerator<Probe::Zero>() && IsEnumerator<Probe::Two>(), "enumerators not recognised");
static_assert(!IsEnumerator<static_cast<Probe>(1)>() && !IsEnumerator<static_cast<Probe>(-1)>(),
              "unnamed values taken for enumerators");

// The enumerators of E numbered 0 .. Probes-1.
inline constexpr int Probes = 64;
template <class E, int... I>
constexpr int CountEnumerators(std::integer_sequence<int, I...>) {
    return (0 + ... + (IsEnumerator<static_cast<E>(I)>() ? 1 : 0));
}
template <class E, int... I>
constexpr bool AllBelowAreEnumerators(int n, std::integer_sequence<int, I...>) {
    return (true && ... && (I >= n || IsEnumerator<static_cast<E>(I)>()));
}

}  // namespace detail

// True when `names` gives every enumerator of E one row with a distinct name, and nothing else:
// E's values must run 0, 1, 2 ... without gaps (as the game's enums do), below 64.
template <class E, std::size_t N>
constexpr bool CoversEnum(const EnumName<E> (&names)[N]) {
    constexpr auto probes = std::make_integer_sequence<int, detail::Probes>{};
    constexpr int count = detail::CountEnumerators<E>(probes);
    if (count != static_cast<int>(N) || !detail::AllBelowAreEnumerators<E>(count, probes)) return false;
    for (std::size_t i = 0; i < N; ++i) {
        const int v = static_cast<int>(names[i].second);
        if (v < 0 || v >= count || names[i].first.empty()) return false;
        for (std::size_t j = 0; j < i; ++j)
            if (names[j].second == names[i].second || names[j].first == names[i].first) return false;
    }
    return true;
}

// The enum's own table, through its EnumNames(E) hook.
template <class E>
constexpr std::span<const EnumName<E>> NamesOf() {
    return EnumNames(E{});
}

// The value's name; `unknown` for a number the enum does not name.
template <class E>
constexpr std::string_view NameOf(E value, std::string_view unknown = "unknown") {
    for (const auto& [name, v] : NamesOf<E>())
        if (v == value) return name;
    return unknown;
}

// A few of the enum's values with their names, in the order given: a list that takes only those.
template <class E, std::size_t N>
constexpr std::array<EnumName<E>, N> NamesFor(const E (&values)[N]) {
    std::array<EnumName<E>, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = {NameOf(values[i]), values[i]};
    return out;
}

template <class E>
constexpr std::optional<E> ValueNamed(std::string_view name) {
    for (const auto& [n, v] : NamesOf<E>())
        if (n == name) return v;
    return std::nullopt;
}

}  // namespace platform
