// The windowing pane: drag requests into the tree, forwarding to the window and services.
#include "vwl/WindowingPane.h"

#include "TestWidgets.h"
#include "WidgetWindowFixture.h"
#include "fake/FakeClipBoardPlatform.h"
#include "fake/FakeFileDialogPlatform.h"
#include "ui-framework/EventIds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Vel::VWL;
using Vel::GP::Point;
using Vel::UIA::EventData;
using Vel::UIA::FileDialog;
using Vel::UIA::Fake::FileDialogPlatform;
using Vel::VWL::TestSupport::caseName;
using Vel::VWL::TestSupport::TestWidget;
using Vel::VWL::TestSupport::WindowFixture;

namespace
{

using Log = std::vector<std::string>;

/// Logs the drag requests it gets as "name id x,y"; its filter claims when told to.
class DragWidget : public TestWidget
{
public:
    DragWidget(std::string strName, Log& rLog)
        : m_strName(std::move(strName))
        , m_rLog(rLog)
    {
    }

    // Claims only on a hit, so a request outside the widget passes by even when `bClaims` is set.
    // A claim leaves no log entry, which is how a test tells it from a widget taking the event.
    bool filterDragDropRequestEvent(bool bHit, std::uint32_t,
                                    Vel::UIA::DragDropRequestEventData*) override
    {
        return bHit && bClaims;
    }
    // Reads every event as a drag event, so only events carrying drag data may be sent to this
    // widget. The logged position is the one valid at the moment of the call, in this widget's own
    // coordinates.
    bool onEvent(std::uint32_t uId, EventData* pData) override
    {
        const Point& position = static_cast<Vel::UIA::DragEventData*>(pData)->position;
        m_rLog.push_back(m_strName + " " + std::to_string(uId) + " " + std::to_string(position.x) +
                         "," + std::to_string(position.y));
        return bTakes;
    }

    bool bClaims = false;
    // The answer of `onEvent`: false lets the request go on to the parent. Unlike `bClaims` it
    // takes effect after the entry is logged.
    bool bTakes = false;

private:
    std::string m_strName;
    Log& m_rLog;
};

/// A root of 200 x 100 with "outer" at (10, 10), 80 x 60, holding "inner" at (10, 10), 20 x 20.
class WindowingPaneTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        // Positions are relative to the parent, so "inner" starts at (20, 20) of the window and
        // ends at (40, 40). The point (25, 25) used by the drag cases therefore lies in all three
        // widgets.
        m_spRoot->insertChildWidget(m_spOuter, "outer");
        m_spOuter->setSize({80, 60});
        m_spOuter->setPos({10, 10});
        m_spOuter->insertChildWidget(m_spInner, "inner");
        m_spInner->setSize({20, 20});
        m_spInner->setPos({10, 10});
        createWindow(m_spRoot);
        tick();
    }

    // Declared ahead of the widgets because their initialisers bind it, and members are built in
    // declaration order.
    Log m_log;
    std::shared_ptr<DragWidget> m_spRoot = std::make_shared<DragWidget>("root", m_log);
    std::shared_ptr<DragWidget> m_spOuter = std::make_shared<DragWidget>("outer", m_log);
    std::shared_ptr<DragWidget> m_spInner = std::make_shared<DragWidget>("inner", m_log);
};

struct tDragCase
{
    const char* pszName;
    std::uint32_t uId;
    Point position;
    bool bInnerClaims;
    bool bInnerTakes;
    bool bOuterTakes;
    bool bAnswer;
    // The entries expected, the target first and then its ancestors going up. Empty means that no
    // widget's `onEvent` ran.
    Log log;
};

class WindowingPaneDragTest : public WindowingPaneTest,
                              public ::testing::WithParamInterface<tDragCase>
{
};

TEST_P(WindowingPaneDragTest, RequestGoesUpFromTheTargetUntilAWidgetTakesIt)
{
    const tDragCase& c = GetParam();
    m_spInner->bClaims = c.bInnerClaims;
    m_spInner->bTakes = c.bInnerTakes;
    m_spOuter->bTakes = c.bOuterTakes;
    Vel::UIA::DragDropRequestEventData request;
    request.position = c.position;
    EXPECT_EQ(m_upWindow->sendEvent(c.uId, &request), c.bAnswer);
    EXPECT_EQ(m_log, c.log);
    // Each widget on the way saw the position in its own coordinates, for instance 5,5 in "inner".
    // Afterwards the sender must find its own value again, here 25,25.
    EXPECT_EQ(request.position, c.position);
    // The check looks at the id alone, so the pointer position has to follow the drag whether or
    // not a widget took it.
    if (c.uId == Vel::UIA::eEventDragOver)
    {
        EXPECT_EQ(m_upWindow->getPointerPosition(), c.position);
    }
}

