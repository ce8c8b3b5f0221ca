/*
 * Checks what a window paints, both as pixels on the screen and as the clip that each paint event
 * brings. A paint handler copies a picture to the window and records the clip; the pixel tests
 * fill that picture with a pattern before showing the window, then read the result back and
 * compare it pixel by pixel. The other tests invalidate separate rectangles and look at how many
 * paints follow, or destroy the window in the middle of them. The switch that joins dirty
 * rectangles is a static shared by all windows, so tests that change it set it to true again.
 */
#include "NativeWindowFixture.h"

#include "gp/linux/GLibRef.h"
#include "ui-framework/Lib.h"
#include "ui-framework/Picture.h"
#include "ui-framework/linux/DeviceContextImpl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Vel::UIA;
namespace GP = Vel::GP;
using namespace std::chrono_literals;
using Vel::UIA::Test::NativeWindowTest;
using Vel::UIA::Test::RecordingNativeWindow;
using Vel::UIA::Test::updaterCreateData;

namespace
{

/// One paint event: the clip it came with.
struct tPaint
{
    GP::Rect extents;
    int iClipRectangles = 0;
};

/// A shown window whose paint handler puts `m_picture` on the screen and records each paint.
class ViewPaintTest : public NativeWindowTest
{
protected:
    // Installs the handler before creating the window, so that the first paint is already served.
    // The picture has to be filled before this call, because showing the window paints it.
    void showWindow(const char* pszTitle, std::uint32_t uStyle, bool bAlpha)
    {
        m_window.m_fnHandler = [this, bAlpha](std::uint32_t uId, EventData* pData)
        {
            if (uId != eEventWindowPaint)
                return false;
            DeviceContext* pContext = static_cast<PaintEventData*>(pData)->pDeviceContext;
            // Only the GTK context gives access to the cairo handle. Without one the clip is not
            // recorded, but the picture is still drawn.
            auto* pGtkContext = dynamic_cast<DeviceContextImpl*>(pContext);
            if (pGtkContext && pGtkContext->getOSHandle())
            {
                cairo_t* pCairo = pGtkContext->getOSHandle();
                double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                cairo_clip_extents(pCairo, &x1, &y1, &x2, &y2);
                // The copied list belongs to the caller and must be destroyed after its count is
                // taken.
                cairo_rectangle_list_t* pList = cairo_copy_clip_rectangle_list(pCairo);
                m_collPaints.push_back({{static_cast<int>(x1), static_cast<int>(y1),
                                         static_cast<int>(x2), static_cast<int>(y2)},
                                        pList->num_rectangles});
                cairo_rectangle_list_destroy(pList);
            }
            pContext->updateFromPicture(m_picture, bAlpha);
            return true;
        };
        m_window.create(updaterCreateData(pszTitle, uStyle));
        ASSERT_TRUE(showAndWait(m_window));
        settle();
    }

    /// The screen's bytes of the view's area as `import` writes them in `strFormat` ("rgb").
    static std::vector<unsigned char> screenshot(const std::string& strFormat)
    {
        // `import` is a separate X client; the sync makes sure the server has processed the
        // drawing requests before it looks.
        gdk_display_sync(gdk_display_get_default());
        char szPath[] = "/tmp/vel-view-shot-XXXXXX";
        const int iFd = ::mkstemp(szPath);
        // mkstemp has created the file under a unique name; only that name is needed, as `import`
        // opens the path itself.
        if (iFd < 0)
            return {};
        ::close(iFd);
        const std::string strCommand =
            "import -window root -crop 627x335+100+100 +repage -depth 8 " + strFormat + ":" +
            szPath;
        std::vector<unsigned char> collBytes;
        if (std::system(strCommand.c_str()) == 0)
        {
            std::ifstream file(szPath, std::ios::binary);
            collBytes.assign(std::istreambuf_iterator<char>(file), {});
        }
        std::remove(szPath);
        return collBytes;
    }

