/*
 * Checks how a font draws single glyphs and multi-line text into a picture. The tests fill a
 * picture with one background colour, draw, and compare the pixels with a result reached another
 * way: the blend formula applied to a reference face's coverage, or the same text placed piece by
 * piece. Looking for pixels that differ from the background guards against comparisons that pass
 * because nothing was drawn. The fixture's font engine supplies the handle that the fonts are
 * created with.
 */
#include "ui-framework/Font.h"

#include "FontTestSupport.h"
#include "PictureTestSupport.h"

#include "ui-framework/FTRenderCache.h"
#include "ui-framework/FontEngine.h"
#include "ui-framework/Picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using FontTestSupport::defaultFontData;
using FontTestSupport::ReferenceFace;
using PictureTestSupport::filled;
using PictureTestSupport::pixelsOf;
using PictureTestSupport::touched;
using Vel::GP::Rect;
using Vel::UIA::Font;
using Vel::UIA::Picture;

namespace
{

// Four different bytes and a partial alpha, so swapped channels or a lost alpha show up in the
// comparison.
constexpr std::uint32_t kBackground = 0x80336699;
constexpr std::uint32_t kInk = 0xC0F08010;

class FontRenderTest : public ::testing::Test
{
protected:
    Font::CreateData data(int iPixelSize, std::uint8_t uOptions = 0) const
    {
        return defaultFontData(iPixelSize, m_engine.handle(), uOptions);
    }
    // Flags joined with | become a plain integer, which has to be cast back to the enum.
    static Font::eAlignment align(std::uint32_t uBits) { return Font::eAlignment(uBits); }

    Vel::UIA::FontEngine m_engine;
};

/// The blend of one coverage byte, as the font draws it.
std::uint32_t blended(std::uint32_t uPixel, std::uint8_t c, std::uint32_t uColour)
{
    // Coverage times the colour's alpha. Below 255 the division would give 0, so the pixel stays
    // as it is. Full coverage with kInk gives 255 * 192 / 255 = 192.
    std::uint32_t t = c * (uColour >> 24);
    if (t < 255)
        return uPixel;
    t /= 255;
    // Alphas are added and held at 255: 128 + 192 = 320 would otherwise spill out of the top byte.
    std::uint32_t uOut = std::min<std::uint32_t>((uPixel >> 24) + t, 255) << 24;
    // Each colour channel is mixed in 256ths. For red with t = 192 this is (51 * 64 + 240 * 192) /
    // 256 = 192, the fraction dropped.
    for (const int iShift : {16, 8, 0})
        uOut |= (((uPixel >> iShift & 0xFF) * (256 - t) + (uColour >> iShift & 0xFF) * t) / 256)
                << iShift;
    return uOut;
}

} // namespace

TEST_F(FontRenderTest, GlyphBlendsFreeTypeCoverage)
{
    Font font(data(20));
    ReferenceFace ref(20);
    const auto pPicture = filled(40, 40, kBackground);
    const auto* pGlyph = font.getRenderCache()->getCharBitmap(U'g');
    ASSERT_TRUE(pGlyph);
    // The pen position on the baseline, not the corner of the glyph's bitmap.
    const int x = 8, y = 25;
    font.renderChar(*pPicture, x, y, *pGlyph, kInk);

    const FT_GlyphSlot slot = ref.load(U'g');
    int iInked = 0;
    for (int py = 0; py < 40; ++py)
        for (int px = 0; px < 40; ++px)
        {
            // Maps a picture pixel back into the glyph's bitmap. bitmap_left counts to the right
            // from the pen, but bitmap_top counts upwards from the baseline while picture rows
            // grow downwards, hence the opposite signs.
            const int i = px - x - slot->bitmap_left;
            const int r = py - y + slot->bitmap_top;
            std::uint8_t c = 0;
            if (i >= 0 && r >= 0 && i < int(slot->bitmap.width) && r < int(slot->bitmap.rows))
                c = slot->bitmap.buffer[r * slot->bitmap.pitch + i];
            // Outside the bitmap the coverage is 0 and the background is expected untouched, so
            // stray ink is caught as well.
            const std::uint32_t uExpected = blended(kBackground, c, kInk);
            iInked += uExpected != kBackground;
            ASSERT_EQ(pPicture->getPixel(px, py), uExpected) << px << "," << py;
        }
    EXPECT_GT(iInked, 20);
}

