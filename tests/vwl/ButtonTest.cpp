// The button's signals from pane mouse events, ticks of the widget timer and the Return key.
#include "vwl/Button.h"

#include "TestWidgets.h"
#include "ui-framework/EventData.h"
#include "ui-framework/EventIds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

using namespace Vel::VWL;
using namespace Vel::VWL::TestSupport;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Vel::GP::Point;
namespace UIA = Vel::UIA;

namespace
{

using Log = std::vector<std::string>;

// Fixed short form for the log: modifiers, first press and double flag, as in "click m0 f1 d0".
std::string describe(const char* pszName, const Button::tSignalData* pData)
{
    return std::string(pszName) + " m" + std::to_string(pData->uModifiers) + " f" +
           std::to_string(pData->uFirstPress) + " d" + std::to_string(pData->uDouble);
}

const Point kOnButton{15, 15};
const Point kOffButton{80, 80};

/// A 20 × 20 button at (10, 10) in a pane of 100 × 100; every signal is logged, hold-repeat
/// with the tick it came in.
struct ButtonFixture
{
    ButtonFixture()
    {
        spRoot->setSize({100, 100});
        spButton->style("OK", "");
        spButton->setSize({20, 20});
        spButton->setPos({10, 10});
        spRoot->insertChildWidget(spButton, "ok");
        Button& b = *spButton;
        // The position arrives relative to the button: (15, 15) in the pane minus (10, 10) gives
        // "@5".
        collConnections.emplace_back(b.m_sigPress.connect(
            [this](const Button::tSignalData* p, const Point& at)
            { log.push_back(describe("press", p) + " @" + std::to_string(at.x)); }));
        collConnections.emplace_back(b.m_sigClick.connect(
            [this](const Button::tSignalData* p) { log.push_back(describe("click", p)); }));
        collConnections.emplace_back(b.m_sigDoubleClick.connect(
            [this](const Button::tSignalData* p) { log.push_back(describe("double", p)); }));
        collConnections.emplace_back(b.m_sigEnter.connect([this] { log.push_back("enter"); }));
        collConnections.emplace_back(b.m_sigLeave.connect([this] { log.push_back("leave"); }));
        collConnections.emplace_back(b.m_sigRelease.connect([this] { log.push_back("release"); }));
        collConnections.emplace_back(
            b.m_sigHoverDelay.connect([this] { log.push_back("hover@" + std::to_string(iTick)); }));
        collConnections.emplace_back(b.m_sigHoldRepeat.connect(
            [this] { log.push_back("repeat@" + std::to_string(iTick)); }));
        collConnections.emplace_back(b.m_sigRightClick.connect(
            [this](const UIA::MouseEventData* p)
            { log.push_back("right m" + std::to_string(p->uModifiers)); }));
        upPane = makePane(spRoot, {100, 100});
    }

    void mouse(std::uint32_t uId, Point at,
               UIA::eMouseButtonState eState = UIA::eMouseButtonPressed,
               UIA::eMouseButton eButton = UIA::eMouseButtonLeft, std::uint32_t uModifiers = 0)
    {
        UIA::MouseButtonEventData data;
        data.position = at;
        data.eButton = eButton;
        data.eState = eState;
        data.uModifiers = uModifiers;
        upPane->onEvent(uId, &data);
    }
    void press(UIA::eMouseButtonState eState = UIA::eMouseButtonPressed)
    {
        mouse(UIA::eEventMouseButton, kOnButton, eState);
    }
    void release() { mouse(UIA::eEventMouseButton, kOnButton, UIA::eMouseButtonReleased); }
    void ticks(int iCount)
    {
        for (int i = 0; i < iCount; ++i)
        {
            // Counted before the timers run, so a signal raised by the fifth call is logged with
            // 5.
            ++iTick;
            upPane->executeTimers();
        }
    }

