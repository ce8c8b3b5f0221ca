// The process entry without a display, and without a module to start.
#include "ProbeProcess.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

using Vel::Test::VirtualDisplay;
using Vel::UIA::Test::ProbeProcess;

TEST(ProcessEntry, WithoutADisplayItSaysSoAndAnswersMinusOne)
{
    // Both variables are removed, so GTK finds neither an X nor a Wayland display.
    ProbeProcess probe({"entry"}, {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}});
    ASSERT_TRUE(probe.isStarted());
    EXPECT_EQ(probe.readErrors(), "cannot open the display\n");
    // An exit status keeps only the low eight bits: -1 is 0xFF, so 255.
    EXPECT_EQ(probe.wait(), 255) << "-1 as an exit status";
}

TEST(ProcessEntry, WithoutAModuleTheStartFailsAndTheProcessEndsAtOnce)
{
    // With a display running, the missing display is ruled out as the reason for the early end.
    ASSERT_TRUE(VirtualDisplay::start()) << VirtualDisplay::getError();
    ProbeProcess probe({"entry"}, {{"NO_AT_BRIDGE", "1"}});
    ASSERT_TRUE(probe.isStarted());
    EXPECT_EQ(probe.wait(), 0) << "no main loop is entered";
}
