// Compositing: clipping both sides, anchored tiling, frames and the nine-slice.
#include "ui-framework/PictureCombiner.h"

#include "ui-framework/PictureSIMD.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Vel::UIA
{

using Vel::GP::Point;
using Vel::GP::Rect;

namespace
{

// Clamps instead of wrapping. Callers add 32-bit coordinates in 64 bits and come back through
// here, so a sum past the range stays at the limit and keeps its sign.
std::int32_t saturate(std::int64_t iValue)
{
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(iValue, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
}

// Takes a position and a size but stores edges. Near the limit the rectangle gets smaller: x =
// 2147483000 with width 1000 gives a right edge of 2147483647, so a width of 647.
Rect rectOf(std::int64_t x, std::int64_t y, std::int64_t iWidth, std::int64_t iHeight)
{
    return {saturate(x), saturate(y), saturate(x + iWidth), saturate(y + iHeight)};
}

} // namespace

namespace PictureCombinerFunctors
{

// `copyAreaUC` checks nothing, so both rectangles must already be cut to their pictures;
// `transferInside` does that before calling any functor.
void CopySource::transfer(Picture& rDest, const Rect& target, const Picture& source,
                          const Point& sourcePoint) const
{
    rDest.copyAreaUC(target.left, target.top, target.width(), target.height(), source,
                     sourcePoint.x, sourcePoint.y);
}

// `target` is relative to the destination's origin, which `pixelAt` adds, while `sourcePoint`
// counts raw source pixels. Neither accessor checks bounds, so this relies on the cuts made in
// `transferInside`.
void BlendUsingAlpha::combineArea(Picture& rDest, const Rect& target, const Picture& source,
                                  const Point& sourcePoint)
{
    for (int iRow = 0; iRow < target.height(); ++iRow)
        PictureSIMD::blendRun(rDest.pixelAt(target.left, target.top + iRow),
                              source.rawPixelAt(sourcePoint.x, sourcePoint.y + iRow),
                              std::size_t(target.width()));
}

// Unlike the blend, this needs the functor object itself for its dye colour, so the combiner has
// to be built with the constructor that takes a functor.
void DyeUsingAlphaMask::combineArea(Picture& rDest, const Rect& target, const Picture& source,
                                    const Point& sourcePoint) const
{
    for (int iRow = 0; iRow < target.height(); ++iRow)
        PictureSIMD::dyeRun(rDest.pixelAt(target.left, target.top + iRow),
                            source.rawPixelAt(sourcePoint.x, sourcePoint.y + iRow),
                            std::size_t(target.width()), m_uDyeColour);
}

} // namespace PictureCombinerFunctors

// Expects `target` to lie inside the destination's draw bounds already and only ever shrinks it.
// With target.left 10, width 20 and iSourceX -5, the source part is columns 0 to 15, so the target
// becomes left 15, width 15.
template <typename F>
void PictureCombiner<F>::transferInside(Rect target, const Picture& source, std::int64_t iSourceX,
                                        std::int64_t iSourceY)
{
    const Rect inSource = rectOf(iSourceX, iSourceY, target.width(), target.height())
                              .intersection({0, 0, source.getWidth(), source.getHeight()});
    if (inSource.isEmpty())
        return;
    // The target moves by as much as the source lost on its left and top, which keeps each
    // remaining source pixel on the destination pixel it had before the cut.
    target = rectOf(target.left + (inSource.left - iSourceX),
                    target.top + (inSource.top - iSourceY), inSource.width(), inSource.height());
    if (target.isEmpty())
        return;
    m_rFunctor.transfer(m_rDest, target, source, inSource.topLeft());
}

template <typename F>
void PictureCombiner<F>::combine(int x, int y, int iWidth, int iHeight, const Picture& source,
                                 int iSourceX, int iSourceY)
{
    if (iWidth <= 0 || iHeight <= 0)
        return;
    const Rect target = rectOf(x, y, iWidth, iHeight).intersection(m_rDest.getDrawBounds());
    if (target.isEmpty())
        return;
    // What clipping removed on the left and top is skipped in the source too: x = -3 against a
    // bound of 0 starts reading at iSourceX + 3.
    transferInside(target, source, std::int64_t{iSourceX} + (target.left - std::int64_t{x}),
                   std::int64_t{iSourceY} + (target.top - std::int64_t{y}));
}

template <typename F>
void PictureCombiner<F>::combineAndRepeatSource(int x, int y, int iWidth, int iHeight,
                                                const Picture& source, int iSourceX, int iSourceY,
                                                int iTileWidth, int iTileHeight)
{
    if (iWidth <= 0 || iHeight <= 0 || iTileWidth <= 0 || iTileHeight <= 0)
        return;
    const Rect visible = rectOf(x, y, iWidth, iHeight).intersection(m_rDest.getDrawBounds());
    if (visible.isEmpty())
        return;
    // `visible` lies inside the requested rectangle, so both differences are non-negative and the
    // remainder is the position within the first visible tile. With x = -25, tile width 10 and
    // visible.left 0, the skip is 5: the first column shows the tile's last 5 pixels and whole
    // tiles follow.
    const std::int64_t iSkipX = (visible.left - std::int64_t{x}) % iTileWidth;
    const std::int64_t iSkipY = (visible.top - std::int64_t{y}) % iTileHeight;
    const Rect tile = rectOf(iSourceX, iSourceY, iTileWidth, iTileHeight);
    // The strip is built with unchecked row copies, so the tile must lie wholly inside the source.
    // It also pays only when the tile repeats across; other cases go through the loops below,
    // where `transferInside` cuts each piece.
    if (iTileWidth < visible.width() &&
        Rect{0, 0, source.getWidth(), source.getHeight()}.contains(tile))
    {
        repeatThroughStrip(visible, source, tile, iSkipX, iSkipY);
        return;
    }
    std::int64_t iBandSourceY = iSourceY + iSkipY;
    std::int64_t iBandHeight = iTileHeight - iSkipY;
    for (std::int64_t iTop = visible.top; iTop < visible.bottom;)
    {
        const std::int64_t iRows = std::min<std::int64_t>(iBandHeight, visible.bottom - iTop);
        std::int64_t iColumnSourceX = iSourceX + iSkipX;
        std::int64_t iColumnWidth = iTileWidth - iSkipX;
        for (std::int64_t iLeft = visible.left; iLeft < visible.right;)
        {
            const std::int64_t iColumns =
                std::min<std::int64_t>(iColumnWidth, visible.right - iLeft);
            // A tile reaching outside the source draws only its inner part. The loop still
            // advances by the full column, so the gap remains and later tiles keep their
            // anchoring.
            transferInside(rectOf(iLeft, iTop, iColumns, iRows), source, iColumnSourceX,
                           iBandSourceY);
            iLeft += iColumns;
            // Only the first column may start inside a tile; from the second on, each starts at
            // the tile's left edge. The bands below do the same vertically.
            iColumnSourceX = iSourceX;
            iColumnWidth = iTileWidth;
        }
        iTop += iRows;
        iBandSourceY = iSourceY;
        iBandHeight = iTileHeight;
    }
}

template <typename F>
void PictureCombiner<F>::repeatThroughStrip(const Rect& visible, const Picture& source,
                                            const Rect& tile, std::int64_t iSkipX,
                                            std::int64_t iSkipY)
{
    // The tile's rows repeated across the visible width, starting where the anchored tiling
    // starts: one transfer per band instead of one per tile.
    Picture strip;
    // On failure nothing is drawn. The strip takes visible width times tile height pixels,
    // whatever the visible height.
    if (!strip.setSize(visible.width(), tile.height(), true))
        return;
    // The functors receive the strip in place of the source, so the settings that steer
    // compositing have to match. `copyAreaUC`, for one, picks plain row copies or blending by the
    // source's alpha.
    strip.setAlphaChannel(source.hasAlphaChannel());
    strip.setUseLegacyAlphaCompositing(source.getUseLegacyAlphaCompositing());
    const std::size_t uTileWidth = std::size_t(tile.width());
    for (int iRow = 0; iRow < tile.height(); ++iRow)
    {
        const std::uint32_t* pTileRow = source.rawPixelAt(tile.left, tile.top + iRow);
        std::uint32_t* pOut = strip.getData() + std::size_t(iRow) * std::size_t(visible.width());
        std::size_t uAt = 0;
        std::size_t uFrom = std::size_t(iSkipX);
        while (uAt < std::size_t(visible.width()))
        {
            // Tile width 10, skip 7 and visible width 25 give runs of 3, 10, 10 and 2 pixels. The
            // runs fill the whole row, which matters because `setSize` does not clear the pixels.
            const std::size_t uCount =
                std::min(uTileWidth - uFrom, std::size_t(visible.width()) - uAt);
            std::memcpy(pOut + uAt, pTileRow + uFrom, uCount * 4);
            uAt += uCount;
            uFrom = 0;
        }
    }
    // The strip holds the tile's rows from its top, so the vertical skip applies only here, to the
    // first band. Tile height 8, skip 3 and visible height 20 give bands of 5, 8 and 7 rows.
    std::int64_t iStripY = iSkipY;
    for (std::int64_t iTop = visible.top; iTop < visible.bottom;)
    {
        const std::int64_t iRows =
            std::min<std::int64_t>(tile.height() - iStripY, visible.bottom - iTop);
        transferInside(rectOf(visible.left, iTop, visible.width(), iRows), strip, 0, iStripY);
        iTop += iRows;
        iStripY = 0;
    }
}

template <typename F>
void PictureCombiner<F>::combineApplySourceAnimations(int x, int y, const Picture& source,
                                                      unsigned uFrame, const Rect* pSourceRect)
{
    Rect rect = pSourceRect ? *pSourceRect
                            : Rect{0, 0, source.getAnimationWidth(), source.getAnimationHeight()};
    if (source.getNumAnimations() >= 2)
    {
        const Point offset = source.getAnimationOffset(uFrame);
        // Moves the rectangle to the frame's place and keeps its size. It is not cut to the frame,
        // so a caller's `pSourceRect` must stay within the frame to keep neighbouring frames out.
        rect = rectOf(std::int64_t{rect.left} + offset.x, std::int64_t{rect.top} + offset.y,
                      std::int64_t{rect.right} - rect.left, std::int64_t{rect.bottom} - rect.top);
        if (rect.left >= source.getWidth() || rect.top >= source.getHeight())
            return;
    }
    combine(x, y, rect.width(), rect.height(), source, rect.left, rect.top);
}

// Chooses between three ways: a picture without resizable directions is drawn once at its own
// size, a full-size target gets a plain copy, and the rest is cut into nine areas. Paths that set
// the clip restore it before returning.
template <typename F>
void PictureCombiner<F>::combineStretchedApplySourceAnimation(const Rect& target,
                                                              const Picture& source,
                                                              unsigned uFrame, const Rect* pClip)
{
    const Picture::tClipState saved = m_rDest.getClipState();
    const Point frame = source.getAnimationOffset(uFrame);
    const int iFrameWidth = source.getAnimationWidth();
    const int iFrameHeight = source.getAnimationHeight();
    if (source.getResizableBits() == 0)
    {
        // Intersecting with the active clip means `pClip` can narrow the caller's clip but never
        // widen it.
        if (pClip)
            m_rDest.setClipRect(saved.bActive ? saved.clip.intersection(*pClip) : *pClip);
        combine(target.left, target.top, iFrameWidth, iFrameHeight, source, frame.x, frame.y);
        m_rDest.restoreClipState(saved);
        return;
    }
    const auto fullSize = [&](const Rect& r)
    { return r.width() == source.getWidth() && r.height() == source.getHeight(); };
    if (fullSize(target) && (!pClip || fullSize(*pClip)))
    {
        const Point at = pClip ? pClip->topLeft() : target.topLeft();
        combine(at.x, at.y, iFrameWidth, iFrameHeight, source, frame.x, frame.y);
        return;
    }
    const PICTURE_DETAIL::tSliceBorders b = PICTURE_DETAIL::getSliceBorders(source);
    // Without a centre there is nothing to repeat, and the corners are dropped as well. The clip
    // has not been changed yet, so no restore is needed.
    if (b.iCentreWidth < 1 || b.iCentreHeight < 1)
        return;
    const Rect clip = pClip ? *pClip : target;
    // Clipping to the target holds in borders larger than it. With target width 6 and both borders
    // 8, the right piece starts 2 pixels left of the target and is cut there.
    m_rDest.setClipRect(saved.bActive ? saved.clip.intersection(clip) : clip);

    const auto& collFlags = source.getEmptyAreaFlags();
    // No flags means every area is drawn. The index is capped at the last entry, and a picture
    // with fewer than two animations uses entry 0.
    const std::uint32_t uEmpty =
        collFlags.empty() ? 0
                          : collFlags[std::min<std::size_t>(
                                source.getNumAnimations() >= 2 ? uFrame : 0, collFlags.size() - 1)];
    // Bits count row by row: 0 to 2 top, 3 to 5 middle, 6 to 8 bottom, left to right.
    const auto draw = [&](unsigned uBit) { return (uEmpty & (1u << uBit)) == 0; };
    const std::int64_t L = b.iLeft, R = b.iRight, T = b.iTop, B = b.iBottom;
    const std::int64_t CW = b.iCentreWidth, CH = b.iCentreHeight;
    const std::int64_t XL = target.left, YT = target.top, XR = target.right, YB = target.bottom;
    const std::int64_t fx = frame.x, fy = frame.y;
    const auto piece = [&](std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h,
                           std::int64_t sx, std::int64_t sy)
    {
        combine(saturate(x), saturate(y), saturate(w), saturate(h), source, saturate(sx),
                saturate(sy));
    };
    // Takes edges, not a size. When the borders meet or overlap, as with target width 10 and
    // borders of 8, the middle comes out as -6 wide and `combineAndRepeatSource` returns at once.
    const auto tiles = [&](std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t bottom,
                           std::int64_t sx, std::int64_t sy, std::int64_t tw, std::int64_t th)
    {
        combineAndRepeatSource(saturate(l), saturate(t), saturate(r - l), saturate(bottom - t),
                               source, saturate(sx), saturate(sy), saturate(tw), saturate(th));
    };
    if (T > 0)
    {
        if (L > 0 && draw(0))
            piece(XL, YT, L, T, fx, fy);
        // The tile is as high as the border, so it repeats only sideways. The side areas repeat
        // only downwards, and the centre repeats both ways.
        if (draw(1))
            tiles(XL + L, YT, XR - R, YT + T, fx + L, fy, CW, T);
        if (R > 0 && draw(2))
            piece(XR - R, YT, R, T, fx + L + CW, fy);
    }
    if (L > 0 && draw(3))
        tiles(XL, YT + T, XL + L, YB - B, fx, fy + T, L, CH);
    if (draw(4))
        tiles(XL + L, YT + T, XR - R, YB - B, fx + L, fy + T, CW, CH);
    if (R > 0 && draw(5))
        tiles(XR - R, YT + T, XR, YB - B, fx + L + CW, fy + T, R, CH);
    if (B > 0)
    {
        if (L > 0 && draw(6))
            piece(XL, YB - B, L, B, fx, fy + T + CH);
        if (draw(7))
            tiles(XL + L, YB - B, XR - R, YB, fx + L, fy + T + CH, CW, B);
        if (R > 0 && draw(8))
            piece(XR - R, YB - B, R, B, fx + L + CW, fy + T + CH);
    }
    m_rDest.restoreClipState(saved);
}

// The member bodies exist only in this file, and the header declares these instantiations
// `extern`. A new functor needs a line in both places.
template class PictureCombiner<PictureCombinerFunctors::CopySource>;
template class PictureCombiner<PictureCombinerFunctors::BlendUsingAlpha>;
template class PictureCombiner<PictureCombinerFunctors::DyeUsingAlphaMask>;

template <typename F>
void Picture::putPicture(int x, int y, const Picture& source, unsigned uFrame,
                         const Rect* pSourceRect)
{
    PictureCombiner<F>(*this).combineApplySourceAnimations(x, y, source, uFrame, pSourceRect);
}

template <typename F>
void Picture::putStretched(const Rect& target, const Picture& source, unsigned uFrame,
                           const Rect* pClip)
{
    PictureCombiner<F>(*this).combineStretchedApplySourceAnimation(target, source, uFrame, pClip);
}

// `putPicture` and `putStretched` build the combiner without a functor argument, so they are
// instantiated only for the two functors that need no colour.
template void Picture::putPicture<PictureCombinerFunctors::CopySource>(int, int, const Picture&,
                                                                       unsigned, const Rect*);
template void Picture::putPicture<PictureCombinerFunctors::BlendUsingAlpha>(int, int,
                                                                            const Picture&,
                                                                            unsigned, const Rect*);
template void Picture::putStretched<PictureCombinerFunctors::CopySource>(const Rect&,
                                                                         const Picture&, unsigned,
                                                                         const Rect*);
template void Picture::putStretched<PictureCombinerFunctors::BlendUsingAlpha>(const Rect&,
                                                                              const Picture&,
                                                                              unsigned,
                                                                              const Rect*);

} // namespace Vel::UIA