    /// A back buffer whose every pixel differs from its neighbours.
    void makePattern(bool bAlpha)
    {
        ASSERT_TRUE(m_picture.setSize(627, 335, true));
        for (int y = 0; y < 335; ++y)
            for (int x = 0; x < 627; ++x)
            {
                // With alpha, the values run through 0 to 255, both ends included. Without it, a
                // constant 0x5A stands there, so an opaque paint that used the alpha by mistake
                // would change the colours.
                const std::uint32_t uAlpha =
                    bAlpha ? static_cast<std::uint32_t>((x + 2 * y) % 256) : 0x5A;
                // Packs alpha, red, green and blue from the top byte down. Without alpha, x = 1
                // and y = 0 give red 7, green 1 and blue 3, so 0x5A070103.
                m_picture.getData()[y * 627 + x] = (uAlpha << 24) | (((x * 7 + y) & 0xFF) << 16) |
                                                   ((x ^ y) & 0xFF) << 8 | ((x * 3 + y * 5) & 0xFF);
            }
    }

    RecordingNativeWindow m_window;
    Picture m_picture;
    std::vector<tPaint> m_collPaints;
};

// Rounds to the nearest value: channel 3 at alpha 128 is 384 / 255 = 1.51, and (384 + 127) / 255
// gives 2 where plain division gives 1. Alpha 255 leaves the channel as it is, alpha 0 clears it.
std::uint8_t premultiply(std::uint32_t uChannel, std::uint32_t uAlpha)
{
    return static_cast<std::uint8_t>((uChannel * uAlpha + 127) / 255);
}

} // namespace

TEST_F(ViewPaintTest, ScreenShowsTheBackBufferExactly)
{
    makePattern(false);
    showWindow("ShotOpaque", 0x0001, false);
    const std::vector<unsigned char> collShot = screenshot("rgb");
    // 627 × 335 pixels of three bytes, 630135 in all. A short or empty shot has to stop here,
    // before the loop indexes into it.
    ASSERT_EQ(collShot.size(), 627u * 335u * 3u);
    int iWrong = 0;
    for (int y = 0; y < 335; ++y)
        for (int x = 0; x < 627; ++x)
        {
            const std::uint32_t uPixel = m_picture.getPixel(x, y);
            const unsigned char* p = &collShot[(static_cast<std::size_t>(y) * 627 + x) * 3];
            const bool bSame = p[0] == ((uPixel >> 16) & 0xFF) && p[1] == ((uPixel >> 8) & 0xFF) &&
                               p[2] == (uPixel & 0xFF);
            // Counts mismatches rather than asserting on each pixel, which could print 210045
            // failures.
            iWrong += bSame ? 0 : 1;
        }
    EXPECT_EQ(iWrong, 0) << "pixels differing from the back buffer";
}

TEST_F(ViewPaintTest, TransparentWindowHoldsThePremultipliedBackBufferAndItsAlpha)
{
    makePattern(true);
    showWindow("ShotAlpha", 0x1001, true);
    EXPECT_TRUE(m_window.hasAlphaBlending());
    GdkWindow* pTop = gtk_widget_get_window(GTK_WIDGET(m_window.gtkImpl()->getGtkWindow()));
    // Only a 32-bit visual has room for alpha; without it the comparison below would have nothing
    // to read.
    ASSERT_EQ(gdk_visual_get_depth(gdk_window_get_visual(pTop)), 32) << "an RGBA visual";

    // Without a compositor the screen shows the window's colour bytes as they are: the
    // premultiplied colours over a cleared (transparent black) window.
    const std::vector<unsigned char> collScreen = screenshot("rgb");
    ASSERT_EQ(collScreen.size(), 627u * 335u * 3u);
    // The screen has no alpha, and `import` reads none from a window: the window's own
    // 32-bit pixels, read back from the server, carry it.
    const GP::DETAIL::UniqueGObject<GdkPixbuf> pWindowPixels(
        gdk_pixbuf_get_from_window(pTop, 0, 0, 627, 335));
    ASSERT_NE(pWindowPixels, nullptr);
    ASSERT_TRUE(gdk_pixbuf_get_has_alpha(pWindowPixels.get()));
    const guchar* pWindowBytes = gdk_pixbuf_read_pixels(pWindowPixels.get());
    // Rows of a pixbuf may be padded beyond 627 × 4 bytes, so they are stepped by the stride,
    // whereas the screenshot is tightly packed.
    const int iWindowStride = gdk_pixbuf_get_rowstride(pWindowPixels.get());
    int iWrongColour = 0;
    int iWrongAlpha = 0;
    for (int y = 0; y < 335; ++y)
        for (int x = 0; x < 627; ++x)
        {
            const std::uint32_t uPixel = m_picture.getPixel(x, y);
            const std::uint32_t uAlpha = uPixel >> 24;
            const std::size_t i = static_cast<std::size_t>(y) * 627 + x;
            const unsigned char* p = &collScreen[i * 3];
            const bool bSame = p[0] == premultiply((uPixel >> 16) & 0xFF, uAlpha) &&
                               p[1] == premultiply((uPixel >> 8) & 0xFF, uAlpha) &&
                               p[2] == premultiply(uPixel & 0xFF, uAlpha);
            iWrongColour += bSame ? 0 : 1;
            // Only the fourth byte, the alpha, is taken from the pixbuf. A pixbuf holds colours
            // that are not premultiplied, so the colours are compared on the screenshot instead.
            iWrongAlpha += pWindowBytes[y * iWindowStride + x * 4 + 3] == uAlpha ? 0 : 1;
        }
    EXPECT_EQ(iWrongColour, 0);
    EXPECT_EQ(iWrongAlpha, 0);
}

