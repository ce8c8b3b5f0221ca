/*
 * Checks how a lazy picture finds the picture for a scale and which results it keeps. It is built
 * either from a ready picture or from a loader that is called with the scale. If the loader has
 * nothing for a scale, the picture for 1.0 is fetched and enlarged. Comparing pointers shows what
 * was kept, and the list of scales the loader was asked for shows what was loaded again.
 */
#include "vwl/LazyPicture.h"

#include "ui-framework/Picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using Vel::UIA::Picture;
using Vel::VWL::LazyPicture;

namespace
{

/// 2 × 3 pixels, each different.
std::shared_ptr<Picture> makeUnitPicture()
{
    // The blue byte runs from 0x10 at (0, 0) to 0x60 at (1, 2), so a pixel copied from the wrong
    // place is noticed.
    auto spPicture = std::make_shared<Picture>();
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return nothing.
    EXPECT_TRUE(spPicture->setSize(2, 3, true));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            spPicture->setPixelUC(x, y, 0xFF000000u | std::uint32_t(0x10 * (y * 2 + x + 1)));
    return spPicture;
}

/// Every pixel of `doubled` is the pixel of `unit` it covers.
void expectPixelDoubled(const Picture& unit, const Picture& doubled)
{
    // The sizes must match before the loops run, or getPixel would be asked for places outside the
    // unit picture. For example, doubled (3, 5) is compared with unit (1, 2).
    ASSERT_EQ(doubled.getWidth(), unit.getWidth() * 2);
    ASSERT_EQ(doubled.getHeight(), unit.getHeight() * 2);
    for (int y = 0; y < doubled.getHeight(); ++y)
        for (int x = 0; x < doubled.getWidth(); ++x)
            EXPECT_EQ(doubled.getPixel(x, y), unit.getPixel(x / 2, y / 2)) << x << ", " << y;
}

TEST(LazyPicture, DefaultAndEmptyGiveNothing)
{
    const LazyPicture picture;
    const LazyPicture none(std::shared_ptr<const Picture>{});
    for (float fScale : {1.0f, 2.0f})
    {
        EXPECT_EQ(picture.resolve(fScale), nullptr);
        EXPECT_EQ(none.resolve(fScale), nullptr);
        EXPECT_EQ(LazyPicture::gEmptyPicture.resolve(fScale), nullptr);
    }
}

TEST(LazyPicture, ReadyPictureAtOneAndItsDoubledCopyAtTwo)
{
    const auto spUnit = makeUnitPicture();
    const LazyPicture picture(spUnit);
    EXPECT_EQ(picture.resolve(1.0f), spUnit.get());

    const Picture* pDoubled = picture.resolve(2.0f);
    ASSERT_NE(pDoubled, nullptr);
    expectPixelDoubled(*spUnit, *pDoubled);
    // The same pointer again: the doubled copy is made once and kept.
    EXPECT_EQ(picture.resolve(2.0f), pDoubled);

    // A copy shares the pictures made so far, and the pictures outlive the original.
    auto spCopy = std::make_unique<LazyPicture>(picture);
    const LazyPicture later(*spCopy);
    spCopy.reset();
    EXPECT_EQ(later.resolve(1.0f), spUnit.get());
    EXPECT_EQ(later.resolve(2.0f), pDoubled);
}

/// A loader that has a picture only for the scales it is given, and counts its calls.
struct CountingLoader
{
    // The scales in the order the loader was called with them, failed calls included.
    std::vector<float> collAsked;
    std::shared_ptr<Picture> spUnit = makeUnitPicture();
    // Set to false, this makes the loader fail for 1.0 as well.
    bool bUnitAvailable = true;

    LazyPicture make()
    {
        return LazyPicture(
            [this](float fScale) -> std::shared_ptr<const Picture>
            {
                collAsked.push_back(fScale);
                return fScale == 1.0f && bUnitAvailable ? spUnit : nullptr;
            });
    }
};

TEST(LazyPicture, ScaleWithoutItsOwnPictureLoadsTheUnitOnceAndScalesIt)
{
    CountingLoader loader;
    const LazyPicture picture = loader.make();
    const Picture* pDoubled = picture.resolve(2.0f);
    ASSERT_NE(pDoubled, nullptr);
    expectPixelDoubled(*loader.spUnit, *pDoubled);
    // The scale itself is tried first, and 1.0 only after that failed.
    EXPECT_EQ(loader.collAsked, (std::vector<float>{2.0f, 1.0f}));

    EXPECT_EQ(picture.resolve(2.0f), pDoubled);
    EXPECT_EQ(picture.resolve(1.0f), loader.spUnit.get());
    // A third scale is made from the kept 1.0 picture once the loader fails for it.
    const Picture* pTripled = picture.resolve(3.0f);
    ASSERT_NE(pTripled, nullptr);
    EXPECT_EQ(pTripled->getWidth(), 6);
    // Only 3.0 is added. The unit picture is not loaded a second time, and tripling its width of 2
    // gives 6.
    EXPECT_EQ(loader.collAsked, (std::vector<float>{2.0f, 1.0f, 3.0f}));
}

TEST(LazyPicture, FailedLoadsAreAskedOnceEachAndAgainLater)
{
    CountingLoader loader;
    loader.bUnitAvailable = false;
    const LazyPicture picture = loader.make();
    EXPECT_EQ(picture.resolve(1.0f), nullptr);
    EXPECT_EQ(loader.collAsked, (std::vector<float>{1.0f}));
    EXPECT_EQ(picture.resolve(2.0f), nullptr);
    // A failure is not remembered: 1.0 failed before and is asked for again when 2.0 has nothing.
    // Within one call each scale is asked for once.
    EXPECT_EQ(loader.collAsked, (std::vector<float>{1.0f, 2.0f, 1.0f}));

    loader.bUnitAvailable = true;
    EXPECT_EQ(picture.resolve(1.0f), loader.spUnit.get());
}

TEST(LazyPicture, ScalesThatAreNoNumbersGiveNothing)
{
    CountingLoader loader;
    const LazyPicture picture = loader.make();
    for (float fScale : {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(), 0.0f, -2.0f})
        EXPECT_EQ(picture.resolve(fScale), nullptr) << fScale;
    // Such scales are turned down before the loader is called, and the picture still works for a
    // proper scale afterwards.
    EXPECT_TRUE(loader.collAsked.empty());
    EXPECT_NE(picture.resolve(1.0f), nullptr);
}

} // namespace
