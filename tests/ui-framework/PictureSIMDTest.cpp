/*
 * Holds every run function of PictureSIMD to a formula for single pixels, so a vector step and the
 * leftover pixels after it must give the same result. Two helpers do the work: checkColourRuns for
 * runs that apply one colour, and checkPixelRuns for runs that combine two rows. Both fill a row
 * from a seed, keep a copy because the run overwrites its destination, and then compare pixel by
 * pixel. A guard pixel behind each row catches writes that go too far.
 */
#include "ui-framework/PictureSIMD.h"

#include "PixelReference.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace Vel::UIA;

namespace
{

/// Run lengths around the four- and sixteen-pixel steps.
const std::vector<std::size_t> kLengths = {0, 1, 2, 3, 4, 5, 7, 8, 15, 16, 17, 19, 31, 32, 33, 47};

/// Destination pixels covering every alpha with varied colours; odd seeds make them opaque,
/// the case the runs take a shorter way for.
std::vector<std::uint32_t> pixels(std::size_t uCount, std::uint32_t uSeed)
{
    // A fixed seed yields the same pixels on every run, so a failure can be repeated.
    std::mt19937 rng(uSeed);
    std::vector<std::uint32_t> coll(uCount);
    for (std::size_t i = 0; i < uCount; ++i)
        coll[i] = (uSeed & 1) ? (rng() | 0xFF000000) : rng();
    // The extremes of every channel at some positions.
    if (uCount > 2)
    {
        // With an odd seed these values keep alpha 255; otherwise a single pixel would spoil the
        // fully opaque row.
        coll[0] = (uSeed & 1) ? 0xFF000000 : 0x00000000;
        coll[1] = 0xFFFFFFFF;
        coll[2] = (uSeed & 1) ? 0xFFFFFF00 : 0x00FFFFFF;
    }
    return coll;
}

/// Every alpha over runs of every test length, with each colour channel somewhere between
/// its extremes.
template <typename Run, typename Reference>
void checkColourRuns(Run run, Reference reference, unsigned uFirstAlpha, unsigned uLastAlpha)
{
    // Both alpha limits are inclusive, which lets a caller leave out 0 and 255.
    for (unsigned a = uFirstAlpha; a <= uLastAlpha; ++a)
    {
        // Alpha 128 gives red 896 & 0xFF = 128 and green 127, so the colour is 0x80807F5A.
        const std::uint32_t uColour = a << 24 | ((a * 7) & 0xFF) << 16 | ((255 - a) << 8) | 0x5A;
        for (std::size_t uLength : kLengths)
        {
            // One guard pixel at the end: the run must not reach it.
            for (std::uint32_t uOpaque : {0u, 1u})
            {
                // Doubling the seed and adding uOpaque makes its lowest bit choose between an
                // opaque and a mixed row. Alpha 1 with length 4 uses the seeds 208 and 209.
                std::vector<std::uint32_t> coll =
                    pixels(uLength + 1, (a * 100 + unsigned(uLength)) * 2 + uOpaque);
                const std::vector<std::uint32_t> collBefore = coll;
                run(coll.data(), uLength, uColour);
                for (std::size_t i = 0; i < uLength; ++i)
                    ASSERT_EQ(coll[i], reference(uColour, collBefore[i]))
                        << "alpha " << a << " length " << uLength << " pixel " << i;
                // At length 0 this is the only check: the run must not write at all.
                ASSERT_EQ(coll[uLength], collBefore[uLength])
                    << "alpha " << a << " length " << uLength;
            }
        }
    }
}

// The reference is called with the source pixel first and the old destination pixel second.
template <typename Run, typename Reference>
void checkPixelRuns(Run run, Reference reference)
{
    for (unsigned uSeed = 0; uSeed < 64; ++uSeed)
    {
        for (std::size_t uLength : kLengths)
        {
            std::vector<std::uint32_t> collSource = pixels(uLength, uSeed * 7 + 1);
            // Every source alpha comes up across the seeds.
            for (std::size_t i = 0; i < uLength; ++i)
                collSource[i] = (collSource[i] & 0x00FFFFFF) | ((uSeed * 4 + i) & 0xFF) << 24;
            // An odd uSeed gives an odd seed here and so an opaque destination row; even ones give
            // mixed alphas.
            std::vector<std::uint32_t> coll = pixels(uLength + 1, uSeed * 7 + 2);
            const std::vector<std::uint32_t> collBefore = coll;
            run(coll.data(), collSource.data(), uLength);
            for (std::size_t i = 0; i < uLength; ++i)
                ASSERT_EQ(coll[i], reference(collSource[i], collBefore[i]))
                    << "seed " << uSeed << " length " << uLength << " pixel " << i;
            ASSERT_EQ(coll[uLength], collBefore[uLength]);
        }
    }
}

} // namespace

