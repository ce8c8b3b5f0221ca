/*
 * Drives a native window with key events sent through xdotool and checks what the view turns them
 * into: key, text, modifier and command events, or a close query. Each test shows a window under
 * the pointer, waits until it is active, sends keys, pumps the loop until an expected count is
 * reached or 5 s pass, and then compares the recorded events. Most waits assert nothing
 * themselves, so a missing event shows up in the comparisons after them. The static key tables are
 * swapped for the length of each test.
 */
#include "NativeWindowFixture.h"
#include "ScopedKeyTables.h"

#include "ui-framework/KeyCodes.h"
#include "ui-framework/TextInputBase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace Vel::UIA;
using namespace std::chrono_literals;
namespace GP = Vel::GP;
using Vel::UIA::Test::NativeWindowTest;
using Vel::UIA::Test::RecordingNativeWindow;
using Vel::UIA::Test::ScopedKeyTables;
using Vel::UIA::Test::tCloseQueryWindow;
using Vel::UIA::Test::tRecordedEvent;
using Vel::UIA::Test::updaterCreateData;

namespace
{

/// Key tests on the display's own keymap (a US layout under Xvfb), with the pointer over
/// the window: without a window manager the key focus follows the pointer.
class ViewKeyTest : public NativeWindowTest
{
protected:
    // The tables are built here, before SetUp runs, so the display must already be open when the
    // fixture is constructed; null picks its keymap.
    ViewKeyTest()
        : m_keyTables(nullptr)
    {
    }

    void showUnderPointer(RecordingNativeWindow& window, const char* pszTitle)
    {
        window.create(updaterCreateData(pszTitle));
        ASSERT_TRUE(showAndWait(window));
        ASSERT_TRUE(xdotool("mousemove 200 200"));
        // xdotool types into whichever window has the focus, so no key may be sent until GTK
        // reports this one as active.
        ASSERT_TRUE(VirtualDisplay::pumpUntil(
            [&] { return gtk_window_is_active(window.gtkImpl()->getGtkWindow()); }, 5s));
    }

    ScopedKeyTables m_keyTables;
};

} // namespace

TEST_F(ViewKeyTest, LetterKeyGivesItsCodeAndScanThenItsText)
{
    RecordingNativeWindow window;
    showUnderPointer(window, "LetterKey");
    // Drops what showing the window recorded, so that the exact counts below cover the key alone.
    window.m_collEvents.clear();
    ASSERT_TRUE(xdotool("key a"));
    VirtualDisplay::pumpUntil([&] { return window.countOf(eEventKeyUp) >= 1; }, 5s);

    std::vector<std::uint32_t> collIds;
    // Keeps the ids from eEventKeyDown to eEventKeyCommand in their order of arrival, so the
    // comparison proves that the text comes between press and release and that no other id of that
    // range slips in.
    for (const tRecordedEvent& event : window.m_collEvents)
        if (event.uId >= eEventKeyDown && event.uId <= eEventKeyCommand)
            collIds.push_back(event.uId);
    EXPECT_EQ(collIds, (std::vector<std::uint32_t>{eEventKeyDown, eEventTextInput, eEventKeyUp}));
    const std::vector<tRecordedEvent> collDown = window.eventsOf(eEventKeyDown);
    ASSERT_EQ(collDown.size(), 1u);
    // Key and scan carry the capital 'A' although no Shift is held; the case shows only in the
    // text.
    EXPECT_EQ(collDown[0].key.uKey, static_cast<std::uint32_t>('A'));
    EXPECT_EQ(collDown[0].key.uScan, static_cast<std::uint32_t>('A'));
    EXPECT_TRUE(collDown[0].key.bFirstPress);
    const std::vector<tRecordedEvent> collText = window.eventsOf(eEventTextInput);
    ASSERT_EQ(collText.size(), 1u);
    EXPECT_EQ(collText[0].strText, "a");
}

TEST_F(ViewKeyTest, ControlWAsksTheCloseQueryAndARefusalKeepsTheWindow)
{
    tCloseQueryWindow closing;
    showUnderPointer(*closing.pWindow, "ControlW");

    ASSERT_TRUE(xdotool("key ctrl+w"));
    VirtualDisplay::pumpUntil([&] { return closing.countOf(eEventWindowShouldClose) >= 1; }, 5s);
    settle();
    // Has to end the test if the window is gone, because the checks after it go through
    // closing.pWindow.
    ASSERT_FALSE(closing.bDeleted);
    EXPECT_TRUE(closing.pWindow->isVisible());
    EXPECT_EQ(closing.countOf(eEventWindowShouldClose), 1u);
    EXPECT_EQ(closing.countOf(eEventWindowClosing), 0u);
    // The key went to the window first, with the command bit.
    const std::vector<tRecordedEvent> collDown = closing.pWindow->eventsOf(eEventKeyDown);
    ASSERT_FALSE(collDown.empty());
    EXPECT_EQ(collDown.back().key.uKey, eModifierCommand | 'W');

    // The counts run on from the refused round: the second query makes 2, the first closing makes
    // 1. They are read from `closing`, which outlives the deleted window.
    closing.bRefuse = false;
    ASSERT_TRUE(xdotool("key ctrl+w"));
    EXPECT_TRUE(VirtualDisplay::pumpUntil([&] { return closing.bDeleted; }, 5s));
    EXPECT_EQ(closing.countOf(eEventWindowShouldClose), 2u);
    EXPECT_EQ(closing.countOf(eEventWindowClosing), 1u);
}

