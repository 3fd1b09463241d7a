/*
 * Checks, while building and while running, that an enum and its name table agree. CoversEnum goes
 * through static_assert over one good table and several wrong ones, so a wrong answer stops the
 * build. The tests then look names and values up through the enum's own table, and read JSON
 * fields as enum values by name, by number and against a shorter list.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <span>

#include "platform/ContentFile.h"
#include "platform/EnumNames.h"

namespace kinds {

enum class Kind : std::int32_t { Melee = 0, Ranged = 1, Flying = 2 };
constexpr platform::EnumName<Kind> KindNames[] = {
    {"Melee", Kind::Melee}, {"Ranged", Kind::Ranged}, {"Flying", Kind::Flying}};
// The argument gives its type, not its value. The platform templates are included above this
// function, so they find it through the namespace of Kind, and it has to stay in that namespace.
constexpr std::span<const platform::EnumName<Kind>> EnumNames(Kind) {
    return KindNames;
}

// What the build refuses: a value without a row, a row twice, a name twice, a number that is no value.
constexpr platform::EnumName<Kind> Short[] = {{"Melee", Kind::Melee}, {"Ranged", Kind::Ranged}};
constexpr platform::EnumName<Kind> Twice[] = {
    {"Melee", Kind::Melee}, {"Ranged", Kind::Ranged}, {"Ranged again", Kind::Ranged}};
constexpr platform::EnumName<Kind> SameName[] = {
    {"Melee", Kind::Melee}, {"Ranged", Kind::Ranged}, {"Melee", Kind::Flying}};
constexpr platform::EnumName<Kind> Stray[] = {
    {"Melee", Kind::Melee}, {"Ranged", Kind::Ranged}, {"Flying", Kind::Flying}, {"Four", Kind{4}}};
static_assert(platform::CoversEnum(KindNames));
static_assert(!platform::CoversEnum(Short) && !platform::CoversEnum(Twice) &&
              !platform::CoversEnum(SameName) && !platform::CoversEnum(Stray));

// An enum with a gap cannot be covered: its numbers must run 0, 1, 2 ...
enum class Gappy : std::int32_t { A = 0, C = 2 };
constexpr platform::EnumName<Gappy> GappyNames[] = {{"A", Gappy::A}, {"C", Gappy::C}};
static_assert(!platform::CoversEnum(GappyNames));

}  // namespace kinds

namespace {

using kinds::Kind;

TEST(EnumNames, NamesAndValuesComeFromTheEnumsOwnTable) {
    EXPECT_EQ(platform::NameOf(Kind::Ranged), "Ranged");
    EXPECT_EQ(platform::NameOf(Kind{7}), "unknown");
    EXPECT_EQ(platform::ValueNamed<Kind>("Flying"), Kind::Flying);
    EXPECT_FALSE(platform::ValueNamed<Kind>("flying").has_value());

    constexpr Kind some[] = {Kind::Flying, Kind::Melee};
    constexpr auto subset = platform::NamesFor(some);
    EXPECT_EQ(subset[0].first, "Flying");
    EXPECT_EQ(subset[1].second, Kind::Melee);

    auto file =
        platform::ContentFile::Parse(R"({"a": "Ranged", "b": 2, "c": "Walking", "d": "Ranged"})", "k.json");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Root()["a"].RequiredEnum<Kind>(), Kind::Ranged);
    EXPECT_EQ(file->Root()["b"].Enum(Kind::Melee), Kind::Flying);
    EXPECT_EQ(file->Root()["missing"].Enum(Kind::Ranged), Kind::Ranged);
    EXPECT_TRUE(file->Ok());
    // Ranged is a real Kind but is not in subset, so the read gives Kind{}, which is Melee (0),
    // and records an error that names the two allowed in subset order. It runs after the Ok check
    // because it makes the file fail.
    EXPECT_EQ(file->Root()["d"].RequiredEnum(subset), Kind{}) << "only the listed kinds";
    EXPECT_EQ(file->FirstError(), R"(k.json: d: expected one of "Flying", "Melee", got "Ranged")");
}

}  // namespace
