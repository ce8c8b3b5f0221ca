/*
 * Drives the GTK window implementation on a display and compares what the framework object
 * answers, what GTK and GDK report, and which events reached the window object. A typical test
 * creates a RecordingNativeWindow, waits for it with showAndWait(), acts on it and lets the main
 * loop run: pumpUntil() for a change that can be awaited, settle() where there is nothing definite
 * to wait for. Two parameter tables cover style words and size limits. Where a window can delete
 * itself, the outcome is read from flags and logs kept outside it.
 */
#include "NativeWindowFixture.h"

#include "gp/linux/GLibRef.h"
#include "ui-framework/DisplayManager.h"
#include "ui-framework/ResourceFacade.h"
#include "ui-framework/ResourceMap.h"
#include "ui-framework/WindowState.h"
#include "ui-framework/linux/StandaloneWindowImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

using namespace Vel::UIA;
namespace GP = Vel::GP;
using namespace std::chrono_literals;
using Vel::UIA::GTK::WindowImplBase;
using Vel::UIA::Test::NativeWindowTest;
using Vel::UIA::Test::RecordingNativeWindow;
using Vel::UIA::Test::tCloseQueryWindow;
using Vel::UIA::Test::updaterCreateData;

TEST_F(NativeWindowTest, UpdaterWindowViewIs627x335At100x100)
{
    RecordingNativeWindow window;
    window.create(updaterCreateData("Placement"));
    ASSERT_EQ(window.countOf(eEventWindowCreated), 1u);
    ASSERT_TRUE(showAndWait(window));
    WindowImplBase* pImpl = window.gtkImpl();
    EXPECT_EQ(window.getNSView(), pImpl->getView());
    GdkWindow* pViewWindow = gtk_widget_get_window(pImpl->getView());

    gint x = 0;
    gint y = 0;
    // The origin is in root window coordinates, so it checks where the content landed on the
    // screen, not its place inside a parent.
    gdk_window_get_origin(pViewWindow, &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 100);
    EXPECT_EQ(gdk_window_get_width(pViewWindow), 627);
    EXPECT_EQ(gdk_window_get_height(pViewWindow), 335);

    GP::Rect content;
    pImpl->getRect(content, DETAIL::WindowImpl::kContent);
    // The rectangle holds edges, not a size: 100 + 627 = 727 on the right and 100 + 335 = 435 at
    // the bottom.
    EXPECT_EQ(content, (GP::Rect{100, 100, 727, 435}));
    // No window manager draws a frame, and the menu slot is empty.
    EXPECT_EQ(pImpl->getPosition(false), (GP::Point{100, 100}));
    EXPECT_EQ(window.getSize(true), (GP::Point{627, 335}));
    EXPECT_EQ(window.getBackingScaleFactor(), 1.0f);
    EXPECT_EQ(pImpl->getStyleMask(), 7u);
    EXPECT_FALSE(static_cast<GTK::StandaloneWindowImpl*>(pImpl)->getFullScreenAllowed());

    GP::Point point{10, 20};
    window.toScreen(point);
    // Content at (100, 100) turns (10, 20) into (110, 120); fromScreen() has to undo exactly that.
    EXPECT_EQ(point, (GP::Point{110, 120}));
    pImpl->fromScreen(point);
    EXPECT_EQ(point, (GP::Point{10, 20}));
}

TEST_F(NativeWindowTest, SetRectMovesAndResizesTheContent)
{
    RecordingNativeWindow window;
    window.create(updaterCreateData("Moving", 0x0002));
    ASSERT_TRUE(showAndWait(window));
    WindowImplBase* pImpl = window.gtkImpl();
    // Edges again: the content is to become 400 x 300 at (150, 120), so both position and size
    // change.
    const GP::Rect wanted{150, 120, 550, 420};
    pImpl->setRect(wanted, DETAIL::WindowImpl::kContent);
    GP::Rect content;
    // The move and the resize take effect through the main loop, so the rectangle is read anew
    // until it matches. It is captured by reference, which leaves the last one read for the
    // failure message.
    const bool bMoved = VirtualDisplay::pumpUntil(
        [&]
        {
            pImpl->getRect(content, DETAIL::WindowImpl::kContent);
            return content == wanted;
        },
        5s);
    EXPECT_TRUE(bMoved) << content.left << " " << content.top << " " << content.right << " "
                        << content.bottom;
    // A lower bound, since the change may arrive in more than one step.
    EXPECT_GE(window.countOf(eEventWindowSizeChanged), 1u);
}

