// Drawing text into a picture.
#include "ui-framework/Font.h"
#include "ui-framework/FontLineWalk.h"
#include "ui-framework/Picture.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Vel::UIA
{

// Draws text by blending glyph coverage into the pixels of a picture. renderTextMultiline narrows
// the clip, finds the first baseline from the alignment and walks the lines, handing each glyph to
// renderChar at the current pen position. The pen moves by the same rounded advances that
// measureLine adds up, so aligned lines end where the measurement says. renderChar draws the
// underline piece first, so that the glyph blends over it, and tests each pixel against the draw
// bounds itself.
void Font::renderChar(Picture& rPicture, int x, int y, const DETAIL::FTCharBitmap& glyph,
                      std::uint32_t uColour) const
{
    if (m_bUnderline)
    {
        if (const DETAIL::FTRenderCache* pCache = getRenderCache())
            rPicture.fillArea(x, y - pCache->getUnderlinePosition(), roundAdvance(glyph.iAdvance),
                              pCache->getUnderlineThickness(), uColour);
    }

    // Clip and picture both: with clipping off the stored rectangle would let an origin
    // carry the glyph outside the picture.
    const Vel::GP::Rect bounds = rPicture.getDrawBounds();
    // The colour is laid out as alpha, red, green, blue from the top byte down.
    const std::uint32_t uAlpha = uColour >> 24;
    const std::uint32_t uRed = uColour >> 16 & 0xFF;
    const std::uint32_t uGreen = uColour >> 8 & 0xFF;
    const std::uint32_t uBlue = uColour & 0xFF;
    for (std::uint32_t r = 0; r < glyph.uRows; ++r)
    {
        // Rows grow downwards and iTop counts up from the baseline: with y = 20 and iTop = 9 the
        // first row is 11. The 64-bit sum keeps extreme positions from overflowing before the
        // bounds test.
        const std::int64_t iRow = std::int64_t{y} - glyph.iTop + r;
        if (iRow < bounds.top || iRow >= bounds.bottom)
            continue;
        const std::uint8_t* pCoverage =
            glyph.collCoverage.data() + std::size_t{r} * static_cast<std::size_t>(glyph.iPitch);
        for (std::uint32_t i = 0; i < glyph.uWidth; ++i)
        {
            const std::int64_t iColumn = std::int64_t{x} + glyph.iLeft + i;
            if (iColumn < bounds.left || iColumn >= bounds.right)
                continue;
            // Coverage times alpha is at most 255 * 255. Products below 255 would divide to 0 and
            // change nothing, so they are skipped early.
            std::uint32_t t = pCoverage[i] * uAlpha;
            if (t < 255)
                continue;
            t /= 255;
            std::uint32_t* pPixel = rPicture.pixelAt(int(iColumn), int(iRow));
            const std::uint32_t uPixel = *pPixel;
            // The weights add up to 256, so a channel stays within its byte and cannot spill into
            // its neighbour. With t = 128, old 100 and new 200 give 150.
            const auto blend = [t](std::uint32_t uOld, std::uint32_t uNew)
            { return (uOld * (256 - t) + uNew * t) / 256; };
            // Alpha adds up and stops at 255; a sum of 300 would otherwise wrap to 44 in the top
            // byte.
            const std::uint32_t uNewAlpha = std::min<std::uint32_t>((uPixel >> 24) + t, 255);
            *pPixel = uNewAlpha << 24 | blend(uPixel >> 16 & 0xFF, uRed) << 16 |
                      blend(uPixel >> 8 & 0xFF, uGreen) << 8 | blend(uPixel & 0xFF, uBlue);
        }
    }
}

void Font::renderTextMultiline(Picture& rPicture, const Vel::GP::Rect& rect,
                               const Vel::GP::CharSequence<char>& text, std::uint32_t uColour,
                               eAlignment eAlign, int iLineSpacing) const
{
    DETAIL::FTRenderCache* pCache = getRenderCache();
    if (!pCache || text.size() == 0 || text[0] == '\0' || rect.isEmpty())
        return;

    const Picture::tClipState saved = rPicture.getClipState();
    // The clip can only shrink to what was already allowed. It must be put back at the end, so a
    // return added below here has to restore it too.
    rPicture.setClipRect(rPicture.isClipActive() ? rPicture.getClipRect().intersection(rect)
                                                 : rect);

    // The walks need a terminator the sequence may not have.
    const std::string strText(text.data(), text.size());
    const std::int64_t iFeeds = std::count(strText.begin(), strText.end(), '\n');
    const std::int64_t iLineHeight = pCache->getLineHeight();
    const std::int64_t iPitch = iLineHeight + iLineSpacing;
    // One feed makes two lines: with line height 12 and spacing 2 that is 2 * 12 + 2 = 26, and the
    // pitch is 14.
    const std::int64_t iHeight = (iFeeds + 1) * iLineHeight + iFeeds * iLineSpacing;
    std::int64_t iBaseline;
    // Bottom wins over top when both bits are set. When centred, text of height 26 in a rectangle
    // of 20 starts 3 pixels above it, so it overhangs evenly.
    if ((eAlign & eAlignBottom) != 0)
        iBaseline = rect.bottom - iHeight + pCache->getAscent();
    else if ((eAlign & eAlignTop) != 0)
        iBaseline = rect.top + pCache->getAscent();
    else
        iBaseline = rect.top + pCache->getAscent() + (rect.height() - iHeight) / 2;

    std::size_t uLine = 0;
    // Each pass moves past one line feed, so the loop ends even when a negative spacing keeps the
    // baseline from going down.
    while (iBaseline <= rect.bottom)
    {
        const char* pszLine = strText.c_str() + uLine;
        // Lines well above the rectangle are neither measured nor drawn, but the baseline still
        // moves on past them.
        if (iBaseline + iLineHeight >= rect.top)
        {
            int iPen = rect.left;
            if ((eAlign & eAlignLeft) == 0)
            {
                const int iSum = DETAIL::measureLine(*pCache, pszLine, rect.width());
                if (iSum < rect.width())
                {
                    const int d = rect.width() - iSum;
                    iPen += (eAlign & eAlignRight) != 0 ? d : (d + 1) / 2;
                }
            }
            const int y = static_cast<int>(iBaseline);
            DETAIL::walkLine(*pCache, pszLine,
                             [&](const char*, const char*, int, const char32_t* pCodepoints)
                             {
                                 for (const char32_t* pCp = pCodepoints; *pCp != 0; ++pCp)
                                 {
                                     if (iPen >= rect.right)
                                         return false;
                                     // A code point without a glyph leaves the pen in place, just
                                     // as walkLine adds nothing for it; otherwise drawn and
                                     // measured widths would differ.
                                     if (const auto* pGlyph = pCache->getCharBitmap(*pCp))
                                     {
                                         renderChar(rPicture, iPen, y, *pGlyph, uColour);
                                         iPen += roundAdvance(pGlyph->iAdvance);
                                     }
                                 }
                                 return true;
                             });
        }
        const std::size_t uFeed = strText.find('\n', uLine);
        if (uFeed == std::string::npos)
            break;
        uLine = uFeed + 1;
        iBaseline += iPitch;
    }
    rPicture.restoreClipState(saved);
}

} // namespace Vel::UIA
