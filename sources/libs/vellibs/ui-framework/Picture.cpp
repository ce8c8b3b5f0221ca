// Picture buffer, origin and clip, fills and runs, and the empty-area flags.
#include "ui-framework/Picture.h"

#include "gp/Saturate.h"
#include "ui-framework/PictureSCALAR.h"
#include "ui-framework/PictureSIMD.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>

namespace Vel::UIA
{

using Vel::GP::Point;
using Vel::GP::Rect;
using Vel::GP::saturate;

namespace
{

/// (x, y, w, h) as a rectangle whose far edges do not wrap around.
Rect rectOf(int x, int y, int iWidth, int iHeight)
{
    // Summed in 64 bits first: x = 2147483640 with width 100 gives a right edge of 2147483647, not
    // a negative one.
    return {x, y, saturate(std::int64_t{x} + iWidth), saturate(std::int64_t{y} + iHeight)};
}

/// A drawing colour into a run of consecutive pixels, alpha 0 skipped.
void drawRun(std::uint32_t* pPixels, std::size_t uCount, std::uint32_t uColour, bool bLegacy)
{
    const std::uint32_t a = PictureSCALAR::alphaOf(uColour);
    if (a == 0)
        return;
    if (a == 255)
    {
        PictureSIMD::fillRun(pPixels, uCount, uColour);
        return;
    }
    // The blend gets the colour channels already multiplied by alpha and the destination's weight
    // out of 256: alpha 128 and red 200 pass 128 and 25600.
    PictureSCALAR::fillLineTransparentImpl(
        pPixels, uCount, 256 - a, PictureSCALAR::channelOf(uColour, 16) * a,
        PictureSCALAR::channelOf(uColour, 8) * a, PictureSCALAR::channelOf(uColour, 0) * a, uColour,
        bLegacy);
}

} // namespace

Picture::Picture() = default;

Picture::~Picture() = default;

// On a refused size the old dimensions, origin and clip stay. On success origin and clip start
// afresh, since both were relative to the old size; the pixels are not cleared.
bool Picture::setSize(int iWidth, int iHeight, bool bForce)
{
    if (!reallocData(iWidth, iHeight, bForce))
        return false;
    m_iWidth = iWidth;
    m_iHeight = iHeight;
    m_origin = {};
    resetClipRect();
    return true;
}

bool Picture::reallocData(int iWidth, int iHeight, bool bForce)
{
    if (iWidth < 0 || iHeight < 0)
        return false;
    // 64-bit arithmetic holds the product of any two non-negative ints times 4, so the limit check
    // below sees the true size. 100 by 50 needs 20000 bytes plus the offset.
    const std::uint64_t uNeeded =
        std::uint64_t(iWidth) * std::uint64_t(iHeight) * 4 + m_uDataOffset;
    if (uNeeded > std::numeric_limits<std::uint32_t>::max())
        return false;
    if (uNeeded == m_uCapacity)
    {
        // Equal sizes do not prove that a buffer exists; failing here avoids deriving m_pData from
        // null.
        if (!m_pBuffer)
        {
            m_uCapacity = 0;
            return false;
        }
    }
    else if (uNeeded > m_uCapacity || bForce)
    {
        // The old buffer goes before the new one is requested, so both never exist together. The
        // fields are zeroed first so that a throwing allocation leaves a consistent empty picture.
        m_pBuffer.reset();
        m_pData = nullptr;
        m_iWidth = 0;
        m_iHeight = 0;
        m_uCapacity = 0;
        // A need of zero gets here only by a forced shrink; 16 bytes keep the buffer pointer
        // non-null.
        const std::uint32_t uSize = uNeeded == 0 ? 16 : static_cast<std::uint32_t>(uNeeded);
        m_pBuffer = std::make_unique_for_overwrite<std::uint8_t[]>(uSize);
        m_uCapacity = uSize;
    }
    m_pData = reinterpret_cast<std::uint32_t*>(m_pBuffer.get() + m_uDataOffset);
    return true;
}

// The whole picture in drawing coordinates: 100 by 50 with origin (10, 5) gives left -10, top -5,
// right 90, bottom 45.
Rect Picture::getExtent() const
{
    return {-m_origin.x, -m_origin.y, saturate(std::int64_t{m_iWidth} - m_origin.x),
            saturate(std::int64_t{m_iHeight} - m_origin.y)};
}

Rect Picture::getDrawBounds() const
{
    return m_bClipActive ? m_clipRect.intersection(getExtent()) : getExtent();
}

// The clip is kept within the picture and at non-negative coordinates. With the extent -10 to 90,
// a clip from -20 to 30 becomes 0 to 30.
void Picture::setClipRect(const Rect& rect)
{
    Rect extent = getExtent();
    extent.left = std::max(extent.left, 0);
    extent.top = std::max(extent.top, 0);
    // Without overlap the clip becomes a default rectangle but stays active, unlike resetClipRect,
    // which lifts the restriction.
    m_clipRect = extent.overlaps(rect) ? extent.intersection(rect) : Rect{};
    m_bClipActive = true;
}

void Picture::resetClipRect()
{
    m_bClipActive = false;
    m_clipRect = {0, 0, m_iWidth, m_iHeight};
}

void Picture::setOrigin(const Point& origin)
{
    if (!m_bClipActive)
    {
        m_origin = origin;
        return;
    }
    // The clip moves against the origin to stay on the same pixels: when the origin's x goes from
    // 10 to 15, a left edge of 20 becomes 15.
    Rect clip = m_clipRect.movedBy(saturate(std::int64_t{m_origin.x} - origin.x),
                                   saturate(std::int64_t{m_origin.y} - origin.y));
    // Set before setClipRect, which trims against the extent of the new origin. What it trims off
    // does not return when the origin moves back; restoreClipState is the way to undo.
    m_origin = origin;
    setClipRect(clip);
}

// Restores the three fields unchecked, so the state should come from this picture at its current
// size.
void Picture::restoreClipState(const tClipState& state)
{
    m_bClipActive = state.bActive;
    m_clipRect = state.clip;
    m_origin = state.origin;
}

// Frames lie side by side and the remainder is dropped: width 100 with 3 frames gives 33. The
// 64-bit divisor keeps the division signed.
int Picture::getAnimationWidth() const
{
    return isHorizontalAnimation() ? static_cast<int>(m_iWidth / std::int64_t{getFrameCount()})
                                   : m_iWidth;
}

int Picture::getAnimationHeight() const
{
    return isHorizontalAnimation() ? m_iHeight
                                   : static_cast<int>(m_iHeight / std::int64_t{getFrameCount()});
}

Point Picture::getAnimationOffset(unsigned uFrame) const
{
    const std::uint32_t uFrames = getFrameCount();
    if (uFrames < 2)
        return {};
    // Too large a frame number gives the last frame: 4 frames of width 25 and frame 7 give index
    // 3, offset 75.
    const std::int64_t iIndex = std::min<std::uint32_t>(uFrame, uFrames - 1);
    if (isHorizontalAnimation())
        return {static_cast<std::int32_t>(iIndex * getAnimationWidth()), 0};
    return {0, static_cast<std::int32_t>(iIndex * getAnimationHeight())};
}

// Covers the whole buffer regardless of origin and clip; rowStart(m_iHeight) is its pixel count.
// The colour skips drawRun, so alpha 0 is written too.
void Picture::clear(std::uint32_t uColour)
{
    if (m_pData)
        PictureSIMD::fillRun(m_pData, rowStart(m_iHeight), uColour);
}

// The clip is not consulted, and the range is checked only by the assertion; the caller keeps the
// point inside the extent.
void Picture::setPixelUC(int x, int y, std::uint32_t uColour)
{
    assert(getExtent().contains(Point{x, y}));
    std::uint32_t* pPixel = pixelAt(x, y);
    *pPixel = PictureSCALAR::drawColour(uColour, *pPixel, m_bLegacyCompositing);
}

void Picture::drawLineHUC(int x, int y, int iLength, std::uint32_t uColour)
{
    if (iLength <= 0)
        return;
    drawRun(pixelAt(x, y), static_cast<std::size_t>(iLength), uColour, m_bLegacyCompositing);
}

void Picture::drawLineVUC(int x, int y, int iLength, std::uint32_t uColour)
{
    if (iLength <= 0 || PictureSCALAR::alphaOf(uColour) == 0)
        return;
    std::uint32_t* pPixel = pixelAt(x, y);
    // Rows follow each other without padding, so adding the width in pixels reaches the same
    // column one row down.
    for (int i = 0; i < iLength; ++i, pPixel += m_iWidth)
        *pPixel = PictureSCALAR::drawColour(uColour, *pPixel, m_bLegacyCompositing);
}

// Clips the line as a rectangle one pixel high, then uses the unchecked variant: x = -5 with
// length 20 in bounds starting at 0 draws 0 to 14.
void Picture::drawLineH(int x, int y, int iLength, std::uint32_t uColour)
{
    if (iLength <= 0)
        return;
    const Rect part = rectOf(x, y, iLength, 1).intersection(getDrawBounds());
    if (!part.isEmpty())
        drawLineHUC(part.left, part.top, part.width(), uColour);
}

void Picture::drawLineV(int x, int y, int iLength, std::uint32_t uColour)
{
    if (iLength <= 0)
        return;
    const Rect part = rectOf(x, y, 1, iLength).intersection(getDrawBounds());
    if (!part.isEmpty())
        drawLineVUC(part.left, part.top, part.height(), uColour);
}

void Picture::drawRectangle(int x, int y, int iWidth, int iHeight, std::uint32_t uColour)
{
    if (iWidth <= 0 || iHeight <= 0)
        return;
    drawLineH(x, y, iWidth, uColour);
    // At height 1 the bottom row is the top row; drawing it again would blend a translucent colour
    // twice.
    if (iHeight >= 2)
        drawLineH(x, saturate(std::int64_t{y} + iHeight - 1), iWidth, uColour);
    if (iHeight >= 3)
    {
        // The sides leave out the first and last rows, already blended above: height 5 covers y +
        // 1 to y + 3.
        drawLineV(x, y + 1, iHeight - 2, uColour);
        drawLineV(saturate(std::int64_t{x} + iWidth - 1), y + 1, iHeight - 2, uColour);
    }
}

void Picture::fillAreaUC(int x, int y, int iWidth, int iHeight, std::uint32_t uColour)
{
    if (iWidth <= 0 || iHeight <= 0 || PictureSCALAR::alphaOf(uColour) == 0)
        return;
    assert(getExtent().contains(rectOf(x, y, iWidth, iHeight)));
    // Full-width rows are contiguous in memory, so 20 rows of 100 pixels go out as one run of
    // 2000.
    if (iHeight < 2 || iWidth == m_iWidth)
    {
        drawRun(pixelAt(x, y), std::size_t(iWidth) * std::size_t(iHeight), uColour,
                m_bLegacyCompositing);
        return;
    }
    for (int iRow = 0; iRow < iHeight; ++iRow)
        drawRun(pixelAt(x, y + iRow), std::size_t(iWidth), uColour, m_bLegacyCompositing);
}

void Picture::fillArea(int x, int y, int iWidth, int iHeight, std::uint32_t uColour)
{
    if (iWidth <= 0 || iHeight <= 0)
        return;
    const Rect part = rectOf(x, y, iWidth, iHeight).intersection(getDrawBounds());
    if (!part.isEmpty())
        fillAreaUC(part.left, part.top, part.width(), part.height(), uColour);
}

// Limited by the extent only, not by the clip, and stores the colour as it is instead of blending,
// so it can also make an area transparent.
void Picture::setAreaColor(const Rect& rect, std::uint32_t uColour)
{
    const Rect part = rect.intersection(getExtent());
    if (part.isEmpty())
        return;
    for (int iRow = part.top; iRow < part.bottom; ++iRow)
        PictureSIMD::fillRun(pixelAt(part.left, iRow), std::size_t(part.width()), uColour);
}

void Picture::invertArea(int x, int y, int iWidth, int iHeight)
{
    if (iWidth <= 0 || iHeight <= 0)
        return;
    const Rect part = rectOf(x, y, iWidth, iHeight).intersection(getDrawBounds());
    if (part.isEmpty())
        return;
    for (int iRow = part.top; iRow < part.bottom; ++iRow)
        PictureSIMD::invertRun(pixelAt(part.left, iRow), std::size_t(part.width()));
}

// The target position is relative to this picture's origin, but the source position counts from
// the source's top left pixel and ignores its origin. Clipping is the caller's task.
void Picture::copyAreaUC(int x, int y, int iWidth, int iHeight, const Picture& source, int iSourceX,
                         int iSourceY)
{
    if (iWidth <= 0 || iHeight <= 0)
        return;
    assert(getExtent().contains(rectOf(x, y, iWidth, iHeight)));
    assert((Rect{0, 0, source.m_iWidth, source.m_iHeight}.contains(
        rectOf(iSourceX, iSourceY, iWidth, iHeight))));
    // One picture in legacy mode is enough to select the legacy blend for the whole copy.
    const bool bLegacy = m_bLegacyCompositing || source.m_bLegacyCompositing;
    for (int iRow = 0; iRow < iHeight; ++iRow)
    {
        std::uint32_t* pDest = pixelAt(x, y + iRow);
        const std::uint32_t* pSource = source.m_pData + source.rowStart(iSourceY + iRow) + iSourceX;
        if (!source.m_bHasAlpha)
            std::memmove(pDest, pSource, std::size_t(iWidth) * 4);
        else if (!bLegacy)
            PictureSIMD::overPixelsRun(pDest, pSource, std::size_t(iWidth));
        else
        {
            for (int i = 0; i < iWidth; ++i)
            {
                const std::uint32_t a = PictureSCALAR::alphaOf(pSource[i]);
                if (a == 255)
                    pDest[i] = pSource[i];
                else if (a != 0)
                    pDest[i] = PictureSCALAR::legacyCopy(pSource[i], pDest[i]);
            }
        }
    }
}

// An axis that is not resizable keeps borders of 0, so its centre spans the whole frame. Frame
// width 30 with borders 8 and 10 leaves 12; borders larger than the frame give a negative centre,
// which callers must check.
PICTURE_DETAIL::tSliceBorders PICTURE_DETAIL::getSliceBorders(const Picture& picture)
{
    tSliceBorders borders;
    if (picture.isHorzResizable())
    {
        borders.iLeft = std::max(picture.getFixedLeft(), 0);
        borders.iRight = std::max(picture.getFixedRight(), 0);
    }
    if (picture.isVertResizable())
    {
        borders.iTop = std::max(picture.getFixedTop(), 0);
        borders.iBottom = std::max(picture.getFixedBottom(), 0);
    }
    borders.iCentreWidth =
        saturate(std::int64_t{picture.getAnimationWidth()} - borders.iLeft - borders.iRight);
    borders.iCentreHeight =
        saturate(std::int64_t{picture.getAnimationHeight()} - borders.iTop - borders.iBottom);
    return borders;
}

// Records for each frame which of its nine slices are fully transparent. The list stays empty when
// there is nothing to test. The drawing methods do not refresh it, so call this again after
// changing pixels.
void Picture::initEmptyAreaFlags()
{
    m_collEmptyAreaFlags.clear();
    if (!m_pData || m_uResizable == 0 || !m_bHasAlpha)
        return;
    const PICTURE_DETAIL::tSliceBorders b = PICTURE_DETAIL::getSliceBorders(*this);
    if (b.iCentreWidth < 1 || b.iCentreHeight < 1)
        return;
    const int iFrameWidth = getAnimationWidth();
    const int iFrameHeight = getAnimationHeight();
    // Exclusive column ends: borders 8 and 10 in a frame of 30 give 8, 20 and 30.
    const int collPartEnds[3] = {b.iLeft, b.iLeft + b.iCentreWidth, iFrameWidth};
    const std::uint32_t uFrames = getFrameCount();
    // 511 sets all nine bits: each slice counts as empty until a visible pixel clears its bit, so
    // a slice of zero width or height stays marked empty.
    m_collEmptyAreaFlags.assign(uFrames, 511);
    for (std::uint32_t uFrame = 0; uFrame < uFrames; ++uFrame)
    {
        std::uint32_t& rFlags = m_collEmptyAreaFlags[uFrame];
        const Point offset = getAnimationOffset(uFrame);
        for (int iRow = 0; iRow < iFrameHeight; ++iRow)
        {
            const int iBand = iRow < b.iTop ? 0 : iRow < iFrameHeight - b.iBottom ? 1 : 2;
            // Once all three slices of this band are known to be non-empty, its remaining rows
            // cannot change anything.
            if (((rFlags >> (3 * iBand)) & 7) == 0)
                continue;
            const std::uint32_t* pRow = m_pData + rowStart(offset.y + iRow) + offset.x;
            int iColumn = 0;
            for (int iPart = 0; iPart < 3; ++iPart)
            {
                // Bits run row by row through the grid: middle band, right part is bit 5, value
                // 32.
                const std::uint32_t uBit = 1u << (3 * iBand + iPart);
                const int iEnd = collPartEnds[iPart];
                if (rFlags & uBit)
                {
                    for (int i = iColumn; i < iEnd; ++i)
                    {
                        // Above 0x00FFFFFF means the alpha byte is not zero; colour under alpha 0
                        // still counts as empty.
                        if (pRow[i] > 0x00FFFFFF)
                        {
                            rFlags &= ~uBit;
                            break;
                        }
                    }
                }
                // Advances even when the part was skipped or left early, so the next part starts
                // at its own first column.
                iColumn = iEnd;
            }
        }
    }
}

} // namespace Vel::UIA