// One row of the style table: the style word and window class going in, then the mask, GTK
// properties and level that must come out.
struct tStyleCase
{
    const char* pszName;
    std::uint32_t uStyle;
    int iWindowClass;
    std::uint32_t uMask;
    bool bDecorated;
    bool bDeletable;
    bool bResizable;
    int iLevel;
};

class NativeWindowStyleTest : public NativeWindowTest,
                              public ::testing::WithParamInterface<tStyleCase>
{
};

// Checks the two static translations first, then builds a window from the same row and reads the
// result back from GTK, so a correct mask that is applied wrongly still fails.
TEST_P(NativeWindowStyleTest, StyleWordGivesMaskLevelAndWindowProperties)
{
    const tStyleCase& c = GetParam();
    EXPECT_EQ(WindowImplBase::styleMaskFor(c.uStyle, c.iWindowClass), c.uMask);
    EXPECT_EQ(WindowImplBase::windowLevelFor(c.uStyle, c.iWindowClass), c.iLevel);

    RecordingNativeWindow window;
    // The implementation is made by hand because the row chooses the window class, which
    // createWindow() takes as an argument. adopt() hands it to the window; the test does not
    // delete it.
    auto* pImpl = new GTK::StandaloneWindowImpl(window);
    window.adopt(pImpl);
    pImpl->createWindow(updaterCreateData(c.pszName, c.uStyle), c.iWindowClass, true);
    GtkWindow* pWindow = pImpl->getGtkWindow();
    ASSERT_NE(pWindow, nullptr);
    // GTK answers with gboolean, an int, so it is compared with FALSE before it meets a bool.
    EXPECT_EQ(gtk_window_get_decorated(pWindow) != FALSE, c.bDecorated);
    EXPECT_EQ(gtk_window_get_deletable(pWindow) != FALSE, c.bDeletable);
    EXPECT_EQ(gtk_window_get_resizable(pWindow) != FALSE, c.bResizable);
    // An equivalence, not an implication: the utility hint must be there with the mask bit and
    // absent without it. The focus check below works the same way, inverted.
    EXPECT_EQ(gtk_window_get_type_hint(pWindow) == GDK_WINDOW_TYPE_HINT_UTILITY,
              (c.uMask & WindowImplBase::eStyleMaskUtility) != 0);
    EXPECT_EQ(gtk_window_get_accept_focus(pWindow) == FALSE,
              (c.uMask & WindowImplBase::eStyleMaskNonActivating) != 0);
    EXPECT_EQ(pImpl->getWindowLevel(), c.iLevel);
    EXPECT_EQ(pImpl->canBecomeMainWindow(), c.iWindowClass == 0 || c.iWindowClass == 1);
}

