// The back-buffer canvas: scaling, clipping and the drawing calls into the picture.
#include "vwl/BackgroundDrawingCanvas.h"

#include "ui-framework/Font.h"
#include "ui-framework/PictureCombiner.h"
#include "ui-framework/PictureCombinerFunctors.h"
#include "vwl/LazyPicture.h"
#include "vwl/Lib.h"

#include <agg_basics.h>
#include <agg_conv_stroke.h>
#include <agg_gamma_functions.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>

#include <cmath>
#include <cstring>

namespace Vel::VWL
{

namespace
{
/// AGG's rasteriser works in 24.8 fixed point without a clip box here: farther end points
/// would overflow it, as the picture's own anti-aliased lines refuse them too.
constexpr double kMaxStrokeCoordinate = double(1 << 20);

using CopySource = UIA::PictureCombinerFunctors::CopySource;
using BlendUsingAlpha = UIA::PictureCombinerFunctors::BlendUsingAlpha;

/// The text a zero byte may end early.
GP::CharSequence<char> untilZero(const std::string& strText)
{
    // For a string holding "ab", a zero byte and "cd", strlen gives 2 and only "ab" is drawn.
    return {strText.c_str(), std::strlen(strText.c_str())};
}

/// The alignment as seen by text turned a quarter counter-clockwise.
UIA::Font::eAlignment turnAlignment(eTextAlignment eAlignment)
{
    // Each axis adds at most one flag, so the sums cannot collide: right and top become bottom and
    // right. Left wins if both left and right are set, and bottom wins over top. An axis with
    // neither flag stays without one. The result is cast, so both alignment enumerations must use
    // the same values.
    std::uint32_t uTurned = 0;
    if (eAlignment & eTextAlignmentLeft)
        uTurned += eTextAlignmentTop;
    else if (eAlignment & eTextAlignmentRight)
        uTurned += eTextAlignmentBottom;
    if (eAlignment & eTextAlignmentBottom)
        uTurned += eTextAlignmentLeft;
    else if (eAlignment & eTextAlignmentTop)
        uTurned += eTextAlignmentRight;
    return static_cast<UIA::Font::eAlignment>(uTurned);
}
} // namespace

BackgroundDrawingCanvas::BackgroundDrawingCanvas()
    : m_pPicture(new UIA::Picture)
    , m_bOwnsPicture(true)
{
    m_pPicture->setUseLegacyAlphaCompositing(Lib::isSetUseLegacyAlphaCompositing());
}

// The picture stays the caller's: it must outlive the canvas, the destructor does not delete it
// and onSize leaves its size alone.
BackgroundDrawingCanvas::BackgroundDrawingCanvas(UIA::Picture& rPicture)
    : m_pPicture(&rPicture)
    , m_bOwnsPicture(false)
{
    // This changes the caller's picture, and the destructor does not put the former setting back.
    m_pPicture->setUseLegacyAlphaCompositing(Lib::isSetUseLegacyAlphaCompositing());
}

BackgroundDrawingCanvas::~BackgroundDrawingCanvas()
{
    if (m_bOwnsPicture)
        delete m_pPicture;
}

std::int32_t BackgroundDrawingCanvas::scaled(std::int32_t iValue) const
{
    // lroundf rounds halves away from zero whatever the rounding mode: at a factor of 1.5, 3
    // becomes 4.5 and then 5, and -3 becomes -5.
    return static_cast<std::int32_t>(
        std::lroundf(static_cast<float>(iValue) * m_fBackingScaleFactor));
}

GP::Point BackgroundDrawingCanvas::scaled(const GP::Point& point) const
{
    return {scaled(point.x), scaled(point.y)};
}

GP::Rect BackgroundDrawingCanvas::scaled(const GP::Rect& rect) const
{
    // Scaling the edges rather than the size keeps touching rectangles touching. At 1.5, the spans
    // 0 to 1 and 1 to 2 become 0 to 2 and 2 to 3, with no gap or overlap, though their widths now
    // differ.
    return {scaled(rect.left), scaled(rect.top), scaled(rect.right), scaled(rect.bottom)};
}

void BackgroundDrawingCanvas::setAlphaChannel(bool bAlpha)
{
    m_pPicture->setAlphaChannel(bAlpha);
}

void BackgroundDrawingCanvas::resetClip()
{
    m_pPicture->resetClipRect();
}

void BackgroundDrawingCanvas::setClip(const GP::Rect& rect)
{
    m_pPicture->setClipRect(scaled(rect));
}

void BackgroundDrawingCanvas::resetOrigin()
{
    m_scaledOrigin = {};
    m_pPicture->setOrigin({});
}

void BackgroundDrawingCanvas::setOrigin(const GP::Point& origin)
{
    // The origin is kept in buffer pixels, the unit the picture works in; getOrigin converts it
    // back to logical units.
    m_scaledOrigin = scaled(origin);
    m_pPicture->setOrigin(m_scaledOrigin);
}

GP::Point BackgroundDrawingCanvas::getOrigin() const
{
    // Rounding undoes the rounding of setOrigin: at 1.5, an origin of 3 is stored as 5, and 5 /
    // 1.5 = 3.33 gives 3 again.
    const float fInverse = 1.0f / m_fBackingScaleFactor;
    return {
        static_cast<std::int32_t>(std::lroundf(static_cast<float>(m_scaledOrigin.x) * fInverse)),
        static_cast<std::int32_t>(std::lroundf(static_cast<float>(m_scaledOrigin.y) * fInverse))};
}

void BackgroundDrawingCanvas::onSize(const GP::Point& size)
{
    // An unchanged size returns before the clear below, so the pixels drawn so far survive.
    if (!m_bOwnsPicture || size == m_logicalSize)
        return;
    // The logical size is remembered because setBackingScaleFactor computes the new buffer size
    // from it.
    m_logicalSize = size;
    m_pPicture->setSize(scaled(size.x), scaled(size.y), true);
    // Colour 0 has zero alpha too. Whatever was drawn before is gone, so the content has to be
    // drawn again after a change of size.
    m_pPicture->clear(0);
}

void BackgroundDrawingCanvas::setBackingScaleFactor(float fScale)
{
    if (fScale == m_fBackingScaleFactor)
        return;
    // scaled() reads this member, so the new factor must be stored before the size is computed: a
    // logical width of 100 at a factor of 2 then gives 200 pixels.
    m_fBackingScaleFactor = fScale;
    m_pPicture->setSize(scaled(m_logicalSize.x), scaled(m_logicalSize.y), true);
    m_pPicture->clear(0);
}

void BackgroundDrawingCanvas::clear(std::uint32_t uColour)
{
    m_pPicture->clear(uColour);
}

void BackgroundDrawingCanvas::setPixel(const GP::Point& point, std::uint32_t uColour)
{
    // The clip alone is not enough: without one it is the picture's size from the origin,
    // which reaches past the buffer once the origin moves.
    const GP::Point at = scaled(point);
    if (m_pPicture->getDrawBounds().contains(at))
        m_pPicture->setPixelUC(at.x, at.y, uColour);
}

// The end points are in buffer pixels, already scaled by the caller but still relative to the
// origin. AGG draws straight into the picture's memory and knows nothing of that origin, so it is
// added here, both for the range check and for the path.
void BackgroundDrawingCanvas::strokeLine(double dFromX, double dFromY, double dToX, double dToY,
                                         std::uint32_t uColour)
{
    const int iWidth = m_pPicture->getWidth();
    const int iHeight = m_pPicture->getHeight();
    // AGG gets the raw pixel pointer below, so a picture without pixels has to stop here.
    if (iWidth <= 0 || iHeight <= 0 || !m_pPicture->getData())
        return;
    const GP::Point& origin = m_pPicture->getOrigin();
    // The test is written as a negated "<=" so that NaN, which fails every comparison, is refused
    // together with infinities and far values. One bad coordinate drops the whole line. The limit
    // of 1048576 takes 2^28 in 24.8 fixed point, which leaves room in 32 bits.
    for (const double d : {dFromX + origin.x, dFromY + origin.y, dToX + origin.x, dToY + origin.y})
        if (!(std::fabs(d) <= kMaxStrokeCoordinate))
            return;

    // Rows are taken as packed, four bytes per pixel. The positive stride makes the first row in
    // memory row 0.
    agg::rendering_buffer buffer(reinterpret_cast<agg::int8u*>(m_pPicture->getData()),
                                 static_cast<unsigned>(iWidth), static_cast<unsigned>(iHeight),
                                 iWidth * 4);
    agg::pixfmt_bgra32 format(buffer);
    // The renderer base cuts the drawing off at the buffer's edges, so a stroke may reach past
    // them without writing outside the memory.
    agg::renderer_base<agg::pixfmt_bgra32> base(format);
    agg::renderer_scanline_aa_solid<agg::renderer_base<agg::pixfmt_bgra32>> solid(base);
    // uColour holds alpha in its top byte, then red, green and blue, while rgba8 takes red, green,
    // blue, alpha: 0x80FF0000 becomes (255, 0, 0, 128).
    solid.color(agg::rgba8((uColour >> 16) & 0xFF, (uColour >> 8) & 0xFF, uColour & 0xFF,
                           (uColour >> 24) & 0xFF));

    agg::path_storage path;
    path.move_to(dFromX + origin.x, dFromY + origin.y);
    path.line_to(dToX + origin.x, dToY + origin.y);
    agg::conv_stroke<agg::path_storage> stroke(path);
    // One logical pixel wide, centred on the path: at a factor of 2, a vertical line at x = 20
    // covers 19 to 21.
    stroke.width(m_fBackingScaleFactor);
    stroke.line_cap(agg::butt_cap);
    stroke.line_join(agg::round_join);
    stroke.inner_join(agg::inner_round);

    agg::rasterizer_scanline_aa<> rasterizer;
    rasterizer.gamma(agg::gamma_none());
    rasterizer.add_path(stroke);
    agg::scanline_u8 scanline;
    agg::render_scanlines(rasterizer, scanline, solid);
}

void BackgroundDrawingCanvas::drawLine(const GP::Point& from, const GP::Point& to,
                                       std::uint32_t uColour, bool)
{
    // At a factor of 1 logical and buffer coordinates are the same, so the picture's own line
    // drawing is used instead of an AGG stroke. The unnamed last parameter has no effect in either
    // case.
    if (m_fBackingScaleFactor == 1.0f)
    {
        m_pPicture->drawLine(from.x, from.y, to.x, to.y, uColour);
        return;
    }
    const GP::Point a = scaled(from);
    const GP::Point b = scaled(to);
    strokeLine(a.x, a.y, b.x, b.y, uColour);
}

void BackgroundDrawingCanvas::drawLineV(const GP::Point& from, std::int32_t iLength,
                                        std::uint32_t uColour)
{
    if (m_fBackingScaleFactor == 1.0f)
    {
        m_pPicture->drawLineV(from.x, from.y, iLength, uColour);
        return;
    }
    const GP::Point a = scaled(from);
    // Computed as a double, so a huge length cannot overflow an integer; strokeLine then drops the
    // line by its range check. A negative length runs upwards.
    const double dLength = double(iLength) * static_cast<std::int32_t>(m_fBackingScaleFactor);
    strokeLine(a.x, a.y, a.x, a.y + dLength, uColour);
}

void BackgroundDrawingCanvas::drawLineH(const GP::Point& from, std::int32_t iLength,
                                        std::uint32_t uColour)
{
    if (m_fBackingScaleFactor == 1.0f)
    {
        m_pPicture->drawLineH(from.x, from.y, iLength, uColour);
        return;
    }
    const GP::Point a = scaled(from);
    const double dLength = double(iLength) * static_cast<std::int32_t>(m_fBackingScaleFactor);
    strokeLine(a.x, a.y, a.x + dLength, a.y, uColour);
}

void BackgroundDrawingCanvas::drawLineAA(float fFromX, float fFromY, float fToX, float fToY,
                                         std::uint32_t uColour)
{
    if (m_fBackingScaleFactor == 1.0f)
    {
        m_pPicture->drawLineAA(fFromX, fFromY, fToX, fToY, uColour);
        return;
    }
    // Truncated as doubles: a far or infinite end point then fails the stroke's range check
    // instead of an integer conversion.
    const auto truncated = [this](float f)
    { return std::trunc(double(f * m_fBackingScaleFactor)); };
    // Truncation goes towards zero: at a factor of 2, 10.3 becomes 20.6 and then 20, and -0.3
    // becomes zero, not -1. Fractions of the end points therefore reach the picture only in the
    // branch for a factor of 1.
    strokeLine(truncated(fFromX), truncated(fFromY), truncated(fToX), truncated(fToY), uColour);
}

void BackgroundDrawingCanvas::drawRect(const GP::Rect& rect, std::uint32_t uColour)
{
    const GP::Rect r = scaled(rect);
    // The size is the difference of the scaled edges, not the scaled size. At 1.5, a rectangle
    // from 1 to 2 runs from 2 to 3 and is 1 wide, whereas scaling its width of 1 would give 2 and
    // overlap the neighbour.
    m_pPicture->drawRectangle(r.left, r.top, r.right - r.left, r.bottom - r.top, uColour);
}

void BackgroundDrawingCanvas::fillRect(const GP::Rect& rect, std::uint32_t uColour)
{
    const GP::Rect r = scaled(rect);
    m_pPicture->fillArea(r.left, r.top, r.right - r.left, r.bottom - r.top, uColour);
}

void BackgroundDrawingCanvas::setAreaColor(const GP::Rect& rect, std::uint32_t uColour)
{
    m_pPicture->setAreaColor(scaled(rect), uColour);
}

void BackgroundDrawingCanvas::invertArea(const GP::Rect& rect)
{
    const GP::Rect r = scaled(rect);
    m_pPicture->invertArea(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void BackgroundDrawingCanvas::drawPicture(const GP::Point& at, const LazyPicture& picture,
                                          std::uint32_t uFrame, const GP::Rect* pSource,
                                          PictureCombineMode eMode)
{
    // The lazy picture is asked for the picture that goes with the current factor. If there is
    // none, nothing is drawn and the caller is not told.
    const UIA::Picture* pResolved = picture.resolve(m_fBackingScaleFactor);
    if (!pResolved)
        return;
    const GP::Point p = scaled(at);
    // Every mode other than copy is drawn with alpha blending.
    if (eMode == ePictureCombineCopy)
        m_pPicture->putPicture<CopySource>(p.x, p.y, *pResolved, uFrame, pSource);
    else
        m_pPicture->putPicture<BlendUsingAlpha>(p.x, p.y, *pResolved, uFrame, pSource);
}

void BackgroundDrawingCanvas::drawPicture(const GP::Point& at, const UIA::Picture& picture,
                                          std::uint32_t uFrame, const GP::Rect* pSource,
                                          PictureCombineMode eMode)
{
    // Only the position and the source rectangle are scaled here; the picture is handed on as it
    // is, so its pixels are expected at buffer resolution. At a factor of 2, a source from 0 to 16
    // selects its pixels 0 to 32.
    const GP::Point p = scaled(at);
    GP::Rect source;
    if (pSource)
        source = scaled(*pSource);
    // A null source must stay null rather than become an empty rectangle. The scaled copy also
    // leaves the caller's rectangle unchanged.
    const GP::Rect* pScaledSource = pSource ? &source : nullptr;
    if (eMode == ePictureCombineCopy)
        m_pPicture->putPicture<CopySource>(p.x, p.y, picture, uFrame, pScaledSource);
    else
        m_pPicture->putPicture<BlendUsingAlpha>(p.x, p.y, picture, uFrame, pScaledSource);
}

void BackgroundDrawingCanvas::drawPictureStretched(const GP::Rect& target,
                                                   const LazyPicture& picture, std::uint32_t uFrame,
                                                   GP::Rect* pClip, PictureCombineMode eMode)
{
    // The target and clip are passed on in logical units because the overload below scales them;
    // scaling here as well would apply the factor twice.
    if (const UIA::Picture* pResolved = picture.resolve(m_fBackingScaleFactor))
        drawPictureStretched(target, *pResolved, uFrame, pClip, eMode);
}

void BackgroundDrawingCanvas::drawPictureStretched(const GP::Rect& target,
                                                   const UIA::Picture& picture,
                                                   std::uint32_t uFrame, GP::Rect* pClip,
                                                   PictureCombineMode eMode)
{
    GP::Rect clip;
    if (pClip)
        clip = scaled(*pClip);
    // The clip is only read, although the parameter is not const; the picture gets the scaled
    // local copy, or null for no clip.
    const GP::Rect* pScaledClip = pClip ? &clip : nullptr;
    if (eMode == ePictureCombineCopy)
        m_pPicture->putStretched<CopySource>(scaled(target), picture, uFrame, pScaledClip);
    else
        m_pPicture->putStretched<BlendUsingAlpha>(scaled(target), picture, uFrame, pScaledClip);
}

void BackgroundDrawingCanvas::dyeUsingStretchedAlphaMask(const GP::Rect& target,
                                                         std::uint32_t uColour,
                                                         const LazyPicture& mask,
                                                         std::uint32_t uFrame,
                                                         const GP::Rect* pClip)
{
    // The target goes on unscaled, since the overload taking a resolved mask applies the factor.
    if (const UIA::Picture* pResolved = mask.resolve(m_fBackingScaleFactor))
        dyeUsingStretchedAlphaMask(target, uColour, *pResolved, uFrame, pClip);
}

void BackgroundDrawingCanvas::dyeUsingStretchedAlphaMask(const GP::Rect& target,
                                                         std::uint32_t uColour,
                                                         const UIA::Picture& mask,
                                                         std::uint32_t uFrame,
                                                         const GP::Rect* pClip)
{
    const UIA::PictureCombinerFunctors::DyeUsingAlphaMask dye(uColour);
    UIA::PictureCombiner<UIA::PictureCombinerFunctors::DyeUsingAlphaMask> combiner(*m_pPicture,
                                                                                   dye);
    combiner.combineStretchedApplySourceAnimation(scaled(target), mask, uFrame, pClip);
}

void BackgroundDrawingCanvas::drawText(const std::string& strText, const GP::Rect& rect,
                                       const UIA::Font& font, std::uint32_t uColour,
                                       eTextAlignment eAlignment, eTextRotation eRotation)
{
    // Set on every call and before either branch, so a font last used at another factor renders at
    // this canvas's scale, turned or not.
    font.setBackingScaleFactor(m_fBackingScaleFactor);
    if (eRotation == eTextRotationNone)
    {
        font.renderTextMultiline(*m_pPicture, scaled(rect), untilZero(strText), uColour,
                                 static_cast<UIA::Font::eAlignment>(eAlignment), 0);
        return;
    }
    drawTextQuarterTurn(strText, rect, font, uColour, eAlignment);
}

// Text is laid out horizontally only, so the part of the picture under it is copied into a scratch
// picture turned by a quarter, the text is rendered over that copy, and the result is turned back.
// Starting from the real background lets the glyphs' soft edges blend with what is already drawn.
void BackgroundDrawingCanvas::drawTextQuarterTurn(const std::string& strText, const GP::Rect& rect,
                                                  const UIA::Font& font, std::uint32_t uColour,
                                                  eTextAlignment eAlignment)
{
    GP::Rect extent = m_pPicture->getExtent();
    // Keeps the loops below from asking for a pixel at a negative position.
    extent.left = std::max(extent.left, 0);
    extent.top = std::max(extent.top, 0);
    const GP::Rect target = scaled(rect);
    if (!target.overlaps(extent))
        return;
    const GP::Rect r = target.intersection(extent);
    // Width and height change places: a target 30 wide and 100 high needs a scratch picture 100
    // wide and 30 high.
    const int iTurnedWidth = r.bottom - r.top;
    const int iTurnedHeight = r.right - r.left;
    // If the scratch picture cannot be sized, the text is left out and the back buffer stays
    // untouched.
    if (!m_scratchPicture.setSize(iTurnedWidth, iTurnedHeight, false))
        return;

    // Scratch column j, row i is back-buffer pixel (left + i, bottom - 1 - j).
    for (int i = 0; i < iTurnedHeight; ++i)
        for (int j = 0; j < iTurnedWidth; ++j)
            *m_scratchPicture.pixelAt(j, i) = *m_pPicture->pixelAt(r.left + i, r.bottom - 1 - j);

    // The alignment is turned along with the pixels: text aligned to the left on screen must sit
    // at the top of the scratch picture, whose row 0 is the left column of the target.
    font.renderTextMultiline(m_scratchPicture, {0, 0, iTurnedWidth, iTurnedHeight},
                             untilZero(strText), uColour, turnAlignment(eAlignment), 0);

    // Reading the background ignored these bounds; only writing back must respect them. Pixels the
    // text did not touch return with the value they had.
    const GP::Rect bounds = m_pPicture->getDrawBounds();
    for (int i = 0; i < iTurnedHeight; ++i)
        for (int j = 0; j < iTurnedWidth; ++j)
        {
            // The same mapping as in the first copy, and the two must stay alike. For a target
            // from (10, 20) to (40, 120), scratch (0, 0) lands on (10, 119) and scratch (99, 29)
            // on (39, 20), so the text reads upwards.
            const GP::Point at{r.left + i, r.bottom - 1 - j};
            if (bounds.contains(at))
                *m_pPicture->pixelAt(at.x, at.y) = *m_scratchPicture.pixelAt(j, i);
        }
}

} // namespace Vel::VWL