TEST_F(FontRenderTest, UnderlineRunsUnderEachCharacter)
{
    Font font(data(20, Font::eOptionUnderline));
    ReferenceFace ref(20);
    const auto pPicture = filled(40, 40, kBackground);
    const std::uint32_t uOpaque = 0xFF102030;
    const auto* pGlyph = font.getRenderCache()->getCharBitmap(U'x');
    const int x = 5, y = 20;
    font.renderChar(*pPicture, x, y, *pGlyph, uOpaque);
    // The position counts upwards from the baseline, so subtracting a negative one moves down. The
    // line spans the character's whole advance, not just its inked part.
    const Rect underline{x, y - ref.underlinePosition(), x + ref.pixels('x'),
                         y - ref.underlinePosition() + ref.underlineThickness()};
    ASSERT_FALSE(underline.isEmpty());
    for (int py = y + 1; py < 40; ++py) // below the baseline "x" has no ink
        for (int px = 0; px < 40; ++px)
            ASSERT_EQ(pPicture->getPixel(px, py),
                      underline.contains(Vel::GP::Point{px, py}) ? uOpaque : kBackground)
                << px << "," << py;
}

TEST_F(FontRenderTest, LinesFollowOneLinePitch)
{
    Font font(data(12));
    ReferenceFace ref(12);
    // The line spacing of 2 is added to each line height. The empty middle line counts as a full
    // line, which puts "B" at 2 * iPitch.
    const int iPitch = ref.lineHeight() + 2;
    const auto pBoth = filled(60, 80, kBackground);
    font.renderTextMultiline(*pBoth, {0, 0, 60, 80}, "A\n\nB", kInk,
                             align(Font::eAlignLeft | Font::eAlignTop), 2);
    const auto pApart = filled(60, 80, kBackground);
    font.renderTextMultiline(*pApart, {0, 0, 60, 80}, "A", kInk,
                             align(Font::eAlignLeft | Font::eAlignTop), 2);
    font.renderTextMultiline(*pApart, {0, 2 * iPitch, 60, 80}, "B", kInk,
                             align(Font::eAlignLeft | Font::eAlignTop), 2);
    EXPECT_EQ(pixelsOf(*pBoth), pixelsOf(*pApart));
    EXPECT_FALSE(touched(*pBoth, kBackground).empty());
}

TEST_F(FontRenderTest, AlignmentPlacesTheBlock)
{
    Font font(data(12));
    ReferenceFace ref(12);
    const Rect rect{3, 4, 73, 64};
    const int iLine = ref.lineHeight();
    // Spacing lies only between lines, so two lines contain it once.
    const int iHeight = 2 * iLine + 1; // two lines, spacing 1
    const int iWide = ref.width({'W', 'W'});
    const int iNarrow = ref.width({'i'});
    struct tCase
    {
        std::uint32_t uAlign;
        int iTop;        // of the block
        int iFirstLeft;  // of "WW"
        int iSecondLeft; // of "i"
    };
    // Centring is done for the block vertically and for each line by its own width horizontally.
    // An odd rest goes different ways: 5 spare rows give an offset of 2 from the top, but 5 spare
    // columns give (5 + 1) / 2 = 3 from the left.
    const int iSpare = rect.height() - iHeight;
    const tCase cases[] = {
        {Font::eAlignLeft | Font::eAlignTop, rect.top, rect.left, rect.left},
        {Font::eAlignRight | Font::eAlignBottom, rect.bottom - iHeight, rect.right - iWide,
         rect.right - iNarrow},
        {Font::eAlignCentred, rect.top + iSpare / 2, rect.left + (rect.width() - iWide + 1) / 2,
         rect.left + (rect.width() - iNarrow + 1) / 2},
    };
    for (const auto& c : cases)
    {
        const auto pAligned = filled(80, 70, kBackground);
        font.renderTextMultiline(*pAligned, rect, "WW\ni", kInk, align(c.uAlign), 1);
        // The same lines placed one by one, left and top aligned.
        const auto pPlaced = filled(80, 70, kBackground);
        // The rectangles below reach out to 200, so the clip has to supply the bounds that rect
        // gives the aligned call.
        pPlaced->setClipRect(rect);
        const auto topLeft = align(Font::eAlignLeft | Font::eAlignTop);
        font.renderTextMultiline(*pPlaced, {c.iFirstLeft, c.iTop, 200, 200}, "WW", kInk, topLeft,
                                 1);
        font.renderTextMultiline(*pPlaced, {c.iSecondLeft, c.iTop + iLine + 1, 200, 200}, "i", kInk,
                                 topLeft, 1);
        EXPECT_EQ(pixelsOf(*pAligned), pixelsOf(*pPlaced)) << std::hex << c.uAlign;
    }
}

TEST_F(FontRenderTest, TextStaysInsideRectAndClipAndRestoresThem)
{
    Font font(data(16));
    const auto pPicture = filled(60, 40, kBackground);
    pPicture->setClipRect({10, 0, 60, 40});
    const Rect rect{0, 5, 30, 28};
    // Too wide and too tall for rect, so ink would escape if either boundary were not applied.
    font.renderTextMultiline(*pPicture, rect, "Wgggggggg\nWWWW\nWWWW", kInk,
                             align(Font::eAlignLeft | Font::eAlignTop), 0);
    const auto collTouched = touched(*pPicture, kBackground);
    EXPECT_FALSE(collTouched.empty());
    // The allowed area is the overlap of both: the left edge comes from the clip, the other three
    // from rect.
    for (const auto& [x, y] : collTouched)
        ASSERT_TRUE(Rect({10, 5, 30, 28}).contains(Vel::GP::Point{x, y})) << x << "," << y;
    // Drawing narrows the clip to rect for a while; the caller's own clip must be back afterwards.
    EXPECT_TRUE(pPicture->isClipActive());
    EXPECT_EQ(pPicture->getClipRect(), (Rect{10, 0, 60, 40}));
}