// In these rows mask bit 1 goes with decorated, 2 with deletable and 8 with resizable: 0x0021
// gives 5 = 1 + 4, a title bar without a close button. Some flags override others. In class 0,
// 0x0003 gives the same 15 as 0x0000, so 0x0002 beats 0x0001; in class 2, 0x0018 gives 0, so
// 0x0008 beats 0x0010. The class matters too: 0x0000 is level 0 in class 0 but level 3 in class 1.
INSTANTIATE_TEST_SUITE_P(
    Styles, NativeWindowStyleTest,
    ::testing::Values(tStyleCase{"FixedSize", 0x0001, 0, 7, true, true, false, 0},
                      tStyleCase{"FixedButResizable", 0x0003, 0, 15, true, true, true, 0},
                      tStyleCase{"Default", 0x0000, 0, 15, true, true, true, 0},
                      tStyleCase{"NoBorder", 0x0080, 0, 0, false, false, false, 0},
                      tStyleCase{"NoTitleBar", 0x0008, 0, 14, false, true, true, 0},
                      tStyleCase{"NoCloseButton", 0x0021, 0, 5, true, false, false, 0},
                      tStyleCase{"Floating", 0x0100, 0, 15, true, true, true, 3},
                      tStyleCase{"NonActivating", 0x0200, 0, 143, true, true, true, 0},
                      tStyleCase{"SimpleClosable", 0x0010, 2, 3, true, true, false, 0},
                      tStyleCase{"SimpleNoBorder", 0x0018, 2, 0, false, false, false, 0},
                      tStyleCase{"SimpleResizable", 0x0002, 2, 9, true, false, true, 0},
                      tStyleCase{"Panel", 0x0000, 1, 31, true, true, true, 3},
                      tStyleCase{"PanelPopUp", 0x0800, 1, 31, true, true, true, 101},
                      tStyleCase{"OverlayScreenSaver", 0x2000, 3, 31, true, true, true, 1000}),
    [](const ::testing::TestParamInfo<tStyleCase>& testInfo)
    { return std::string(testInfo.param.pszName); });

// One row for constrainSize(): in uLimitsSet, 0x1 makes the minimum count and 0x2 the maximum. A
// limit whose bit is clear is ignored, whatever its value.
struct tLimitsCase
{
    const char* pszName;
    std::uint32_t uLimitsSet;
    GP::Point minimum;
    GP::Point maximum;
    GP::Point proposed;
    GP::Point expected;
};

class SizeLimitsTest : public ::testing::TestWithParam<tLimitsCase>
{
};

// Works on plain values and needs no window, hence the fixture without a display.
TEST_P(SizeLimitsTest, ProposedContentSizeKeepsWithinTheAnsweredLimits)
{
    const tLimitsCase& c = GetParam();
    SizeLimitsEventData limits;
    limits.uLimitsSet = c.uLimitsSet;
    limits.minimumSize = c.minimum;
    limits.maximumSize = c.maximum;
    EXPECT_EQ(WindowImplBase::constrainSize(c.proposed, limits), c.expected);
}

// Width and height are limited separately. With both limits set, 100 x 500 becomes 300 x 300: the
// width rises to the minimum, the height drops to the maximum. The row without bits carries a
// maximum below its minimum, which would change 250 x 250 if either were applied.
INSTANTIATE_TEST_SUITE_P(
    Limits, SizeLimitsTest,
    ::testing::Values(
        tLimitsCase{"MinimumRaisesOneSide", 0x1, {300, 200}, {}, {250, 250}, {300, 250}},
        tLimitsCase{"NoLimitBitsPassUnchanged", 0x0, {300, 200}, {10, 10}, {250, 250}, {250, 250}},
        tLimitsCase{"MaximumLowersOneSide", 0x2, {}, {400, 300}, {500, 250}, {400, 250}},
        tLimitsCase{"BothLimits", 0x3, {300, 200}, {400, 300}, {100, 500}, {300, 300}}),
    [](const ::testing::TestParamInfo<tLimitsCase>& testInfo)
    { return std::string(testInfo.param.pszName); });

