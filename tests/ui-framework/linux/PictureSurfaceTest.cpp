/*
 * Checks the conversion of a Picture into a cairo image surface. The parameterised test fills a
 * small picture with one pixel value, converts it and compares size, format and one stored pixel
 * with the value its case expects. The cases differ in the alpha channel flag and in whether the
 * pixels count as already premultiplied. A separate test covers a picture without a size.
 */
#include "ui-framework/linux/PictureSurface.h"

#include "ui-framework/Picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace Vel::UIA;
using Vel::UIA::GTK::UniqueCairoSurface;

namespace
{

struct tSurfaceCase
{
    const char* pszName;
    bool bAlphaChannel;
    bool bPremultiplied;
    std::uint32_t uPixel;
    std::uint32_t uExpected;
};

class PictureSurfaceTest : public ::testing::TestWithParam<tSurfaceCase>
{
};

} // namespace

TEST_P(PictureSurfaceTest, SurfaceHoldsPremultipliedPixels)
{
    const tSurfaceCase& c = GetParam();
    Picture picture;
    ASSERT_TRUE(picture.setSize(3, 2, true));
    picture.clear(c.uPixel);
    picture.setAlphaChannel(c.bAlphaChannel);
    const UniqueCairoSurface pSurface = DETAIL::createSurfaceFromPicture(picture, c.bPremultiplied);
    ASSERT_NE(pSurface, nullptr);
    EXPECT_EQ(cairo_image_surface_get_format(pSurface.get()), CAIRO_FORMAT_ARGB32);
    EXPECT_EQ(cairo_image_surface_get_width(pSurface.get()), 3);
    EXPECT_EQ(cairo_image_surface_get_height(pSurface.get()), 2);
    // The stride counts bytes, so it is added before the cast; the result is the second row. Its
    // index 2 is the last pixel of the 3 × 2 picture, which a wrong stride or width would miss.
    const auto* pRow =
        reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(pSurface.get()) +
                                               cairo_image_surface_get_stride(pSurface.get()));
    EXPECT_EQ(pRow[2], c.uExpected);
}

// For straight alpha 0x80 each colour is scaled by 128/255: 0xFF becomes 0x80, 0x40 becomes 0x20
// and 0x20 becomes 0x10, hence 0x80802010.
INSTANTIATE_TEST_SUITE_P(
    Pixels, PictureSurfaceTest,
    ::testing::Values(tSurfaceCase{"NoAlphaChannelIsOpaque", false, false, 0x40336699, 0xFF336699},
                      tSurfaceCase{"StraightAlphaIsPremultiplied", true, false, 0x80FF4020,
                                   0x80802010},
                      tSurfaceCase{"PremultipliedIsTaken", true, true, 0x80402010, 0x80402010},
                      tSurfaceCase{"TransparentIsZero", true, false, 0x00FFFFFF, 0x00000000}),
    [](const ::testing::TestParamInfo<tSurfaceCase>& testInfo)
    { return std::string(testInfo.param.pszName); });

TEST(PictureSurface, EmptyPictureGivesNoSurface)
{
    const Picture picture;
    EXPECT_EQ(DETAIL::createSurfaceFromPicture(picture, false), nullptr);
    EXPECT_EQ(DETAIL::wrapPictureAsOpaqueSurface(picture), nullptr);
}
