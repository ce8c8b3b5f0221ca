// The standard cursors on GDK, the cursor of the window under the pointer and the pointer warp.
#include "ChildProcess.h"
#include "support/VirtualDisplay.h"
#include "ui-framework/Cursor.h"
#include "ui-framework/CursorManager.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>

using namespace Vel::UIA;
using namespace std::chrono_literals;
using Vel::Test::ChildProcess;
using Vel::Test::VirtualDisplay;

namespace
{

class CursorManagerOSImplTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!VirtualDisplay::isAvailable())
            GTEST_SKIP() << "needs Xvfb and xdotool";
        ASSERT_TRUE(VirtualDisplay::startGtk()) << VirtualDisplay::getError();
        ASSERT_TRUE(CursorManager::init());
    }
    // GoogleTest calls this after a skipped SetUp too, and one test has already called deInit
    // itself, so deInit also runs without a matching init.
    void TearDown() override { CursorManager::deInit(); }

    /// The pointer as xdotool sees it.
    static Vel::GP::Point pointerFromXdotool()
    {
        // Asked from a separate program, the position is what the X server holds and not what GDK
        // believes in this process.
        const std::string strLocation = ChildProcess::run({"xdotool", "getmouselocation"});
        // Stays at (-1, -1) when the output does not parse, which equals none of the points the
        // tests move to.
        Vel::GP::Point point{-1, -1};
        std::sscanf(strLocation.c_str(), "x:%d y:%d", &point.x, &point.y);
        return point;
    }
};

} // namespace

TEST_F(CursorManagerOSImplTest, InitFillsAllSeventeenAndTwelveIsAPictureCursor)
{
    for (std::size_t u = 0; u < CursorManager::kStdCursorCount; ++u)
    {
        SCOPED_TRACE(u);
        ASSERT_NE(CursorManager::s_hStdCursors[u], nullptr);
        EXPECT_TRUE(GDK_IS_CURSOR(CursorManager::s_hStdCursors[u]));
    }
    // Made from our picture: X gives no way to read a picture cursor back, but a failed
    // picture would have fallen back to a core cursor of another type.
    auto* pInvisible = static_cast<GdkCursor*>(CursorManager::s_hStdCursors[12]);
    EXPECT_EQ(gdk_cursor_get_cursor_type(pInvisible), GDK_CURSOR_IS_PIXMAP);
    // Called here, ahead of TearDown, to see that every entry of the table goes back to null.
    CursorManager::deInit();
    for (void* pCursor : CursorManager::s_hStdCursors)
        EXPECT_EQ(pCursor, nullptr);
}

TEST_F(CursorManagerOSImplTest, SetCursorPosMovesThePointerOnTheScreen)
{
    const Vel::GP::Point points[] = {{123, 45}, {7, 300}};
    // Two different points, so a pointer that never moved could match at most one of them.
    for (const Vel::GP::Point& point : points)
    {
        Cursor::setCursorPos(point);
        EXPECT_EQ(pointerFromXdotool(), point);
    }
}

TEST_F(CursorManagerOSImplTest, TheCursorGoesOnOurWindowUnderThePointerAndNullIsTheArrow)
{
    GtkWidget* pWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(pWindow), 200, 150);
    // At the origin and 200 by 150 in size, the window leaves (600, 500) outside and takes (50,
    // 40) inside.
    gtk_window_move(GTK_WINDOW(pWindow), 0, 0);
    gtk_widget_show_all(pWindow);
    GdkWindow* pGdkWindow = gtk_widget_get_window(pWindow);
    ASSERT_NE(pGdkWindow, nullptr);
    GdkDevice* pPointer =
        gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));

    // Outside every window of ours: nothing to set, nothing happens.
    Cursor::setCursorPos({600, 500});
    CursorManager::setSystemCursor(CursorManager::s_hStdCursors[3]);
    EXPECT_EQ(gdk_window_get_cursor(pGdkWindow), nullptr);

    Cursor::setCursorPos({50, 40});
    // The window and the pointer reach GDK as events, so the loop is run until GDK finds the
    // pointer over this window.
    ASSERT_TRUE(VirtualDisplay::pumpUntil(
        [&]
        {
            GdkWindow* pUnder = gdk_device_get_window_at_position(pPointer, nullptr, nullptr);
            // The window found may be a child, hence the comparison through its toplevel.
            return pUnder && gdk_window_get_toplevel(pUnder) == pGdkWindow;
        },
        10s));
    GdkWindow* pUnder = gdk_device_get_window_at_position(pPointer, nullptr, nullptr);
    CursorManager::setSystemCursor(CursorManager::s_hStdCursors[3]);
    // The cursor is looked for on the window directly under the pointer, which need not be the
    // toplevel.
    EXPECT_EQ(gdk_window_get_cursor(pUnder), CursorManager::s_hStdCursors[3]);
    CursorManager::setSystemCursor(nullptr);
    // Null selects entry 0 and does not leave the window without a cursor of its own.
    EXPECT_EQ(gdk_window_get_cursor(pUnder), CursorManager::s_hStdCursors[0]);
    // Sets another cursor first, as entry 0 is already in place and the reset would otherwise
    // change nothing.
    CursorManager::setSystemCursor(CursorManager::s_hStdCursors[12]);
    CursorManager::resetSystemCursor();
    EXPECT_EQ(gdk_window_get_cursor(pUnder), CursorManager::s_hStdCursors[0]);
    gtk_widget_destroy(pWindow);
}