TEST_F(NativeWindowTest, SizeLimitsBecomeGeometryHintsOfAResizableWindow)
{
    RecordingNativeWindow window;
    // Installed before create() so that no query for the limits goes unanswered. The answer is
    // written into the event data, and returning true marks the event as handled.
    window.m_fnHandler = [](std::uint32_t uId, EventData* pData)
    {
        if (uId != eEventWindowSizeLimits)
            return false;
        auto* pLimits = static_cast<SizeLimitsEventData*>(pData);
        pLimits->uLimitsSet = SizeLimitsEventData::kMinimumSet;
        pLimits->minimumSize = {300, 200};
        return true;
    };
    window.create(updaterCreateData("Limits", 0x0002));
    ASSERT_TRUE(showAndWait(window));
    EXPECT_GE(window.countOf(eEventWindowSizeLimits), 1u);
    // Asks for less than the minimum width only: 250 rises to 300, while the height of 250 is
    // above 200 and stays.
    window.getImpl()->setSize({250, 250}, true);
    EXPECT_TRUE(VirtualDisplay::pumpUntil(
        [&] {
            return window.getSize(true) == GP::Point{300, 250};
        },
        5s))
        << window.getSize(true).x << " x " << window.getSize(true).y;
}

// Closes the same window twice, refused and then allowed. The counts come from the helper and not
// from the window, which no longer exists at the end.
TEST_F(NativeWindowTest, ClosingByTheUserAsksFirstAndEndsWithOne1000001)
{
    tCloseQueryWindow closing;
    closing.pWindow->create(updaterCreateData("UserClose"));
    ASSERT_TRUE(showAndWait(*closing.pWindow));
    GtkWindow* pGtkWindow = closing.pWindow->gtkImpl()->getGtkWindow();

    // GTK sends the delete event from the main loop, not within this call, so the loop has to run
    // before anything can be checked.
    gtk_window_close(pGtkWindow);
    settle();
    // Must be an ASSERT: the lines below use the window and would reach into freed memory if it
    // were gone.
    ASSERT_FALSE(closing.bDeleted) << "a refused close keeps the window";
    EXPECT_TRUE(closing.pWindow->isVisible());
    EXPECT_EQ(closing.countOf(eEventWindowShouldClose), 1u);
    EXPECT_EQ(closing.countOf(eEventWindowClosing), 0u);

    closing.bRefuse = false;
    gtk_window_close(pGtkWindow);
    EXPECT_TRUE(VirtualDisplay::pumpUntil([&] { return closing.bDeleted; }, 5s));
    // Counts run over both attempts: two queries, but a single closing event, from the attempt
    // that was allowed.
    EXPECT_EQ(closing.countOf(eEventWindowShouldClose), 2u);
    EXPECT_EQ(closing.countOf(eEventWindowClosing), 1u);
}

// Closing from the program, in contrast to closing by the user: no query is sent, and the object
// is gone by the time destroy() returns.
TEST_F(NativeWindowTest, DestroyEndsWithOne1000001AndNoQuery)
{
    bool bDeleted = false;
    // Declared outside the window because the log is read after the window has deleted itself.
    std::vector<std::uint32_t> collLog;
    auto* pWindow = new RecordingNativeWindow(&bDeleted, &collLog);
    pWindow->setAutoDelete(true);
    pWindow->create(updaterCreateData("Destroyed"));
    ASSERT_TRUE(showAndWait(*pWindow));
    GtkWidget* pGtkWindow = GTK_WIDGET(pWindow->gtkImpl()->getGtkWindow());
    // GObject sets this variable to null when the widget is disposed of, so the test can see the
    // end of the native window without holding a reference that would keep it alive.
    g_object_add_weak_pointer(G_OBJECT(pGtkWindow), reinterpret_cast<gpointer*>(&pGtkWindow));

    pWindow->destroy();
    EXPECT_TRUE(bDeleted);
    EXPECT_EQ(pGtkWindow, nullptr) << "the native window is gone too";
    // Gives a late second closing event the chance to arrive before the count.
    settle();
    EXPECT_EQ(std::count(collLog.begin(), collLog.end(), eEventWindowClosing), 1);
    EXPECT_EQ(std::count(collLog.begin(), collLog.end(), eEventWindowShouldClose), 0);
}

