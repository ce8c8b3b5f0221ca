/*
 * Checks the one-pixel blending formulas of PictureSCALAR, first on a few pairs with written-out
 * results and then against PixelReference over a wide grid of alphas. The last test covers the row
 * fill built on two of these formulas. The tests of PictureSIMD compare with the same reference,
 * so both implementations are held to equal results.
 */
#include "ui-framework/PictureSCALAR.h"

#include "PixelReference.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Vel::UIA;

namespace
{

// One pair of pixels with the expected result of both formulas: uOver for overExact and uBlend for
// blendUsingAlpha.
struct tFormulaCase
{
    const char* pszName;
    std::uint32_t uSource;
    std::uint32_t uDest;
    std::uint32_t uOver;
    std::uint32_t uBlend;
};

} // namespace

TEST(PictureSCALAR, FormulaEdgeCases)
{
    // blendUsingAlpha keeps the destination alpha and weighs the source by both alphas. In the
    // first case the weight is 255 * 128 / 255 = 128, so red becomes (18 * 128 + 171 * 127) / 255
    // = 94, or 0x5E.
    const std::vector<tFormulaCase> collCases = {
        {"opaque source over anything is the source", 0xFF123456, 0x80ABCDEF, 0xFF123456,
         0x805E80A2},
        {"alpha 0 over alpha 0 is transparent black", 0x00FFFFFF, 0x00123456, 0x00000000,
         0x00123456},
        {"alpha 0 over an opaque pixel leaves it", 0x00FFFFFF, 0xFF123456, 0xFF123456, 0xFF123456},
        {"half over opaque black", 0x80FFFFFF, 0xFF000000, 0xFF808080, 0xFF808080},
        {"blending onto alpha 0 keeps the colour", 0xFFFFFFFF, 0x00123456, 0xFFFFFFFF, 0x00123456},
    };
    for (const tFormulaCase& c : collCases)
    {
        EXPECT_EQ(PictureSCALAR::overExact(c.uSource, c.uDest), c.uOver) << c.pszName;
        EXPECT_EQ(PictureSCALAR::blendUsingAlpha(c.uSource, c.uDest), c.uBlend) << c.pszName;
    }
}

TEST(PictureSCALAR, EveryFormulaMatchesItsReference)
{
    for (std::uint32_t s = 0; s < 256; ++s)
    {
        // A step of 3 still reaches both ends, since 255 = 85 * 3.
        for (std::uint32_t d = 0; d < 256; d += 3)
        {
            const std::uint32_t uSource = s << 24 | (s * 3 & 0xFF) << 16 | (255 - s) << 8 | d;
            const std::uint32_t uDest = d << 24 | (d * 5 & 0xFF) << 16 | s << 8 | (255 - d);
            ASSERT_EQ(PictureSCALAR::overExact(uSource, uDest),
                      PixelReference::over(uSource, uDest));
            ASSERT_EQ(PictureSCALAR::blendUsingAlpha(uSource, uDest),
                      PixelReference::blend(uSource, uDest));
            // The reference takes mask, dye and destination in this order, so uSource serves as
            // both mask and destination.
            ASSERT_EQ(PictureSCALAR::dyeUsingAlphaMask(uSource, uDest, uSource),
                      PixelReference::dye(uSource, uDest, uSource));
            // The two legacy formulas are compared only for partly transparent sources. Alpha 0
            // and 255 are covered through drawColour below, in both modes.
            if (s >= 1 && s <= 254)
            {
                ASSERT_EQ(PictureSCALAR::legacyFill(uSource, uDest),
                          PixelReference::legacyFill(uSource, uDest));
                ASSERT_EQ(PictureSCALAR::legacyCopy(uSource, uDest),
                          PixelReference::legacyCopy(uSource, uDest));
            }
            for (bool bLegacy : {false, true})
                ASSERT_EQ(PictureSCALAR::drawColour(uSource, uDest, bLegacy),
                          PixelReference::draw(uSource, uDest, bLegacy));
        }
    }
}

TEST(PictureSCALAR, FillLineTransparentBlendsEachPixelByTheChosenFormula)
{
    for (bool bLegacy : {false, true})
    {
        // The alphas 1, 127, 254 and 64 stay inside the range in which the legacy formula is
        // compared.
        for (std::uint32_t uColour : {0x01FF0000u, 0x7F00FF00u, 0xFE0000FFu, 0x40C0C0C0u})
        {
            const std::uint32_t a = uColour >> 24;
            // Lengths just below, at and above multiples of four, plus one guard pixel that must
            // keep its value.
            for (std::size_t uCount : {1u, 3u, 4u, 5u, 9u, 17u})
            {
                std::vector<std::uint32_t> coll(uCount + 1);
                for (std::size_t i = 0; i < coll.size(); ++i)
                    coll[i] = 0x11223344u * std::uint32_t(i + 1);
                const std::vector<std::uint32_t> collBefore = coll;
                // The caller passes the parts of the blend ready-made: 256 minus alpha as the
                // destination weight, and each channel times alpha. For 0x7F00FF00 these are 129
                // and, for green, 255 * 127 = 32385. The plain colour goes along as well.
                PictureSCALAR::fillLineTransparentImpl(
                    coll.data(), uCount, 256 - a, ((uColour >> 16) & 0xFF) * a,
                    ((uColour >> 8) & 0xFF) * a, (uColour & 0xFF) * a, uColour, bLegacy);
                for (std::size_t i = 0; i < uCount; ++i)
                    EXPECT_EQ(coll[i], bLegacy ? PixelReference::legacyFill(uColour, collBefore[i])
                                               : PixelReference::over(uColour, collBefore[i]))
                        << bLegacy << " " << uCount << " " << i;
                EXPECT_EQ(coll[uCount], collBefore[uCount]);
            }
        }
    }
}
