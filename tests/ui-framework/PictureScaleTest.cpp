/*
 * Checks scaling at two levels: resize_via_gil_nearest on raw pixel memory, and
 * Picture::cloneAndScale, which also carries over properties. Sources with distinguishable pixels
 * show which source pixel each target pixel came from. Further tests cover scales that give no
 * usable size, and the mixing of neighbours in smooth sampling.
 */
#include "ui-framework/Picture.h"

#include "PictureTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Vel::UIA;
using PictureTestSupport::filled;
using PictureTestSupport::numbered;

TEST(PictureScale, NearestMapsCornersToCornersAndRoundsHalvesAway)
{
    struct tCase
    {
        std::uint64_t uSource;
        std::uint64_t uDest;
        std::vector<int> collIndices;
    };
    // Target i reads source i * (source - 1) / (target - 1), rounded. From 6 to 3 that is 0, 2.5
    // and 5, hence 0, 3, 5. A target of one pixel would divide by zero and takes index 0 instead.
    const std::vector<tCase> collCases = {
        {1, 5, {0, 0, 0, 0, 0}},
        {3, 6, {0, 0, 1, 1, 2, 2}}, // 0, 0.4, 0.8, 1.2, 1.6, 2
        {3, 5, {0, 1, 1, 2, 2}},    // 0, 0.5, 1, 1.5, 2: halves away from zero
        {5, 1, {0}},
        {4, 2, {0, 3}},
        {6, 3, {0, 3, 5}}, // 2.5 rounds up
    };
    for (const tCase& c : collCases)
    {
        // Each source pixel carries its own index in the low bits, so the target shows directly
        // where it was read.
        std::vector<std::uint32_t> collSource(c.uSource);
        for (std::size_t i = 0; i < collSource.size(); ++i)
            collSource[i] = 0xFF000000 | std::uint32_t(i);
        std::vector<std::uint32_t> collDest(c.uDest, 0xDEADBEEF);
        // Both images are one row high, so only the horizontal mapping is at work. Sizes are in
        // pixels although the memory is passed as bytes.
        resize_via_gil_nearest(reinterpret_cast<const std::uint8_t*>(collSource.data()), c.uSource,
                               1, reinterpret_cast<std::uint8_t*>(collDest.data()), c.uDest, 1);
        for (std::size_t i = 0; i < c.uDest; ++i)
            EXPECT_EQ(collDest[i], 0xFF000000u | std::uint32_t(c.collIndices[i]))
                << c.uSource << "->" << c.uDest << " at " << i;
    }
}

TEST(PictureScale, OnePixelScaledToFiveByThreeFillsEveryPixel)
{
    auto pSource = filled(1, 1, 0x12345678);
    for (auto eSampling : {Picture::eSamplingNearest, Picture::eSamplingSmooth})
    {
        auto pClone = pSource->cloneAndScale(1.0f, eSampling);
        ASSERT_EQ(pClone->getWidth(), 1);
        std::vector<std::uint8_t> collDest(5 * 3 * 4, 0xAB);
        resize_via_gil_nearest(reinterpret_cast<const std::uint8_t*>(pSource->getData()), 1, 1,
                               collDest.data(), 5, 3);
        // Puts the pixel together from its little-endian bytes. The highest one is made unsigned
        // before the shift, because a byte such as 0xAB shifted by 24 would overflow an int.
        for (std::size_t i = 0; i < collDest.size(); i += 4)
            EXPECT_EQ(collDest[i] | collDest[i + 1] << 8 | collDest[i + 2] << 16 |
                          std::uint32_t(collDest[i + 3]) << 24,
                      0x12345678u)
                << i / 4;
    }
}