// The owner deletes the object without destroy() or auto delete, so the destructor alone has to
// take the GTK window down.
TEST_F(NativeWindowTest, DeletingTheWindowObjectTakesTheNativeWindowAlong)
{
    auto pWindow = std::make_unique<RecordingNativeWindow>();
    pWindow->create(updaterCreateData("Deleted"));
    ASSERT_TRUE(showAndWait(*pWindow));
    GtkWidget* pGtkWindow = GTK_WIDGET(pWindow->gtkImpl()->getGtkWindow());
    g_object_add_weak_pointer(G_OBJECT(pGtkWindow), reinterpret_cast<gpointer*>(&pGtkWindow));
    pWindow.reset();
    EXPECT_EQ(pGtkWindow, nullptr);
    // Work still queued for the deleted window would run here.
    settle();
}

TEST_F(NativeWindowTest, StateRestoresTheCheckedPosition)
{
    RecordingNativeWindow window;
    window.create(updaterCreateData("State", 0x0002));
    ASSERT_TRUE(showAndWait(window));
    WindowState state;
    window.getImpl()->getState(state);
    EXPECT_EQ(state.iShowState, 1);
    EXPECT_EQ(state.position, (GP::Point{100, 100}));
    EXPECT_EQ(state.size, (GP::Point{627, 335}));
    EXPECT_EQ(state.iWindowKind, 3);

    // The bounds are static and shared with other tests, so they are saved and put back at the
    // end. The checks in between are EXPECTs, which do not leave the test on failure and so let
    // the last line run.
    const GP::Rect previousBounds = DisplayManager::s_rectDisplayBounds;
    DisplayManager::s_rectDisplayBounds = {0, 0, 1280, 1024};
    // Only x is outside the 1280 x 1024 bounds, yet the whole position is replaced: the result is
    // (0, 0), not (0, 40). The size is restored regardless.
    state.position = {5000, 40};
    state.size = {500, 300};
    window.getImpl()->restoreState(state);
    EXPECT_TRUE(VirtualDisplay::pumpUntil(
        [&] {
            return window.getImpl()->getPosition(false) == GP::Point{0, 0};
        },
        5s))
        << "a position off the displays comes back at (0, 0)";
    EXPECT_TRUE(VirtualDisplay::pumpUntil(
        [&] {
            return window.getSize(true) == GP::Point{500, 300};
        },
        5s));
    DisplayManager::s_rectDisplayBounds = previousBounds;
}

TEST_F(NativeWindowTest, CursorIsTheViewsAndRelativeModeHidesIt)
{
    RecordingNativeWindow window;
    window.create(updaterCreateData("Cursor"));
    ASSERT_TRUE(showAndWait(window));
    GdkWindow* pViewWindow = gtk_widget_get_window(window.gtkImpl()->getView());
    const GP::DETAIL::UniqueGObject<GdkCursor> pCursor(
        gdk_cursor_new_from_name(gdk_display_get_default(), "crosshair"));
    ASSERT_NE(pCursor, nullptr);

    // The sequence checks that relative mode remembers the cursor: set, hidden by a blank one,
    // then the very same object back. After the reset GDK reports null, which means the view has
    // no cursor of its own.
    window.setCursor(pCursor.get());
    EXPECT_EQ(gdk_window_get_cursor(pViewWindow), pCursor.get());
    window.startRelativeMouseMove();
    GdkCursor* pHidden = gdk_window_get_cursor(pViewWindow);
    ASSERT_NE(pHidden, nullptr);
    EXPECT_EQ(gdk_cursor_get_cursor_type(pHidden), GDK_BLANK_CURSOR);
    window.stopRelativeMouseMove();
    EXPECT_EQ(gdk_window_get_cursor(pViewWindow), pCursor.get());
    window.resetCursor();
    EXPECT_EQ(gdk_window_get_cursor(pViewWindow), nullptr);
}

