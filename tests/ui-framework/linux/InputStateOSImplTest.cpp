// The modifier keys held now, read from the X keyboard.
#include "ChildProcess.h"
#include "support/VirtualDisplay.h"
#include "ui-framework/InputState.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

using namespace Vel::UIA;
using namespace std::chrono_literals;
using Vel::Test::ChildProcess;
using Vel::Test::VirtualDisplay;

TEST(InputStateOSImpl, ShiftAndAltHeldGiveShiftAndOption)
{
    if (!VirtualDisplay::isAvailable())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    ASSERT_TRUE(VirtualDisplay::startGtk()) << VirtualDisplay::getError();
    // A key test before this one on the shared display may still be releasing its modifiers.
    EXPECT_TRUE(
        VirtualDisplay::pumpUntil([] { return InputState::getSyncModifierKeys() == 0u; }, 10s))
        << std::hex << InputState::getSyncModifierKeys();
    ChildProcess::run({"xdotool", "keydown", "shift", "alt"});
    const bool bHeld = VirtualDisplay::pumpUntil(
        [] { return InputState::getSyncModifierKeys() == 0x90000000u; }, 10s);
    const std::uint32_t uHeld = InputState::getSyncModifierKeys();
    ChildProcess::run({"xdotool", "keyup", "alt", "shift"});
    EXPECT_TRUE(bHeld) << std::hex << uHeld;
    EXPECT_TRUE(
        VirtualDisplay::pumpUntil([] { return InputState::getSyncModifierKeys() == 0u; }, 10s));
}
