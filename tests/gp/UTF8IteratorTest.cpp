#include "gp/UTF8Iterator.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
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

TEST(UTF8Iterator, StopsAtTheEnd)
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
    EXPECT_EQ(it.current(), end.current());

    // A sequence cut by the terminator is stepped over byte by byte, never past the
    // terminator.
    const char truncated[] = {'x', '\xE2', '\x82', '\0', '\x82', '\0'};
    for (std::int32_t eMode : {0, 1, 2})
    {
        utf8_iterator cut(truncated, eMode);
        EXPECT_EQ(*cut, U'x');
        for (int i = 0; i < 3; ++i)
            ++cut;
        EXPECT_EQ(*cut, 0u) << eMode;
        EXPECT_EQ(cut.step(), 0u) << eMode;
        EXPECT_EQ(cut.current(), truncated + 3) << eMode;
        EXPECT_FALSE(cut.import_next_codepoint()) << eMode;
        EXPECT_EQ(cut.current(), truncated + 3) << eMode;
    }

    EXPECT_EQ(utf8_iterator(), utf8_iterator(nullptr, utf8_iterator::eComposed));
    EXPECT_EQ(utf8_iterator().position(), nullptr);
    utf8_iterator empty;
    ++empty;
    EXPECT_EQ(empty.current(), nullptr);
    EXPECT_EQ(empty.step(), 0u);
}

namespace
{

/// One step of a walk: the character's code points (empty for one read as 0), and where it
/// starts and how many bytes it took.
struct tStep
{
    std::vector<char32_t> collCodepoints;
    std::size_t uOffset;
    std::size_t uStep;

    friend bool operator==(const tStep&, const tStep&) = default;
    friend std::ostream& operator<<(std::ostream& os, const tStep& step)
    {
        os << "{";
        for (const char32_t cp : step.collCodepoints)
            os << " U+" << std::hex << static_cast<std::uint32_t>(cp) << std::dec;
        return os << " at " << step.uOffset << ", " << step.uStep << " bytes}";
    }
};

/// Walks the text up to the end iterator. Every step must move, so there are at most as
/// many steps as bytes: one more means the iterator stood still and the walk gives up.
std::vector<tStep> walk(const std::string& strText, std::int32_t eMode)
{
    std::vector<tStep> collSteps;
    const utf8_iterator end(strText.c_str() + strText.size(), eMode);
    for (utf8_iterator it(strText.c_str(), eMode); it != end; ++it)
    {
        if (collSteps.size() == strText.size())
        {
            ADD_FAILURE() << "the iterator stands still at offset "
                          << it.position() - strText.c_str();
            break;
        }
        collSteps.push_back(
            {codepoints(it), static_cast<std::size_t>(it.position() - strText.c_str()), it.step()});
    }
    return collSteps;
}

struct tWalkCase
{
    const char* pszName;
    std::string strText;
    std::vector<tStep> collPlain;
    /// The NFC and NFD walks where they differ from the plain one.
    std::optional<std::vector<tStep>> collComposed = std::nullopt;
    std::optional<std::vector<tStep>> collDecomposed = std::nullopt;
};

tStep invalidAt(std::size_t uOffset)
{
    return {{}, uOffset, 1};
}

const tWalkCase kWalkCases[] = {
    {"invalid byte between letters",
     "a\xFF"
     "b",
     {{{U'a'}, 0, 1}, invalidAt(1), {{U'b'}, 2, 1}}},
    {"stray continuation byte",
     "\x80"
     "a",
     {invalidAt(0), {{U'a'}, 1, 1}}},
    {"invalid byte at the end", "a\xFE", {{{U'a'}, 0, 1}, invalidAt(1)}},
    {"two-byte sequence broken by ASCII", "\xC3(", {invalidAt(0), {{U'('}, 1, 1}}},
    {"three-byte sequence cut by the end",
     "x\xE2\x82",
     {{{U'x'}, 0, 1}, invalidAt(1), invalidAt(2)}},
    {"four-byte sequence cut by the end",
     "\xF0\x9F\x98",
     {invalidAt(0), invalidAt(1), invalidAt(2)}},
    {"lead byte alone at the end", "\xC3", {invalidAt(0)}},
    {"overlong slash", "\xC0\xAF", {invalidAt(0), invalidAt(1)}},
    {"surrogate", "\xED\xA0\x80", {invalidAt(0), invalidAt(1), invalidAt(2)}},
    {"above U+10FFFF",
     "\xF4\x90\x80\x80",
     {invalidAt(0), invalidAt(1), invalidAt(2), invalidAt(3)}},
    {"valid character after invalid bytes",
     "\xFF\xFF\xC3\xA9",
     {invalidAt(0), invalidAt(1), {{0x00E9}, 2, 2}},
     std::nullopt,
     std::vector<tStep>{invalidAt(0), invalidAt(1), {{U'e', 0x0301}, 2, 2}}},
    {"invalid byte after a mark",
     "e\xCC\x81\xFF"
     "b",
     {{{U'e'}, 0, 1}, {{0x0301}, 1, 2}, invalidAt(3), {{U'b'}, 4, 1}},
     std::vector<tStep>{{{0x00E9}, 0, 3}, invalidAt(3), {{U'b'}, 4, 1}}},
    // The mark does not follow its base: it is a character of its own.
    {"invalid byte between a letter and its mark",
     "e\xFF\xCC\x81",
     {{{U'e'}, 0, 1}, invalidAt(1), {{0x0301}, 2, 2}}},
    {"invalid byte among marks",
     "a\xCC\x81\xFF\xCC\x82",
     {{{U'a'}, 0, 1}, {{0x0301}, 1, 2}, invalidAt(3), {{0x0302}, 4, 2}},
     std::vector<tStep>{{{0x00E1}, 0, 3}, invalidAt(3), {{0x0302}, 4, 2}}},
    {"mark cut by the end", "e\xCC", {{{U'e'}, 0, 1}, invalidAt(1)}},
};

void PrintTo(const tWalkCase& c, std::ostream* pOs)
{
    *pOs << c.pszName;
}

class UTF8IteratorWalk : public ::testing::TestWithParam<tWalkCase>
{
};

} // namespace

