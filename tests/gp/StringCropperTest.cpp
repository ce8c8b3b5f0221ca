/*
 * Checks each way of shortening UTF-8 text to a given width, from cutting an end to abbreviating
 * words and replacing folders in a path. No real font is involved: a small measurer supplies the
 * width and position functions that the cropper calls, so every expected string can be worked out
 * by adding up character widths. Most tests are tables run through one helper, which builds a new
 * cropper for each row. The folder aliases are the exception to this independence, since they live
 * in static variables that tests must reset around their own use.
 */
#include "gp/StringCropper.h"

#include "support/ScopedEnvironment.h"

#include <boost/filesystem/exception.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using Vel::GP::CharSequence;
using Vel::GP::StringCropper;
namespace DETAIL = Vel::GP::DETAIL;

namespace
{

// Fixed: every character 1 unit. Variable: " il./" 1, "mwMW" 3, other ASCII and every
// non-ASCII character 2. Caret: every character 2 units, and the position function puts the
// cut after a character once its first half fits (caret hit-testing), so it may overshoot.
enum class Font
{
    Fixed,
    Variable,
    Caret,
};

// Length of the character at p: its first byte plus the continuation bytes (10xxxxxx) after it, so
// "ä" gives 2 and "…" gives 3. p must not stand at the terminator, as that byte would be counted
// and the loop would look beyond it. Nothing is validated: a truncated sequence simply counts as
// one shorter character, which lets the measurer handle the invalid texts further down without
// raising an error itself.
std::size_t charBytes(const char* p)
{
    std::size_t uBytes = 1;
    while (p[uBytes] != '\0' && (static_cast<unsigned char>(p[uBytes]) & 0xC0) == 0x80)
        ++uBytes;
    return uBytes;
}

class Measurer
{
public:
    // The scale multiplies every character width. The path tests use 10, the others leave it at 1.
    explicit Measurer(Font font, int iScale = 1)
        : m_font(font)
        , m_iScale(iScale)
    {
    }

    std::int32_t width(const char* pszText) const
    {
        std::int32_t iWidth = 0;
        for (const char* p = pszText; *p != '\0'; p += charBytes(p))
            iWidth += charWidth(p);
        return iWidth;
    }

    // Returns a byte offset, not a number of characters: in the fixed font "äöüß" with position 2
    // gives 4. The offset is always at the start of a character or at the end of the text.
    std::int32_t position(const char* pszText, std::int32_t iPosition) const
    {
        std::int32_t iWidth = 0;
        const char* p = pszText;
        for (; *p != '\0'; p += charBytes(p))
        {
            const std::int32_t iChar = charWidth(p);
            // The caret font asks only for half the character to fit. With position 5, three
            // characters of 2 units pass (0 + 1, 2 + 1 and 4 + 1 are not above 5), which makes 6
            // units and overshoots by one.
            if ((m_font == Font::Caret ? iWidth + iChar / 2 : iWidth + iChar) > iPosition)
                break;
            iWidth += iChar;
        }
        return static_cast<std::int32_t>(p - pszText);
    }

    StringCropper::WidthFunction widthFunction() const
    {
        // Captures a copy of the measurer, so the function stays usable after a temporary Measurer
        // is gone.
        return [self = *this](const char* pszText) { return self.width(pszText); };
    }
    StringCropper::PositionFunction positionFunction() const
    {
        return [self = *this](const char* pszText, std::int32_t iPosition)
        { return self.position(pszText, iPosition); };
    }

private:
    std::int32_t charWidth(const char* p) const
    {
        // The first byte decides. Every non-ASCII character, the "…" included, keeps 2 units in
        // the variable font; in the fixed font it takes 1.
        const unsigned char ch = static_cast<unsigned char>(*p);
        int iWidth = 2;
        if (m_font == Font::Fixed)
            iWidth = 1;
        else if (m_font == Font::Variable && ch < 0x80 && std::strchr(" il./", ch))
            iWidth = 1;
        else if (m_font == Font::Variable && ch < 0x80 && std::strchr("mwMW", ch))
            iWidth = 3;
        return iWidth * m_iScale;
    }

