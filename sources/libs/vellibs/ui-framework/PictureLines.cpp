// Picture lines: Bresenham, clipped Bresenham and Wu's anti-aliased lines.
#include "ui-framework/Picture.h"

#include <cmath>
#include <cstdlib>

namespace Vel::UIA
{

using Vel::GP::Point;
using Vel::GP::Rect;

namespace
{

/// Walks the pixels of a line from (xa, ya) towards (xb, yb), end point excluded, calling
/// `plot(x, y)` for each until it answers false.
template <typename Plot>
void walkBresenham(int xa, int ya, int xb, int yb, Plot plot)
{
    const std::int64_t dx = std::int64_t{xb} - xa;
    const std::int64_t dy = std::int64_t{yb} - ya;
    const std::int64_t adx = std::abs(dx);
    const std::int64_t ady = std::abs(dy);
    const int sx = dx > 0 ? 1 : dx < 0 ? -1 : 0;
    const int sy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
    const bool bXMajor = adx > ady;
    const std::int64_t iMajor = bXMajor ? adx : ady;
    const std::int64_t iMinor = bXMajor ? ady : adx;
    // The error term decides when the minor axis steps. From (0, 0) to (5, 2) it starts at 2 * 2 -
    // 5 = -1 and runs -1, 3, -3, 1, -5, so y advances after the second and fourth pixels: (0, 0),
    // (1, 0), (2, 1), (3, 1), (4, 2).
    std::int64_t d = 2 * iMinor - iMajor;
    std::int64_t x = xa;
    std::int64_t y = ya;
    // Equal end points give no turns, so such a line plots nothing.
    for (std::int64_t i = 0; i < iMajor; ++i)
    {
        if (!plot(x, y))
            return;
        if (d >= 0)
        {
            if (bXMajor)
                y += sy;
            else
                x += sx;
            d -= 2 * iMajor;
        }
        d += 2 * iMinor;
        if (bXMajor)
            x += sx;
        else
            y += sy;
    }
}

// Division truncates towards zero, so an inexact quotient of operands with different signs is
// lowered by one. `floorDiv(-7, 4)` turns -1 into -2, and `floorMod` then yields -7 + 8 = 1.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int64_t floorMod(std::int64_t a, std::int64_t b)
{
    return a - floorDiv(a, b) * b;
}

// With alpha at most 255, a scaled span stays below 2^29 and its product with a coordinate below
// 2^49, which a double and a 64-bit integer both hold exactly.
constexpr float kMaxAACoordinate = 1048576.0f;

bool usableAACoordinate(float f)
{
    return std::isfinite(f) && std::fabs(f) <= kMaxAACoordinate;
}

} // namespace

void Picture::drawLineUC(int xa, int ya, int xb, int yb, std::uint32_t uColour)
{
    walkBresenham(xa, ya, xb, yb,
                  [&](std::int64_t x, std::int64_t y)
                  {
                      setPixelUC(static_cast<int>(x), static_cast<int>(y), uColour);
                      return true;
                  });
}

void PICTURE_DETAIL::drawLineBresenham(Picture& rPicture, int xa, int ya, int xb, int yb,
                                       std::uint32_t uColour, const Rect& bounds)
{
    // A coordinate moves in one direction only, so once it has passed the edge it is heading for,
    // no later pixel can be inside and the walk may end. An axis without movement sets neither
    // flag and is left to the per-pixel test.
    const bool bRight = xb > xa;
    const bool bLeft = xb < xa;
    const bool bDown = yb > ya;
    const bool bUp = yb < ya;
    walkBresenham(xa, ya, xb, yb,
                  [&](std::int64_t x, std::int64_t y)
                  {
                      if ((bRight && x >= bounds.right) || (bLeft && x < bounds.left) ||
                          (bDown && y >= bounds.bottom) || (bUp && y < bounds.top))
                          return false;
                      // Pixels before the entry into the bounds are walked but not drawn; starting
                      // at the edge instead would lose the error term and could shift the visible
                      // pixels.
                      if (x >= bounds.left && x < bounds.right && y >= bounds.top &&
                          y < bounds.bottom)
                          rPicture.setPixelUC(static_cast<int>(x), static_cast<int>(y), uColour);
                      return true;
                  });
}

void Picture::drawLine(int xa, int ya, int xb, int yb, std::uint32_t uColour)
{
    const Rect bounds = getDrawBounds();
    if (bounds.isEmpty())
        return;
    // The walk stays within the box of its end points, so two ends inside mean that every pixel is
    // inside.
    if (bounds.contains(Point{xa, ya}) && bounds.contains(Point{xb, yb}))
    {
        drawLineUC(xa, ya, xb, yb, uColour);
        return;
    }
    if (std::max(xa, xb) < bounds.left || std::min(xa, xb) >= bounds.right ||
        std::max(ya, yb) < bounds.top || std::min(ya, yb) >= bounds.bottom)
        return;
    PICTURE_DETAIL::drawLineBresenham(*this, xa, ya, xb, yb, uColour, bounds);
}

void Picture::drawLineAA(float xa, float ya, float xb, float yb, std::uint32_t uColour)
{
    if (!usableAACoordinate(xa) || !usableAACoordinate(ya) || !usableAACoordinate(xb) ||
        !usableAACoordinate(yb))
        return;
    // The clip rectangle holds (0, 0, width, height) while clipping is off; the extent keeps
    // a shifted origin from taking that outside the picture.
    const Rect bounds = m_clipRect.intersection(getExtent());
    if (bounds.isEmpty())
        return;
    if (m_bClipActive)
    {
        // The right and bottom edges are exclusive and a column also writes the next minor pixel,
        // hence floor plus 2.
        const Rect box{static_cast<int>(std::floor(std::min(xa, xb))),
                       static_cast<int>(std::floor(std::min(ya, yb))),
                       static_cast<int>(std::floor(std::max(xa, xb))) + 2,
                       static_cast<int>(std::floor(std::max(ya, yb))) + 2};
        if (!box.overlaps(m_clipRect))
            return;
    }
    const std::int64_t a = uColour >> 24;
    // Scaling by alpha turns the slope into whole numbers: (0, 0) to (4, 1) at alpha 255 has t =
    // 1020 and u = 255. Column 1 then has w = 255, minor 0 and remainder 255, so it plots alphas
    // 255 * 765 / 1020 = 191 and 255 * 255 / 1020 = 63.
    const std::int64_t dx = static_cast<std::int64_t>(std::trunc(double(a) * (double(xb) - xa)));
    const std::int64_t dy = static_cast<std::int64_t>(std::trunc(double(a) * (double(yb) - ya)));
    const bool bXMajor = std::abs(dx) >= std::abs(dy);
    const std::int64_t dMajor = bXMajor ? dx : dy;
    const std::int64_t dMinor = bXMajor ? dy : dx;
    // A line running backwards swaps its ends, so the columns are always visited in rising order;
    // `u` changes sign with it to keep the slope.
    const bool bForward = dMajor >= 0;
    const double s = bXMajor ? (bForward ? xa : xb) : (bForward ? ya : yb);
    const double e = bXMajor ? (bForward ? xb : xa) : (bForward ? yb : ya);
    const double m0 = bXMajor ? (bForward ? ya : yb) : (bForward ? xa : xb);
    const double m1 = bXMajor ? (bForward ? yb : ya) : (bForward ? xb : xa);
    const std::int64_t t = std::abs(dMajor);
    const std::int64_t u = bForward ? dMinor : -dMinor;
    // Alpha 0 and coinciding ends stop here, which also keeps the divisions by t below valid.
    if (t == 0)
        return;
    const std::uint32_t uRGB = uColour & 0x00FFFFFF;
    const std::int64_t iMajorLow = bXMajor ? bounds.left : bounds.top;
    const std::int64_t iMajorHigh = bXMajor ? bounds.right : bounds.bottom;

    auto plot = [&](std::int64_t iMajor, std::int64_t iMinor, std::int64_t iAlpha)
    {
        const std::int64_t x = bXMajor ? iMajor : iMinor;
        const std::int64_t y = bXMajor ? iMinor : iMajor;
        if (x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom)
            setPixelUC(static_cast<int>(x), static_cast<int>(y),
                       (static_cast<std::uint32_t>(iAlpha) << 24) | uRGB);
    };
    // Factor -1: no end-column share.
    auto column = [&](std::int64_t i, std::int64_t w, std::int64_t iFactor)
    {
        // `w` is the minor coordinate times t. Flooring keeps the remainder in 0 to t - 1 for
        // negative coordinates too, so neither alpha goes negative.
        const std::int64_t iMinor = floorDiv(w, t);
        const std::int64_t r = w - iMinor * t;
        std::int64_t iAlphaA = a * (t - r) / t;
        std::int64_t iAlphaB = a * r / t;
        if (iFactor >= 0)
        {
            iAlphaA = iAlphaA * iFactor / t;
            iAlphaB = iAlphaB * iFactor / t;
        }
        plot(i, iMinor, iAlphaA);
        plot(i, iMinor + 1, iAlphaB);
    };

    const std::int64_t i0 = static_cast<std::int64_t>(std::trunc(s + 0.5));
    const std::int64_t w0 =
        static_cast<std::int64_t>(std::trunc((double(i0) - s) * double(u) + m0 * double(t)));
    const std::int64_t i1 = static_cast<std::int64_t>(std::trunc(e + 0.5));
    const std::int64_t w1 =
        static_cast<std::int64_t>(std::trunc((double(i1) - e) * double(u) + m1 * double(t)));
    // The parts of the end columns that the line covers, out of t, where column i spans i - 0.5 to
    // i + 0.5. A start at 2.25 covers a quarter of column 2, an end at 2.25 three quarters.
    const std::int64_t f0 =
        t - floorMod(static_cast<std::int64_t>(std::trunc((s + 0.5) * double(t))), t);
    const std::int64_t f1 =
        floorMod(static_cast<std::int64_t>(std::trunc((e + 0.5) * double(t))), t);

    column(i0, w0, f0);
    // Inner columns are clamped to the bounds, so a long line costs only its visible part; the end
    // columns rely on the test in `plot`.
    const std::int64_t iFirst = std::max(i0 + 1, iMajorLow);
    const std::int64_t iLast = std::min(i1 - 1, iMajorHigh - 1);
    for (std::int64_t i = iFirst; i <= iLast; ++i)
        column(i, w0 + (i - i0) * u, -1);
    column(i1, w1, f1);
}

} // namespace Vel::UIA
