/*
 * Checks the string helpers for trimming, number and wide-character conversion, and word matching,
 * with edge inputs such as empty, null and non-ASCII text.
 */
#include "runtime/text_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace orvo {
namespace {

TEST(TextHelpers, TrimmingRemovesSpacesOnly) {
    EXPECT_EQ(trimBlanks("  a b  "), "a b");
    EXPECT_EQ(trimBlanks("\ta\t"), "\ta\t");
    EXPECT_EQ(trimBlanks("   "), "");
    EXPECT_EQ(trimLeadingBlanks("  x "), "x ");
    EXPECT_EQ(trimTrailingBlanks("  x "), "  x");
    EXPECT_EQ(intToString(-42), "-42");
    // The magnitude of INT32_MIN does not fit in an int32_t, so plain negation would overflow.
    EXPECT_EQ(intToString(INT32_MIN), "-2147483648");
}

TEST(TextHelpers, BackslashAndWidening) {
    EXPECT_EQ(stripTrailingBackslash(u"C:\\"), u"C:");
    EXPECT_EQ(stripTrailingBackslash(u"C:\\\\"), u"C:\\");
    EXPECT_EQ(stripTrailingBackslash(u"C:"), u"C:");
    EXPECT_EQ(stripTrailingBackslash(u""), u"");
    // The length is given so that the zero byte stays in the string. Bytes must widen as unsigned:
    // 0xE9 becomes 0x00E9, not 0xFFE9.
    WideString w = widenString(std::string("a\xE9\0b", 4));
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[1], char16_t{0x00E9});
    EXPECT_EQ(w[2], char16_t{0});
    EXPECT_EQ(toWideString(nullptr), u"");
    EXPECT_EQ(toWideString("\xFF"), WideString(1, char16_t{0xFF}));
    std::string longText(5000, 'q');
    // A non-ASCII byte in the last place reveals a long text being cut off.
    longText[4999] = '\xE9';
    EXPECT_EQ(toWideString(longText.c_str()), widenString(longText));
}

TEST(TextHelpers, MatchWordTestsWholeWords) {
    // In these cases a plain pattern must fill a whole space-separated word, and one starting with
    // = the whole text.
    struct Case {
        const char* text;
        const char* pattern;
        bool match;
    } cases[] = {
        {"cl_a cl_b", "cl_b", true},
        {"cl_ab cl_a", "cl_a", true},  // a later occurrence is a whole word
        {"cl_ab cl_ac", "cl_a", false},
        {"xcl_a", "cl_a", false},
        {"cl_a", "cl_a", true},
        {"", "cl_a", false},
        {"x", "=x", true},
        {"xy", "=x", false},
        {"x y", "y", true},
        {nullptr, "x", false},
        {"anything", nullptr, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchWord(c.text, c.pattern), c.match)
            << (c.text ? c.text : "(null)") << " / " << (c.pattern ? c.pattern : "(null)");
}

}  // namespace
}  // namespace orvo