TEST(PictureSIMD, FillRunStoresTheColour)
{
    // The reference ignores the old pixel: even a colour with alpha 0 is stored as it is, not
    // composed.
    checkColourRuns(
        PictureSIMD::fillRun, [](std::uint32_t c, std::uint32_t) { return c; }, 0, 255);
}

TEST(PictureSIMD, OverColourRunIsTheExactOverOperatorAtEveryAlpha)
{
    checkColourRuns(PictureSIMD::overColourRun, PixelReference::over, 0, 255);
}

TEST(PictureSIMD, OverColourRunAgreesOverEveryDestinationAlphaAndChannel)
{
    // Exhaustive in destination alpha and one channel for a few source alphas: the single
    // precision division must be exact everywhere.
    std::vector<std::uint32_t> coll(256 * 256);
    for (unsigned a : {1u, 2u, 127u, 128u, 200u, 254u})
    {
        // The high byte of the index becomes the destination alpha and the low byte the red
        // channel, so every pairing of the two occurs once. Green runs the opposite way.
        for (unsigned i = 0; i < coll.size(); ++i)
            coll[i] = (i >> 8) << 24 | (i & 0xFF) << 16 | (255 - (i & 0xFF)) << 8 | (i & 0x0F);
        const std::vector<std::uint32_t> collBefore = coll;
        const std::uint32_t uColour = a << 24 | 0xFF7F01;
        PictureSIMD::overColourRun(coll.data(), coll.size(), uColour);
        for (unsigned i = 0; i < coll.size(); ++i)
            ASSERT_EQ(coll[i], PixelReference::over(uColour, collBefore[i])) << a << " " << i;
    }
}

TEST(PictureSIMD, LegacyFillRunIsTheLegacyBlend)
{
    // The legacy run is compared for alphas 1 to 254 only, the same range as in the test of the
    // scalar formula.
    checkColourRuns(PictureSIMD::legacyFillRun, PixelReference::legacyFill, 1, 254);
}

TEST(PictureSIMD, OverPixelsRunComposesEachSourcePixel)
{
    checkPixelRuns(PictureSIMD::overPixelsRun, PixelReference::over);
}

TEST(PictureSIMD, BlendRunWeighsByBothAlphas)
{
    checkPixelRuns(PictureSIMD::blendRun, PixelReference::blend);
}

TEST(PictureSIMD, DyeRunPaintsTheDyeThroughTheMask)
{
    // The source row acts as the mask here, and the dye is the same for the whole run. Its alphas
    // include 255 and 0, where the dye counts fully or not at all.
    for (std::uint32_t uDye : {0xFF102030u, 0x80FF00FFu, 0x00FFFFFFu, 0x01ABCDEFu})
        checkPixelRuns([uDye](std::uint32_t* d, const std::uint32_t* m, std::size_t n)
                       { PictureSIMD::dyeRun(d, m, n, uDye); },
                       [uDye](std::uint32_t m, std::uint32_t d)
                       { return PixelReference::dye(m, uDye, d); });
}

TEST(PictureSIMD, InvertRunFlipsTheColourChannelsOnly)
{
    // The run takes no colour, so a single pass with alpha 0 is enough. The XOR leaves the top
    // byte alone: 0x80102030 turns into 0x80EFDFCF.
    checkColourRuns([](std::uint32_t* p, std::size_t n, std::uint32_t)
                    { PictureSIMD::invertRun(p, n); },
                    [](std::uint32_t, std::uint32_t d) { return d ^ 0x00FFFFFFu; }, 0, 0);
}
