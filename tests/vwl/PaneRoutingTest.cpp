// Mouse routing as scripts: window events in, the widget events each widget received out.
#include "vwl/Pane.h"

#include "TestWidgets.h"
#include "ui-framework/EventIds.h"
#include "vwl/Widget.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Vel::VWL;
using Vel::GP::Point;
using Vel::UIA::eMouseButton;
using Vel::UIA::eMouseButtonState;
using Vel::VWL::TestSupport::caseName;
using Vel::VWL::TestSupport::makePane;
using Vel::VWL::TestSupport::TestPane;
using Vel::VWL::TestSupport::TestWidget;
using Vel::VWL::TestSupport::updateOnce;

namespace
{

using Log = std::vector<std::string>;

/// Logs "name:id@x,y" for every widget mouse event and "name:wheel<steps>" for wheel steps;
/// `fnOnMouse` runs after the entry is logged.
class RecordingWidget : public TestWidget
{
public:
    // Keeps a reference to the log, not a copy, so the log has to outlive the widget. All the
    // widgets of a fixture share one log, which is how a script can check the order of events
    // between widgets.
    RecordingWidget(std::string strName, Log& rLog)
        : m_strName(std::move(strName))
        , m_rLog(rLog)
    {
    }

    void onMouse(std::uint32_t uId, Vel::UIA::MouseEventData* pData) override
    {
        // The position is logged just as it was delivered. For "a" at (10, 10) a pointer at (15,
        // 16) arrives as (5, 6), while relative motion arrives untranslated.
        m_rLog.push_back(m_strName + ":" + std::to_string(uId) + "@" +
                         std::to_string(pData->position.x) + "," +
                         std::to_string(pData->position.y));
        // The callback comes last because it may take this widget out of its tree, after which the
        // widget may be gone. No member may be used below this call.
        if (fnOnMouse)
            fnOnMouse(uId);
    }
    void onWheel(Vel::UIA::MouseWheelEventData* pData) override
    {
        // The axis follows the step count, so one step reads "a:wheel1/1". The position is left
        // out of the entry.
        m_rLog.push_back(m_strName + ":wheel" + std::to_string(pData->iDelta) + "/" +
                         std::to_string(pData->iAxis));
    }

    // Claims a request only when the switch is set and the pane reports a hit on this widget. With
    // the default of false the widget never claims, and the target is left to the hit test.
    bool filterDragDropRequestEvent(bool bHit, std::uint32_t,
                                    Vel::UIA::DragDropRequestEventData*) override
    {
        return bClaimsDragRequests && bHit;
    }

    // May stay empty; only scripts that need a side effect during an event set it.
    std::function<void(std::uint32_t)> fnOnMouse;
    bool bClaimsDragRequests = false;

private:
    std::string m_strName;
    // Has to stay valid until the last owner of the widget lets go, which may be the tree rather
    // than the test.
    Log& m_rLog;
};

/// One window mouse event.
struct tEvent
{
    // Selects the payload type in RoutingFixture::send: the wheel id gets wheel data, and every
    // other id gets button data.
    std::uint32_t uId;
    Point position;
    // Button and state are plain numbers here and are cast to their enums in send, so a script can
    // pass values such as state 3 directly. Events other than button events leave both at 0.
    std::uint32_t uButton = 0;
    std::uint32_t uState = 0;
    std::int32_t iDelta = 0;
};

// State 1 is an ordinary press. The scripts pass 3 for the second press of a double click, which
// then logs 100020 right after 100002.
tEvent press(Point at, std::uint32_t uButton = 1, std::uint32_t uState = 1)
{
    return {Vel::UIA::eEventMouseButton, at, uButton, uState};
}
// One release event lets go of every held button: after presses of buttons 1 and 2, a single
// release(kOnA) logs 100008 for the first and 100009 for the second.
tEvent release(Point at, std::uint32_t uButton = 1)
{
    return {Vel::UIA::eEventMouseButton, at, uButton, Vel::UIA::eMouseButtonReleased};
}
tEvent move(Point at)
{
    return {Vel::UIA::eEventMouseMove, at};
}
// Uses an event id of its own instead of a move with a button, so a script can also send a drag
// while nothing is pressed. Such a drag reaches no widget.
tEvent drag(Point at)
{
    return {Vel::UIA::eEventMouseDrag, at};
}
// The two zeros fill the button and state fields so that the delta lands in the fifth field of the
// aggregate.
tEvent wheel(Point at, std::int32_t iDelta)
{
    return {Vel::UIA::eEventMouseWheel, at, 0, 0, iDelta};
}
tEvent leave(Point at)
{
    return {Vel::UIA::eEventMouseExit, at};
}

/// A root of 100 × 100 with "a" at (10, 10) and "b" at (50, 10), both 20 × 20.
struct RoutingFixture
{
    // The order matters: makeChild inserts into spRoot, so the root has to exist first, and the
    // pane is made last around the finished tree.
    RoutingFixture()
    {
        spRoot = std::make_shared<RecordingWidget>("root", log);
        spRoot->setSize({100, 100});
        spA = makeChild("a", {10, 10});
        spB = makeChild("b", {50, 10});
        upPane = makePane(spRoot, {100, 100});
    }

