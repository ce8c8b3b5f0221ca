#include "ui-framework/linux/Keys.h"

#include "ScopedKeyTables.h"
#include "support/VirtualDisplay.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using Vel::Test::VirtualDisplay;
using Vel::UIA::DETAIL::Keys;
using Vel::UIA::Test::ScopedKeyTables;

namespace
{

struct tKeyCase
{
    const char* pszName;
    unsigned uKeycode;
    std::uint32_t uCode;
    unsigned uScan;
};

/// The tables built from the X display's keymap, the one of Xvfb (US, pc105, evdev).
using KeysOnDisplay = Vel::UIA::Test::KeyTablesOnDisplay<tKeyCase>;

// A German layout at the keys that differ from the US one.
std::uint32_t germanLayout(unsigned uKeycode)
{
    switch (uKeycode)
    {
    case 10:
        return GDK_KEY_1;
    case 20:
        return GDK_KEY_ssharp;
    case 21:
        return GDK_KEY_dead_acute;
    case 29:
        return GDK_KEY_z;
    case 34:
        return GDK_KEY_udiaeresis;
    case 38:
        return GDK_KEY_a;
    case 47:
        return GDK_KEY_odiaeresis;
    case 49:
        return GDK_KEY_dead_circumflex;
    case 52:
        return GDK_KEY_y;
    case 91:
        return GDK_KEY_KP_Separator;
    case 94:
        return GDK_KEY_less;
    default:
        return 0;
    }
}

// Keysyms that test the layout step's rules at keys the tables leave to it.
std::uint32_t unusualLayout(unsigned uKeycode)
{
    switch (uKeycode)
    {
    case 10: // a French digit key: the fixed code stays
        return GDK_KEY_ampersand;
    case 24: // upper-cased into another single unit
        return GDK_KEY_ydiaeresis;
    case 25: // two UTF-16 units (U+10428)
        return 0x1010428;
    case 26: // a control character
        return GDK_KEY_Linefeed;
    case 27: // a dead key without spacing form gives its combining mark
        return GDK_KEY_dead_belowdot;
    case 28: // no character at all
        return GDK_KEY_Shift_L;
    case 29: // a Unicode keysym in the surrogate range
        return 0x100D800;
    case 30: // the first of two keys with one code keeps the reverse entry
    case 31:
        return GDK_KEY_q;
    default:
        return 0;
    }
}

} // namespace

TEST_P(KeysOnDisplay, MapsTheKeycodeToItsCodeAndScan)
{
    const tKeyCase& c = GetParam();
    unsigned uScan = 0xDEAD;
    EXPECT_EQ(Keys::macOSToUIA(c.uKeycode, uScan), c.uCode);
    EXPECT_EQ(uScan, c.uScan);
}

INSTANTIATE_TEST_SUITE_P(
    Xvfb, KeysOnDisplay,
    ::testing::Values(
        tKeyCase{"Escape", 9, 1, 1}, tKeyCase{"BackSpace", 22, 2, 2}, tKeyCase{"Tab", 23, 3, 3},
        tKeyCase{"Return", 36, 5, 5}, tKeyCase{"ForwardDelete", 119, 9, 9},
        tKeyCase{"Home", 110, 10, 10}, tKeyCase{"End", 115, 11, 11},
        tKeyCase{"PageUp", 112, 12, 12}, tKeyCase{"PageDown", 117, 13, 13},
        tKeyCase{"Up", 111, 14, 14}, tKeyCase{"Down", 116, 15, 15}, tKeyCase{"Left", 113, 16, 16},
        tKeyCase{"Right", 114, 17, 17}, tKeyCase{"F1", 67, 0x10001, 0x10001},
        tKeyCase{"F10", 76, 0x1000A, 0x1000A}, tKeyCase{"F11", 95, 0x1000B, 0x1000B},
        tKeyCase{"F12", 96, 0x1000C, 0x1000C}, tKeyCase{"Keypad0", 90, 0x800030, 0x800030},
        tKeyCase{"Keypad7", 79, 0x800037, 0x800037}, tKeyCase{"Keypad9", 81, 0x800039, 0x800039},
        tKeyCase{"KeypadDecimal", 91, 0x80002C, 0x80002C},
        tKeyCase{"KeypadMultiply", 63, 0x80002A, 0x80002A},
        tKeyCase{"KeypadAdd", 86, 0x80002B, 0x80002B},
        tKeyCase{"KeypadDivide", 106, 0x80002F, 0x80002F},
        tKeyCase{"KeypadSubtract", 82, 0x80002D, 0x80002D},
        tKeyCase{"KeypadEqual", 125, 0x80003D, 0x80003D},
        tKeyCase{"KeypadEnter", 104, 0x800005, 0x800005}, tKeyCase{"Digit0", 19, '0', '0'},
        tKeyCase{"Digit1", 10, '1', '1'}, tKeyCase{"Digit9", 18, '9', '9'},
        tKeyCase{"LetterA", 38, 'A', 'A'}, tKeyCase{"LetterZ", 52, 'Z', 'Z'},
        tKeyCase{"LetterY", 29, 'Y', 'Y'}, tKeyCase{"Apostrophe", 48, '\'', '"'},
        tKeyCase{"Backslash", 51, '\\', '\\'}, tKeyCase{"Space", 65, ' ', ' '},
        // The grave key has a code from the layout but no scan.
        tKeyCase{"Grave", 49, '`', 0},
        // The ISO key beside the left Shift carries the '~' scan.
        tKeyCase{"IsoKey", 94, '<', '~'},
        // Latin-1 from the layout, beyond ASCII.
        tKeyCase{"PlusMinus", 126, 0xB1, 0},
        // Keypad clear has no key on a pc105 keyboard: Num Lock has nothing.
        tKeyCase{"NumLock", 77, 0, 0}, tKeyCase{"Linefeed", 109, 0, 0},
        tKeyCase{"ShiftL", 50, 0, 0}, tKeyCase{"Insert", 118, 0, 0}, tKeyCase{"Keycode0", 0, 0, 0},
        tKeyCase{"Keycode255", 255, 0, 0},
        // GDK keycodes are 16-bit; the tables end at 255.
        tKeyCase{"Keycode256", 256, 0, 0}, tKeyCase{"Keycode300", 300, 0, 0},
        tKeyCase{"Keycode65535", 65535, 0, 0}),
    Vel::UIA::Test::caseName<tKeyCase>);