// With "inner" at (20, 20) and "outer" at (10, 10) of the window, the point (25, 25) reads 5,5,
// then 15,15, then 25,25 on its way up. The first case has both take flags set and still expects
// an empty log, so a claiming filter comes before delivery. At (500, 500), outside the 200 x 100
// root, not even the root is asked. The last case sets the same flags under another id, which
// shows that the id decides about routing.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowingPaneDragTest,
    ::testing::Values(
        tDragCase{"ClaimedByAFilterReachesNoWidget", 1300, {25, 25}, true, true, true, true, {}},
        tDragCase{"TargetTakesIt", 1300, {25, 25}, false, true, true, true, {"inner 1300 5,5"}},
        tDragCase{"ParentTakesWhatTheTargetLeaves",
                  1300,
                  {25, 25},
                  false,
                  false,
                  true,
                  true,
                  {"inner 1300 5,5", "outer 1300 15,15"}},
        tDragCase{"NobodyTakesIt",
                  1300,
                  {25, 25},
                  false,
                  false,
                  false,
                  false,
                  {"inner 1300 5,5", "outer 1300 15,15", "root 1300 25,25"}},
        tDragCase{"OutsideEveryWidget", 1300, {500, 500}, false, true, true, false, {}},
        tDragCase{"OnlyRequestsAreRouted", 1301, {25, 25}, false, true, true, false, {}}),
    caseName<tDragCase>);

struct tChooserCase
{
    const char* pszName;
    bool bSave;
    const char* pszAnswer;
    int iRuns;
    // A list rather than one string, so that a callback that never ran differs from one that ran
    // with some path.
    Log chosen;
};

class WindowingPaneChooserTest : public WindowingPaneTest,
                                 public ::testing::WithParamInterface<tChooserCase>
{
};

TEST_P(WindowingPaneChooserTest, CallbackGetsOnlyAConfirmedFile)
{
    const tChooserCase& c = GetParam();
    // The fake dialog's state is static and outlives a test, so the count is reset before the call
    // and the answer cleared at the end.
    FileDialogPlatform::s_iRuns = 0;
    FileDialogPlatform::s_answer = c.pszAnswer;
    Log chosen;
    // The callback refers to the local `chosen`, and the checks follow with no tick in between, so
    // the answer has to arrive before the call returns.
    m_upWindow->openFileDialog(c.bSave, "Choose", "/tmp/start/a.bin",
                               [&](const boost::filesystem::path& file)
                               { chosen.push_back(file.string()); });
    EXPECT_EQ(FileDialogPlatform::s_iRuns, c.iRuns);
    EXPECT_EQ(chosen, c.chosen);
    const Vel::UIA::Fake::tFileDialogRun& run = FileDialogPlatform::s_lastRun;
    EXPECT_EQ(run.eAction, c.bSave ? FileDialog::eFileActionSave : FileDialog::eFileActionOpen);
    EXPECT_EQ(run.strCaption, "Choose");
    EXPECT_EQ(run.initialFile, "/tmp/start/a.bin");
    // The dialog is parented to the window itself, not to the pane's root widget.
    EXPECT_EQ(run.pParent, m_upWindow.get());
    FileDialogPlatform::s_answer.clear();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowingPaneChooserTest,
    ::testing::Values(tChooserCase{"OpenConfirmed", false, "/tmp/b.bin", 1, {"/tmp/b.bin"}},
                      tChooserCase{"SaveConfirmed", true, "/tmp/c.bin", 1, {"/tmp/c.bin"}},
                      tChooserCase{"Cancelled", false, "", 1, {}}),
    caseName<tChooserCase>);

TEST_F(WindowingPaneTest, EmptyChooserCallbackShowsNoChooserAndThrowsNothing)
{
    FileDialogPlatform::s_iRuns = 0;
    // With an answer prepared, a chooser that did run would have a file to pass to the empty
    // callback. The count of 0 shows that the request ends before any dialog is run.
    FileDialogPlatform::s_answer = "/tmp/b.bin";
    EXPECT_NO_THROW(m_upWindow->openFileDialog(false, "Choose", "/tmp/a.bin", {}));
    EXPECT_EQ(FileDialogPlatform::s_iRuns, 0);
    FileDialogPlatform::s_answer.clear();
}

