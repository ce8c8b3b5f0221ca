/*
 * Tables of inputs and expected results pin down a case-insensitive substring search, the
 * upper-casing of single code points and printf-style formatting into a string. The search works
 * on UTF-8 text but takes and returns byte offsets. A found position counts from the start of the
 * text, not from the start offset.
 */
#include "gp/StringUtil.h"

#include <gtest/gtest.h>

using Vel::GP::StringUtil::findPosOfSubStringNoCase;

TEST(StringUtil, FindsSubStringIgnoringCase)
{
    constexpr std::size_t npos = std::string::npos;
    struct Case
    {
        std::string strText;
        std::string strPattern;
        std::size_t uStart;
        std::size_t uFound;
    };
    // An empty pattern is found at the start offset while that lies before the end: 3 gives 3, but
    // 13, the size of the text, gives npos, where std::string::find would give 13.
    const Case cases[] = {
        {"Meine strasse", "STRASSE", 0, 6},
        {"Meine strasse", "STRASSE", 6, 6},
        {"Meine strasse", "STRASSE", 7, npos},
        {"Meine strasse", "STRASSE", 13, npos},  // start at the end
        {"Meine strasse", "STRASSE", 400, npos}, // start beyond the end
        {"Meine strasse", "", 3, 3},
        {"Meine strasse", "", 13, npos},
        {"ab", "abc", 0, npos},
        {"x\xC3\xA4rger \xCE\xB1\xCE\xB2", "\xC3\x84RGER \xCE\x91\xCE\x92", 0, 1}, // ä→Ä, αβ→ΑΒ
        {"aaab", "AAB", 0, 1},
        // Invalid bytes are characters of their own and never throw.
        {"a\xC3(b\xFF"
         "c",
         "B\xFF"
         "C",
         0, 3},
        {"a\xC3(b", "(B", 0, 2},
        {"\xE2\x82", "x", 0, npos},
        {"\xC3\xA4x", "X", 1, 2}, // start inside a character
    };
    for (const Case& c : cases)
        EXPECT_EQ(findPosOfSubStringNoCase(c.strText, c.strPattern, c.uStart), c.uFound)
            << c.strText << " / " << c.strPattern << " from " << c.uStart;
}

TEST(StringUtil, UpperCaseNeedsNoNamedLocale)
{
    struct Case
    {
        char32_t cpIn;
        char32_t cpOut;
    };
    // 0x110000 is one past the last code point, U+10FFFF, and must come back unchanged, as the
    // digit does.
    const Case cases[] = {
        {U'a', U'A'}, {U'\u00E4', U'\u00C4'}, {U'\u03B1', U'\u0391'},
        {U'1', U'1'}, {0x110000, 0x110000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vel::GP::DETAIL::toUpperCodePoint(c.cpIn), c.cpOut)
            << std::hex << static_cast<std::uint32_t>(c.cpIn);
}

TEST(StringUtil, FormatsPrintfStyle)
{
    EXPECT_EQ(Vel::GP::StringUtil::formatPrintf("palette%d-color%d", 2, 11), "palette2-color11");
    // The result has 1003 characters, so a formatter with a small fixed buffer would cut it.
    const std::string strLong(1000, 'z');
    EXPECT_EQ(Vel::GP::StringUtil::formatPrintf("<%s>%u", strLong.c_str(), 7u),
              "<" + strLong + ">7");
}