    Font m_font;
    int m_iScale;
};

const char* fontName(Font font)
{
    switch (font)
    {
    case Font::Fixed:
        return "fixed";
    case Font::Variable:
        return "variable";
    case Font::Caret:
        return "caret";
    }
    // Reached only by a value outside the enumerators. Leaving out a default lets compilers warn
    // when a new font is not handled above.
    return "?";
}

struct CropCase
{
    const char* pszText;
    const char* pszEllipsis;
    // In the measurer's units, so with a scale of 10 a fixed character takes 10 of them.
    std::int32_t iWidth;
    Font font;
    const char* pszExpected;
};

// Both functions come from the same measurer; a width from one font and a position from another
// would make the expected strings meaningless.
std::string crop(StringCropper::eCropMode eMode, const char* pszEllipsis, const char* pszText,
                 std::int32_t iWidth, const Measurer& measurer)
{
    const StringCropper cropper(eMode, CharSequence<char>(pszEllipsis));
    return cropper.cropString(CharSequence<char>(pszText), iWidth, measurer.widthFunction(),
                              measurer.positionFunction());
}

void checkCases(StringCropper::eCropMode eMode, const std::vector<CropCase>& collCases,
                int iScale = 1)
{
    for (const CropCase& c : collCases)
    {
        // Text, ellipsis, width and font together name the failing row, since all rows share the
        // one EXPECT_EQ below.
        SCOPED_TRACE(std::string(c.pszText) + " / " + c.pszEllipsis + " / " +
                     std::to_string(c.iWidth) + " / " + fontName(c.font));
        EXPECT_EQ(crop(eMode, c.pszEllipsis, c.pszText, c.iWidth, Measurer(c.font, iScale)),
                  c.pszExpected);
    }
}

} // namespace

TEST(StringCropper, EmptyTextAndModesWithoutCrop)
{
    const Measurer fixed(Font::Fixed);
    // Goes one past either end of the modes 1 to 9, which are the ones that crop. Mode 0 and
    // values outside the range have to hand the text back unchanged, even when it is far too wide.
    for (int iMode = -1; iMode <= 10; ++iMode)
    {
        const StringCropper cropper(static_cast<StringCropper::eCropMode>(iMode), "…");
        // No measuring function is needed for an empty text.
        EXPECT_EQ(cropper.cropString(CharSequence<char>(""), 2, {}, {}), "") << iMode;
        if (iMode < 1 || iMode > 9)
        {
            EXPECT_EQ(cropper.cropString(CharSequence<char>("much too wide"), 2,
                                         fixed.widthFunction(), fixed.positionFunction()),
                      "much too wide")
                << iMode;
        }
    }
    // A default-made cropper does not crop. Three characters at width 1 come back whole, and the
    // empty functions show that nothing is measured.
    EXPECT_EQ(StringCropper().cropString(CharSequence<char>("abc"), 1, {}, {}), "abc");
}

TEST(StringCropper, AppendCutsTheEnd)
{
    // The ellipsis is paid for first and the text gets the rest. "Wallet" in the variable font
    // takes 3 + 2 + 1 + 1 + 2 + 2 = 11 units; at width 8 the "…" takes 2 and leaves 6, just enough
    // for "Wal" (3 + 2 + 1). In the caret font at width 7, 5 units are left and the position
    // function offers "abc"; with the ellipsis that is 8, so "c" comes off and "ab…" takes 6.
    checkCases(StringCropper::eCropAppend,
               {
                   {"abcd", "…", 4, Font::Fixed, "abcd"},
                   {"abcdef", "…", 4, Font::Fixed, "abc…"},
                   {"äöüß", "…", 3, Font::Fixed, "äö…"},
                   {"abcdef", "…", 1, Font::Fixed, "…"},
                   // An ellipsis wider than the width, or an empty one, is left out.
                   {"abcdef", "[...]", 4, Font::Fixed, "abcd"},
                   {"abcdef", "", 4, Font::Fixed, "abcd"},
                   {"Wallet", "…", 8, Font::Variable, "Wal…"},
                   {"mill", "…", 5, Font::Variable, "m…"},
                   {"Wii", "…", 4, Font::Variable, "…"},
                   {"Wallet", "[...]", 6, Font::Variable, "Wal"},
                   // The position overshoots: characters come off again until it fits.
                   {"abcdef", "…", 7, Font::Caret, "ab…"},
                   {"abcdef", "…", 3, Font::Caret, "…"},
               });
}

