/*
 * Checks how FreeType bitmaps become coverage records. copyCoverage turns a bitmap into one byte
 * per pixel, in rows packed without padding and ordered from the top down. The first test feeds it
 * hand-made bitmaps; the second goes through a font's render cache and compares the stored glyph
 * with one that a reference face loads. The fixture's font engine supplies the FT_Library for the
 * conversion.
 */
#include "ui-framework/FTRenderCache.h"

#include "FontTestSupport.h"

#include "ui-framework/Font.h"
#include "ui-framework/FontEngine.h"
#include "ui-framework/FreeType.h"

#include FT_BITMAP_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using Vel::UIA::DETAIL::copyCoverage;
using Vel::UIA::DETAIL::FTCharBitmap;

namespace
{

/// A hand-made bitmap record over `collBuffer`.
FT_Bitmap bitmapOf(std::vector<unsigned char>& collBuffer, unsigned char uMode,
                   unsigned short uGreys, unsigned uWidth, unsigned uRows, int iPitch)
{
    FT_Bitmap bitmap;
    FT_Bitmap_Init(&bitmap);
    bitmap.pixel_mode = uMode;
    bitmap.num_grays = uGreys;
    bitmap.width = uWidth;
    bitmap.rows = uRows;
    bitmap.pitch = iPitch;
    // Borrowed, not copied: the vector must outlive the bitmap and must not be resized meanwhile.
    bitmap.buffer = collBuffer.data();
    return bitmap;
}

class CoverageCopy : public ::testing::Test
{
protected:
    FT_Library library() const { return m_engine.handle()->library; }

    Vel::UIA::FontEngine m_engine;
};

} // namespace

TEST_F(CoverageCopy, ConvertsEveryModeToEightBitRowsTopDown)
{
    struct tCase
    {
        const char* pszName;
        std::vector<unsigned char> collBuffer;
        unsigned char uMode;
        unsigned short uGreys;
        unsigned uWidth;
        unsigned uRows;
        // Bytes from one row to the next. With -3 the buffer {1, 2, 9, 3, 4, 9} is read from its
        // second row and gives {3, 4, 1, 2}; the 9s are padding and must not appear.
        int iPitch;
        std::vector<std::uint8_t> collExpected;
    };
    // Grey levels are stretched to the full byte. 0b00011011 holds the 2-bit values 0, 1, 2 and 3,
    // and times 85 they give 0, 85, 170 and 255. The 4-bit value 8 in 0x80 gives 8 * 17 = 136.
    std::vector<tCase> cases = {
        {"mono",
         {0b10100000, 0, 0b01000000, 0},
         FT_PIXEL_MODE_MONO,
         2,
         3,
         2,
         2,
         {255, 0, 255, 0, 255, 0}},
        // The bottom row is stored first.
        {"mono upward",
         {0b01000000, 0b10100000},
         FT_PIXEL_MODE_MONO,
         2,
         3,
         2,
         -1,
         {255, 0, 255, 0, 255, 0}},
        {"grey 2", {0b00011011}, FT_PIXEL_MODE_GRAY2, 4, 4, 1, 1, {0, 85, 170, 255}},
        {"grey 4", {0x0F, 0x80}, FT_PIXEL_MODE_GRAY4, 16, 3, 1, 2, {0, 255, 136}},
        {"grey 8 upward", {1, 2, 9, 3, 4, 9}, FT_PIXEL_MODE_GRAY, 256, 2, 2, -3, {3, 4, 1, 2}},
        {"grey 8 padded", {1, 2, 9, 3, 4, 9}, FT_PIXEL_MODE_GRAY, 256, 2, 2, 3, {1, 2, 3, 4}},
        {"empty", {}, FT_PIXEL_MODE_GRAY, 256, 0, 0, 0, {}},
    };
    // Not const, because FT_Bitmap takes a pointer to writable bytes.
    for (auto& c : cases)
    {
        const FT_Bitmap bitmap =
            bitmapOf(c.collBuffer, c.uMode, c.uGreys, c.uWidth, c.uRows, c.iPitch);
        FTCharBitmap glyph;
        ASSERT_TRUE(copyCoverage(library(), bitmap, glyph)) << c.pszName;
        EXPECT_EQ(glyph.uWidth, c.uWidth) << c.pszName;
        EXPECT_EQ(glyph.uRows, c.uRows) << c.pszName;
        EXPECT_EQ(glyph.iPitch, int(c.uWidth)) << c.pszName;
        EXPECT_EQ(glyph.collCoverage, c.collExpected) << c.pszName;
    }
}

TEST_F(CoverageCopy, RenderedGlyphMatchesFreeType)
{
    Vel::UIA::Font font(FontTestSupport::defaultFontData(17, m_engine.handle()));
    FontTestSupport::ReferenceFace ref(17);
    const auto* pGlyph = font.getRenderCache()->getCharBitmap(U'g');
    ASSERT_TRUE(pGlyph);
    const FT_GlyphSlot slot = ref.load(U'g');
    // The byte-by-byte comparison below holds only for 8-bit grey.
    ASSERT_EQ(slot->bitmap.pixel_mode, FT_PIXEL_MODE_GRAY);
    // Compared unrounded, in FreeType's units of 1/64 pixel.
    EXPECT_EQ(pGlyph->iAdvance, slot->advance.x);
    EXPECT_EQ(pGlyph->iTop, slot->bitmap_top);
    EXPECT_EQ(pGlyph->iLeft, slot->bitmap_left);
    ASSERT_EQ(pGlyph->uWidth, slot->bitmap.width);
    ASSERT_EQ(pGlyph->uRows, slot->bitmap.rows);
    for (unsigned r = 0; r < slot->bitmap.rows; ++r)
        for (unsigned i = 0; i < slot->bitmap.width; ++i)
            ASSERT_EQ(pGlyph->collCoverage[r * pGlyph->uWidth + i],
                      slot->bitmap.buffer[r * slot->bitmap.pitch + i])
                << r << "," << i;
    // Kept: the second look-up is the same record.
    EXPECT_EQ(font.getRenderCache()->getCharBitmap(U'g'), pGlyph);
}