TEST(Keys, InitBuildsOnceAndDeInitEmptiesOnlyTheReverseMap)
{
    const ScopedKeyTables tables(&germanLayout);
    EXPECT_TRUE(Keys::s_bInit);
    EXPECT_EQ(Keys::s_UIAToVKey.at(1), 9u);
    EXPECT_EQ(Keys::s_UIAToVKey.at('Y'), 52u);

    Keys::s_pfnLayout = nullptr;
    Keys::s_VKeyToUIA[52] = 0;
    EXPECT_TRUE(Keys::init());
    EXPECT_EQ(Keys::s_VKeyToUIA[52], 0u) << "a second init builds nothing";

    Keys::deInit();
    EXPECT_TRUE(Keys::s_UIAToVKey.empty());
    EXPECT_TRUE(Keys::init());
    EXPECT_TRUE(Keys::s_UIAToVKey.empty()) << "init after deInit builds nothing";
    unsigned uScan = 0;
    EXPECT_EQ(Keys::macOSToUIA(9, uScan), 1u) << "the tables stay";
    EXPECT_EQ(uScan, 1u);
}

TEST(Keys, GermanLayoutThroughTheLayoutFunction)
{
    const ScopedKeyTables tables(&germanLayout);
    const tKeyCase cases[] = {
        {"ZKeyGivesY", 52, 'Y', 'Z'},
        {"YKeyGivesZ", 29, 'Z', 'Y'},
        {"UmlautUpperCased", 47, 0xD6, ';'},
        {"UmlautUAtBracket", 34, 0xDC, '['},
        // Its upper case is "SS", not one unit.
        {"SharpSStays", 20, 0xDF, '-'},
        // Dead keys are off: the accent itself.
        {"DeadAcute", 21, 0xB4, '='},
        {"DeadCircumflexOnTheGraveKey", 49, '^', 0},
        {"KeypadDecimalOnEveryLayout", 91, 0x80002C, 0x80002C},
        {"DigitFixed", 10, '1', '1'},
        {"LetterA", 38, 'A', 'A'},
        // Keys the layout gives nothing have scans only.
        {"QWithoutLayout", 24, 0, 'Q'},
    };
    for (const tKeyCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        unsigned uScan = 0;
        EXPECT_EQ(Keys::macOSToUIA(c.uKeycode, uScan), c.uCode);
        EXPECT_EQ(uScan, c.uScan);
    }
}

TEST(Keys, LayoutStepKeepsOnlySinglePrintableUnits)
{
    const ScopedKeyTables tables(&unusualLayout);
    const tKeyCase cases[] = {
        {"FixedDigitWins", 10, '1', '1'},
        {"YDiaeresisUpperCased", 24, 0x178, 'Q'},
        {"TwoUnits", 25, 0, 'W'},
        {"ControlCharacter", 26, 0, 'E'},
        {"DeadKeyCombiningMark", 27, 0x323, 'R'},
        {"NoCharacter", 28, 0, 'T'},
        {"Surrogate", 29, 0, 'Y'},
        {"SameCodeTwice", 31, 'Q', 'I'},
    };
    for (const tKeyCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        unsigned uScan = 0;
        EXPECT_EQ(Keys::macOSToUIA(c.uKeycode, uScan), c.uCode);
        EXPECT_EQ(uScan, c.uScan);
    }
    EXPECT_EQ(Keys::s_UIAToVKey.at('Q'), 30u) << "the first key entered for a code";
}