    Log log;
    int iTick = 0;
    std::shared_ptr<TestWidget> spRoot = TestWidget::make();
    std::shared_ptr<Button> spButton = std::make_shared<Button>();
    std::unique_ptr<TestPane> upPane;
    // Declared last and so destroyed first: the slots capture the fixture and must be cut off
    // before the log and the button go.
    std::vector<boost::signals2::scoped_connection> collConnections;
};

TEST(Button, PressAndReleaseWithinTheDelayClickWithoutRepeat)
{
    ButtonFixture f;
    f.press();
    // One tick short of the delay, whose first repeat would come at tick 5. The ten ticks after
    // the release show that the repeat was cancelled, not merely late.
    f.ticks(4);
    f.release();
    f.ticks(10);
    EXPECT_THAT(f.log, ElementsAre("press m0 f1 d0 @5", "release", "click m0 f1 d0"));
}

TEST(Button, AHeldButtonRepeatsAfterTheDelayEveryTickUntilTheRelease)
{
    ButtonFixture f;
    f.press();
    f.ticks(8);
    f.release();
    f.ticks(5);
    // The delay ends at tick 5 and each tick from there repeats. The release still clicks, after
    // its own signal.
    EXPECT_THAT(f.log, ElementsAre("press m0 f1 d0 @5", "repeat@5", "repeat@6", "repeat@7",
                                   "repeat@8", "release", "click m0 f1 d0"));
}

TEST(Button, LeavingTheButtonDoesNotStopTheRepeat)
{
    ButtonFixture f;
    f.press();
    f.ticks(5);
    // Sent straight to the button, past the pane. No release follows in this test, so the hold
    // goes on.
    f.spButton->onMouse(UIA::eEventMouseExit, nullptr);
    f.ticks(2);
    EXPECT_THAT(f.log,
                ElementsAre("press m0 f1 d0 @5", "repeat@5", "leave", "repeat@6", "repeat@7"));
}

TEST(Button, ADoublePressClicksTwiceWithTheOptionOff)
{
    ButtonFixture f;
    f.press();
    f.release();
    f.log.clear();
    // The pane sends the second press as a press and a double press.
    f.press(UIA::eMouseButtonPressedAgain);
    // The second of the two presses carries the double flag and clicks at once, without waiting
    // for the release.
    EXPECT_THAT(f.log, ElementsAre("press m0 f1 d0 @5", "press m0 f1 d1 @5", "click m0 f1 d1"));
    f.log.clear();
    f.release();
    f.ticks(10);
    // The click came with the press, so the release adds none, and no repeat follows.
    EXPECT_THAT(f.log, ElementsAre("release"));
}

TEST(Button, ADoublePressWithTheOptionOnEmitsTheDoubleClick)
{
    ButtonFixture f;
    f.spButton->setDoubleClickOption(true);
    f.press();
    f.release();
    f.press(UIA::eMouseButtonPressedAgain);
    // With the option on, the double click takes the place of the immediate click; the press
    // signals are the same.
    EXPECT_THAT(f.log, ElementsAre("press m0 f1 d0 @5", "release", "click m0 f1 d0",
                                   "press m0 f1 d0 @5", "press m0 f1 d1 @5", "double m0 f1 d1"));
}

TEST(Button, ADirectClickAfterADoublePressCarriesTheDoubleFlag)
{
    ButtonFixture f;
    UIA::MouseEventData data;
    data.uModifiers = 0x20000000;
    f.spButton->onMouse(100020, &data);
    f.spButton->onMouse(100014, &data);
    f.spButton->onMouse(100014, &data);
    f.spButton->onMouse(100015, &data);
    // 0x20000000 is 536870912. The double press presses and clicks at once, the next click still
    // carries its flag and uses it up, and the one after has d0.
    EXPECT_THAT(f.log, ElementsAre("press m536870912 f1 d1 @0", "click m536870912 f1 d1",
                                   "click m536870912 f1 d1", "click m536870912 f1 d0",
                                   "right m536870912"));
}

struct tKeyCase
{
    const char* pszName;
    std::int32_t iMode;
    std::uint32_t uId;
    std::uint32_t uKey;
    bool bFirstPress;
    bool bConsumed;
    // Empty where no signal may come, whether the key is consumed or not.
    Log expected;
};

class ButtonKeys : public ::testing::TestWithParam<tKeyCase>
{
};

TEST_P(ButtonKeys, ReturnIsConsumedAndSignalsByTheKeyMode)
{
    const tKeyCase& c = GetParam();
    ButtonFixture f;
    f.spButton->setKeyMode(c.iMode);
    UIA::KeyEventData data;
    data.uKey = c.uKey;
    data.bFirstPress = c.bFirstPress;
    EXPECT_EQ(f.spButton->onKey(c.uId, &data), c.bConsumed);
    EXPECT_THAT(f.log, ElementsAreArray(c.expected));
}

// Consuming and signalling are separate: modes 0 and 7 swallow the key without a signal.
// 0x01000005 splits into key 5 and the modifier 0x01000000, logged as 16777216, while bit 16 of
// 0x10005 belongs to the key and spoils the match. A held key comes with f0.
INSTANTIATE_TEST_SUITE_P(
    Button, ButtonKeys,
    ::testing::Values(
        tKeyCase{"ModeZeroConsumesSilently", 0, 1100, 5, true, true, {}},
        tKeyCase{"ModeOneClicks", 1, 1100, 5, true, true, {"click m0 f1 d0"}},
        tKeyCase{"ModeOneRepeatIsNoFirstPress", 1, 1100, 5, false, true, {"click m0 f0 d0"}},
        tKeyCase{"ModeTwoDoubleClicks", 2, 1100, 5, true, true, {"double m0 f1 d0"}},
        tKeyCase{"OtherModeConsumesSilently", 7, 1100, 5, true, true, {}},
        tKeyCase{"ShiftReturnMatches", 1, 1100, 0x01000005, true, true, {"click m16777216 f1 d0"}},
        tKeyCase{"Bit16IsNotReturn", 1, 1100, 0x10005, true, false, {}},
        tKeyCase{"KeyUpIsIgnored", 1, 1101, 5, true, false, {}},
        tKeyCase{"OtherKey", 1, 1100, 6, true, false, {}}),
    caseName<tKeyCase>);

TEST(Button, TheHoverDelayExpiresAfterItsTicks)
{
    ButtonFixture f;
    f.spButton->setHoverDelay(10);
    f.mouse(UIA::eEventMouseMove, kOnButton);
    f.ticks(12);
    // The signal comes once, at tick 10; ticks 11 and 12 add nothing.
    EXPECT_THAT(f.log, ElementsAre("enter", "hover@10"));
}

TEST(Button, APressCutsTheHoverDelayShort)
{
    ButtonFixture f;
    f.spButton->setHoverDelay(10);
    f.mouse(UIA::eEventMouseMove, kOnButton);
    f.ticks(3);
    f.press();
    f.ticks(4);
    f.release();
    f.ticks(10);
    // The press fires the pending hover signal at once, at tick 3 and ahead of its own. Altogether
    // 17 ticks pass, so a second one at 10 would have been logged; the four held ticks stay under
    // the repeat delay.
    EXPECT_THAT(f.log,
                ElementsAre("enter", "hover@3", "press m0 f1 d0 @5", "release", "click m0 f1 d0"));
}

TEST(Button, LeavingCancelsTheHoverDelay)
{
    ButtonFixture f;
    f.spButton->setHoverDelay(10);
    f.mouse(UIA::eEventMouseMove, kOnButton);
    f.ticks(3);
    f.mouse(UIA::eEventMouseMove, kOffButton);
    // 13 ticks in all, more than the delay of 10.
    f.ticks(10);
    EXPECT_THAT(f.log, ElementsAre("enter", "leave"));
}

TEST(Button, AClickHandlerMayDeactivateItsButton)
{
    ButtonFixture f;
    // Connected after the fixture's logging slot and so called after it: the click is logged
    // before the button goes inactive.
    boost::signals2::scoped_connection connection = f.spButton->m_sigClick.connect(
        [&f](const Button::tSignalData*) { f.spButton->setActive(false); });
    f.press();
    f.release();
    f.ticks(10);
    updateOnce(*f.upPane);
    // After the update the inactive button no longer reacts to the press, and the log stays as it
    // was.
    f.press();
    EXPECT_THAT(f.log, ElementsAre("press m0 f1 d0 @5", "release", "click m0 f1 d0"));
    EXPECT_FALSE(f.spButton->isActive());
}

TEST(Button, StyleMakesAHoverWidgetAndSetsTheTextLast)
{
    Button button;
    EXPECT_EQ(button.style("Next", "wizard").getText(), "Next");
    // The flag is there after style alone, with no pane involved.
    EXPECT_TRUE(button.getFlags() & Widget::eFlagCanOver);
    EXPECT_EQ(button.getClass(), vel::symbol(std::string("Button")));
}

} // namespace