    // The new widget ends up with two owners, the tree and the returned pointer. A test that wants
    // erasing to free the widget has to drop its own pointer first.
    std::shared_ptr<RecordingWidget> makeChild(const std::string& strName, Point pos)
    {
        auto sp = std::make_shared<RecordingWidget>(strName, log);
        sp->setSize({20, 20});
        sp->setPos(pos);
        spRoot->insertChildWidget(sp, strName);
        return sp;
    }

    // Builds the payload on the stack and hands it to the pane, so the data is valid only during
    // the call. Every event sent this way must be reported as handled, even one that no widget
    // receives, such as a press in a disabled tree.
    void send(const tEvent& event)
    {
        Vel::UIA::MouseButtonEventData button;
        Vel::UIA::MouseWheelEventData wheelData;
        // Points at the button payload unless the event is a wheel event. The position is written
        // through this base pointer after the choice, so it lands in the payload that is really
        // sent.
        Vel::UIA::MouseEventData* pData = &button;
        if (event.uId == Vel::UIA::eEventMouseWheel)
        {
            wheelData.iDelta = event.iDelta;
            wheelData.iAxis = Vel::UIA::MouseWheelEventData::kAxisVertical;
            pData = &wheelData;
        }
        button.eButton = eMouseButton(event.uButton);
        button.eState = eMouseButtonState(event.uState);
        pData->position = event.position;
        EXPECT_TRUE(upPane->onEvent(event.uId, pData));
    }

