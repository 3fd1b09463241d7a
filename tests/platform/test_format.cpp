/*
 * Pins the exact text that numbers turn into, through tables of values and expected strings. The
 * shortest form must read back to the same number, the fixed form must round as a person would on
 * paper, and the Append functions must add the same text to a string that already has content. The
 * last test covers the byte limit for long text.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "platform/Format.h"

using namespace platform;

namespace {

struct FloatCase {
    double value;
    const char* text;
};

// The neighbours in the table mark where the notation changes: 1e14 is still written out and 1e15
// is not, 0.00001 is plain and 0.000001 has an exponent. Minus zero loses its sign.
TEST(FormatTest, FloatIsShortestAndCultureFree) {
    const FloatCase cases[] = {
        {100, "100"},
        {12.5, "12.5"},
        {-1, "-1"},
        {0.1, "0.1"},
        {0, "0"},
        {-0.0, "0"},
        {1e14, "100000000000000"},
        {1e15, "1e+15"},
        {1e20, "1e+20"},
        {123456.75, "123456.75"},
        {0.00001, "0.00001"},
        {0.000001, "1e-06"},
        {-2.5e-7, "-2.5e-07"},
        {1.0 / 3.0, "0.3333333333333333"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const FloatCase& c : cases) EXPECT_EQ(FormatFloat(c.value), c.text) << "value " << c.value;
}

// 0.1f widened to a double would print as 0.10000000149011612, so a float has to be shortened as a
// float.
TEST(FormatTest, FloatOverloadUsesTheFloatsOwnShortestForm) {
    EXPECT_EQ(FormatFloat(0.1f), "0.1");
    EXPECT_EQ(FormatFloat(1.1f), "1.1");
    EXPECT_EQ(FormatFloat(-0.0f), "0");
    EXPECT_EQ(FormatFloat(3), "3");  // integers pick neither overload ambiguously
    EXPECT_EQ(FormatFloat(1e20f), "1e+20");
}

// The list ends with the smallest and the largest positive double, where a lost digit would give
// another number or none.
TEST(FormatTest, ShortestTextReadsBackToTheSameValue) {
    const double values[] = {0.1, 1.0 / 3.0, 2.0 / 3.0 * 1e-3, 123456789.123, 5e-324, 1.7976931348623157e308};
    for (double v : values) {
        std::string s = FormatFloat(v);
        double back = 0;
        std::from_chars(s.data(), s.data() + s.size(), back);
        EXPECT_EQ(back, v) << s;
    }
}

struct FixedCase {
    double value;
    int decimals;
    const char* text;
};

// Rounding has to follow the shortest decimal text and not the binary value: 2.675 is stored
// slightly low, yet gives 2.68. A carry may lengthen the number (9.995 gives 10.00), a result of
// zero drops its minus, and negative decimals count as none, so 1234.5 with -1 is 1235.
TEST(FormatTest, FixedRoundsHalfAwayFromZero) {
    const FixedCase cases[] = {
        {12.25, 1, "12.3"},
        {12.24, 1, "12.2"},
        {-12.25, 1, "-12.3"},
        {0.15, 1, "0.2"},  // the double is 0.1499999..., but 0.15 is what was written
        {2.675, 2, "2.68"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {9.995, 2, "10.00"},
        {99.96, 1, "100.0"},
        {0.05, 1, "0.1"},
        {0.04, 1, "0.0"},
        {-0.04, 1, "0.0"},
        {0.004, 1, "0.0"},
        {0.0005, 3, "0.001"},
        {0, 2, "0.00"},
        {7, 3, "7.000"},
        {1234.5, -1, "1235"},
        {1e20, 1, "100000000000000000000.0"},
        {1e-20, 2, "0.00"},
        {std::numeric_limits<double>::quiet_NaN(), 2, "NaN"},
        {-std::numeric_limits<double>::infinity(), 2, "-Infinity"},
    };
    for (const FixedCase& c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value << " F" << c.decimals;
    EXPECT_EQ(FormatFixed(0.15f, 1), "0.2");
    EXPECT_EQ(FormatFixed(5, 1), "5.0");
}

TEST(FormatTest, IntAndAppend) {
    EXPECT_EQ(FormatInt(0), "0");
    EXPECT_EQ(FormatInt(-42), "-42");
    // The smallest long long has no positive counterpart, so its digits cannot come from negating
    // it first.
    EXPECT_EQ(FormatInt(std::numeric_limits<long long>::min()), "-9223372036854775808");

    std::string label = "x";
    AppendInt(label, 3);
    label += ' ';
    AppendFloat(label, 0.5f);
    label += ' ';
    AppendFixed(label, 1.25, 1);
    EXPECT_EQ(label, "x3 0.5 1.3");
}

TEST(FormatTest, ShortenedCutsALongTextBetweenCharacters) {
    EXPECT_EQ(Shortened("short"), "short");
    EXPECT_EQ(Shortened(std::string(60, 'k')), std::string(60, 'k'));
    EXPECT_EQ(Shortened(std::string(1000000, 'k')), std::string(60, 'k') + "...");
    std::string accents = "x";
    for (int i = 0; i < 40; ++i) accents += "\u00e9";  // two bytes each: byte 60 is inside one
    // 59 bytes are the x and 29 whole accents; a cut at 60 would keep half of the thirtieth.
    EXPECT_EQ(Shortened(accents), accents.substr(0, 59) + "...");
}

}  // namespace