TEST(StringCropper, PrependCutsTheStart)
{
    // The mirror image: characters are kept from the end. At width 8, "Wallet" has 6 units left
    // beside the "…", which "llet" fills exactly (1 + 1 + 2 + 2). For "mimic" at width 6, "[...]"
    // alone takes 7 and is left out, so all 6 units go to "mic" (3 + 1 + 2).
    checkCases(StringCropper::eCropPrepend, {
                                                {"abcdef", "…", 6, Font::Fixed, "abcdef"},
                                                {"abcdef", "…", 4, Font::Fixed, "…def"},
                                                {"äöüßxy", "…", 4, Font::Fixed, "…ßxy"},
                                                {"abc", "…", 1, Font::Fixed, "…"},
                                                {"abcdef", "[...]", 4, Font::Fixed, "cdef"},
                                                {"abcdef", "", 4, Font::Fixed, "cdef"},
                                                {"Wallet", "…", 8, Font::Variable, "…llet"},
                                                {"mimic", "…", 6, Font::Variable, "…ic"},
                                                {"mimic", "[...]", 6, Font::Variable, "mic"},
                                            });
}

// Paths are measured at 10 units a character, so that the rule "within 10 of the width"
// does not take every first candidate.
TEST(StringCropper, PathReplacesMiddleFolders)
{
    // At width 119 the 120 units of "/a/b/c/d.txt" are one too many. "/…/d.txt" takes 80 and
    // "/…/c/d.txt" takes 100, while keeping "/a" as well gives 120 again, so the 100 wins. At 79
    // even the shortest candidate is too wide, and cutting the start gives "…/d.txt" with 70.
    checkCases(StringCropper::eCropPath,
               {
                   {"/a/b/c/d.txt", "…", 120, Font::Fixed, "/a/b/c/d.txt"},
                   {"/a/b/c/d.txt", "…", 119, Font::Fixed, "/…/c/d.txt"},
                   {"/a/b/c/d.txt", "…", 105, Font::Fixed, "/…/c/d.txt"},
                   {"/a/b/c/d.txt", "…", 95, Font::Fixed, "/…/d.txt"},
                   {"/a/b/c/d.txt", "…", 90, Font::Fixed, "/…/d.txt"},
                   {"/a/b/c/d/e.txt", "…", 139, Font::Fixed, "/a/…/d/e.txt"},
                   // The first candidate does not fit: the start is cut instead.
                   {"/a/b/c/d.txt", "…", 79, Font::Fixed, "…/d.txt"},
                   // A single "/" bounds no middle part.
                   {"folder/file.txt", "…", 100, Font::Fixed, "…/file.txt"},
                   {"/aa/bb/", "…", 65, Font::Fixed, "/…/bb/"},
                   {"/a/b/c/d.txt", "…", 180, Font::Variable, "/…/c/d.txt"},
                   {"/a/b/c/d.txt", "…", 150, Font::Variable, "/…/d.txt"},
                   {"/a/b/c/d.txt", "…", 125, Font::Variable, "…/d.txt"},
               },
               10);
}

// The cropped string alone cannot show how many candidates were tried, so this test records every
// text that is measured. An early stop saves measuring calls, and a change to the order of
// candidates shows up here even where the result stays the same.
TEST(StringCropper, PathTriesCandidatesTailFirstAndStopsNearTheWidth)
{
    const Measurer fixed(Font::Fixed, 10);
    std::vector<std::string> collMeasured;
    const StringCropper::WidthFunction fnRecordingWidth = [&](const char* pszText)
    {
        // Recorded before measuring, so the list keeps the order of the calls.
        collMeasured.emplace_back(pszText);
        return fixed.width(pszText);
    };
    const StringCropper cropper(StringCropper::eCropPath, "…");
    auto measuredFor = [&](std::int32_t iWidth)
    {
        // Starts each list afresh; without this the calls of earlier widths would be in it too.
        collMeasured.clear();
        cropper.cropString(CharSequence<char>("/a/b/c/d.txt"), iWidth, fnRecordingWidth,
                           fixed.positionFunction());
        return collMeasured;
    };
    // The path and the ellipsis come first, then the candidates.
    EXPECT_EQ(measuredFor(119), (std::vector<std::string>{"/a/b/c/d.txt", "…", "/…/d.txt",
                                                          "/…/c/d.txt", "/a/…/c/d.txt"}));
    // "/…/c/d.txt" takes 100, which is 5 short of 105, so the search stops without trying a longer
    // candidate.
    EXPECT_EQ(measuredFor(105),
              (std::vector<std::string>{"/a/b/c/d.txt", "…", "/…/d.txt", "/…/c/d.txt"}));
    // The limit is inclusive: the first candidate takes 80, exactly 10 short of 90, and is
    // accepted at once.
    EXPECT_EQ(measuredFor(90), (std::vector<std::string>{"/a/b/c/d.txt", "…", "/…/d.txt"}));
}

