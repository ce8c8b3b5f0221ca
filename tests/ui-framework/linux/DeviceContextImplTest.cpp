/*
 * Paints small pictures through the device context onto cairo image surfaces and reads single
 * pixels back. Each test attaches the cairo context of a target, paints a picture and detaches
 * before it looks at the result. The scaled cases check how large the picture comes out and which
 * way up it is; the others check clipping, the detached state and alpha. Targets start out in a
 * known colour, so a pixel that was not painted can be told from one that was.
 */
#include "ui-framework/linux/DeviceContextImpl.h"

#include "ui-framework/Picture.h"
#include "ui-framework/linux/CairoRef.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace Vel::UIA;
using Vel::UIA::GTK::UniqueCairo;
using Vel::UIA::GTK::UniqueCairoSurface;

namespace
{

/// A cleared ARGB32 target to paint on, read back pixel by pixel.
class Target
{
public:
    Target(int iWidth, int iHeight, std::uint32_t uClear = 0)
        : m_pSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, iWidth, iHeight))
        , m_pCairo(cairo_create(m_pSurface.get()))
    {
        // Cairo requires a flush before the pixels are touched directly and a mark_dirty after, or
        // it may work from stale contents.
        cairo_surface_flush(m_pSurface.get());
        for (int y = 0; y < iHeight; ++y)
            for (int x = 0; x < iWidth; ++x)
                row(y)[x] = uClear;
        cairo_surface_mark_dirty(m_pSurface.get());
    }

    cairo_t* cairo() const { return m_pCairo.get(); }
    std::uint32_t at(int x, int y)
    {
        cairo_surface_flush(m_pSurface.get());
        return row(y)[x];
    }

private:
    std::uint32_t* row(int y)
    {
        // The stride counts bytes and may exceed four times the width, so it is applied to the
        // byte pointer before the cast.
        return reinterpret_cast<std::uint32_t*>(
            cairo_image_surface_get_data(m_pSurface.get()) +
            y * cairo_image_surface_get_stride(m_pSurface.get()));
    }

    // Declared before the cairo context because that is created from it, and members are
    // initialised in this order.
    UniqueCairoSurface m_pSurface;
    UniqueCairo m_pCairo;
};

constexpr std::uint32_t kBody = 0xFF2040C0;
constexpr std::uint32_t kTopRow = 0xFFE01010;

/// A picture of `kBody` whose first row is `kTopRow`.
void makePicture(Picture& picture, int iWidth, int iHeight)
{
    // A failed assertion leaves only this function; the calling test goes on with the picture as
    // it is.
    ASSERT_TRUE(picture.setSize(iWidth, iHeight, true));
    picture.clear(kBody);
    picture.drawLineHUC(0, 0, iWidth, kTopRow);
}

struct tScaleCase
{
    const char* pszName;
    int iWidth;
    int iHeight;
    float fScale;
    int iLogicalWidth;
    int iLogicalHeight;
};

class DeviceContextScaleTest : public ::testing::TestWithParam<tScaleCase>
{
};

} // namespace

TEST_P(DeviceContextScaleTest, PictureIsPaintedAtItsRoundedLogicalSizeTopRowFirst)
{
    const tScaleCase& c = GetParam();
    Picture picture;
    makePicture(picture, c.iWidth, c.iHeight);
    // Larger than any logical size in the cases and cleared to 0, so painting past the expected
    // edge lands on a pixel that can be checked.
    Target target(300, 300);
    DeviceContextImpl context(0, 0);
    context.setBackingScaleFactor(c.fScale);
    context.attachOSHandle(target.cairo());
    context.updateFromPicture(picture, false);
    context.detachOSHandle();

    EXPECT_EQ(target.at(0, 0), kTopRow);
    EXPECT_EQ(target.at(c.iLogicalWidth - 1, 0), kTopRow);
    // The last pixel inside the logical size; the two checks after it look just past the right and
    // bottom edges.
    EXPECT_EQ(target.at(c.iLogicalWidth - 1, c.iLogicalHeight - 1), kBody);
    EXPECT_EQ(target.at(c.iLogicalWidth, 0), 0u) << "nothing right of the logical width";
    EXPECT_EQ(target.at(0, c.iLogicalHeight), 0u) << "nothing below the logical height";
}

