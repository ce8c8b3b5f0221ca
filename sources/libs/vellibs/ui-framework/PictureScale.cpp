// Scaled copies of pictures: nearest-neighbour and bilinear resampling.
#include "ui-framework/Picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Vel::UIA
{

namespace
{

/// round(x · (s − 1) ÷ (d − 1)), halves away from zero, the divisor at least 1, in integers.
std::uint64_t nearestIndex(std::uint64_t x, std::uint64_t uSource, std::uint64_t uDest)
{
    // At least 1, so a destination of one pixel divides by 2 and not by zero; its only index, 0,
    // then maps to source index 0.
    const std::uint64_t uDivisor = std::max<std::uint64_t>(uDest, 2) - 1;
    // Rounding n ÷ D is done as (2n + D) ÷ 2D. From 4 pixels to 3, x = 1 stands at 1.5 and gives
    // (6 + 2) ÷ 4 = 2, and x = 2 gives (12 + 2) ÷ 4 = 3, the last source pixel. `uSource` must be
    // at least 1, or the unsigned subtraction wraps.
    return (2 * x * (uSource - 1) + (uDest - 1)) / (2 * uDivisor);
}

/// Pixel centres onto pixel centres, clamped at the edges; each channel separately.
void resizeBilinear(const std::uint32_t* pSource, int iSourceWidth, int iSourceHeight,
                    std::uint32_t* pDest, int iDestWidth, int iDestHeight)
{
    const float fScaleX = float(iSourceWidth) / float(iDestWidth);
    const float fScaleY = float(iSourceHeight) / float(iDestHeight);
    for (int y = 0; y < iDestHeight; ++y)
    {
        // The half-pixel offsets line up centres instead of corners. From 2 rows to 4 the scale is
        // 0.5: y = 0 gives −0.25, clamped to 0; y = 1 gives 0.25, a quarter of the way to row 1; y
        // = 3 gives 1.25, clamped to 1.
        const float fy = std::clamp((y + 0.5f) * fScaleY - 0.5f, 0.0f, float(iSourceHeight - 1));
        // Truncation serves as floor because the clamp has ruled out negative values.
        const int y0 = static_cast<int>(fy);
        // On the last source row y1 falls back to y0, which keeps the read inside the buffer.
        const int y1 = std::min(y0 + 1, iSourceHeight - 1);
        const float wy = fy - float(y0);
        for (int x = 0; x < iDestWidth; ++x)
        {
            const float fx = std::clamp((x + 0.5f) * fScaleX - 0.5f, 0.0f, float(iSourceWidth - 1));
            const int x0 = static_cast<int>(fx);
            const int x1 = std::min(x0 + 1, iSourceWidth - 1);
            const float wx = fx - float(x0);
            const std::uint32_t p00 = pSource[std::size_t(y0) * iSourceWidth + x0];
            const std::uint32_t p01 = pSource[std::size_t(y0) * iSourceWidth + x1];
            const std::uint32_t p10 = pSource[std::size_t(y1) * iSourceWidth + x0];
            const std::uint32_t p11 = pSource[std::size_t(y1) * iSourceWidth + x1];
            std::uint32_t uResult = 0;
            for (unsigned uShift : {24u, 16u, 8u, 0u})
            {
                const auto c = [uShift](std::uint32_t p) { return float((p >> uShift) & 0xFF); };
                const float top = c(p00) + (c(p01) - c(p00)) * wx;
                const float bottom = c(p10) + (c(p11) - c(p10)) * wx;
                const float v = top + (bottom - top) * wy;
                // The clamp keeps a float error from leaving the 0 to 255 range and spilling into
                // the neighbouring channel's bits.
                uResult |= std::uint32_t(std::lround(std::clamp(v, 0.0f, 255.0f))) << uShift;
            }
            pDest[std::size_t(y) * iDestWidth + x] = uResult;
        }
    }
}

} // namespace

void resize_via_gil_nearest(const std::uint8_t* pSource, std::uint64_t uSourceWidth,
                            std::uint64_t uSourceHeight, std::uint8_t* pDest,
                            std::uint64_t uDestWidth, std::uint64_t uDestHeight)
{
    // `nearestIndex` subtracts 1 from the source size, so an empty source must leave here, with
    // the destination untouched.
    if (uSourceWidth == 0 || uSourceHeight == 0)
        return;
    // Byte offsets of the source columns are the same for every row, so the division is done once
    // per column and not once per pixel.
    std::vector<std::uint64_t> collColumns(uDestWidth);
    for (std::uint64_t x = 0; x < uDestWidth; ++x)
        collColumns[x] = nearestIndex(x, uSourceWidth, uDestWidth) * 4;
    for (std::uint64_t y = 0; y < uDestHeight; ++y)
    {
        const std::uint8_t* pRow =
            pSource + nearestIndex(y, uSourceHeight, uDestHeight) * uSourceWidth * 4;
        std::uint8_t* pOut = pDest + y * uDestWidth * 4;
        // A row that maps to the same source row as the one before is a copy of it.
        if (y > 0 && nearestIndex(y - 1, uSourceHeight, uDestHeight) ==
                         nearestIndex(y, uSourceHeight, uDestHeight))
        {
            // From 2 rows to 4 the source rows are 0, 0, 1, 1, so rows 1 and 3 are copied from the
            // output just above them.
            std::memcpy(pOut, pOut - uDestWidth * 4, uDestWidth * 4);
            continue;
        }
        for (std::uint64_t x = 0; x < uDestWidth; ++x)
            std::memcpy(pOut + x * 4, pRow + collColumns[x], 4);
    }
}

// The attributes are copied before the size is decided, so a clone that ends up without pixels
// still carries them. The result is never null.
std::unique_ptr<Picture> Picture::cloneAndScale(float fScale, Sampling eSampling) const
{
    auto pClone = std::make_unique<Picture>();
    pClone->setAlphaChannel(m_bHasAlpha);
    pClone->setAnimationOrientation(static_cast<eOrientation>(m_uOrientation));
    pClone->setNumAnimations(m_uNumAnimations);
    pClone->m_uResizable = m_uResizable;
    pClone->setFixedTop(static_cast<int>(std::lroundf(float(m_iFixedTop) * fScale)));
    pClone->setFixedBottom(static_cast<int>(std::lroundf(float(m_iFixedBottom) * fScale)));
    pClone->setFixedLeft(static_cast<int>(std::lroundf(float(m_iFixedLeft) * fScale)));
    pClone->setFixedRight(static_cast<int>(std::lroundf(float(m_iFixedRight) * fScale)));
    // An infinite or NaN scale gives 0 here and so ends in the clone without pixels.
    const long iWidth = std::isfinite(fScale) ? std::lroundf(float(m_iWidth) * fScale) : 0;
    const long iHeight = std::isfinite(fScale) ? std::lroundf(float(m_iHeight) * fScale) : 0;
    // A 0 × 0 clone keeps no buffer; sizes out of range make one too.
    if (iWidth <= 0 || iHeight <= 0 || iWidth > kMaxReadSide * 8 || iHeight > kMaxReadSide * 8 ||
        !m_pData || !pClone->setSize(int(iWidth), int(iHeight), true))
        return pClone;
    if (eSampling == eSamplingNearest)
        resize_via_gil_nearest(reinterpret_cast<const std::uint8_t*>(m_pData),
                               std::uint64_t(m_iWidth), std::uint64_t(m_iHeight),
                               reinterpret_cast<std::uint8_t*>(pClone->m_pData),
                               std::uint64_t(iWidth), std::uint64_t(iHeight));
    else
        resizeBilinear(m_pData, m_iWidth, m_iHeight, pClone->m_pData, int(iWidth), int(iHeight));
    return pClone;
}

} // namespace Vel::UIA