TEST_F(NativeWindowTest, ActivationGivesMainAndKeyEventsAndLosingItTheResignsInOrder)
{
    RecordingNativeWindow window;
    window.create(updaterCreateData("Activation"));
    ASSERT_TRUE(showAndWait(window));
    // Parks the pointer outside the content, which starts at (100, 100), and drops the events so
    // far, so that activation from showing the window does not count.
    ASSERT_TRUE(xdotool("mousemove 10 10"));
    settle();
    window.m_collEvents.clear();
    // Without a window manager the focus follows the pointer.
    ASSERT_TRUE(xdotool("mousemove 200 200"));
    ASSERT_TRUE(
        VirtualDisplay::pumpUntil([&] { return window.countOf(eEventWindowBecameKey) == 1; }, 5s));
    ASSERT_TRUE(xdotool("mousemove 10 10"));
    // Waits for the event expected last; the others must have been recorded by then.
    ASSERT_TRUE(VirtualDisplay::pumpUntil(
        [&] { return window.countOf(eEventWindowResignedMain) == 1; }, 5s));
    std::vector<std::uint32_t> collIds;
    // Selects by number, so it relies on the five activation ids lying between these two. A new id
    // inside that range would show up in the comparison.
    for (const Vel::UIA::Test::tRecordedEvent& event : window.m_collEvents)
        if (event.uId >= eEventWindowBecameMain && event.uId <= eEventWindowResignedKeyFocus)
            collIds.push_back(event.uId);
    EXPECT_EQ(collIds,
              (std::vector<std::uint32_t>{eEventWindowBecameMain, eEventWindowBecameKey,
                                          eEventWindowResignedKeyFocus,
                                          eEventWindowResignedKeyMouse, eEventWindowResignedMain}));
}

TEST_F(NativeWindowTest, WindowIconIsTheEmbeddedPngOfThatIndexElseNothing)
{
    const GP::DETAIL::UniqueGObject<GdkPixbuf> pSource(
        gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 24, 16));
    // The sides differ, 24 and 16, so that swapped width and height would be noticed below.
    gdk_pixbuf_fill(pSource.get(), 0x336699FF);
    gchar* pBuffer = nullptr;
    gsize uSize = 0;
    ASSERT_TRUE(
        gdk_pixbuf_save_to_buffer(pSource.get(), &pBuffer, &uSize, "png", nullptr, nullptr));
    // The PNG buffer was allocated by GLib and has to be released by it; the wrapper does so at
    // the end of the test.
    const GP::DETAIL::UniqueGMemory<gchar> pPng(pBuffer);
    static const char kNotPng[] = "GIF89a, not a PNG";
    const std::uint32_t uIcon = ResourceMap::typeCode("ICON");
    ResourceFacade::g_theResourceMap.add(uIcon, 7, {pPng.get(), uSize});
    ResourceFacade::g_theResourceMap.add(uIcon, 8, {kNotPng, sizeof(kNotPng)});

    RecordingNativeWindow window;
    window.create(updaterCreateData("Icon"));
    GtkWindow* pWindow = window.gtkImpl()->getGtkWindow();
    // Entry 8 is no PNG and 9 was not added. Both are tried before the valid entry 7, while a null
    // icon still proves that they set nothing.
    window.setWindowIcon(nullptr, 8);
    window.setWindowIcon(nullptr, 9);
    EXPECT_EQ(gtk_window_get_icon(pWindow), nullptr) << "no PNG, no icon";
    window.setWindowIcon(nullptr, 7);
    GdkPixbuf* pIcon = gtk_window_get_icon(pWindow);
    ASSERT_NE(pIcon, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(pIcon), 24);
    EXPECT_EQ(gdk_pixbuf_get_height(pIcon), 16);
    // The resource map is global, so the entries are removed for the tests that follow.
    ResourceFacade::clearResourceMap();
}

