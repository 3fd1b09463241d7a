/*
 * Pins the text two number formatters give at tier edges, on rounding and for negative input.
 */
#include <gtest/gtest.h>

#include "economy/ExtensionClass.h"

using game::ExtensionClass;

TEST(ExtensionClass, ToKMBTiers) {
    struct Case {
        float num;
        const char* text;
    };
    // Thousands show one decimal (15300 is 15.3K), while millions can show two. Negative numbers
    // are not shortened.
    const Case cases[] = {
        {0, "0"},
        {999, "999"},
        {999.6f, "1000"},
        {1000, "1K"},
        {1250, "1.3K"},
        {15300, "15.3K"},
        {2500000, "2.5M"},
        {1234567, "1.23M"},
        {3000000000.f, "3B"},
        {2.5e12f, "2.5T"},
        {-1500, "-1500"},
        // Rounding carries into the next power without moving up a tier.
        {999950, "1000K"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExtensionClass::ToKMB(c.num), c.text) << c.num;
}

TEST(ExtensionClass, OneDecimalPlace) {
    EXPECT_EQ(ExtensionClass::ToKMBonedecimalplace(5), "5.0");
    EXPECT_EQ(ExtensionClass::ToKMBonedecimalplace(999.94f), "999.9");
    EXPECT_EQ(ExtensionClass::ToKMBonedecimalplace(1500), "1.5K");
    // -2.25 is exact in binary, so this is a true tie, rounded away from zero.
    EXPECT_EQ(ExtensionClass::ToKMBonedecimalplace(-2.25f), "-2.3");
}
