// The default font's bytes and a FreeType face of our own over them, the judge of the font
// tests.
#pragma once

#include "ui-framework/Font.h"
#include "ui-framework/ResourceFacade.h"

#include "gp/Stream.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace FontTestSupport
{

/// "TTFd" 1 as the resource facade serves it.
inline const std::vector<unsigned char>& defaultFontBytes()
{
    // Read once and kept for the whole run. Faces opened on these bytes need them to stay in
    // place.
    static const std::vector<unsigned char> s_collBytes = []
    {
        const auto pStream =
            Vel::UIA::ResourceFacade::getResource(1, "TTFd", Vel::GP::Endian::eLittleEndian);
        // A missing resource gives an empty vector, which then shows up as failed expectations in
        // ReferenceFace.
        return pStream ? Vel::GP::toStdVectorRaw<unsigned char>(*pStream).value()
                       : std::vector<unsigned char>{};
    }();
    return s_collBytes;
}

// Names the same resource as defaultFontBytes, so the tested font and the reference face read
// equal data.
inline Vel::UIA::Font::CreateData defaultFontData(int iPixelSize,
                                                  Vel::UIA::DETAIL::FontEngineImpl* pEngine,
                                                  std::uint8_t uOptions = 0)
{
    Vel::UIA::Font::CreateData data;
    data.iResourceId = 1;
    data.iPixelSize = iPixelSize;
    data.uOptions = uOptions;
    data.pEngine = pEngine;
    return data;
}

/// The default font opened by FreeType directly, at one pixel size, unhinted.
class ReferenceFace
{
public:
    // Uses EXPECT throughout because the ASSERT macros return from the function, which a
    // constructor does not allow.
    explicit ReferenceFace(int iPixelSize, FT_Int32 iFlags = FT_LOAD_RENDER | FT_LOAD_NO_HINTING)
        : m_iFlags(iFlags)
    {
        const auto& collBytes = defaultFontBytes();
        EXPECT_EQ(FT_Init_FreeType(&m_library), 0);
        EXPECT_EQ(
            FT_New_Memory_Face(m_library, collBytes.data(), FT_Long(collBytes.size()), 0, &m_face),
            0);
        EXPECT_EQ(FT_Select_Charmap(m_face, FT_ENCODING_UNICODE), 0);
        // A width of 0 tells FreeType to use the height for both.
        EXPECT_EQ(FT_Set_Pixel_Sizes(m_face, 0, FT_UInt(iPixelSize)), 0);
    }
    ~ReferenceFace()
    {
        // A face must be released before the library that owns it.
        FT_Done_Face(m_face);
        FT_Done_FreeType(m_library);
    }
    ReferenceFace(const ReferenceFace&) = delete;
    ReferenceFace& operator=(const ReferenceFace&) = delete;

    FT_Face face() const { return m_face; }
    /// Loads and renders the character into the face's slot.
    FT_GlyphSlot load(char32_t cp) const
    {
        // The face has a single slot, so the next load overwrites what the returned pointer shows.
        EXPECT_EQ(FT_Load_Char(m_face, cp, m_iFlags), 0);
        return m_face->glyph;
    }
    /// 26.6.
    std::int32_t advance(char32_t cp) const { return std::int32_t(load(cp)->advance.x); }
    /// In whole pixels, ties to even, by the C library.
    int pixels(char32_t cp) const { return int(std::nearbyint(advance(cp) / 64.0)); }
    // Rounds each advance before adding: two advances of 2.5 pixels give 2 + 2 = 4, not 5.
    int width(std::initializer_list<char32_t> text) const
    {
        int iSum = 0;
        for (const char32_t cp : text)
            iSum += pixels(cp);
        return iSum;
    }
    // Pixels per font unit. It turns the face's unscaled box and underline values into pixels.
    double scale() const { return double(m_face->size->metrics.y_ppem) / m_face->units_per_EM; }
    int lineHeight() const
    {
        const int iHeight = int(std::lround((m_face->bbox.yMax - m_face->bbox.yMin) * scale()));
        // The underline position is negative below the baseline. With ascent 10, position -2 and
        // height 12, the underline would start at row 12, just past the last row, so the height
        // becomes 13.
        return ascent() - underlinePosition() >= iHeight ? iHeight + 1 : iHeight;
    }
    int ascent() const { return int(std::lround(m_face->bbox.yMax * scale())); }
    int underlinePosition() const { return int(std::lround(m_face->underline_position * scale())); }
    // Rounds up, so a line of 0.6 pixels is still one pixel thick.
    int underlineThickness() const { return int(std::ceil(m_face->underline_thickness * scale())); }

private:
    FT_Int32 m_iFlags;
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

} // namespace FontTestSupport
