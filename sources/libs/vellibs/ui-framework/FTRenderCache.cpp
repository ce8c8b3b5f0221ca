// One FreeType face at one pixel size and hinting setting, with its rendered glyphs.
#include "ui-framework/FTRenderCache.h"

#include "ui-framework/FreeType.h"

#include FT_BITMAP_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstdlib>

namespace Vel::UIA::DETAIL
{

// Shared by all caches. Replacing it affects later loads only; glyphs already stored stay as they
// are.
LoadCharFunction g_pfnLoadChar = &FT_Load_Char;

bool copyCoverage(FT_Library library, const FT_Bitmap& bitmap, FTCharBitmap& rGlyph)
{
    rGlyph.uWidth = bitmap.width;
    rGlyph.uRows = bitmap.rows;
    rGlyph.iPitch = static_cast<std::int32_t>(bitmap.width);
    rGlyph.collCoverage.assign(std::size_t{bitmap.width} * bitmap.rows, 0);
    // A glyph without pixels, such as a space, is a success and needs no source buffer.
    if (rGlyph.collCoverage.empty())
        return true;

    const bool bGrey8 = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays == 256;
    FT_Bitmap converted;
    // Must come before any convert or done call; an initialised but unused bitmap may be passed to
    // `FT_Bitmap_Done`.
    FT_Bitmap_Init(&converted);
    const FT_Bitmap* pSource = &bitmap;
    if (!bGrey8)
    {
        // The alignment of 1 asks for rows without padding.
        if (FT_Bitmap_Convert(library, &bitmap, &converted, 1) != 0)
        {
            FT_Bitmap_Done(library, &converted);
            return false;
        }
        pSource = &converted;
    }
    // A mono source converts to the levels 0 and 1, grey 2 and 4 to 0..3 and 0..15.
    const unsigned uMaxLevel = pSource->num_grays > 1 ? pSource->num_grays - 1u : 1u;
    const std::size_t uStride = static_cast<std::size_t>(std::abs(pSource->pitch));
    for (std::uint32_t r = 0; r < rGlyph.uRows; ++r)
    {
        // An upward flow (negative pitch) stores the bottom row first.
        const std::size_t uRow = pSource->pitch < 0 ? rGlyph.uRows - 1 - r : r;
        const unsigned char* pRow = pSource->buffer + uRow * uStride;
        std::uint8_t* pOut = rGlyph.collCoverage.data() + std::size_t{r} * rGlyph.uWidth;
        // Levels are spread in integers: mono 1 becomes 255, and level 2 of 0..3 becomes 2 * 255 /
        // 3 = 170. The cap keeps a value above the top level from wrapping in the 8-bit cast.
        for (std::uint32_t i = 0; i < rGlyph.uWidth; ++i)
            pOut[i] = uMaxLevel == 255
                          ? pRow[i]
                          : static_cast<std::uint8_t>(std::min(255u, pRow[i] * 255u / uMaxLevel));
    }
    // `pSource` may point at `converted`, so it is freed only after the last row is read.
    FT_Bitmap_Done(library, &converted);
    return true;
}

FTRenderCache::FTRenderCache(std::shared_ptr<FontEngineImpl> pEngine, FT_Face face,
                             std::int32_t iPixelSize, bool bHinting)
    : m_pEngine(std::move(pEngine))
    , m_face(face)
    , m_iPixelSize(iPixelSize)
    , m_bHinting(bHinting)
{
    m_mapGlyphs.max_load_factor(1.0f);
    // Pixels per font unit; `units_per_EM` must not be 0. At 16 pixels and 2048 units, a box 2400
    // units high gives 18.75, a line height of 19.
    const double dScale = double(iPixelSize) / double(face->units_per_EM);
    m_iLineHeight =
        static_cast<std::int32_t>(std::lround((face->bbox.yMax - face->bbox.yMin) * dScale));
    m_iAscent = static_cast<std::int32_t>(std::lround(face->bbox.yMax * dScale));
    m_iUnderlinePosition =
        static_cast<std::int32_t>(std::lround(face->underline_position * dScale));
    // Rounded up so that a thin underline keeps at least one pixel: 0.4 becomes 1.
    m_iUnderlineThickness =
        static_cast<std::int32_t>(std::ceil(face->underline_thickness * dScale));
    // The underline's row counted from the top of the line is the ascent minus its position. With
    // ascent 15 and position -4 that is row 19, just outside a line of 19 rows, so the line grows
    // to 20.
    if (m_iAscent - m_iUnderlinePosition >= m_iLineHeight)
        ++m_iLineHeight;
}

FTRenderCache::~FTRenderCache()
{
    // Members are destroyed after this body, so `m_pEngine` still keeps the library and font bytes
    // alive for this call.
    FT_Done_Face(m_face);
}

bool FTRenderCache::isOversized(const FT_GlyphSlot slot) const
{
    // At 16 pixels the limit is 4 * 16 + 16 = 80 per side.
    const std::int64_t iMaxSide = std::int64_t{kMaxGlyphEms} * m_iPixelSize + 16;
    if (slot->format == FT_GLYPH_FORMAT_BITMAP)
        return slot->bitmap.width > iMaxSide || slot->bitmap.rows > iMaxSide;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    FT_BBox box;
    // The control box encloses all control points, so it can be larger than the drawn shape but
    // never smaller, and it is cheap to get. An x range of -10 to 70 counts as 2 - (-1) = 3
    // pixels.
    FT_Outline_Get_CBox(&slot->outline, &box);
    // 26.6 units, rounded outwards as the renderer does.
    const std::int64_t iWidth =
        ((std::int64_t{box.xMax} + 63) >> 6) - (std::int64_t{box.xMin} >> 6);
    const std::int64_t iHeight =
        ((std::int64_t{box.yMax} + 63) >> 6) - (std::int64_t{box.yMin} >> 6);
    return iWidth > iMaxSide || iHeight > iMaxSide;
}

const FTCharBitmap* FTRenderCache::getCharBitmap(char32_t cp)
{
    // Runs at most twice, for `cp` and then for "?". A code point the font lacks is no failure, as
    // `FT_Load_Char` then loads glyph 0.
    for (;;)
    {
        // The returned pointer stays valid as long as the cache: nothing is erased, and a rehash
        // does not move the map's elements.
        if (const auto it = m_mapGlyphs.find(cp); it != m_mapGlyphs.end())
            return &it->second;
        // The load flags' rendering (0x8004 hinted, 6 unhinted) is done in a second step,
        // after the outline's size is known: broken font data can ask for glyphs of many
        // megabytes, whose rendering alone takes seconds. Such a glyph keeps its advance and
        // draws nothing.
        const FT_Int32 iFlags = m_bHinting ? FT_LOAD_NO_AUTOHINT : FT_LOAD_NO_HINTING;
        FTCharBitmap glyph;
        bool bLoaded = g_pfnLoadChar(m_face, cp, iFlags) == 0;
        if (bLoaded)
        {
            // The slot belongs to the face and the next load overwrites it, so everything needed
            // is copied into `glyph`.
            const FT_GlyphSlot slot = m_face->glyph;
            glyph.iAdvance = static_cast<std::int32_t>(slot->advance.x);
            // An oversized glyph still counts as loaded, so it is stored empty and not measured
            // again.
            if (!isOversized(slot))
            {
                // A bitmap embedded in the font arrives already drawn.
                if (slot->format != FT_GLYPH_FORMAT_BITMAP)
                    bLoaded = FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0;
                if (bLoaded)
                {
                    glyph.iTop = slot->bitmap_top;
                    glyph.iLeft = slot->bitmap_left;
                    bLoaded = copyCoverage(m_pEngine->library, slot->bitmap, glyph);
                }
            }
        }
        if (bLoaded)
            return &m_mapGlyphs.emplace(cp, std::move(glyph)).first->second;
        // Ends the loop when the substitute itself fails; callers must handle the null.
        if (cp == U'?')
            return nullptr;
        cp = U'?';
    }
}

std::size_t FTRenderCache::getCoverageBytes() const
{
    std::size_t uBytes = 0;
    for (const auto& [cp, glyph] : m_mapGlyphs)
        uBytes += glyph.collCoverage.size();
    return uBytes;
}

} // namespace Vel::UIA::DETAIL
