#include "NativeWindowFixture.h"
#include "ScopedKeyTables.h"

#include "ui-framework/KeyCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using namespace Vel::UIA;
using namespace std::chrono_literals;
namespace GP = Vel::GP;
using Vel::UIA::Test::NativeWindowTest;
using Vel::UIA::Test::RecordingNativeWindow;
using Vel::UIA::Test::ScopedKeyTables;
using Vel::UIA::Test::tRecordedEvent;
using Vel::UIA::Test::updaterCreateData;

namespace
{

/// Key tests on the display's own keymap (a US layout under Xvfb), with the pointer over
/// the window: without a window manager the key focus follows the pointer.
class ViewKeyTest : public NativeWindowTest
{
protected:
    ViewKeyTest()
        : m_keyTables(nullptr)
    {
    }

    void showUnderPointer(RecordingNativeWindow& window, const char* pszTitle)
    {
        window.create(updaterCreateData(pszTitle));
        ASSERT_TRUE(showAndWait(window));
        ASSERT_TRUE(xdotool("mousemove 200 200"));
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
    window.m_collEvents.clear();
    ASSERT_TRUE(xdotool("key a"));
    VirtualDisplay::pumpUntil([&] { return window.countOf(eEventKeyUp) >= 1; }, 5s);

    std::vector<std::uint32_t> collIds;
    for (const tRecordedEvent& event : window.m_collEvents)
        if (event.uId >= eEventKeyDown && event.uId <= eEventKeyCommand)
            collIds.push_back(event.uId);
    EXPECT_EQ(collIds, (std::vector<std::uint32_t>{eEventKeyDown, eEventTextInput, eEventKeyUp}));
    const std::vector<tRecordedEvent> collDown = window.eventsOf(eEventKeyDown);
    ASSERT_EQ(collDown.size(), 1u);
    EXPECT_EQ(collDown[0].key.uKey, static_cast<std::uint32_t>('A'));
    EXPECT_EQ(collDown[0].key.uScan, static_cast<std::uint32_t>('A'));
    EXPECT_TRUE(collDown[0].key.bFirstPress);
    const std::vector<tRecordedEvent> collText = window.eventsOf(eEventTextInput);
    ASSERT_EQ(collText.size(), 1u);
    EXPECT_EQ(collText[0].strText, "a");
}

TEST_F(ViewKeyTest, ControlWAsksTheCloseQueryAndARefusalKeepsTheWindow)
{
    bool bDeleted = false;
    std::vector<std::uint32_t> collLog;
    auto* pWindow = new RecordingNativeWindow(&bDeleted, &collLog);
    pWindow->setAutoDelete(true);
    bool bRefuse = true;
    pWindow->m_fnHandler = [&](std::uint32_t uId, EventData* pData)
    {
        if (uId == eEventWindowShouldClose && bRefuse)
            static_cast<BoolEventData*>(pData)->bValue = false;
        return false;
    };
    showUnderPointer(*pWindow, "ControlW");
    const auto countOf = [&](std::uint32_t uId)
    { return std::count(collLog.begin(), collLog.end(), uId); };

    ASSERT_TRUE(xdotool("key ctrl+w"));
    VirtualDisplay::pumpUntil([&] { return countOf(eEventWindowShouldClose) >= 1; }, 5s);
    settle();
    ASSERT_FALSE(bDeleted);
    EXPECT_TRUE(pWindow->isVisible());
    EXPECT_EQ(countOf(eEventWindowShouldClose), 1);
    EXPECT_EQ(countOf(eEventWindowClosing), 0);
    // The key went to the window first, with the command bit.
    const std::vector<tRecordedEvent> collDown = pWindow->eventsOf(eEventKeyDown);
    ASSERT_FALSE(collDown.empty());
    EXPECT_EQ(collDown.back().key.uKey, eModifierCommand | 'W');

    bRefuse = false;
    ASSERT_TRUE(xdotool("key ctrl+w"));
    EXPECT_TRUE(VirtualDisplay::pumpUntil([&] { return bDeleted; }, 5s));
    EXPECT_EQ(countOf(eEventWindowShouldClose), 2);
    EXPECT_EQ(countOf(eEventWindowClosing), 1);
}
