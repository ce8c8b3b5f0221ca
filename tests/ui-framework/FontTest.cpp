/*
 * Measures text with Font and compares the results with a FreeType face opened directly over the
 * same bytes, so expected values do not come from the code under test. Most tests use a fixture
 * whose engine is new for each test, which makes cache and glyph counts predictable. Some of them
 * swap the global glyph loader for a failing one, and a scoped object puts FreeType's own function
 * back. The rest cover creation from a resource or a stream, caches per scale factor, sharing of
 * caches between fonts, and fonts that live longer than their engine.
 */
#include "ui-framework/Font.h"

#include "FontTestSupport.h"

#include "ui-framework/FTRenderCache.h"
#include "ui-framework/FontEngine.h"
#include "ui-framework/FreeType.h"

#include "gp/MemoryStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using FontTestSupport::defaultFontBytes;
using FontTestSupport::defaultFontData;
using FontTestSupport::ReferenceFace;
using Vel::UIA::Font;
using Vel::UIA::FontEngine;

namespace
{

/// A font of the default font's bytes in an engine of its own, so that glyph stores start
/// empty.
class FontTest : public ::testing::Test
{
protected:
    // Passes the fixture's engine handle, so fonts made within one test can share caches while
    // those of another test cannot.
    Font::CreateData data(int iPixelSize, std::uint8_t uOptions = 0) const
    {
        return defaultFontData(iPixelSize, m_engine.handle(), uOptions);
    }

    // Belongs to the fixture, so it is destroyed after the fonts that are local to a test body.
    FontEngine m_engine;
};

/// A stream over bytes the caller keeps.
struct BytesStream
{
    explicit BytesStream(const std::vector<unsigned char>& collBytes)
    {
        // The cast only satisfies the parameter type. The stream is opened with eRead, so the
        // caller's const bytes are not meant to be written.
        stream.init(Vel::GP::IStorage::eRead, const_cast<unsigned char*>(collBytes.data()),
                    collBytes.size());
    }
    Vel::GP::MemoryStream stream;
};

// Fails for U+00E9 alone and hands other characters to FreeType, so the question mark used as a
// substitute can still load.
FT_Error failEAcute(FT_Face face, FT_ULong uCharCode, FT_Int32 iFlags)
{
    return uCharCode == 0xE9 ? FT_Err_Invalid_Glyph_Index : FT_Load_Char(face, uCharCode, iFlags);
}

// Fails for the question mark too, which leaves no substitute glyph to fall back on.
FT_Error failEverything(FT_Face, FT_ULong, FT_Int32)
{
    return FT_Err_Invalid_Glyph_Index;
}

/// Puts the glyph loader back whatever the test does.
struct ScopedLoader
{
    // Replaces a global, so it affects fonts of any engine while it lives. The destructor sets
    // FT_Load_Char and not a remembered value, so two of these must not be nested.
    explicit ScopedLoader(Vel::UIA::DETAIL::LoadCharFunction pfn)
    {
        Vel::UIA::DETAIL::g_pfnLoadChar = pfn;
    }
    ~ScopedLoader() { Vel::UIA::DETAIL::g_pfnLoadChar = &FT_Load_Char; }
};

} // namespace

TEST(FontRounding, AdvancesRoundHalfToEven)
{
    // Advances are in 1/64 pixel: 160 / 64 = 2.5 goes down to 2, while 224 / 64 = 3.5 goes up to
    // 4.
    EXPECT_EQ(Font::roundAdvance(160), 2); // 2.5
    EXPECT_EQ(Font::roundAdvance(224), 4); // 3.5
    // Runs from -16 to 16 pixels in steps of 1/64, so ties on the negative side are checked as
    // well. nearbyint rounds ties to even in the default rounding mode.
    for (std::int32_t iAdvance = -1024; iAdvance <= 1024; ++iAdvance)
        ASSERT_EQ(Font::roundAdvance(iAdvance), int(std::nearbyint(iAdvance / 64.0))) << iAdvance;
}

