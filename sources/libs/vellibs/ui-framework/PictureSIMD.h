// Pixel runs of picture drawing and compositing, four or sixteen pixels a step with SSE2.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vel::UIA::PictureSIMD
{

/// Each routine gives every pixel exactly what its formula in PictureSCALAR.h gives; runs of
/// any length, the last few pixels one at a time. Source and destination runs do not overlap.

/// Stores `uColour` into `uCount` pixels, sixteen a step.
void fillRun(std::uint32_t* pPixels, std::size_t uCount, std::uint32_t uColour);
/// `overExact` of one colour over each pixel.
void overColourRun(std::uint32_t* pPixels, std::size_t uCount, std::uint32_t uColour);
/// `legacyFill` of a colour of alpha 1 to 254 into each pixel.
void legacyFillRun(std::uint32_t* pPixels, std::size_t uCount, std::uint32_t uColour);
/// `overExact` of each source pixel over its destination.
void overPixelsRun(std::uint32_t* pDest, const std::uint32_t* pSource, std::size_t uCount);
/// `blendUsingAlpha` of each source pixel onto its destination.
void blendRun(std::uint32_t* pDest, const std::uint32_t* pSource, std::size_t uCount);
/// `dyeUsingAlphaMask` of `uDye` through each mask pixel.
void dyeRun(std::uint32_t* pDest, const std::uint32_t* pMask, std::size_t uCount,
            std::uint32_t uDye);
/// The colour channels of each pixel inverted, alpha kept.
void invertRun(std::uint32_t* pPixels, std::size_t uCount);

} // namespace Vel::UIA::PictureSIMD
