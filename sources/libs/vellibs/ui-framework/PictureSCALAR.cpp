// Translucent colour runs, in blocks of four pixels where the row allows.
#include "ui-framework/PictureSCALAR.h"

#include "ui-framework/PictureSIMD.h"

namespace Vel::UIA::PictureSCALAR
{

// Blends one translucent colour over a run of pixels, handing the exact blend wholly to the SIMD
// helper and splitting the legacy blend into whole blocks of four for the helper and a scalar
// tail.
void fillLineTransparentImpl(std::uint32_t* pPixels, std::size_t uCount, std::uint32_t uInvAlpha,
                             std::uint32_t uRedA, std::uint32_t uGreenA, std::uint32_t uBlueA,
                             std::uint32_t uColour, bool bLegacy)
{
    if (!bLegacy)
    {
        PictureSIMD::overColourRun(pPixels, uCount, uColour);
        return;
    }
    // Rounds down to a multiple of four: a run of 10 gives 8 pixels to the helper and leaves 2 to
    // the loop.
    const std::size_t uBlocks = uCount & ~std::size_t{3};
    PictureSIMD::legacyFillRun(pPixels, uBlocks, uColour);
    for (std::size_t i = uBlocks; i < uCount; ++i)
    {
        const std::uint32_t d = pPixels[i];
        // Same arithmetic as `legacyFill`, with the colour products computed beforehand; the alpha
        // byte becomes 0.
        pPixels[i] = (((uRedA + channelOf(d, 16) * uInvAlpha) / 256) << 16) |
                     (((uGreenA + channelOf(d, 8) * uInvAlpha) / 256) << 8) |
                     ((uBlueA + channelOf(d, 0) * uInvAlpha) / 256);
    }
}

} // namespace Vel::UIA::PictureSCALAR