// Neither window is shown and the test does not run the main loop, so the size events must come
// out of the calls themselves. Entering twice counts once; leaving adds the second.
TEST_F(NativeWindowTest, FullScreenOnlyForAResizableWindowEachChangeASizeEvent)
{
    RecordingNativeWindow fixed;
    fixed.create(updaterCreateData("FixedFullScreen"));
    fixed.getImpl()->setFullScreenMode({});
    EXPECT_FALSE(fixed.getImpl()->isFullScreenMode());
    EXPECT_EQ(fixed.countOf(eEventWindowSizeChanged), 0u);

    RecordingNativeWindow resizable;
    resizable.create(updaterCreateData("ResizableFullScreen", 0x0002));
    resizable.getImpl()->setFullScreenMode({});
    EXPECT_TRUE(resizable.getImpl()->isFullScreenMode());
    resizable.getImpl()->setFullScreenMode({});
    EXPECT_EQ(resizable.countOf(eEventWindowSizeChanged), 1u) << "once in, nothing more";
    resizable.getImpl()->resetFullScreenMode();
    EXPECT_FALSE(resizable.getImpl()->isFullScreenMode());
    EXPECT_EQ(resizable.countOf(eEventWindowSizeChanged), 2u);
}

TEST_F(NativeWindowTest, AWindowWithoutViewHasADelegateForItsWindowEvents)
{
    std::vector<std::uint32_t> collLog;
    RecordingNativeWindow window(nullptr, &collLog);
    // A plain WindowImpl created with a final false has no view. Closing must still be asked and
    // reported, which is the delegate's part here.
    auto* pImpl = new GTK::WindowImpl(window);
    window.adopt(pImpl);
    pImpl->createWindow(updaterCreateData("NoView"), 0, false);
    ASSERT_NE(pImpl->getGtkWindow(), nullptr);
    EXPECT_EQ(pImpl->getView(), nullptr);
    EXPECT_TRUE(pImpl->hasDelegate());
    window.show(true);
    settle();
    EXPECT_TRUE(window.isVisible());

    gtk_window_close(pImpl->getGtkWindow());
    // The window object lives on the stack and outlasts the close, so the sign to wait for is that
    // it has let go of its implementation.
    EXPECT_TRUE(VirtualDisplay::pumpUntil([&] { return window.getImpl() == nullptr; }, 5s));
    EXPECT_EQ(std::count(collLog.begin(), collLog.end(), eEventWindowShouldClose), 1);
    EXPECT_EQ(std::count(collLog.begin(), collLog.end(), eEventWindowClosing), 1);
}

TEST_F(NativeWindowTest, AWindowClosedWhileAskedForItsSizeLimitsIsNotShown)
{
    bool bDeleted = false;
    auto* pWindow = new RecordingNativeWindow(&bDeleted);
    pWindow->setAutoDelete(true);
    // The handler destroys its own window in the middle of the query, so after destroy() it must
    // not use pWindow again.
    pWindow->m_fnHandler = [pWindow](std::uint32_t uId, EventData*)
    {
        if (uId == eEventWindowSizeLimits)
            pWindow->destroy();
        return false;
    };
    pWindow->create(updaterCreateData("ClosedBySizeLimits"));
    // show() has to notice that the window went away during the query. The pointer is dangling
    // afterwards, which is why showAndWait() is not used and bDeleted alone is read.
    pWindow->show(true);
    EXPECT_TRUE(bDeleted);
    settle();
}

// Here the closing handler deletes the object itself, so auto delete is not switched on. destroy()
// must get back to its caller without touching the deleted window.
TEST_F(NativeWindowTest, AWindowObjectDeletedByItsClosingHandlerEndsCleanly)
{
    bool bDeleted = false;
    auto* pWindow = new RecordingNativeWindow(&bDeleted);
    pWindow->m_fnHandler = [pWindow](std::uint32_t uId, EventData*)
    {
        if (uId == eEventWindowClosing)
            delete pWindow;
        return false;
    };
    pWindow->create(updaterCreateData("DeletedWhileClosing"));
    ASSERT_TRUE(showAndWait(*pWindow));
    pWindow->destroy();
    EXPECT_TRUE(bDeleted);
    settle();
}