TEST(StringCropper, ShrinkDropsCharactersInStages)
{
    // Each stage runs only if the text is still too wide: first everything but ASCII letters and
    // digits goes, then doubled letters, then "ei", then vowels, and last the end is cut. "will
    // you" (13 units) becomes "wilyou" with 11, then loses "u" and "o" and stops at "wily" with 7,
    // its "i" kept. "Mmm, queue" comes down to "Mmq" with 8 units, and the cut leaves "Mm" with 6.
    // "M" and "m" do not count as doubled.
    checkCases(StringCropper::eCropShrink, {
                                               {"ab cd", "…", 4, Font::Fixed, "abcd"},
                                               {"a-b, c!", "…", 3, Font::Fixed, "abc"},
                                               {"Grüße", "…", 4, Font::Fixed, "Gre"},
                                               {"aabbcc", "…", 3, Font::Fixed, "abc"},
                                               // An "ei" at the very start stays.
                                               {"eiTeiN", "…", 4, Font::Fixed, "eiTN"},
                                               // A vowel in the first position stays.
                                               {"audio", "…", 2, Font::Fixed, "ad"},
                                               {"xyz", "…", 2, Font::Fixed, "xy"},
                                               {"xyz", "…", 0, Font::Fixed, ""},
                                               {"will you", "…", 7, Font::Variable, "wily"},
                                               {"Mmm, queue", "…", 6, Font::Variable, "Mm"},
                                           });
}

TEST(StringCropper, Shrink2AbbreviatesWords)
{
    // Words are joined with capital initials, then lose doubled letters, then vowels. After that
    // the longest word gives up its last letter: "MstrVlmCntrl" at width 11 loses the "l" of its
    // 5-letter word, and at 9 every word is down to 3. Words stop shrinking at 2 letters, so width
    // 4 can only be met by cutting the end, which turns "MsVlCn" into "MsVl". The same cut gives
    // "MsVlC" in the variable font, where dropping the "n" brings 12 units down to 10.
    checkCases(StringCropper::eCropShrink2,
               {
                   {"Master Volume Control", "", 21, Font::Fixed, "Master Volume Control"},
                   {"Master Volume Control", "", 19, Font::Fixed, "MasterVolumeControl"},
                   {"Master Volume Control", "", 12, Font::Fixed, "MstrVlmCntrl"},
                   {"Master Volume Control", "", 11, Font::Fixed, "MstrVlmCntr"},
                   {"Master Volume Control", "", 9, Font::Fixed, "MstVlmCnt"},
                   {"Master Volume Control", "", 6, Font::Fixed, "MsVlCn"},
                   {"Master Volume Control", "", 4, Font::Fixed, "MsVl"},
                   {"Master Volume Control", "", -3, Font::Fixed, ""},
                   {"hello world", "", 10, Font::Fixed, "HelloWorld"},
                   {"Bookkeeper Mississippi", "", 16, Font::Fixed, "BokeperMisisipi"},
                   // Digits stay, and a word with a digit is never cut.
                   {"Track 12345 Volume", "", 9, Font::Fixed, "Tr12345Vl"},
                   // A word of punctuation only vanishes.
                   {"Master -- Volume", "", 12, Font::Fixed, "MasterVolume"},
                   {"-- !!", "", 2, Font::Fixed, ""},
                   {"Master Volume Control", "", 24, Font::Variable, "MstrVlmCntrl"},
                   {"Master Volume Control", "", 23, Font::Variable, "MstrVlmCntr"},
                   {"Master Volume Control", "", 20, Font::Variable, "MstVlmCnt"},
                   {"Master Volume Control", "", 12, Font::Variable, "MsVlCn"},
                   {"Master Volume Control", "", 10, Font::Variable, "MsVlC"},
               });
}

namespace
{

// The replacement list has no setter of its own; a derived cropper fills it.
class ReplacingCropper : public StringCropper
{
public:
    explicit ReplacingCropper(std::vector<tReplacement> collReplacements)
        : StringCropper(eCropShrink3, "…")
    {
        // Set in the body because a constructor's initialiser list cannot name a member of the
        // base class.
        m_collReplacements = std::move(collReplacements);
    }
};

} // namespace