// Whatever the bytes, a loop up to the end gets there: a byte that starts no valid character
// is read as 0 and stepped over, in every form.
TEST_P(UTF8IteratorWalk, StepsOverInvalidBytes)
{
    const tWalkCase& c = GetParam();
    EXPECT_EQ(walk(c.strText, utf8_iterator::eNone), c.collPlain);
    EXPECT_EQ(walk(c.strText, utf8_iterator::eComposed), c.collComposed.value_or(c.collPlain));
    EXPECT_EQ(walk(c.strText, utf8_iterator::eDecomposed), c.collDecomposed.value_or(c.collPlain));
}

INSTANTIATE_TEST_SUITE_P(Texts, UTF8IteratorWalk, ::testing::ValuesIn(kWalkCases),
                         [](const ::testing::TestParamInfo<tWalkCase>& testInfo)
                         {
                             std::string strName = testInfo.param.pszName;
                             for (char& c : strName)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return strName;
                         });

TEST(UTF8Iterator, ImportAnswersWhetherACharacterWasRead)
{
    const char* pszText = "a\xFF"
                          "b";
    using Import = bool (utf8_iterator::*)();
    for (const Import pfnImport :
         {&utf8_iterator::import_next_codepoint, &utf8_iterator::import_next_nfc_codepoint,
          &utf8_iterator::import_next_nfd_codepoint})
    {
        utf8_iterator it(pszText);
        EXPECT_FALSE((it.*pfnImport)()); // the invalid byte, stepped over
        EXPECT_EQ(*it, 0u);
        EXPECT_EQ(it.current(), pszText + 2);
        EXPECT_TRUE((it.*pfnImport)());
        EXPECT_EQ(*it, U'b');
        EXPECT_FALSE((it.*pfnImport)()); // the end, where nothing moves
        EXPECT_EQ(it.current(), pszText + 3);
        EXPECT_EQ(it.step(), 0u);
    }
}