// In the odd case 201 / 2 = 100.5 becomes 101 and 101 / 2 = 50.5 becomes 51; rounding halves to
// even would give 100 and 50.
INSTANTIATE_TEST_SUITE_P(Scales, DeviceContextScaleTest,
                         ::testing::Values(tScaleCase{"Unscaled", 200, 100, 1.0f, 200, 100},
                                           tScaleCase{"Scale2Even", 200, 100, 2.0f, 100, 50},
                                           // 100.5 rounds away from zero.
                                           tScaleCase{"Scale2Odd", 201, 101, 2.0f, 101, 51}),
                         [](const ::testing::TestParamInfo<tScaleCase>& testInfo)
                         { return std::string(testInfo.param.pszName); });

TEST(DeviceContextImpl, PaintsOnlyUnderTheClipAndNothingWhileDetached)
{
    Picture picture;
    makePicture(picture, 50, 50);
    Target target(60, 60);
    DeviceContextImpl context(0, 0);
    // With no cairo context attached the call must leave the target as it was.
    context.updateFromPicture(picture, false);
    EXPECT_EQ(target.at(10, 10), 0u);

    context.attachOSHandle(target.cairo());
    // Covers the pixels 10 to 14 both ways, so 14 is the last one painted and 15 and 9 stay clear.
    cairo_rectangle(target.cairo(), 10, 10, 5, 5);
    cairo_clip(target.cairo());
    context.updateFromPicture(picture, false);
    context.detachOSHandle();
    EXPECT_EQ(target.at(10, 10), kBody);
    EXPECT_EQ(target.at(14, 14), kBody);
    EXPECT_EQ(target.at(15, 14), 0u);
    EXPECT_EQ(target.at(9, 10), 0u);
    // Detaching undid the clip.
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    cairo_clip_extents(target.cairo(), &x1, &y1, &x2, &y2);
    EXPECT_EQ(x2 - x1, 60.0);
}

TEST(DeviceContextImpl, AlphaIsBlendedPremultipliedAndIgnoredWithoutIt)
{
    Picture picture;
    ASSERT_TRUE(picture.setSize(2, 1, true));
    // Stored as they are: drawing would blend them.
    picture.getData()[0] = 0x80FF0000;
    picture.getData()[1] = 0x00123456;
    DeviceContextImpl context(0, 0);

    Target clear(2, 1);
    context.attachOSHandle(clear.cairo());
    context.updateFromPicture(picture, true);
    context.detachOSHandle();
    // Alpha 0x80 is 128, and premultiplied red is 255 * 128 / 255 = 128, or 0x80.
    EXPECT_EQ(clear.at(0, 0), 0x80800000u) << "premultiplied over nothing";
    EXPECT_EQ(clear.at(1, 0), 0u);

    Target white(2, 1, 0xFFFFFFFF);
    context.attachOSHandle(white.cairo());
    context.updateFromPicture(picture, true);
    context.detachOSHandle();
    // White shows through with weight 127 / 255: red is 128 + 127 = 255, green and blue are 0 +
    // 127 = 0x7F, and alpha is full again.
    EXPECT_EQ(white.at(0, 0), 0xFFFF7F7Fu);
    EXPECT_EQ(white.at(1, 0), 0xFFFFFFFFu);

    Target opaque(2, 1, 0xFFFFFFFF);
    context.attachOSHandle(opaque.cairo());
    context.updateFromPicture(picture, false);
    context.detachOSHandle();
    EXPECT_EQ(opaque.at(0, 0), 0xFFFF0000u);
    // Without alpha the stored colour is taken unscaled and made opaque, even where the alpha byte
    // is 0 and blending left no trace of it.
    EXPECT_EQ(opaque.at(1, 0), 0xFF123456u);
}