TEST_F(ViewKeyTest, ModifierKeyGivesTheModifiersHeldAfterIt)
{
    RecordingNativeWindow window;
    showUnderPointer(window, "ModifierKey");
    window.m_collEvents.clear();
    ASSERT_TRUE(xdotool("keydown shift keyup shift"));
    VirtualDisplay::pumpUntil([&] { return window.countOf(eEventModifierKeys) >= 2; }, 5s);
    const std::vector<tRecordedEvent> coll = window.eventsOf(eEventModifierKeys);
    ASSERT_EQ(coll.size(), 2u);
    // An X key event carries the modifier state from just before it, so copying that state would
    // give 0 and then Shift. The view has to report the state after the key: Shift, then 0.
    EXPECT_EQ(coll[0].modifiers.uModifiers, static_cast<std::uint32_t>(eModifierShift));
    EXPECT_EQ(coll[1].modifiers.uModifiers, 0u);
    EXPECT_EQ(coll[0].modifiers.uKeyCode, 50u) << "Shift_L on a pc105 keyboard";
    EXPECT_EQ(window.countOf(eEventKeyDown), 0u) << "a modifier key is no key event";
}

namespace
{

/// An active text input with nothing composed.
class IdleTextInput : public TextInputBase
{
public:
    tRange getSelectedRange() const override { return {0, 0}; }
    void onSelectAll() override { ++m_iSelectAll; }
    GP::Rect getRangeRect(const tRange&) const override { return {120, 120, 121, 140}; }
    void setMarkedRange(const tRange&) override {}
    tRange getMarkedRange() const override { return {}; }

    int m_iSelectAll = 0;
};

} // namespace

TEST_F(ViewKeyTest, EditingKeysBecomeTextCommandsWhileATextInputIsActive)
{
    RecordingNativeWindow window;
    std::vector<std::pair<std::uint32_t, bool>> collCommands;
    window.m_fnHandler = [&](std::uint32_t uId, EventData* pData)
    {
        if (uId != eEventKeyCommand)
            return false;
        const auto* pCommand = static_cast<KeyCommandEventData*>(pData);
        collCommands.emplace_back(pCommand->uCommand, pCommand->bModifySelection);
        return true;
    };
    showUnderPointer(window, "EditingKeys");
    ASSERT_TRUE(xdotool("key Left"));
    VirtualDisplay::pumpUntil([&] { return window.countOf(eEventKeyUp) >= 1; }, 5s);
    EXPECT_TRUE(collCommands.empty()) << "no text input, no commands";

    IdleTextInput input;
    window.setTextInputClient(&input);
    ASSERT_TRUE(xdotool("key Left shift+Right Up End BackSpace Delete ctrl+a"));
    // Counts from the start of the test, as nothing was cleared: one release from the first Left
    // plus seven from the keys just sent make 8. Shift and Control add none, being modifier keys.
    VirtualDisplay::pumpUntil([&] { return window.countOf(eEventKeyUp) >= 8; }, 5s);
    settle();
    // `input` is declared after `window` and so destroyed before it; the window must let go of the
    // pointer first.
    window.setTextInputClient(nullptr);
    // Seven keys give six commands, since Control+A goes to onSelectAll instead. The one `true`
    // belongs to Shift+Right, which extends the selection.
    EXPECT_EQ(collCommands,
              (std::vector<std::pair<std::uint32_t, bool>>{{eKeyCommandMoveLeft, false},
                                                           {eKeyCommandMoveRight, true},
                                                           {eKeyCommandMoveUp, false},
                                                           {eKeyCommandMoveToLineEnd, false},
                                                           {eKeyCommandDeleteBackward, false},
                                                           {eKeyCommandDeleteForward, false}}));
    EXPECT_EQ(input.m_iSelectAll, 1) << "Control+A selects all of the input";
}

TEST_F(ViewKeyTest, AHeldKeyRepeatsAsPressesThatAreNotFirst)
{
    RecordingNativeWindow window;
    showUnderPointer(window, "HeldKey");
    window.m_collEvents.clear();
    // The server repeats a held key after its auto-repeat delay (660 ms by default).
    ASSERT_TRUE(xdotool("keydown b sleep 1.2 keyup b"));
    VirtualDisplay::pumpUntil([&] { return window.countOf(eEventKeyUp) >= 1; }, 5s);
    const std::vector<tRecordedEvent> collDown = window.eventsOf(eEventKeyDown);
    // 1.2 s less the 660 ms delay leaves about 540 ms for repeats. Their number depends on the
    // server's rate, so only a minimum is asked for.
    ASSERT_GE(collDown.size(), 2u) << "no repeat within 1.2 s";
    EXPECT_TRUE(collDown.front().key.bFirstPress);
    for (std::size_t i = 1; i < collDown.size(); ++i)
    {
        EXPECT_FALSE(collDown[i].key.bFirstPress);
        EXPECT_EQ(collDown[i].key.uKey, static_cast<std::uint32_t>('B'));
    }
    // X by default sends a release with each repeat; the window must see only the final one.
    EXPECT_EQ(window.countOf(eEventKeyUp), 1u);
    EXPECT_EQ(window.countOf(eEventTextInput), collDown.size()) << "each press types";
}