    // Declared first so that it is destroyed last. The pane goes first, then the widgets, and each
    // of them may refer to the log until then.
    Log log;
    std::shared_ptr<RecordingWidget> spRoot;
    std::shared_ptr<RecordingWidget> spA;
    std::shared_ptr<RecordingWidget> spB;
    std::unique_ptr<TestPane> upPane;
};

struct tScript
{
    const char* pszName;
    // Runs on the fresh fixture before the first event and may be null. Whatever it causes to be
    // logged counts towards the expected log, because the log is not cleared afterwards.
    std::function<void(RoutingFixture&)> fnSetUp;
    std::vector<tEvent> collEvents;
    // The complete log, so an extra, missing or reordered entry fails the script. An empty list
    // states that no widget was told anything.
    Log expected;
};

class PaneRoutingTest : public ::testing::TestWithParam<tScript>
{
};

// Each script gets its own fixture, so no hover, press or wheel remainder carries over. The update
// sits between set-up and events so that the first event meets a tree that has been through an
// update with the changes made.
TEST_P(PaneRoutingTest, Script)
{
    RoutingFixture f;
    if (GetParam().fnSetUp)
        GetParam().fnSetUp(f);
    updateOnce(*f.upPane);
    for (const tEvent& event : GetParam().collEvents)
        f.send(event);
    EXPECT_EQ(f.log, GetParam().expected);
}

// Inside "a" this point is (5, 6). kOnB is (5, 6) inside "b", but a release there that is
// delivered to "a" reads (45, 6). kOnRoot lies below both children, so only the root is hit.
const Point kOnA{15, 16};
const Point kOnB{55, 16};
const Point kOnRoot{5, 80};

/// "a" takes itself out of the tree while it handles `uOnId`; nothing else holds it.
std::function<void(RoutingFixture&)> removeAOn(std::uint32_t uOnId)
{
    // The pointers are raw on purpose: a shared pointer stored in the callback of "a" would make
    // the widget own itself and keep it alive after the erase. They are read before the fixture's
    // pointer is reset.
    return [uOnId](RoutingFixture& f)
    {
        Widget* pRoot = f.spRoot.get();
        RecordingWidget* pA = f.spA.get();
        pA->fnOnMouse = [pRoot, pA, uOnId](std::uint32_t uId)
        {
            if (uId == uOnId)
                pRoot->eraseChild(*pA);
        };
        // Leaves the tree as the owner, so the erase inside the callback drops the last reference
        // the test knows of. The pane then has to cope with its target vanishing while it delivers
        // an event.
        f.spA.reset();
    };
}

// Button 1 logs 100002 when pressed, 100008 when released and 100014 for a click; button 2 logs
// one more each time. The release goes to the pressed widget wherever the pointer is, but the
// click needs the pointer to be over that widget. A wheel step is 1000 units with the sign turned:
// four times -250 gives 1, and 2500 gives -2 and keeps a half, which a further 500 completes to
// -1. If the pressed widget is gone, the release goes to the widget under the pointer, without a
// click.
INSTANTIATE_TEST_SUITE_P(
    Mouse, PaneRoutingTest,
    ::testing::Values(
        tScript{"ClickIsAReleaseOverThePressedWidget",
                nullptr,
                {press(kOnA), release(kOnA)},
                {"a:100002@5,6", "a:100008@5,6", "a:100014@5,6"}},
        tScript{"ReleaseElsewhereIsNoClick",
                nullptr,
                {press(kOnA), release(kOnB)},
                {"a:100002@5,6", "a:100008@45,6"}},
        tScript{"LeftRightReleaseOverThePressedWidget",
                nullptr,
                {press(kOnA, 1), press(kOnA, 2), release(kOnA)},
                {"a:100002@5,6", "a:100003@5,6", "a:100008@5,6", "a:100014@5,6", "a:100009@5,6",
                 "a:100015@5,6"}},
        tScript{"LeftRightPressedOverAnotherGoToTheFirst",
                nullptr,
                {press(kOnA, 1), press(kOnB, 2), release(kOnB)},
                {"a:100002@5,6", "a:100003@5,6", "a:100008@45,6", "a:100009@45,6"}},
        tScript{"DoubleClick",
                nullptr,
                {press(kOnA), release(kOnA), press(kOnA, 1, 3), release(kOnA)},
                {"a:100002@5,6", "a:100008@5,6", "a:100014@5,6", "a:100002@5,6", "a:100020@5,6",
                 "a:100008@5,6"}},
        tScript{"PressOverADisabledWidgetGoesToTheOneBeneath",
                [](RoutingFixture& f) { f.spB->setEnabled(false); },
                {press(kOnB), release(kOnB)},
                {"root:100002@55,16", "root:100008@55,16", "root:100014@55,16"}},
        tScript{"PressInADisabledTreeIsIgnored",
                [](RoutingFixture& f) { f.spRoot->setEnabled(false); },
                {press(kOnA), release(kOnA), move(kOnA)},
                {}},
        tScript{"MovesEnterAndLeave",
                nullptr,
                {move(kOnA), move(kOnB), move(kOnB), leave(kOnB)},
                {"a:1004@5,6", "a:1002@5,6", "a:1005@45,6", "b:1004@5,6", "b:1002@5,6",
                 "b:1002@5,6", "b:1005@5,6"}},
        tScript{"DragGoesToThePressedWidget",
                nullptr,
                {press(kOnA), drag(kOnB)},
                {"a:100002@5,6", "a:100026@45,6"}},
        tScript{"DragWithoutAButtonSendsNothing", nullptr, {drag(kOnB)}, {}},
        tScript{"WheelStepsAfterFourQuarters",
                nullptr,
                {wheel(kOnA, -250), wheel(kOnA, -250), wheel(kOnA, -250), wheel(kOnA, -250),
                 wheel(kOnA, -250), wheel(kOnA, -250), wheel(kOnA, -250), wheel(kOnA, -250)},
                {"a:wheel1/1", "a:wheel1/1"}},
        tScript{"WheelTurningBackReplacesTheRemainder",
                nullptr,
                // 0.75 is replaced by -0.25, which three more quarters make one step.
                {wheel(kOnA, -250), wheel(kOnA, -250), wheel(kOnA, -250), wheel(kOnA, 250),
                 wheel(kOnA, 250), wheel(kOnA, 250), wheel(kOnA, 250)},
                {"a:wheel-1/1"}},
        tScript{"WheelKeepsTheFractionOfLargeDeltas",
                nullptr,
                {wheel(kOnA, 2500), wheel(kOnA, 500)},
                {"a:wheel-2/1", "a:wheel-1/1"}},
        tScript{"WheelWhilePressedIsIgnored",
                nullptr,
                {press(kOnA), wheel(kOnA, -1000), release(kOnA), wheel(kOnA, -1000)},
                {"a:100002@5,6", "a:100008@5,6", "a:100014@5,6", "a:wheel1/1"}},
        tScript{"PressedWidgetRemovedByItsPress",
                removeAOn(100002),
                {press(kOnA), release(kOnA)},
                {"a:100002@5,6", "root:100008@15,16"}},
        tScript{"PressedWidgetRemovedByItsPressAgain",
                removeAOn(100002),
                {press(kOnA, 1, 3), release(kOnA)},
                {"a:100002@5,6", "root:100008@15,16"}},
        tScript{"PressedWidgetRemovedByItsFirstRelease",
                removeAOn(100008),
                {press(kOnA, 1), press(kOnA, 2), release(kOnA), move(kOnA)},
                // The second release goes to the widget the hit test found, no click; the
                // move then finds the root.
                {"a:100002@5,6", "a:100003@5,6", "a:100008@5,6", "a:100009@5,6", "root:1004@15,16",
                 "root:1002@15,16"}},
        tScript{"EnteredWidgetRemovedByItsLeave",
                removeAOn(1005),
                {move(kOnA), move(kOnB), move(kOnA)},
                {"a:1004@5,6", "a:1002@5,6", "a:1005@45,6", "b:1004@5,6", "b:1002@5,6",
                 "b:1005@-35,6", "root:1004@15,16", "root:1002@15,16"}},
        tScript{"DragSourceTakesThePressFirst",
                [](RoutingFixture& f)
                { f.spA->setCanDragStartTest([](const Point&) { return true; }); },
                // The press arms the drag detector, which keeps the press and the still moves;
                // the release goes on to the widget.
                {press(kOnA), drag({16, 17}), release({16, 17})},
                {"a:100008@6,7", "a:100014@6,7"}},
        tScript{"OverlayIsHitBeforeTheRoot",
                [](RoutingFixture& f)
                {
                    // Inserted before "a", so the root's own hit test would find "a".
                    auto spOverlay = std::make_shared<RecordingWidget>("o", f.log);
                    // At (5, 5) with a size of 40 × 40 the overlay covers kOnA, which becomes (10,
                    // 11) in it, but ends at x = 45 and so misses kOnB at x = 55. The second press
                    // therefore reaches "b".
                    spOverlay->setSize({40, 40});
                    spOverlay->setPos({5, 5});
                    f.spRoot->insertChildWidget(spOverlay, "o");
                    // Inserting "a" a second time places it after the overlay among the children,
                    // so only the overlay list can explain why "o" is hit.
                    f.spRoot->insertChildWidget(f.spA, "a");
                    updateOnce(*f.upPane);
                    f.upPane->addOverlayWidget(spOverlay);
                },
                {press(kOnA), release(kOnA), press(kOnB), release(kOnB)},
                {"o:100002@10,11", "o:100008@10,11", "o:100014@10,11", "b:100002@5,6",
                 "b:100008@5,6", "b:100014@5,6"}},
        tScript{"MissingTheOverlayFallsBackToTheRoot",
                [](RoutingFixture& f)
                {
                    auto spOverlay = std::make_shared<RecordingWidget>("o", f.log);
                    // Covers 80 to 90 on both axes. kOnRoot at (5, 80) matches in y but not in x,
                    // so the overlay is missed and the root is asked instead.
                    spOverlay->setSize({10, 10});
                    spOverlay->setPos({80, 80});
                    f.spRoot->insertChildWidget(spOverlay, "o");
                    updateOnce(*f.upPane);
                    f.upPane->addOverlayWidget(spOverlay);
                },
                {press(kOnRoot), release(kOnRoot)},
                {"root:100002@5,80", "root:100008@5,80", "root:100014@5,80"}}),
    caseName<tScript>);

// State after the scripts ---------------------------------------------------------------------

TEST(PaneRouting, PressInADisabledTreeTakesNoFocusAndPressesNothing)
{
    RoutingFixture f;
    // The flags make "a" eligible for focus and input, so only the disabled root can be the reason
    // that neither moves.
    f.spA->setFlag(Widget::eFlagCanFocus | Widget::eFlagCanInput, true);
    f.spRoot->setEnabled(false);
    updateOnce(*f.upPane);
    f.send(press(kOnA));
    EXPECT_EQ(f.upPane->getDownWidget(), nullptr);
    EXPECT_EQ(f.upPane->getFocusWidget(), nullptr);
    EXPECT_EQ(f.upPane->getInputWidget(), nullptr);
    // The pointer position is recorded even though the press itself is ignored.
    EXPECT_EQ(f.upPane->getPointerPosition(), kOnA);
}

// Counterpart of the test above with the tree enabled: one press sets the pressed, focus and input
// widgets together. The release clears the pressed widget and the held button.
TEST(PaneRouting, FirstPressMovesFocusAndInputAndPressesTheTarget)
{
    RoutingFixture f;
    f.spA->setFlag(Widget::eFlagCanFocus | Widget::eFlagCanInput, true);
    updateOnce(*f.upPane);
    f.send(press(kOnA));
    EXPECT_EQ(f.upPane->getDownWidget(), f.spA.get());
    EXPECT_EQ(f.upPane->getFocusWidget(), f.spA.get());
    EXPECT_EQ(f.upPane->getInputWidget(), f.spA.get());
    EXPECT_TRUE(f.spA->isDown());
    f.send(release(kOnA));
    EXPECT_EQ(f.upPane->getDownWidget(), nullptr);
    EXPECT_FALSE(f.upPane->isButtonHeld(1));
}

TEST(PaneRouting, ClaimedEventIsHandledAsLeaving)
{
    RoutingFixture f;
    f.send(move(kOnA));
    ASSERT_EQ(f.upPane->getOverWidget(), f.spA.get());
    // The filter claims every event and is tied to "b" as its owner, though "b" is not under the
    // pointer.
    f.upPane->setMouseFilter([](Widget*, std::uint32_t, Vel::UIA::MouseEventData*) { return true; },
                             f.spB.get());
    // Drops the enter and move entries of "a", so that the next comparison shows only what the
    // claimed press causes.
    f.log.clear();
    f.send(press(kOnA));
    // The press never arrives at "a"; instead "a" is told that the pointer left, and both the
    // hover and the pressed widget end up empty.
    EXPECT_EQ(f.log, (Log{"a:1005@5,6"}));
    EXPECT_EQ(f.upPane->getOverWidget(), nullptr);
    EXPECT_EQ(f.upPane->getDownWidget(), nullptr);
    // The filter goes with its owner.
    f.spRoot->eraseChild(*f.spB);
    // The fixture still holds "b", so leaving the tree is enough to end the filter; the owner need
    // not be destroyed. The same press now reaches "a".
    f.log.clear();
    f.send(press(kOnA));
    EXPECT_EQ(f.log, (Log{"a:100002@5,6"}));
}

// The function receives the point in the widget's own coordinates: (15, 16) gives x = 5 and is
// accepted, (25, 16) gives x = 15 and is refused, so the search ends at the root.
TEST(PaneRouting, HitTestFunctionDecidesUnclaimedHits)
{
    RoutingFixture f;
    // Only the left half of "a" is "a"; its right half is the root's.
    f.spA->setHitTestFunction([](const Point& p) { return p.x < 10; });
    Vel::UIA::MouseEventData data;
    data.position = {15, 16};
    EXPECT_EQ(f.upPane->filterMouseEventAndLocateTarget(1002, &data),
              (Pane::tTarget{false, f.spA}));
    data.position = {25, 16};
    EXPECT_EQ(f.upPane->filterMouseEventAndLocateTarget(1002, &data),
              (Pane::tTarget{false, f.spRoot}));
    // The right edge is exclusive: a width of 100 covers x from 0 to 99, so this point hits
    // nothing and the target is empty.
    data.position = {100, 16};
    EXPECT_EQ(f.upPane->filterMouseEventAndLocateTarget(1002, &data), (Pane::tTarget{}));
}

TEST(PaneRouting, DragRequestsFindTheirTargetThroughTheWidgetsFilters)
{
    RoutingFixture f;
    Vel::UIA::DragDropRequestEventData request;
    request.position = kOnA;
    EXPECT_EQ(f.upPane->filterDragDropRequestEventAndLocateTarget(1300, &request),
              (Pane::tTarget{false, f.spA}));
    // The first field of the target tells whether a widget claimed the request. Once the root
    // claims it, the root is the target although "a" lies under the point.
    f.spRoot->bClaimsDragRequests = true;
    EXPECT_EQ(f.upPane->filterDragDropRequestEventAndLocateTarget(1300, &request),
              (Pane::tTarget{true, f.spRoot}));
}

TEST(PaneRouting, EnterSetsTheHoverWidgetSilentlyRelativeMotionGoesToIt)
{
    RoutingFixture f;
    // Sent directly instead of through send, which only builds button and wheel payloads.
    Vel::UIA::MouseRelativeEventData motion;
    motion.position = kOnB;
    ASSERT_TRUE(f.upPane->onEvent(Vel::UIA::eEventMouseEnter, &motion));
    EXPECT_EQ(f.upPane->getOverWidget(), f.spB.get());
    // Hover and entered widget are separate state: the enter event sets the first only, so no
    // widget has been sent an enter entry yet.
    EXPECT_EQ(f.upPane->getEnteredWidget(), nullptr);
    // Moves the position over "a" to show that no new hit test is made: "b" still receives the
    // motion, and the numbers stay (15, 16).
    motion.position = kOnA;
    ASSERT_TRUE(f.upPane->onEvent(Vel::UIA::eEventMouseRelative, &motion));
    // Relative motion goes to the hover widget with the payload as received.
    EXPECT_EQ(f.log, (Log{"b:1006@15,16"}));
}

TEST(PaneRouting, TargetRemovedByTheHoverCallbackDoesNotBecomeTheHoverWidget)
{
    RoutingFixture f;
    RecordingWidget* pA = f.spA.get();
    // The captured pointer is good for one call only, because the widget may be gone after the
    // erase. That is why the callback is cleared before the next move is sent.
    f.upPane->setHoverCallback([&f, pA](const Widget*) { f.spRoot->eraseChild(*pA); });
    f.spA.reset();
    Vel::UIA::MouseEventData data;
    data.position = kOnA;
    // The hit test finds "a", then the callback erases it while it is about to become the hover
    // widget. The pane has to notice this and leave the hover empty.
    ASSERT_TRUE(f.upPane->onEvent(Vel::UIA::eEventMouseEnter, &data));
    EXPECT_EQ(f.upPane->getOverWidget(), nullptr);
    // The next move finds the root; the freed widget is not touched (AddressSanitizer).
    f.upPane->setHoverCallback(nullptr);
    ASSERT_TRUE(f.upPane->onEvent(Vel::UIA::eEventMouseMove, &data));
    EXPECT_EQ(f.upPane->getOverWidget(), f.spRoot.get());
    EXPECT_EQ(f.log, (Log{"root:1004@15,16", "root:1002@15,16"}));
}

/// Logs "show:<entry>" and "hide".
class RecordingHelp : public HoverHelpProvider
{
public:
    // Takes the same log as the widgets, so the place of "show" and "hide" between enter, leave
    // and move entries can be checked.
    explicit RecordingHelp(Log& rLog)
        : m_rLog(rLog)
    {
    }
    void show(const Widget&, const std::string& strEntry) override
    {
        m_rLog.push_back("show:" + strEntry);
    }
    void hide() override { m_rLog.push_back("hide"); }

private:
    Log& m_rLog;
};

TEST(PaneRouting, HoverHelpOfTheNearestWidgetWithAHelpId)
{
    RoutingFixture f;
    RecordingHelp help(f.log);
    help.m_mapEntries = {{7, "seven"}};
    // makeChild is used to get a widget that writes to the fixture's log. It is then moved from
    // the root into "a", where its position (0, 0) means (10, 10) in the pane.
    auto spInner = f.makeChild("inner", {0, 0});
    f.spRoot->eraseChild(*spInner);
    spInner->setSize({5, 5});
    f.spA->insertChildWidget(spInner, "inner");
    f.spA->setHelpId(7);
    // Id 8 has no entry in the provider's map, so hovering "b" hides the help instead of showing
    // one.
    f.spB->setHelpId(8);
    updateOnce(*f.upPane);
    f.upPane->setHoverHelpProvider(&help);
    // "inner" has no help of its own and takes its parent's.
    f.send(move({11, 11}));
    f.send(move(kOnB));
    // The root has no help id either, so "hide" is logged again although nothing is being shown at
    // that moment.
    f.send(move(kOnRoot));
    // The provider was declared after the fixture and is destroyed before it, so the pane must let
    // go of it here.
    f.upPane->setHoverHelpProvider(nullptr);
    EXPECT_EQ(f.log, (Log{"inner:1004@1,1", "show:seven", "inner:1002@1,1", "inner:1005@45,6",
                          "b:1004@5,6", "hide", "b:1002@5,6", "b:1005@-45,70", "root:1004@5,80",
                          "hide", "root:1002@5,80"}));
}

/// Runs `fnOnKey` on every key and passes it on.
class KeyWidget : public TestWidget
{
public:
    // The base call comes first so that the key is counted before the callback runs, which may
    // remove this widget. The base's answer is dropped, and false lets the key travel on.
    bool onKey(std::uint32_t uId, Vel::UIA::KeyEventData* pData) override
    {
        TestWidget::onKey(uId, pData);
        if (fnOnKey)
            fnOnKey();
        return false;
    }
    std::function<void()> fnOnKey;
};

TEST(PaneRouting, InputWidgetRemovedByItsKeyEndsTheInputChain)
{
    auto spRoot = TestWidget::make({100, 100});
    spRoot->setFlag(Widget::eFlagCanFocus | Widget::eFlagCanInput, true);
    auto spInput = std::make_shared<KeyWidget>();
    spInput->setFlag(Widget::eFlagCanInput, true);
    spRoot->insertChildWidget(spInput, "input");
    const auto upPane = makePane(spRoot, {100, 100});
    // The child can take input but not focus, so input goes to the child itself and focus to the
    // root.
    upPane->setInput(spInput);
    ASSERT_EQ(upPane->getInputWidget(), spInput.get());
    ASSERT_EQ(upPane->getFocusWidget(), spRoot.get());
    KeyWidget* pInput = spInput.get();
    pInput->fnOnKey = [pRoot = spRoot.get(), pInput] { pRoot->eraseChild(*pInput); };
    // The tree now holds the last reference the test knows of, so the key callback can free the
    // widget while its own onKey is still running.
    spInput.reset();

    Vel::UIA::KeyEventData key;
    EXPECT_FALSE(upPane->onEvent(Vel::UIA::eEventKeyDown, &key));
    // The removed widget had no parent left to pass the key to; the focus chain still ran.
    EXPECT_EQ(spRoot->iKeys, 1);
    // Input is not handed on to the root, although the root has the input flag.
    EXPECT_EQ(upPane->getInputWidget(), nullptr);
}

TEST(PaneRouting, EventsOutsideTheMouseAndKeyRangesAreNotHandled)
{
    RoutingFixture f;
    Vel::UIA::MouseEventData data;
    // Called directly because send expects every event to be handled. The payload is valid, so the
    // id alone leads to the refusal.
    EXPECT_FALSE(f.upPane->onEvent(1200, &data));
    // A pane without a root has nobody to route to and reports even an ordinary move as not
    // handled.
    Pane empty;
    EXPECT_FALSE(empty.onEvent(Vel::UIA::eEventMouseMove, &data));
}

} // namespace
