// The framework's text font: FreeType font data at a pixel size, one glyph cache per backing
// scale factor, measuring and drawing UTF-8 text (after NFC) in whole pixels.
#pragma once

#include "gp/CharSequence.h"
#include "gp/Rect.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vel::GP
{
class Stream;
} // namespace Vel::GP

namespace Vel::UIA
{

class Picture;

namespace DETAIL
{
struct FontEngineImpl;
class FTRenderCache;
struct FTCharBitmap;
} // namespace DETAIL

/// Main thread only. Measuring and drawing use the render cache of the current scale; a
/// font without one measures 0 (height 10) and draws nothing.
class Font
{
public:
    enum eRounding : std::int32_t
    {
        eRoundNearest = 0,
        /// The character hit is not counted.
        eRoundBefore = 1,
        eRoundAfter = 2,
    };

    /// Horizontal: left, right, neither = centred; vertical: bottom, top, neither = centred.
    enum eAlignment : std::uint32_t
    {
        eAlignCentred = 0,
        eAlignRight = 0x1,
        eAlignBottom = 0x10,
        eAlignTop = 0x100,
        eAlignLeft = 0x1000,
    };

    enum eOptions : std::uint8_t
    {
        eOptionUnderline = 0x04,
        /// Set by the style sheets for a font named by family; not read here.
        eOptionFamily = 0x08,
        eOptionHinting = 0x10,
    };

    struct CreateData
    {
        /// The key of font data registered by name, used when the resource id is 0.
        std::string strName;
        /// A "TTFd" resource; 0 = none.
        std::int32_t iResourceId = 0;
        /// At backing scale factor 1; 1 to 512.
        std::int32_t iPixelSize = 0;
        std::uint8_t uOptions = 0;
        /// `FontEngine::handle()`; null means the system engine.
        DETAIL::FontEngineImpl* pEngine = nullptr;

        bool operator==(const CreateData&) const = default;
    };

    explicit Font(const CreateData& data);
    Font(Vel::GP::Stream& rStream, const CreateData& data);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// From the resource "TTFd" of the record's id; false when the font has caches already
    /// or the id is 0.
    bool create(const CreateData& data);
    /// From all bytes of the stream, registered under the record's key unless the key has
    /// data already; false when the font has caches already.
    bool create(Vel::GP::Stream& rStream, const CreateData& data);

    void setBackingScaleFactor(float fScale) const;
    float getBackingScaleFactor() const { return m_fCurrentScale; }

    /// Up to the first line feed of the first `iLength` bytes (all of a terminated text when
    /// negative); reads nothing beyond them.
    int getStringWidth(const char* pszText, int iLength) const;
    /// The widest line.
    int getStringWidthMultiline(const std::string& strText) const;
    /// Byte offset of the first character of the first line not counted at pixel `x`.
    int getCharPos(const char* pszText, int x, eRounding eRound) const;
    int getCharHeight() const;
    int getHorizontalAlignmentOffset(const char* pszText, eAlignment eAlign, int iWidth) const;

    /// Pen at `x`, baseline at `y`, origin-relative; clipped to the clip and the picture.
    void renderChar(Picture& rPicture, int x, int y, const DETAIL::FTCharBitmap& glyph,
                    std::uint32_t uColour) const;
    /// Lines clipped to `rect` (and the picture's clip); the text need not be terminated.
    void renderTextMultiline(Picture& rPicture, const Vel::GP::Rect& rect,
                             const Vel::GP::CharSequence<char>& text, std::uint32_t uColour,
                             eAlignment eAlign, int iLineSpacing) const;

    /// A 26.6 advance in whole pixels, ties to the even integer.
    static int roundAdvance(std::int32_t iAdvance);

    /// The current scale's cache; null when there is none.
    DETAIL::FTRenderCache* getRenderCache() const;
    std::size_t getRenderCacheCount() const { return m_mapRenderCaches.size(); }

private:
    bool allocateFont(const CreateData& data, std::vector<unsigned char> collBytes);

    DETAIL::FontEngineImpl* m_pEngine = nullptr;
    mutable std::map<float, std::shared_ptr<DETAIL::FTRenderCache>> m_mapRenderCaches;
    std::int32_t m_iResourceId = 0;
    std::string m_strName;
    std::int32_t m_iPixelSize = 0;
    mutable float m_fCurrentScale = 1.0f;
    bool m_bUnderline = false;
    bool m_bHinting = false;
};

} // namespace Vel::UIA