TEST(StringCropper, Shrink3ReplacesThenAbbreviates)
{
    // The order counts: replacements are applied one after another, and only until the text fits.
    const std::vector<StringCropper::tReplacement> collVolume = {{"Volume", "Vol"},
                                                                 {"control", "Ctl"}};
    // At width 19 "Volume" alone is replaced, since "Master Vol Control" has 18 characters; at 17
    // "Ctl" follows. At 10 all replacements together still leave 14, so the words are abbreviated
    // to "MstrVlCtl" with 9. "banana" grows to "baanaanaa" by its replacement; the abbreviation
    // then drops the doubled letters, giving "Banana", and the vowels, giving "Bnn".
    struct
    {
        std::vector<StringCropper::tReplacement> collReplacements;
        const char* pszText;
        std::int32_t iWidth;
        Font font;
        const char* pszExpected;
    } const cases[] = {
        {collVolume, "Master Volume Control", 21, Font::Fixed, "Master Volume Control"},
        {collVolume, "Master Volume Control", 19, Font::Fixed, "Master Vol Control"},
        // Case-insensitive: "control" finds "Control".
        {collVolume, "Master Volume Control", 17, Font::Fixed, "Master Vol Ctl"},
        {collVolume, "Master Volume Control", 10, Font::Fixed, "MstrVlCtl"},
        {{{"ab", "X"}}, "abcabcabc", 5, Font::Fixed, "XcXcX"},
        {{{"AB", "x"}}, "ab Ab aB", 5, Font::Fixed, "x x x"},
        // An empty search text is passed over instead of matching for ever.
        {{{"", "zz"}, {"Volume", "Vol"}},
         "Master Volume Control",
         19,
         Font::Fixed,
         "Master Vol Control"},
        // The search goes on after the replacement, never inside it.
        {{{"a", "aa"}}, "banana", 5, Font::Fixed, "Bnn"},
        {collVolume, "Master Volume Control", 30, Font::Variable, "Master Vol Ctl"},
        {collVolume, "Master Volume Control", 33, Font::Variable, "Master Vol Control"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.pszText) + " / " + std::to_string(c.iWidth) + " / " +
                     fontName(c.font));
        const Measurer measurer(c.font);
        // The cropper is built for each row because its list is fixed at construction.
        EXPECT_EQ(ReplacingCropper(c.collReplacements)
                      .cropString(CharSequence<char>(c.pszText), c.iWidth, measurer.widthFunction(),
                                  measurer.positionFunction()),
                  c.pszExpected);
    }
    // Without a replacement list it is mode 6.
    checkCases(StringCropper::eCropShrink3,
               {{"Master Volume Control", "", 12, Font::Fixed, "MstrVlmCntrl"}});
}

TEST(StringCropper, MiddleCutsBetweenHeadAndTail)
{
    // What the ellipsis leaves is shared out, and an odd unit goes to the tail: at width 6, 5
    // units remain and give "ab" and "hij". In the variable font "Wallet.txt" at width 10 has 8
    // left. "W" takes 3 and "a" would pass the half of 4; "xt" takes 4, and one more "t" would
    // bring the whole to 11.
    checkCases(StringCropper::eCropMiddle,
               {
                   {"abcdefghij", "…", 10, Font::Fixed, "abcdefghij"},
                   {"abcdefghij", "…", 6, Font::Fixed, "ab…hij"},
                   {"abcdefghij", "…", 5, Font::Fixed, "ab…ij"},
                   {"äbcdefghiü", "…", 5, Font::Fixed, "äb…iü"},
                   // An ellipsis wider than the width: cut at the end without it.
                   {"abcdef", "[...]", 4, Font::Fixed, "abcd"},
                   {"Wallet.txt", "…", 10, Font::Variable, "W…xt"},
               });
}

