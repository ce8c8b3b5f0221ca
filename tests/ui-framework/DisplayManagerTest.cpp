// The vertical-arrangement detection over the display list.
#include "ui-framework/DisplayManager.h"

#include <gtest/gtest.h>

#include <vector>

using Vel::GP::Rect;
using Vel::UIA::Display;
using Vel::UIA::DisplayManager;

namespace
{

// Runs DisplayManager::detectVerticalLayout over a table of display lists, one list per case. A
// layout counts as vertical when a display's horizontal span, both edges included, covers the
// centre of the display before it in the list. The list and the resulting flag are static, so the
// test saves them, overwrites them for each case and puts them back at the end.
struct tCase
{
    const char* pszName;
    std::vector<Rect> frames;
    bool bExpected;
};

} // namespace

TEST(DisplayManager, DetectVerticalLayoutFindsADisplayUnderThePreviousCentre)
{
    // Frames are left, top, right, bottom. Halving rounds down: a frame from 0 to 101 has its
    // centre at 50, so a next left edge of 50 matches and 51 does not. The reversed pair shares
    // top and bottom and still counts as vertical.
    const tCase cases[] = {
        {"NoDisplays", {}, false},
        {"One", {{0, 0, 1920, 1080}}, false},
        {"SideBySide", {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}}, false},
        {"Stacked", {{0, 0, 1920, 1080}, {0, 1080, 1920, 2160}}, true},
        {"LeftEdgeOnTheCentre", {{0, 0, 101, 100}, {50, 100, 150, 200}}, true},
        {"LeftEdgePastTheCentre", {{0, 0, 101, 100}, {51, 100, 150, 200}}, false},
        {"RightEdgeOnTheCentre", {{0, 0, 100, 100}, {-50, 100, 50, 200}}, true},
        {"RightEdgeBeforeTheCentre", {{0, 0, 100, 100}, {-50, 100, 49, 200}}, false},
        // The reference starts at -1, inside a first display that reaches left of 0.
        {"FirstLeftOfZero", {{-100, 0, 100, 100}}, true},
        {"ThirdUnderSecond", {{0, 0, 100, 100}, {100, 0, 200, 100}, {120, 100, 220, 200}}, true},
        // A reversed frame's centre is halved toward minus infinity: 0 + (-3 / 2) = -2.
        {"ReversedFrameCentre", {{0, 0, -3, 10}, {-2, 0, -2, 10}}, true},
    };
    const std::vector<Display> saved = DisplayManager::s_collDisplays;
    const bool bSaved = DisplayManager::s_bVerticalDisplays;
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        DisplayManager::s_collDisplays.clear();
        for (const Rect& frame : c.frames)
            DisplayManager::s_collDisplays.push_back(Display{frame, frame, false, true});
        // A stale flag must not survive.
        DisplayManager::s_bVerticalDisplays = !c.bExpected;
        DisplayManager::detectVerticalLayout();
        EXPECT_EQ(DisplayManager::s_bVerticalDisplays, c.bExpected);
    }
    DisplayManager::s_collDisplays = saved;
    DisplayManager::s_bVerticalDisplays = bSaved;
}