TEST(PictureScale, CloneAndScaleDoublesSizeAndBorders)
{
    auto pSource = numbered(3, 3);
    pSource->setAlphaChannel(true);
    pSource->setHorizontalAnimation(true);
    pSource->setNumAnimations(3);
    pSource->setHorzResizable(true);
    pSource->setFixedLeft(1);
    pSource->setFixedRight(1);
    pSource->setFixedTop(1);
    // A negative border is scaled like the others and keeps its sign, giving -2.
    pSource->setFixedBottom(-1);
    // The legacy mode and the empty area flags are set on the source so that their absence in the
    // clone means something: cloneAndScale does not take them over.
    pSource->setUseLegacyAlphaCompositing(true);
    pSource->initEmptyAreaFlags();
    auto pClone = pSource->cloneAndScale(2.0f, Picture::eSamplingNearest);
    ASSERT_EQ(pClone->getWidth(), 6);
    ASSERT_EQ(pClone->getHeight(), 6);
    // Capacity is in bytes: 36 pixels of four bytes, 144 in all.
    EXPECT_EQ(pClone->getCapacity(), 6u * 6u * 4u);
    EXPECT_TRUE(pClone->hasAlphaChannel());
    EXPECT_TRUE(pClone->isHorizontalAnimation());
    EXPECT_EQ(pClone->getNumAnimations(), 3u);
    EXPECT_EQ(pClone->getResizableBits(), pSource->getResizableBits());
    EXPECT_EQ(pClone->getFixedLeft(), 2);
    EXPECT_EQ(pClone->getFixedRight(), 2);
    EXPECT_EQ(pClone->getFixedTop(), 2);
    EXPECT_EQ(pClone->getFixedBottom(), -2);
    EXPECT_FALSE(pClone->getUseLegacyAlphaCompositing());
    EXPECT_TRUE(pClone->getEmptyAreaFlags().empty());
    EXPECT_FALSE(pClone->isClipActive());
    // 0, 0.4, 0.8, 1.2, 1.6, 2 of the source.
    const int collMap[6] = {0, 0, 1, 1, 2, 2};
    // The same index map holds for both axes; clone pixel (2, 5), for example, comes from source
    // pixel (1, 2).
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(pClone->getPixel(x, y), pSource->getPixel(collMap[x], collMap[y]));
}

TEST(PictureScale, EmptyAndUnusableScalesGiveAnEmptyClone)
{
    auto pSource = numbered(3, 3);
    // A scale of 0.1 leaves 0.3 of a pixel, and 1.0e9 would need a width of 3000000000, more than
    // an int holds. In each case the clone is still a valid object, only with no size.
    for (float fScale : {0.0f, 0.1f, -2.0f, NAN, INFINITY, 1.0e9f})
    {
        auto pClone = pSource->cloneAndScale(fScale, Picture::eSamplingNearest);
        EXPECT_EQ(pClone->getWidth(), 0) << fScale;
        EXPECT_EQ(pClone->getCapacity(), 0u) << fScale;
    }
}

TEST(PictureScale, SmoothSamplingInterpolatesBetweenNeighbours)
{
    auto pSource = filled(2, 1, 0xFF000000);
    // Makes the right pixel blue, so the blue channel alone shows how far each target pixel lies
    // between the two.
    pSource->getData()[1] = 0xFF0000FF;
    auto pClone = pSource->cloneAndScale(2.0f, Picture::eSamplingSmooth);
    ASSERT_EQ(pClone->getWidth(), 4);
    // Centres at -0.25, 0.25, 0.75, 1.25 of the source: clamped, a quarter, three quarters.
    const std::uint32_t collBlue[4] = {0, 64, 191, 255};
    // A quarter of 255 is 63.75 and three quarters are 191.25; the tolerance of 1 allows for
    // rounding in the sampler.
    for (int x = 0; x < 4; ++x)
    {
        EXPECT_EQ(pClone->getPixel(x, 0) >> 24, 0xFFu);
        EXPECT_NEAR(double(pClone->getPixel(x, 0) & 0xFF), double(collBlue[x]), 1.0) << x;
        // The source has a single row, so there is nothing to mix vertically and both target rows
        // have to be equal.
        EXPECT_EQ(pClone->getPixel(x, 1), pClone->getPixel(x, 0));
    }
}