TEST(StringCropper, Middle2BalancesAndShortensTheEllipsisLate)
{
    // Unlike the plain middle cut, this mode may shorten the ellipsis itself and gives an empty
    // text for a width of 0 or less. The two modes can differ on the same input: "Wallet.txt" at
    // width 10 in the variable font becomes "…txt" (2 + 6 = 8 units) here and "W…xt" there. With
    // "..." at width 8 the result is "W.xt", which is 3 + 1 + 4.
    checkCases(StringCropper::eCropMiddle2,
               {
                   {"abcdefghijklmnop", "...", 16, Font::Fixed, "abcdefghijklmnop"},
                   // Eight characters left: the ellipsis stays whole.
                   {"abcdefghijklmnop", "...", 10, Font::Fixed, "abc...mnop"},
                   // Seven left: now it loses a dot.
                   {"abcdefghijklmnop", "...", 9, Font::Fixed, "abc..mnop"},
                   {"abcdefghijklmnop", "...", 5, Font::Fixed, "a..op"},
                   {"abcdefghijklmnop", "...", 3, Font::Fixed, "a.p"},
                   {"abcdefghijklmnop", "...", 0, Font::Fixed, ""},
                   {"abcdefghijklmnop", "...", -5, Font::Fixed, ""},
                   // Spaces at the cut are trimmed.
                   {"ab cdefghijkl mn", "…", 7, Font::Fixed, "ab…mn"},
                   {"Wallet.txt", "…", 10, Font::Variable, "…txt"},
                   {"Wallet.txt", "...", 8, Font::Variable, "W.xt"},
               });
}

// Invalid UTF-8 that a crop has to step over raises the iterator's error; the text below
// ends exactly at the end of its allocation, so AddressSanitizer sees any read beyond it.
TEST(StringCropper, InvalidUtf8RaisesWithoutReadingPastTheText)
{
    const std::string strTruncated = "abcdef\xE2\x82";
    // Eight bytes of text and the terminator, with nothing to spare. A std::string may hold more
    // room than its text needs, and a read past the end could then go unnoticed.
    const std::unique_ptr<char[]> pText(new char[strTruncated.size() + 1]);
    std::memcpy(pText.get(), strTruncated.c_str(), strTruncated.size() + 1);
    const Measurer fixed(Font::Fixed);
    struct
    {
        StringCropper::eCropMode eMode;
        std::int32_t iWidth;
    } const cases[] = {
        {StringCropper::eCropAppend, 4},
        {StringCropper::eCropPrepend, 4},
        {StringCropper::eCropMiddle, 3},
        {StringCropper::eCropMiddle2, 4},
    };
    for (const auto& c : cases)
    {
        const StringCropper cropper(c.eMode, "…");
        // EXPECT_THROW would check the type only. std::out_of_range is also what standard
        // containers raise, so the message is compared to make sure that the error comes from the
        // UTF-8 iterator.
        try
        {
            cropper.cropString(CharSequence<char>(pText.get(), strTruncated.size()), c.iWidth,
                               fixed.widthFunction(), fixed.positionFunction());
            // Reached only when the crop returns normally.
            ADD_FAILURE() << "no error in mode " << c.eMode;
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_STREQ(e.what(),
                         "Invalid UTF-8 sequence encountered while trying to encode UTF-32 "
                         "character");
        }
    }

    // A view that ends inside a character while the bytes go on: no step leaves the view.
    const char szLonger[] = "abcdef\xE2\x82\xAC";
    // The view covers 8 of the 9 bytes, so the last byte of "€" lies just outside it. A step that
    // looked beyond the view would find a complete character and raise nothing.
    for (StringCropper::eCropMode eMode : {StringCropper::eCropAppend, StringCropper::eCropMiddle2})
    {
        const StringCropper cropper(eMode, "…");
        EXPECT_THROW(cropper.cropString(CharSequence<char>(szLonger, 8), 4, fixed.widthFunction(),
                                        fixed.positionFunction()),
                     std::out_of_range)
            << eMode;
    }

    // Counting characters steps over the whole text.
    for (const char* pszInvalid : {"ab\xC3(cdef",
                                   "ab\xC0\xAF"
                                   "cdef",
                                   "ab\xED\xA0\x80"
                                   "cdef",
                                   "\x80"
                                   "abcdef",
                                   "abcd\xF0\x9F\x98"})
    {
        // The texts hold a lead byte without its continuation, an overlong form, a surrogate, a
        // lone continuation byte and a cut-off four-byte sequence. Each measures more than 4
        // units, as a text that fits would come back before any character is stepped over. Some
        // literals are split because letters such as "c" would otherwise be read as further digits
        // of the hex escape.
        const StringCropper cropper(StringCropper::eCropMiddle2, "…");
        EXPECT_THROW(cropper.cropString(CharSequence<char>(pszInvalid), 4, fixed.widthFunction(),
                                        fixed.positionFunction()),
                     std::out_of_range)
            << pszInvalid;
    }
}