TEST_F(WindowingPaneTest, ClipboardTextRoundTripsAsUtf16)
{
    // The literal is split because a hex escape takes in every hex digit that follows, and "e" is
    // one: joined, it would read as \x9Fe. The seven UTF-8 bytes come back as five UTF-16 units.
    m_upWindow->copyToClipboard("Gr\xC3\xBC\xC3\x9F"
                                "e");
    EXPECT_EQ(m_upWindow->getTextFromClipboard(), u"Grüße");
    Vel::UIA::Fake::ClipBoardPlatform::contents().clear();
    EXPECT_EQ(m_upWindow->getTextFromClipboard(), u"");
}

// The window's place is added to the point: 100 + 3 and 50 + 4 give (103, 54).
TEST_F(WindowingPaneTest, PointsGoToTheScreenThroughTheWindow)
{
    // The fake window's content sits at (100, 50) on the screen.
    EXPECT_EQ(m_upWindow->translateToScreen({3, 4}), (Point{103, 54}));
}

TEST_F(WindowingPaneTest, LosingTheKeyWindowForgetsHoverPressAndFocus)
{
    m_upWindow->setOver(m_spInner);
    m_upWindow->setDown(m_spInner);
    EventData data;
    // The two events split the work: this one drops hover and press, the one further down drops
    // the focus.
    EXPECT_TRUE(m_upWindow->sendEvent(Vel::UIA::eEventWindowResignedKeyMouse, &data));
    EXPECT_EQ(m_upWindow->getOverWidget(), nullptr);
    EXPECT_EQ(m_upWindow->getDownWidget(), nullptr);

    m_spInner->setFlag(Widget::eFlagCanFocus, true);
    m_spInner->setFocus();
    // Makes sure there is a focus to lose, as the null check after the event would otherwise prove
    // nothing.
    ASSERT_EQ(m_upWindow->getFocusWidget(), m_spInner.get());
    EXPECT_TRUE(m_upWindow->sendEvent(Vel::UIA::eEventWindowResignedKeyFocus, &data));
    EXPECT_EQ(m_upWindow->getFocusWidget(), nullptr);
}

TEST_F(WindowingPaneTest, KillFocusForgetsTheFocusWidgetAndReleasesTheWindowsFocus)
{
    m_spInner->setFlag(Widget::eFlagCanFocus, true);
    m_spInner->setFocus();
    ASSERT_EQ(m_upWindow->getFocusWidget(), m_spInner.get());
    // Cleared after the focus was set, so the one release counted below belongs to `killFocus`.
    impl().clearCalls();
    m_upWindow->killFocus();
    EXPECT_EQ(m_upWindow->getFocusWidget(), nullptr);
    EXPECT_EQ(callsOf("releaseKeyFocus").size(), 1u);
}

TEST_F(WindowingPaneTest, StandardCursorsOutsideTheTableSetNothing)
{
    impl().clearCalls();
    m_upWindow->WindowingPane::setCursor(static_cast<eStdCursor>(3));
    EXPECT_EQ(callsOf("setCursor").size(), 1u);
    // One value past the table and one before it. The calls are not cleared in between, so a count
    // still at 1 means that neither reached the window.
    m_upWindow->WindowingPane::setCursor(static_cast<eStdCursor>(17));
    m_upWindow->WindowingPane::setCursor(static_cast<eStdCursor>(-1));
    EXPECT_EQ(callsOf("setCursor").size(), 1u);
}

TEST(WindowingPaneWithoutWindow, ForwardsNothing)
{
    WindowingPane pane;
    // The fake clipboard is shared by all tests. Emptied first, it can only read as empty below if
    // the copy went nowhere.
    Vel::UIA::Fake::ClipBoardPlatform::contents().clear();
    pane.copyToClipboard("text");
    EXPECT_EQ(pane.getTextFromClipboard(), u"");
    EXPECT_EQ(pane.translateToScreen({3, 4}), (Point{3, 4}));
    FileDialogPlatform::s_iRuns = 0;
    // The callback is a real one here, so the count of 0 comes from the pane having no window and
    // not from the rule about empty callbacks.
    pane.openFileDialog(false, "", "", [](const boost::filesystem::path&) {});
    EXPECT_EQ(FileDialogPlatform::s_iRuns, 0);
}

} // namespace
