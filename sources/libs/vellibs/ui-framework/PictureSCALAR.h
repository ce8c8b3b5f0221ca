// The per-pixel formulas of picture drawing and compositing, one pixel at a time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace Vel::UIA::PictureSCALAR
{

constexpr std::uint32_t alphaOf(std::uint32_t uPixel)
{
    return uPixel >> 24;
}

constexpr std::uint32_t channelOf(std::uint32_t uPixel, unsigned uShift)
{
    return (uPixel >> uShift) & 0xFF;
}

/// Exact over-operator of non-premultiplied colours, with rounding: source `uSource` over
/// destination `uDest`.
constexpr std::uint32_t overExact(std::uint32_t uSource, std::uint32_t uDest)
{
    const std::uint32_t a = alphaOf(uSource);
    const std::uint32_t k = alphaOf(uDest) * (255 - a);
    const std::uint32_t uAlpha = a + (k + 127) / 255;
    if (uAlpha == 0)
        return 0;
    std::uint32_t uResult = std::min(uAlpha, 255u) << 24;
    for (unsigned uShift : {16u, 8u, 0u})
    {
        const std::uint32_t c = (channelOf(uSource, uShift) * a +
                                 (k * channelOf(uDest, uShift) + 127) / 255 + uAlpha / 2) /
                                uAlpha;
        uResult |= std::min(c, 255u) << uShift;
    }
    return uResult;
}

/// The legacy fill blend of a colour of alpha 1 to 254; the result has alpha 0.
constexpr std::uint32_t legacyFill(std::uint32_t uColour, std::uint32_t uDest)
{
    const std::uint32_t a = alphaOf(uColour);
    std::uint32_t uResult = 0;
    for (unsigned uShift : {16u, 8u, 0u})
        uResult |= ((channelOf(uColour, uShift) * a + channelOf(uDest, uShift) * (256 - a)) / 256)
                   << uShift;
    return uResult;
}

/// The legacy copy blend of a source pixel of alpha 1 to 254; the result takes its alpha.
constexpr std::uint32_t legacyCopy(std::uint32_t uSource, std::uint32_t uDest)
{
    const std::uint32_t a = alphaOf(uSource);
    std::uint32_t uResult = a << 24;
    for (unsigned uShift : {16u, 8u, 0u})
        uResult |= ((channelOf(uDest, uShift) * (255 - a) + channelOf(uSource, uShift) * a) / 256)
                   << uShift;
    return uResult;
}

/// Colour channels of `uDest` moved towards `uColour` by weight `uWeight` (0 to 255); the
/// destination's alpha is kept.
constexpr std::uint32_t mixWeighted(std::uint32_t uColour, std::uint32_t uDest,
                                    std::uint32_t uWeight)
{
    std::uint32_t uResult = uDest & 0xFF000000;
    for (unsigned uShift : {16u, 8u, 0u})
    {
        const std::uint32_t x =
            channelOf(uDest, uShift) * (255 - uWeight) + channelOf(uColour, uShift) * uWeight;
        uResult |= ((x + x / 256 + 1) / 256) << uShift;
    }
    return uResult;
}

constexpr std::uint32_t productWeight(std::uint32_t uAlphaA, std::uint32_t uAlphaB)
{
    const std::uint32_t w = uAlphaA * uAlphaB;
    return (w + w / 256 + 1) / 256;
}

/// Source pixel onto destination, weighted by both alphas; the destination keeps its alpha.
constexpr std::uint32_t blendUsingAlpha(std::uint32_t uSource, std::uint32_t uDest)
{
    return mixWeighted(uSource, uDest, productWeight(alphaOf(uSource), alphaOf(uDest)));
}

/// The dye colour through the alpha of a mask pixel; the destination keeps its alpha.
constexpr std::uint32_t dyeUsingAlphaMask(std::uint32_t uMask, std::uint32_t uDye,
                                          std::uint32_t uDest)
{
    return mixWeighted(uDye, uDest, productWeight(alphaOf(uMask), alphaOf(uDye)));
}

/// A drawing colour into one pixel: stored when opaque, else blended (legacy: alpha 0 leaves
/// the pixel).
constexpr std::uint32_t drawColour(std::uint32_t uColour, std::uint32_t uDest, bool bLegacy)
{
    if (uColour >= 0xFF000000)
        return uColour;
    if (!bLegacy)
        return overExact(uColour, uDest);
    return alphaOf(uColour) == 0 ? uDest : legacyFill(uColour, uDest);
}

/// Blends a translucent colour into `uCount` consecutive pixels. `uInvAlpha` is 256 - alpha
/// and `uRedA`, `uGreenA`, `uBlueA` the colour's channels times its alpha; the legacy blend
/// uses them, the exact one the colour itself.
void fillLineTransparentImpl(std::uint32_t* pPixels, std::size_t uCount, std::uint32_t uInvAlpha,
                             std::uint32_t uRedA, std::uint32_t uGreenA, std::uint32_t uBlueA,
                             std::uint32_t uColour, bool bLegacy);

} // namespace Vel::UIA::PictureSCALAR