// At the initial scale factor the cache's pixel size is the requested one, so the font's character
// height must equal the line height of its cache.
TEST_F(FontTest, MetricsComeFromTheFace)
{
    for (const int iSize : {7, 12, 24, 33})
    {
        Font font(data(iSize));
        ReferenceFace reference(iSize);
        const auto* pCache = font.getRenderCache();
        // Stops the test here when no cache was made, because the lines below dereference the
        // pointer.
        ASSERT_TRUE(pCache) << iSize;
        EXPECT_EQ(pCache->getPixelSize(), iSize);
        EXPECT_EQ(pCache->getLineHeight(), reference.lineHeight()) << iSize;
        EXPECT_EQ(font.getCharHeight(), reference.lineHeight()) << iSize;
        EXPECT_EQ(pCache->getAscent(), reference.ascent()) << iSize;
        EXPECT_EQ(pCache->getUnderlinePosition(), reference.underlinePosition()) << iSize;
        EXPECT_EQ(pCache->getUnderlineThickness(), reference.underlineThickness()) << iSize;
    }
}

TEST_F(FontTest, WidthsStopAtLineFeedsAndLengths)
{
    Font font(data(12));
    ReferenceFace ref(12);
    struct tCase
    {
        const char* pszText;
        int iLength;
        int iExpected;
    };
    // A length of -1 measures up to the terminator, and other lengths count bytes, not characters.
    // A line feed ends the measured text, so "AB\nC" is as wide as "AB".
    const tCase cases[] = {
        {"AB\nC", -1, ref.width({'A', 'B'})},
        {"ABC", 2, ref.width({'A', 'B'})},
        {"ABC", 0, 0},
        {"", -1, 0},
        {"A\xC3\xA9", -1, ref.width({'A', 0xE9})},
        // e and a combining acute compose to one character.
        {"e\xCC\x81", -1, ref.width({0xE9})},
        // Cut before the mark: composing must not look past the length.
        {"e\xCC\x81", 1, ref.width({'e'})},
        // Invalid UTF-8 ends the walk.
        {"A\xFF"
         "B",
         -1, ref.width({'A'})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(font.getStringWidth(c.pszText, c.iLength), c.iExpected)
            << c.pszText << " " << c.iLength;

    // Exactly the given bytes, no terminator: AddressSanitizer catches any read past them.
    const auto pBytes = std::make_unique<char[]>(2);
    std::memcpy(pBytes.get(), "AB", 2);
    EXPECT_EQ(font.getStringWidth(pBytes.get(), 2), ref.width({'A', 'B'}));

    // The multi-line width is that of the widest line. In the second text the empty line in the
    // middle adds nothing and must not end the walk, or the result would be the width of A.
    EXPECT_EQ(font.getStringWidthMultiline("AB\nC"),
              std::max(ref.width({'A', 'B'}), ref.width({'C'})));
    EXPECT_EQ(font.getStringWidthMultiline("A\n\nWWW"), ref.width({'W', 'W', 'W'}));
}

// getCharPos returns a byte offset into the text, not a character count. It never goes past the
// first line in these cases.
TEST_F(FontTest, CharPosCountsByRounding)
{
    Font font(data(12));
    ReferenceFace ref(12);
    // The x position where W starts, after two characters and therefore at byte offset 2.
    const int iAB = ref.width({'A', 'B'});
    const int iW = ref.pixels('W');
    ASSERT_GE(iW, 3); // one pixel into W is nearer its start
    const int iAe = ref.width({'A', 0xE9});
    struct tCase
    {
        const char* pszText;
        int x;
        Font::eRounding eRound;
        int iExpected;
    };
    // Nearest picks the closer edge of the character hit: one pixel into W gives 2, one pixel
    // before its end gives 3. Before gives W's start, and after gives its end even on W's first
    // pixel, yet x = 0 stays at offset 0. An x far to the right gives the end of the first line,
    // which is 2 for "AB\nCD".
    const tCase cases[] = {
        // x at the end of B, the first pixel of W.
        {"ABWD", iAB, Font::eRoundNearest, 2},
        {"ABWD", iAB, Font::eRoundBefore, 2},
        {"ABWD", iAB, Font::eRoundAfter, 3},
        // One pixel into W.
        {"ABWD", iAB + 1, Font::eRoundNearest, 2},
        {"ABWD", iAB + 1, Font::eRoundBefore, 2},
        {"ABWD", iAB + 1, Font::eRoundAfter, 3},
        // One pixel before W's end.
        {"ABWD", iAB + iW - 1, Font::eRoundNearest, 3},
        {"ABWD", iAB + iW - 1, Font::eRoundBefore, 2},
        // A two-byte character counts two bytes.
        {"A\xC3\xA9"
         "B",
         iAe, Font::eRoundBefore, 3},
        {"A\xC3\xA9"
         "B",
         iAe + 1, Font::eRoundAfter, 4},
        // Composed e + acute is one character of three bytes.
        {"e\xCC\x81"
         "B",
         ref.pixels(0xE9), Font::eRoundBefore, 3},
        {"AB", 0, Font::eRoundAfter, 0},
        {"AB", 10000, Font::eRoundAfter, 2},
        {"AB\nCD", 10000, Font::eRoundAfter, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(font.getCharPos(c.pszText, c.x, c.eRound), c.iExpected)
            << c.pszText << " x " << c.x << " rounding " << c.eRound;
}

TEST_F(FontTest, AlignmentOffsetOfTheFirstLine)
{
    Font font(data(12));
    ReferenceFace ref(12);
    const int iAB = ref.width({'A', 'B'});
    // Leaves 7 pixels free beside "AB", an odd number, so that centring has a half pixel to round.
    const int iWidth = iAB + 7;
    // Only the first line counts. The second one is there to change the result if it were measured
    // too.
    EXPECT_EQ(font.getHorizontalAlignmentOffset("AB\nWWWWWW", Font::eAlignRight, iWidth), 7);
    // Half of 7 is 3.5 and gives 4. The empty text below has 9 free pixels, and 4.5 gives 5, so
    // halves go up and not to even.
    EXPECT_EQ(font.getHorizontalAlignmentOffset("AB", Font::eAlignCentred, iWidth), 4);
    EXPECT_EQ(font.getHorizontalAlignmentOffset("AB", Font::eAlignLeft, iWidth), 0);
    EXPECT_EQ(font.getHorizontalAlignmentOffset("AB", Font::eAlignRight, iAB), 0);
    EXPECT_EQ(font.getHorizontalAlignmentOffset("", Font::eAlignCentred, 9), 5);
}

TEST_F(FontTest, CreationRules)
{
    Font font(data(12));
    // Kept to show by address that the failed create calls below leave the existing cache in
    // place.
    auto* pFirst = font.getRenderCache();
    ASSERT_TRUE(pFirst);
    // A second create changes nothing, whichever way.
    EXPECT_FALSE(font.create(data(30)));
    BytesStream bytes(defaultFontBytes());
    EXPECT_FALSE(font.create(bytes.stream, data(30)));
    EXPECT_EQ(font.getRenderCache(), pFirst);
    EXPECT_EQ(font.getRenderCacheCount(), 1u);

    // A name registered through a stream never creates a font of id 0 without one.
    Font::CreateData named = data(12);
    // Id 0 means there is no resource to load, so the bytes can only come from the stream.
    named.iResourceId = 0;
    named.strName = "Named";
    BytesStream namedBytes(defaultFontBytes());
    Font fromStream(namedBytes.stream, named);
    EXPECT_TRUE(fromStream.getRenderCache());
    // Uses the same data and engine as the font above, which is still alive, but without a stream.
    // Finding the name already registered must not be enough.
    Font byName(named);
    EXPECT_FALSE(byName.getRenderCache());
    EXPECT_EQ(byName.getRenderCacheCount(), 0u);

    Font::CreateData missing = data(12);
    missing.iResourceId = 77;
    EXPECT_FALSE(Font(missing).getRenderCache());
}

TEST_F(FontTest, PixelSizesOutsideTheLimitFail)
{
    namespace FreeType = Vel::UIA::DETAIL::FreeType;
    // The upper limit is inclusive. The last size is the smallest int, written as a subtraction
    // because 2147483648 does not fit an int literal.
    const struct
    {
        int iSize;
        bool bCreates;
    } cases[] = {{0, false},
                 {-12, false},
                 {1, true},
                 {FreeType::kMaxPixelSize, true},
                 {FreeType::kMaxPixelSize + 1, false},
                 {-2147483647 - 1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(Font(data(c.iSize)).getRenderCache() != nullptr, c.bCreates) << c.iSize;
}

TEST_F(FontTest, UnusableDataFails)
{
    // 200 equal bytes form no font file, so the stream reads well but opening a face on its
    // content must fail.
    const std::vector<unsigned char> collGarbage(200, 0x5A);
    BytesStream garbage(collGarbage);
    Font::CreateData named = data(12);
    named.iResourceId = 0;
    named.strName = "Garbage";
    EXPECT_FALSE(Font(garbage.stream, named).getRenderCache());

    const std::vector<unsigned char> collNothing;
    BytesStream nothing(collNothing);
    // A second name keeps this case apart from whatever the engine holds under the first one.
    named.strName = "Nothing";
    EXPECT_FALSE(Font(nothing.stream, named).getRenderCache());
}

TEST_F(FontTest, BitmapOnlyFaceFails)
{
    // A one-glyph BDF font: FreeType opens it with a Unicode map and its 8-pixel strike, but
    // it has no units per EM.
    const std::string strBdf = "STARTFONT 2.1\n"
                               "FONT -test-tiny-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
                               "SIZE 8 75 75\n"
                               "FONTBOUNDINGBOX 8 8 0 0\n"
                               "STARTPROPERTIES 4\n"
                               "CHARSET_REGISTRY \"ISO10646\"\n"
                               "CHARSET_ENCODING \"1\"\n"
                               "FONT_ASCENT 8\n"
                               "FONT_DESCENT 0\n"
                               "ENDPROPERTIES\n"
                               "CHARS 1\n"
                               "STARTCHAR A\n"
                               "ENCODING 65\n"
                               "SWIDTH 1000 0\n"
                               "DWIDTH 8 0\n"
                               "BBX 8 8 0 0\n"
                               "BITMAP\n"
                               "FF\n81\n81\n81\n81\n81\n81\nFF\n"
                               "ENDCHAR\n"
                               "ENDFONT\n";
    const std::vector<unsigned char> collBytes(strBdf.begin(), strBdf.end());

    // Opens the same bytes with FreeType directly to show that the face, its Unicode map and its
    // 8-pixel size all work. The Font's failure further down is then due to the missing units per
    // EM, not to broken data.
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(library, collBytes.data(), FT_Long(collBytes.size()), 0, &face),
              0);
    EXPECT_EQ(face->units_per_EM, 0);
    EXPECT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
    EXPECT_EQ(FT_Set_Pixel_Sizes(face, 0, 8), 0);
    // The face goes before its library, and collBytes must live until then because FreeType reads
    // the caller's memory without copying it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    BytesStream stream(collBytes);
    Font::CreateData named = data(8);
    named.iResourceId = 0;
    named.strName = "Bitmap";
    EXPECT_FALSE(Font(stream.stream, named).getRenderCache());
}

TEST_F(FontTest, FontWithoutCaches)
{
    Font::CreateData none = data(12);
    // With neither a resource id nor a name there is nothing to load, so the font is left without
    // a cache.
    none.iResourceId = 0;
    Font font(none);
    ASSERT_FALSE(font.getRenderCache());
    // 10 is the fixed height reported without a cache. The measuring calls return 0 instead of
    // failing.
    EXPECT_EQ(font.getCharHeight(), 10);
    EXPECT_EQ(font.getStringWidth("AB", -1), 0);
    EXPECT_EQ(font.getStringWidthMultiline("AB\nC"), 0);
    EXPECT_EQ(font.getCharPos("AB", 50, Font::eRoundAfter), 0);
    EXPECT_EQ(font.getHorizontalAlignmentOffset("AB", Font::eAlignRight, 50), 0);
    // A change of scale asks for another cache size and must cope with a font that has no face to
    // make it from.
    font.setBackingScaleFactor(2.0f);
    EXPECT_FALSE(font.getRenderCache());
}

TEST_F(FontTest, ScaleFactorsGetCachesOfTheirOwn)
{
    Font font(data(12));
    auto* pFirst = font.getRenderCache();
    // 12 pixels at factor 2 need a cache of 24 pixels. Widths and heights are then in those larger
    // pixels and are not scaled back.
    font.setBackingScaleFactor(2.0f);
    ASSERT_TRUE(font.getRenderCache());
    EXPECT_EQ(font.getRenderCache()->getPixelSize(), 24);
    ReferenceFace ref24(24);
    EXPECT_EQ(font.getStringWidth("AB", -1), ref24.width({'A', 'B'}));
    EXPECT_EQ(font.getCharHeight(), ref24.lineHeight());
    // Going back finds the cache made first, so the count stays at 2 and the pointer is the old
    // one.
    font.setBackingScaleFactor(1.0f);
    EXPECT_EQ(font.getRenderCache(), pFirst);
    EXPECT_EQ(font.getRenderCacheCount(), 2u);
    // A scale whose size is beyond the limit has no cache: nothing is measured.
    font.setBackingScaleFactor(100.0f);
    EXPECT_FALSE(font.getRenderCache());
    EXPECT_EQ(font.getStringWidth("AB", -1), 0);
    EXPECT_EQ(font.getCharHeight(), 10);
}

TEST_F(FontTest, FailingLoadGivesQuestionMarkNotCachedUnderItself)
{
    Font font(data(12));
    ReferenceFace ref(12);
    // With equal advances the width below could not tell the question mark from the real glyph.
    ASSERT_NE(ref.advance(0xE9), ref.advance('?'));
    {
        ScopedLoader loader(&failEAcute);
        // The width is that of the substitute. The single stored glyph is the question mark
        // itself, with no entry made for U+00E9.
        EXPECT_EQ(font.getStringWidth("\xC3\xA9", -1), ref.pixels('?'));
        EXPECT_EQ(font.getRenderCache()->getGlyphCount(), 1u);
    }
    // The real loader is back, and since the failure was not stored, the character now loads with
    // its own advance.
    const auto* pGlyph = font.getRenderCache()->getCharBitmap(0xE9);
    ASSERT_TRUE(pGlyph);
    EXPECT_EQ(pGlyph->iAdvance, ref.advance(0xE9));

    // Another pixel size gives a cache with no glyphs yet. The first font's cache already holds a
    // question mark, which would hide the failure.
    Font other(data(13));
    {
        ScopedLoader loader(&failEverything);
        // When the question mark fails as well, the lookup returns null, the characters count as 0
        // pixels wide and nothing is stored.
        EXPECT_FALSE(other.getRenderCache()->getCharBitmap('A'));
        EXPECT_EQ(other.getStringWidth("AB", -1), 0);
        EXPECT_EQ(other.getRenderCache()->getGlyphCount(), 0u);
    }
}

TEST_F(FontTest, MissingCharacterMeasuresAsTheMissingGlyph)
{
    Font font(data(12));
    ReferenceFace ref(12);
    // Index 0 confirms that the face has no glyph for this code point, which the text below spells
    // in UTF-8.
    ASSERT_EQ(FT_Get_Char_Index(ref.face(), 0x10FFFD), 0u);
    // Glyph 0 is the face's missing glyph. FT_Load_Char loads it without an error for an unmapped
    // character, so the question mark does not come into play.
    ASSERT_EQ(FT_Load_Glyph(ref.face(), 0, FT_LOAD_RENDER | FT_LOAD_NO_HINTING), 0);
    const int iMissing = int(std::nearbyint(ref.face()->glyph->advance.x / 64.0));
    EXPECT_EQ(font.getStringWidth("\xF4\x8F\xBF\xBD", -1), iMissing);
    // Proves that the two substitutes differ in width, so the check above really tells them apart.
    EXPECT_NE(iMissing, ref.pixels('?'));
}

TEST_F(FontTest, FontsOfOneKeyShareOneCacheUntilTheLastGoes)
{
    namespace DETAIL = Vel::UIA::DETAIL;
    // Held by pointer so that the test can end each font's life at a chosen moment.
    auto pFirst = std::make_unique<Font>(data(12));
    auto pSecond = std::make_unique<Font>(data(12));
    // Hinting and pixel size are both part of what selects a cache, so these two fonts get their
    // own. They stay alive to the end without keeping the first cache.
    Font hinted(data(12, Font::eOptionHinting));
    Font larger(data(14));
    ASSERT_TRUE(pFirst->getRenderCache());
    EXPECT_EQ(pFirst->getRenderCache(), pSecond->getRenderCache());
    EXPECT_NE(hinted.getRenderCache(), pFirst->getRenderCache());
    EXPECT_TRUE(hinted.getRenderCache()->isHinting());
    EXPECT_NE(larger.getRenderCache(), pFirst->getRenderCache());

    // The engine files fonts by key, here resource id 1, and below that caches by pixel size and
    // hinting.
    auto& rEntry = m_engine.handle()->mapFonts.at(DETAIL::FontKey(std::uint32_t{1}));
    // The engine holds caches weakly, so only fonts keep them alive. The reference is still read
    // after the cache has gone, so its entry must stay in the map.
    const auto& weakCache = rEntry.mapCaches.at({12, false});
    pFirst.reset();
    EXPECT_FALSE(weakCache.expired());
    pSecond.reset();
    EXPECT_TRUE(weakCache.expired());
    // A new font of the key opens a new face over the bytes still registered.
    Font again(data(12));
    EXPECT_TRUE(again.getRenderCache());
    EXPECT_EQ(again.getStringWidth("A", -1), ReferenceFace(12).pixels('A'));
}

TEST(FontEngineLifetime, FontOutlivesItsEngine)
{
    auto pEngine = std::make_unique<FontEngine>();
    Font font(defaultFontData(12, pEngine->handle()));
    ASSERT_TRUE(font.getRenderCache());
    // Nothing was measured before this point, so A and B load only after the engine is gone.
    pEngine.reset();
    // The cache keeps the library and the bytes: glyphs still load.
    EXPECT_EQ(font.getStringWidth("AB", -1), ReferenceFace(12).width({'A', 'B'}));
}

namespace
{
// Made before the system engine, so destroyed after it at exit.
std::optional<Font> g_optFontAtExit;
} // namespace

TEST(FontEngineLifetime, StaticFontOutlivesTheSystemEngine)
{
    // Keeps the existing font when the test is repeated within one process. The optional was
    // constructed at start-up, and that fixes its place in the order of destruction, even though
    // its font is made only here.
    if (!g_optFontAtExit)
        g_optFontAtExit.emplace(defaultFontData(12, nullptr));
    ASSERT_TRUE(g_optFontAtExit->getRenderCache());
    EXPECT_EQ(g_optFontAtExit->getStringWidth("Q", -1), ReferenceFace(12).pixels('Q'));
}
