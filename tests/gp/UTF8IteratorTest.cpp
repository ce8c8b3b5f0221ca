#include "gp/UTF8Iterator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using vel::string::utf8_iterator;

namespace
{

/// The current character's code points up to the terminating zero.
std::vector<char32_t> codepoints(const utf8_iterator& it)
{
    std::vector<char32_t> coll;
    for (std::size_t u = 0; u < utf8_iterator::kMaxCodepoints && it.codepoints()[u] != 0; ++u)
        coll.push_back(it.codepoints()[u]);
    return coll;
}

} // namespace

TEST(UTF8Iterator, ImportsOneCharacterPerStep)
{
    struct Case
    {
        const char* pszName;
        const char* pszText;
        std::int32_t eMode;
        std::vector<char32_t> collFirst;
        std::size_t uStep;
    };
    const Case cases[] = {
        {"plain ASCII", "ab", utf8_iterator::eNone, {U'a'}, 1},
        {"plain emoji", "\xF0\x9F\x98\x80", utf8_iterator::eNone, {0x1F600}, 4},
        {"plain keeps the mark apart", "e\xCC\x81", utf8_iterator::eNone, {U'e'}, 1},
        {"NFC composes", "e\xCC\x81x", utf8_iterator::eComposed, {0x00E9}, 3},
        // Five marks: three are kept for composition, all five are consumed.
        {"NFC five marks",
         "a\xCC\x80\xCC\x81\xCC\x82\xCC\x83\xCC\x84z",
         utf8_iterator::eComposed,
         {0x00E0, 0x0301, 0x0302},
         11},
        // q with an acute accent has no precomposed form: the accent stays.
        {"NFC keeps an uncomposable mark",
         "q\xCC\x81",
         utf8_iterator::eComposed,
         {U'q', 0x0301},
         3},
        {"NFC without marks", "\xC3\xA9", utf8_iterator::eComposed, {0x00E9}, 2},
        {"NFD decomposes", "\xC3\xA9", utf8_iterator::eDecomposed, {U'e', 0x0301}, 2},
        {"NFD of ASCII", "e", utf8_iterator::eDecomposed, {U'e'}, 1},
        {"NFD into four code points",
         "\xE1\xBE\x82",
         utf8_iterator::eDecomposed,
         {0x03B1, 0x0313, 0x0300, 0x0345},
         3},
        {"NFD of a Hangul syllable",
         "\xEA\xB0\x81",
         utf8_iterator::eDecomposed,
         {0x1100, 0x1161, 0x11A8},
         3},
    };
    for (const Case& c : cases)
    {
        const utf8_iterator it(c.pszText, c.eMode);
        EXPECT_EQ(codepoints(it), c.collFirst) << c.pszName;
        EXPECT_EQ(it.step(), c.uStep) << c.pszName;
        EXPECT_EQ(it.position(), c.pszText) << c.pszName;
        EXPECT_EQ(it.current(), c.pszText + c.uStep) << c.pszName;
    }
}

TEST(UTF8Iterator, NFDClearsWhatALongerDecompositionLeft)
{
    // U+1E09 decomposes into three code points, é after it into two.
    const char* pszText = "\xE1\xB8\x89\xC3\xA9";
    utf8_iterator it(pszText, utf8_iterator::eDecomposed);
    EXPECT_EQ(codepoints(it), (std::vector<char32_t>{U'c', 0x0327, 0x0301}));
    ++it;
    EXPECT_EQ(codepoints(it), (std::vector<char32_t>{U'e', 0x0301}));
    EXPECT_EQ(it.codepoints()[2], 0u);
    ++it;
    EXPECT_EQ(*it, 0u);
}

TEST(UTF8Iterator, DecompositionLargerThanTheRoomFails)
{
    char32_t room[4] = {U'?', U'?', U'?', U'?'};
    EXPECT_EQ(vel::string::detail::decomposeCharacter("\xC3\xA9", 2, room, 1), 0u);
    EXPECT_EQ(room[0], U'?'); // nothing half-written
    EXPECT_EQ(vel::string::detail::decomposeCharacter("\xC3\xA9", 2, room, 2), 2u);
    EXPECT_EQ(room[0], U'e');
    EXPECT_EQ(room[1], 0x0301u);
    EXPECT_EQ(vel::string::detail::decomposeCharacter("\xE1\xBE\x82", 3, room, 3), 0u);
}

TEST(UTF8Iterator, StopsAtTheEndAndOnInvalidBytes)
{
    const char* pszText = "a\xC3\xA9";
    utf8_iterator it(pszText);
    const utf8_iterator end(pszText + std::strlen(pszText));
    EXPECT_EQ(*end, 0u);
    EXPECT_EQ(end.step(), 0u);

    std::vector<char32_t> collRead;
    for (; it != end; ++it)
        collRead.push_back(*it);
    EXPECT_EQ(collRead, (std::vector<char32_t>{U'a', 0x00E9}));
    ++it; // at the end nothing more is consumed
    EXPECT_EQ(it, end);

    // A sequence cut by the terminator is not read past it.
    const char truncated[] = {'x', '\xE2', '\x82', '\0', '\x82', '\0'};
    for (std::int32_t eMode : {0, 1, 2})
    {
        utf8_iterator cut(truncated, eMode);
        EXPECT_EQ(*cut, U'x');
        ++cut;
        EXPECT_EQ(*cut, 0u) << eMode;
        EXPECT_EQ(cut.step(), 0u) << eMode;
        EXPECT_EQ(cut.current(), truncated + 1) << eMode;
    }

    EXPECT_EQ(utf8_iterator(), utf8_iterator(nullptr, utf8_iterator::eComposed));
    EXPECT_EQ(utf8_iterator().position(), nullptr);
}