TEST(StringCropper, PositionsOutsideTheTextAreKeptInside)
{
    const Measurer fixed(Font::Fixed);
    // "[...]" takes 5 units and is left out at width 4, so the result depends on the reported
    // position alone. 1000 is brought back to 6, the end of the text, and the whole text is
    // returned although it is wider than 4; -5 becomes 0 and gives an empty text.
    const StringCropper cropper(StringCropper::eCropAppend, "[...]");
    EXPECT_EQ(cropper.cropString(CharSequence<char>("abcdef"), 4, fixed.widthFunction(),
                                 [](const char*, std::int32_t) { return 1000; }),
              "abcdef");
    EXPECT_EQ(cropper.cropString(CharSequence<char>("abcdef"), 4, fixed.widthFunction(),
                                 [](const char*, std::int32_t) { return -5; }),
              "");
}

TEST(StringCropper, EmptyMeasuringFunctionRaises)
{
    const Measurer fixed(Font::Fixed);
    // Six characters at width 4 need both functions: one to find that the text is too wide, the
    // other to find the cut. Calling an empty std::function raises std::bad_function_call, which
    // has to reach the caller.
    const StringCropper cropper(StringCropper::eCropAppend, "…");
    EXPECT_THROW(cropper.cropString(CharSequence<char>("abcdef"), 4, {}, fixed.positionFunction()),
                 std::bad_function_call);
    EXPECT_THROW(cropper.cropString(CharSequence<char>("abcdef"), 4, fixed.widthFunction(), {}),
                 std::bad_function_call);
}

namespace
{

// Global because the look-ups are lambdas without captures, turned into function pointers by the
// leading "+", and so cannot hold a counter of their own.
int g_iMusicLookups = 0;

// Runs the folder aliases on folders of its own: a missing Pictures folder, a Music folder
// given with a trailing "/".
class StringCropperAliasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list is static and shared by the whole process, so it is saved before it is replaced
        // and put back in TearDown.
        m_collSavedLookups = DETAIL::s_collSymbolicFolderLookups;
        DETAIL::s_collSymbolicFolderLookups = {
            +[]() -> std::string { return "/usr/share"; },
            +[]() -> std::string { return "/home/bob"; },
            +[]() -> std::string { return "/home/bob/Documents"; },
            +[]() -> std::string
            {
                ++g_iMusicLookups;
                return "/home/bob/Music/";
            },
            +[]() -> std::string
            {
                // Stands for a folder that cannot be found. The error must not escape from the
                // crop; it only costs this one alias.
                throw boost::filesystem::filesystem_error("Error retrieving directory",
                                                          boost::system::error_code());
            },
        };
        g_iMusicLookups = 0;
        // Drops the aliases an earlier test may have built from other look-ups.
        resetAliases();
    }
    // GoogleTest runs this even after a failed check, so later tests get the original look-ups and
    // build their aliases anew.
    void TearDown() override
    {
        DETAIL::s_collSymbolicFolderLookups = m_collSavedLookups;
        resetAliases();
    }

    // The two belong together: the flag says that the map has been built. With the flag left set,
    // an emptied map would pass for a finished one.
    static void resetAliases()
    {
        DETAIL::s_mapSymbolicFolders.clear();
        DETAIL::s_bSymbolicFoldersInitialized = false;
    }

private:
    std::vector<DETAIL::FolderLookup> m_collSavedLookups;
};

} // namespace