class ViewPaintUnionTest : public ViewPaintTest, public ::testing::WithParamInterface<bool>
{
protected:
    // Runs even after a failed ASSERT has left the test early, so the setting cannot leak into
    // later tests.
    void TearDown() override { Lib::s_bCocoaDrawRectUnion = true; }
};

TEST_P(ViewPaintUnionTest, ThreeDirtyRectanglesArePaintedOnceOrEachAlone)
{
    const bool bUnion = GetParam();
    makePattern(false);
    showWindow(bUnion ? "UnionOn" : "UnionOff", 0x0001, false);
    Lib::s_bCocoaDrawRectUnion = bUnion;
    // Forgets the paints from showing the window; only those of the three rectangles may count.
    m_collPaints.clear();
    // In bands of their own, so that no region splits or joins them.
    const GP::Rect rects[] = {{10, 10, 60, 40}, {200, 100, 260, 150}, {400, 250, 500, 300}};
    for (const GP::Rect& rect : rects)
        m_window.getImpl()->invalidateRect(rect);
    m_window.getImpl()->update();
    // One joint paint or three single ones, depending on the switch. The settle that follows lets
    // surplus paints show up in the exact size checks.
    VirtualDisplay::pumpUntil([&] { return m_collPaints.size() >= (bUnion ? 1u : 3u); }, 5s);
    settle();
    if (bUnion)
    {
        ASSERT_EQ(m_collPaints.size(), 1u);
        // The box around all three: left and top from the first rectangle, right and bottom from
        // the last.
        EXPECT_EQ(m_collPaints[0].extents, (GP::Rect{10, 10, 500, 300}));
        EXPECT_EQ(m_collPaints[0].iClipRectangles, 3) << "under the dirty rectangles' own clip";
        return;
    }
    ASSERT_EQ(m_collPaints.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        // Relies on the order of painting: the rectangles are listed from top to bottom and must
        // be painted that way.
        EXPECT_EQ(m_collPaints[i].extents, rects[i]);
        EXPECT_EQ(m_collPaints[i].iClipRectangles, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Union, ViewPaintUnionTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& testInfo)
                         { return std::string(testInfo.param ? "On" : "Off"); });

// With joining off, two separate rectangles call for two paints. The first one destroys the
// window, so the view must not go on to the second.
TEST_F(NativeWindowTest, AWindowClosedFromItsPaintHandlerEndsCleanly)
{
    bool bDeleted = false;
    // Showing the window paints it as well; the flag keeps the handler from destroying it before
    // the test is ready.
    bool bArmed = false;
    auto* pWindow = new RecordingNativeWindow(&bDeleted);
    pWindow->setAutoDelete(true);
    pWindow->m_fnHandler = [&](std::uint32_t uId, EventData*)
    {
        if (uId == eEventWindowPaint && bArmed)
            pWindow->destroy();
        // Reads only the parameter, since the window may already be gone at this point.
        return uId == eEventWindowPaint;
    };
    pWindow->create(updaterCreateData("ClosedByPaint"));
    ASSERT_TRUE(showAndWait(*pWindow));
    Lib::s_bCocoaDrawRectUnion = false;
    bArmed = true;
    pWindow->getImpl()->invalidateRect({0, 0, 10, 10});
    pWindow->getImpl()->invalidateRect({100, 100, 110, 110});
    EXPECT_TRUE(VirtualDisplay::pumpUntil([&] { return bDeleted; }, 5s));
    Lib::s_bCocoaDrawRectUnion = true;
    settle();
}
