// One FreeType face at one pixel size and hinting setting, with its rendered glyphs.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Vel::UIA::DETAIL
{

struct FontEngineImpl;

/// One rendered glyph: 8-bit coverage (0 none, 255 full), rows top down, `iPitch` bytes
/// apart (always the width).
struct FTCharBitmap
{
    /// 26.6 fixed point.
    std::int32_t iAdvance = 0;
    /// Above the baseline, upwards positive.
    std::int32_t iTop = 0;
    /// From the pen position.
    std::int32_t iLeft = 0;
    std::uint32_t uWidth = 0;
    std::uint32_t uRows = 0;
    std::int32_t iPitch = 0;
    std::vector<std::uint8_t> collCoverage;
};

/// Fills the glyph's size and coverage from a bitmap of any pixel mode: other modes than
/// 8-bit grey are converted and their levels spread over 0 to 255, and rows are read by the
/// absolute pitch in top-down order. False when FreeType cannot convert the mode.
bool copyCoverage(FT_Library library, const FT_Bitmap& bitmap, FTCharBitmap& rGlyph);

/// How glyphs are loaded (without rendering, which follows); tests replace it to make loads
/// fail.
using LoadCharFunction = FT_Error (*)(FT_Face face, FT_ULong uCharCode, FT_Int32 iFlags);
extern LoadCharFunction g_pfnLoadChar;

/// Shared by every font of one key, size and hinting; releases the face when the last goes,
/// and keeps the engine's implementation (library and font bytes) alive until then.
class FTRenderCache
{
public:
    /// Takes over `face`, already sized.
    FTRenderCache(std::shared_ptr<FontEngineImpl> pEngine, FT_Face face, std::int32_t iPixelSize,
                  bool bHinting);
    ~FTRenderCache();
    FTRenderCache(const FTRenderCache&) = delete;
    FTRenderCache& operator=(const FTRenderCache&) = delete;

    /// A glyph wider or higher than this many pixel sizes (plus 16 pixels) is kept without
    /// coverage and never rendered.
    static constexpr std::uint32_t kMaxGlyphEms = 4;

    /// The cached glyph, else loaded and kept; "?" in place of a glyph that fails to load
    /// (not kept under the failing code point); null when "?" fails too.
    const FTCharBitmap* getCharBitmap(char32_t cp);

    FT_Face getFace() const { return m_face; }
    std::int32_t getPixelSize() const { return m_iPixelSize; }
    bool isHinting() const { return m_bHinting; }
    std::int32_t getLineHeight() const { return m_iLineHeight; }
    std::int32_t getAscent() const { return m_iAscent; }
    /// Negative below the baseline.
    std::int32_t getUnderlinePosition() const { return m_iUnderlinePosition; }
    std::int32_t getUnderlineThickness() const { return m_iUnderlineThickness; }
    std::size_t getGlyphCount() const { return m_mapGlyphs.size(); }
    /// Coverage bytes held by the glyph store.
    std::size_t getCoverageBytes() const;

private:
    bool isOversized(FT_GlyphSlot slot) const;

    std::shared_ptr<FontEngineImpl> m_pEngine; // released after the face
    FT_Face m_face;
    std::int32_t m_iPixelSize;
    bool m_bHinting;
    std::int32_t m_iLineHeight = 0;
    std::int32_t m_iAscent = 0;
    std::int32_t m_iUnderlinePosition = 0;
    std::int32_t m_iUnderlineThickness = 0;
    std::unordered_map<char32_t, FTCharBitmap> m_mapGlyphs;
};

} // namespace Vel::UIA::DETAIL