TEST_F(StringCropperAliasTest, PathReplacesTheFolderItStartsWith)
{
    // The alias is put in before the path is shortened, so the widths are those of "[bob]/…". In
    // the variable font at 45, "[bob]/…/march.txt" takes 32 units, 13 short, so the search goes
    // on; with "2026" it takes 41, only 4 short, and is accepted. "[Documents]" never shows here,
    // because the home folder's key already matches those paths.
    checkCases(StringCropper::eCropPathAliased,
               {
                   // The home folder sorts before the folders inside it.
                   {"/home/bob/Music/song.mp3", "…", 100, Font::Fixed, "[bob]/Music/song.mp3"},
                   {"/home/bob", "…", 100, Font::Fixed, "[bob]"},
                   {"/usr/share/fonts", "…", 100, Font::Fixed, "[share]/fonts"},
                   // A key must end at a "/" of the text.
                   {"/home/bobby/notes.txt", "…", 100, Font::Fixed, "/home/bobby/notes.txt"},
                   {"/usr/sharedata/x", "…", 100, Font::Fixed, "/usr/sharedata/x"},
                   {"/home/bob/Documents/letters/2026/march.txt", "…", 20, Font::Fixed,
                    "[bob]/…/march.txt"},
                   {"/home/bob/Documents/letters/2026/march.txt", "…", 45, Font::Variable,
                    "[bob]/…/2026/march.txt"},
               });
    // Built once; the failed Pictures look-up is left out.
    EXPECT_TRUE(DETAIL::s_bSymbolicFoldersInitialized);
    EXPECT_EQ(g_iMusicLookups, 1);
    // Keys have no trailing "/", although the Music look-up returned one, and each value is the
    // last folder name in brackets.
    const std::map<std::string, std::string> mapExpected = {
        {"/home/bob", "[bob]"},
        {"/home/bob/Documents", "[Documents]"},
        {"/home/bob/Music", "[Music]"},
        {"/usr/share", "[share]"},
    };
    EXPECT_EQ(DETAIL::s_mapSymbolicFolders, mapExpected);
}

TEST_F(StringCropperAliasTest, PlainPathModeUsesNoAliases)
{
    checkCases(StringCropper::eCropPath,
               {{"/home/bob/Music/song.mp3", "…", 100, Font::Fixed, "/home/bob/Music/song.mp3"}});
    // The plain mode must not even build the map, so it never pays for the folder look-ups.
    EXPECT_FALSE(DETAIL::s_bSymbolicFoldersInitialized);
    EXPECT_TRUE(DETAIL::s_mapSymbolicFolders.empty());
}

TEST_F(StringCropperAliasTest, AddAliasNeedsASlash)
{
    // None of these names a folder below a "/", so there is nothing to put in brackets.
    DETAIL::addAlias("relative");
    DETAIL::addAlias("/");
    DETAIL::addAlias("");
    EXPECT_TRUE(DETAIL::s_mapSymbolicFolders.empty());
    // With and without the trailing "/" the key is the same, so the second call adds no further
    // entry.
    DETAIL::addAlias("/srv/data/");
    DETAIL::addAlias("/srv/data");
    EXPECT_EQ(DETAIL::s_mapSymbolicFolders,
              (std::map<std::string, std::string>{{"/srv/data", "[data]"}}));
}

using Vel::GP::Test::ScopedEnvironment;

// The standard folders themselves, with a home folder of the test's own and no user-folder
// settings: Music is the home folder's "Music".
TEST(StringCropperStandardFolders, MusicFolderShowsTheHomeAlias)
{
    // Set before the first crop, because that is when the folders are looked up and the result is
    // kept.
    const ScopedEnvironment environment({{"HOME", "/nonexistent/carol"},
                                         {"XDG_CONFIG_HOME", "/nonexistent/carol/config"},
                                         {"XDG_DATA_DIRS", "/nonexistent/share"}});
    // An earlier test may have left aliases made under another environment; without this reset
    // they would be used here.
    DETAIL::s_mapSymbolicFolders.clear();
    DETAIL::s_bSymbolicFoldersInitialized = false;

    checkCases(StringCropper::eCropPathAliased, {{"/nonexistent/carol/Music/song.mp3", "…", 100,
                                                  Font::Fixed, "[carol]/Music/song.mp3"}});
    // Documents, Music and Pictures all fall under the home folder when no user setting names
    // them, and the shared folder comes from XDG_DATA_DIRS.
    EXPECT_EQ(DETAIL::s_mapSymbolicFolders, (std::map<std::string, std::string>{
                                                {"/nonexistent/carol", "[carol]"},
                                                {"/nonexistent/carol/Documents", "[Documents]"},
                                                {"/nonexistent/carol/Music", "[Music]"},
                                                {"/nonexistent/carol/Pictures", "[Pictures]"},
                                                {"/nonexistent/share", "[share]"},
                                            }));
    // Clears the aliases of this made-up home, so that a later crop builds its own. A failed
    // EXPECT does not leave the test, so this is still reached then.
    DETAIL::s_mapSymbolicFolders.clear();
    DETAIL::s_bSymbolicFoldersInitialized = false;
}