TEST_F(FontRenderTest, OriginWithClippingOffStaysInThePicture)
{
    Font font(data(30));
    const auto* pGlyph = font.getRenderCache()->getCharBitmap(U'W');
    // The reference: a larger picture without origin, the glyph 10 pixels further on. In the
    // small one it reaches beyond the top and the right.
    const auto pLarge = filled(40, 40, kBackground);
    font.renderChar(*pLarge, 15, 22, *pGlyph, kInk);
    const auto pSmall = filled(20, 20, kBackground);
    pSmall->setOrigin({10, 10});
    ASSERT_FALSE(pSmall->isClipActive());
    // With the origin at 10, 10 the pen lands on pixel 5, 12, which is 10 less on both axes than
    // 15, 22 in the large picture. With no clip active, only the picture's own edges stop the
    // glyph.
    font.renderChar(*pSmall, -5, 2, *pGlyph, kInk);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(pSmall->getPixel(x, y), pLarge->getPixel(x + 10, y + 10)) << x << "," << y;
    EXPECT_FALSE(touched(*pSmall, kBackground).empty());
}

TEST_F(FontRenderTest, ComposedAndPrecomposedDrawAlike)
{
    Font font(data(16));
    const auto pComposed = filled(30, 30, kBackground);
    // An "e" followed by the combining acute accent U+0301; the second picture uses the single
    // character U+00E9.
    font.renderTextMultiline(*pComposed, {0, 0, 30, 30}, "e\xCC\x81", kInk, Font::eAlignCentred, 0);
    const auto pPrecomposed = filled(30, 30, kBackground);
    font.renderTextMultiline(*pPrecomposed, {0, 0, 30, 30}, "\xC3\xA9", kInk, Font::eAlignCentred,
                             0);
    EXPECT_EQ(pixelsOf(*pComposed), pixelsOf(*pPrecomposed));
    const auto pPlain = filled(30, 30, kBackground);
    // Rules out that both pictures match merely because the accent was dropped.
    font.renderTextMultiline(*pPlain, {0, 0, 30, 30}, "e", kInk, Font::eAlignCentred, 0);
    EXPECT_NE(pixelsOf(*pComposed), pixelsOf(*pPlain));
}

TEST_F(FontRenderTest, SequenceLengthBoundsTheText)
{
    Font font(data(16));
    const auto pCut = filled(40, 30, kBackground);
    // Has no terminating zero, so the length of 1 alone ends the text. Reading further would draw
    // the "W" or a second line.
    const char text[] = {'A', 'W', '\n', 'W'};
    font.renderTextMultiline(*pCut, {0, 0, 40, 30}, Vel::GP::CharSequence<char>(text, 1), kInk,
                             align(Font::eAlignLeft | Font::eAlignTop), 0);
    const auto pA = filled(40, 30, kBackground);
    font.renderTextMultiline(*pA, {0, 0, 40, 30}, "A", kInk,
                             align(Font::eAlignLeft | Font::eAlignTop), 0);
    EXPECT_EQ(pixelsOf(*pCut), pixelsOf(*pA));
}

TEST_F(FontRenderTest, NothingIsDrawnWithoutCacheTextOrRoom)
{
    Font font(data(16));
    Font::CreateData none = data(16);
    // Resource id 0 leaves this font without a render cache, and drawing with it must do nothing.
    none.iResourceId = 0;
    Font empty(none);
    const auto pPicture = filled(30, 30, kBackground);
    const auto any = Font::eAlignCentred;
    empty.renderTextMultiline(*pPicture, {0, 0, 30, 30}, "AB", kInk, any, 0);
    font.renderTextMultiline(*pPicture, {0, 0, 30, 30}, "", kInk, any, 0);
    // The length is 2, but the leading zero character ends the text before the "A".
    font.renderTextMultiline(*pPicture, {0, 0, 30, 30}, Vel::GP::CharSequence<char>("\0A", 2), kInk,
                             any, 0);
    // Left equals right, so the rectangle has no width.
    font.renderTextMultiline(*pPicture, {10, 0, 10, 30}, "AB", kInk, any, 0);
    EXPECT_TRUE(touched(*pPicture, kBackground).empty());
    // The counter-check: the same font and picture do take ink once there is text and room, so the
    // blank result came from the inputs above.
    font.renderTextMultiline(*pPicture, {0, 0, 30, 30}, "AB", kInk, any, 0);
    EXPECT_FALSE(touched(*pPicture, kBackground).empty());
}
