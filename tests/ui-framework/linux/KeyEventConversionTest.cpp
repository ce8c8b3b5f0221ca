/*
 * Checks how GDK key events turn into a key code with modifier bits, a scan code and a non-text
 * flag, and which modifiers hold after an event. Most tests feed hand-built events from keyEvent()
 * through tables of expected results, over the display's keymap or a small German layout. The last
 * test lets real key strokes reach a GTK window, where recordKey converts each event as it
 * arrives, and compares the records with a fixed sequence. Conversion reads the key tables in
 * force, so those must be set up first, by the fixture or by ScopedKeyTables. Caps Lock also
 * depends on the events before it, so event order matters.
 */
#include "ui-framework/linux/KeyEventConversion.h"

#include "ScopedKeyTables.h"
#include "support/VirtualDisplay.h"
#include "ui-framework/KeyCodes.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace Vel::UIA;
using Vel::Test::VirtualDisplay;
using Vel::UIA::Test::ScopedKeyTables;
namespace View = Vel::UIA::GTK::View;

namespace
{

// Zeroes the whole event and fills in four fields, so the window stays null and the time 0. As in
// events from X, uState holds the modifiers from before the event, not including the key itself.
GdkEventKey keyEvent(GdkEventType type, guint uKeyval, guint16 uKeycode, guint uState)
{
    GdkEventKey event{};
    event.type = type;
    event.keyval = uKeyval;
    event.hardware_keycode = uKeycode;
    event.state = uState;
    return event;
}

// One key press and what its conversion must give: the keyval, keycode and state go in, the last
// three fields come out.
struct tConversionCase
{
    const char* pszName;
    guint uKeyval;
    // As wide as GDK's hardware_keycode, so a case can use keycode 300, which lies beyond the 256
    // entries of the key tables.
    guint16 uKeycode;
    guint uState;
    // The key code joined with the modifier bits of uState, while uScan never carries them: Shift
    // with A gives 'A' | kShift here but plain 'A' as the scan.
    std::uint32_t uKey;
    std::uint32_t uScan;
    // This is not the same as having no code. Return and Tab expect false, keypad Enter expects
    // true, and an é on a key without a code expects false although its code is 0.
    bool bNonText;
};

/// Key presses as the X server of the tests sends them, over the tables of its keymap.
using KeyEventConversion = Vel::UIA::Test::KeyTablesOnDisplay<tConversionCase>;

constexpr std::uint32_t kShift = eModifierShift;
constexpr std::uint32_t kLock = eModifierCapsLock;

} // namespace

TEST_P(KeyEventConversion, GivesKeyScanAndNonText)
{
    const tConversionCase& c = GetParam();
    // Both outputs start with values that differ from the expected ones, so a conversion that
    // leaves one of them unwritten fails the case.
    std::uint32_t uScan = 0xDEAD;
    bool bNonText = !c.bNonText;
    const GdkEventKey event = keyEvent(GDK_KEY_PRESS, c.uKeyval, c.uKeycode, c.uState);
    EXPECT_EQ(View::convertKeyEventToUIA(event, uScan, bNonText), c.uKey);
    EXPECT_EQ(uScan, c.uScan);
    EXPECT_EQ(bNonText, c.bNonText);
}

// The cases show when keycode and keyval decide. Shifted keycode 10 arrives as an exclamation mark
// but gives '1', and é on keycode 26 gives 'E': the key's table entry wins. Navigation goes by
// keyval: keycode 79 gives 10 as KP_Home but 0x800037 as KP_7. Keycode 38 normally gives 'A', yet
// a keysym outside the single UTF-16 units gives 0 there, as the last two cases show.
INSTANTIATE_TEST_SUITE_P(
    Xvfb, KeyEventConversion,
    ::testing::Values(
        tConversionCase{"Escape", GDK_KEY_Escape, 9, 0, 1, 1, true},
        tConversionCase{"LetterA", GDK_KEY_a, 38, 0, 'A', 'A', false},
        tConversionCase{"CapsLockA", GDK_KEY_A, 38, GDK_LOCK_MASK, 'A' | eModifierCapsLock, 'A',
                        false},
        tConversionCase{"ShiftA", GDK_KEY_A, 38, GDK_SHIFT_MASK, 'A' | kShift, 'A', false},
        tConversionCase{"ControlW", GDK_KEY_w, 25, GDK_CONTROL_MASK, 'W' | eModifierCommand, 'W',
                        false},
        tConversionCase{"AltQ", GDK_KEY_q, 24, GDK_MOD1_MASK, 'Q' | eModifierOption, 'Q', false},
        tConversionCase{"SuperQ", GDK_KEY_q, 24, GDK_SUPER_MASK | GDK_MOD4_MASK,
                        'Q' | eModifierControl, 'Q', false},
        // Num Lock and AltGr have no bit.
        tConversionCase{"NumLockAndAltGr", GDK_KEY_q, 24, GDK_MOD2_MASK | GDK_MOD5_MASK, 'Q', 'Q',
                        false},
        tConversionCase{"Digit", GDK_KEY_exclam, 10, GDK_SHIFT_MASK, '1' | kShift, '1', false},
        tConversionCase{"Space", GDK_KEY_space, 65, 0, ' ', ' ', false},
        tConversionCase{"Grave", GDK_KEY_grave, 49, 0, '`', 0, false},
        tConversionCase{"DeadAcute", GDK_KEY_dead_acute, 48, 0, 0, 0, true},
        tConversionCase{"ShiftDeadAcute", GDK_KEY_dead_acute, 48, GDK_SHIFT_MASK, kShift, 0, true},
        // Beyond the tables: an ASCII character stands for itself.
        tConversionCase{"Keycode300", GDK_KEY_a, 300, 0, 'A', 0, false},
        tConversionCase{"Keycode300Latin1", GDK_KEY_eacute, 300, 0, 0, 0, false},
        // A character above 127 on a key without code; on a key with one, that code.
        tConversionCase{"Latin1WithoutCode", GDK_KEY_eacute, 0, 0, 0, 0, false},
        tConversionCase{"Latin1OnTheEKey", GDK_KEY_eacute, 26, 0, 'E', 'E', false},
        tConversionCase{"PlusMinusKey", GDK_KEY_plusminus, 126, 0, 0xB1, 0, false},
        tConversionCase{"BackSpace", GDK_KEY_BackSpace, 22, 0, 2, 2, true},
        tConversionCase{"Tab", GDK_KEY_Tab, 23, 0, 3, 3, false},
        tConversionCase{"ShiftTab", GDK_KEY_ISO_Left_Tab, 23, GDK_SHIFT_MASK, 3 | kShift, 3, false},
        tConversionCase{"Return", GDK_KEY_Return, 36, 0, 5, 5, false},
        tConversionCase{"KeypadEnter", GDK_KEY_KP_Enter, 104, 0, 0x800005, 0x800005, true},
        tConversionCase{"Up", GDK_KEY_Up, 111, 0, 14, 14, true},
        tConversionCase{"Down", GDK_KEY_Down, 116, 0, 15, 15, true},
        tConversionCase{"Left", GDK_KEY_Left, 113, 0, 16, 16, true},
        tConversionCase{"ShiftRight", GDK_KEY_Right, 114, GDK_SHIFT_MASK, 17 | kShift, 17, true},
        tConversionCase{"Insert", GDK_KEY_Insert, 118, 0, 8, 8, true},
        tConversionCase{"Delete", GDK_KEY_Delete, 119, 0, 9, 9, true},
        tConversionCase{"Home", GDK_KEY_Home, 110, 0, 10, 10, true},
        tConversionCase{"End", GDK_KEY_End, 115, 0, 11, 11, true},
        tConversionCase{"PageUp", GDK_KEY_Prior, 112, 0, 12, 12, true},
        tConversionCase{"PageDown", GDK_KEY_Next, 117, 0, 13, 13, true},
        tConversionCase{"Clear", GDK_KEY_Clear, 0, 0, 18, 18, true},
        // The keypad without Num Lock navigates; with it, its own codes.
        tConversionCase{"KeypadHome", GDK_KEY_KP_Home, 79, 0, 10, 10, true},
        tConversionCase{"KeypadUp", GDK_KEY_KP_Up, 80, 0, 14, 14, true},
        tConversionCase{"KeypadPageDown", GDK_KEY_KP_Next, 89, 0, 13, 13, true},
        tConversionCase{"KeypadInsert", GDK_KEY_KP_Insert, 90, 0, 8, 8, true},
        tConversionCase{"KeypadDelete", GDK_KEY_KP_Delete, 91, 0, 9, 9, true},
        tConversionCase{"KeypadBegin", GDK_KEY_KP_Begin, 84, 0, 0x800035, 0x800035, true},
        tConversionCase{"Keypad7", GDK_KEY_KP_7, 79, GDK_MOD2_MASK, 0x800037, 0x800037, false},
        tConversionCase{"KeypadDecimal", GDK_KEY_KP_Decimal, 91, GDK_MOD2_MASK, 0x80002C, 0x80002C,
                        false},
        tConversionCase{"KeypadPlus", GDK_KEY_KP_Add, 86, 0, 0x80002B, 0x80002B, false},
        tConversionCase{"F1", GDK_KEY_F1, 67, 0, 0x10001, 0x10001, true},
        tConversionCase{"F11", GDK_KEY_F11, 95, 0, 0x1000B, 0x1000B, true},
        tConversionCase{"F12", GDK_KEY_F12, 96, 0, 0x1000C, 0x1000C, true},
        tConversionCase{"KeypadF1", GDK_KEY_KP_F1, 0, 0, 0x10001, 0x10001, true},
        tConversionCase{"F13", GDK_KEY_F13, 191, 0, 0, 0, true},
        tConversionCase{"Print", GDK_KEY_Print, 107, 0, 0, 0, true},
        tConversionCase{"ShiftKey", GDK_KEY_Shift_L, 50, 0, 0, 0, true},
        // Control characters get no code, Linefeed's 10 would read as Home.
        tConversionCase{"Linefeed", GDK_KEY_Linefeed, 109, 0, 0, 0, true},
        tConversionCase{"TwoUnits", 0x1010428, 38, 0, 0, 0, true},
        tConversionCase{"Surrogate", 0x100D800, 38, 0, 0, 0, true}),
    Vel::UIA::Test::caseName<tConversionCase>);

// The names cross over: GDK's Control becomes eModifierCommand, while Super becomes
// eModifierControl. Super and Mod4 lead to the same bit, and either one alone is enough.
TEST(KeyEventConversionModifiers, StateBitsMapOneToOne)
{
    struct tCase
    {
        guint uState;
        std::uint32_t uModifiers;
    };
    // The last two rows guard the edges: state bits without a counterpart give 0, and a state with
    // all bits set gives the five known modifiers and nothing more.
    const tCase cases[] = {
        {0, 0},
        {GDK_LOCK_MASK, eModifierCapsLock},
        {GDK_SHIFT_MASK, eModifierShift},
        {GDK_CONTROL_MASK, eModifierCommand},
        {GDK_SUPER_MASK, eModifierControl},
        {GDK_MOD4_MASK, eModifierControl},
        {GDK_MOD1_MASK, eModifierOption},
        {GDK_MOD2_MASK | GDK_MOD3_MASK | GDK_MOD5_MASK | GDK_BUTTON1_MASK | GDK_HYPER_MASK |
             GDK_META_MASK | GDK_RELEASE_MASK,
         0},
        {0xFFFFFFFF, eModifierCapsLock | eModifierShift | eModifierCommand | eModifierControl |
                         eModifierOption},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.uState);
        EXPECT_EQ(View::modifiersFromState(c.uState), c.uModifiers);
    }
}

// An event's state describes the moment before it, so the key's own bit must be added on a press
// and taken away on a release. Control pressed under Shift arrives with only the Shift bit and
// must give Shift and Command.
TEST(KeyEventConversionModifiers, ModifierKeyChangesItsOwnBit)
{
    struct tCase
    {
        const char* pszName;
        GdkEventType type;
        guint uKeyval;
        guint uState;
        std::uint32_t uAfter;
    };
    // Left and right keys share one bit, so releasing Shift_R clears Shift. Releasing Super has to
    // drop both Super and Mod4, since either one left over would keep eModifierControl set. Meta
    // counts as Alt and clears eModifierOption. A button event changes nothing, even with a Shift
    // keyval in it.
    const tCase cases[] = {
        {"ShiftPress", GDK_KEY_PRESS, GDK_KEY_Shift_L, 0, eModifierShift},
        {"ShiftRelease", GDK_KEY_RELEASE, GDK_KEY_Shift_R, GDK_SHIFT_MASK, 0},
        {"ControlPressUnderShift", GDK_KEY_PRESS, GDK_KEY_Control_L, GDK_SHIFT_MASK,
         eModifierShift | eModifierCommand},
        {"ControlRelease", GDK_KEY_RELEASE, GDK_KEY_Control_R, GDK_SHIFT_MASK | GDK_CONTROL_MASK,
         eModifierShift},
        {"SuperPress", GDK_KEY_PRESS, GDK_KEY_Super_L, 0, eModifierControl},
        {"SuperRelease", GDK_KEY_RELEASE, GDK_KEY_Super_R, GDK_SUPER_MASK | GDK_MOD4_MASK, 0},
        {"AltPress", GDK_KEY_PRESS, GDK_KEY_Alt_L, 0, eModifierOption},
        {"MetaRelease", GDK_KEY_RELEASE, GDK_KEY_Meta_L, GDK_MOD1_MASK, 0},
        {"LetterPressKeepsState", GDK_KEY_PRESS, GDK_KEY_A, GDK_SHIFT_MASK, eModifierShift},
        {"LetterReleaseKeepsState", GDK_KEY_RELEASE, GDK_KEY_a, GDK_CONTROL_MASK, eModifierCommand},
        {"AltGrHasNoBit", GDK_KEY_PRESS, GDK_KEY_ISO_Level3_Shift, 0, 0},
        {"NotAKeyEvent", GDK_BUTTON_PRESS, GDK_KEY_Shift_L, 0, 0},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // Every row uses keycode 50, the left Shift key, even the letters. The result must
        // therefore come from the keyval, not from the keycode.
        EXPECT_EQ(View::modifiersAfterKeyEvent(keyEvent(c.type, c.uKeyval, 50, c.uState)),
                  c.uAfter);
    }
}

// The second and fourth steps are the same event, a release with Lock set, but the first must keep
// the lock and the other must end it. The event alone can't decide this; the press before it does,
// by whether Lock was already on. So modifiersAfterKeyEvent has to see the Caps Lock events in
// order, without gaps.
TEST(KeyEventConversionModifiers, CapsLockLocksOnOnePressAndUnlocksOnTheNextRelease)
{
    // What X reports: the state before each event, Lock held from the first press on.
    const struct
    {
        GdkEventType type;
        guint uState;
        std::uint32_t uAfter;
    } steps[] = {
        {GDK_KEY_PRESS, 0, eModifierCapsLock},
        {GDK_KEY_RELEASE, GDK_LOCK_MASK, eModifierCapsLock},
        {GDK_KEY_PRESS, GDK_LOCK_MASK, eModifierCapsLock},
        {GDK_KEY_RELEASE, GDK_LOCK_MASK, 0},
    };
    int iStep = 0;
    // The steps form one sequence and can't be reordered or run singly, unlike the rows of the
    // tables above.
    for (const auto& step : steps)
    {
        SCOPED_TRACE(iStep++);
        EXPECT_EQ(
            View::modifiersAfterKeyEvent(keyEvent(step.type, GDK_KEY_Caps_Lock, 66, step.uState)),
            step.uAfter);
    }
}

TEST(KeyEventConversionLayout, GermanZKeyGivesYWithScanZ)
{
    // Only two keys get a character, swapped against the US layout; every other keycode gets 0
    // from this function. No German keymap is needed on the display.
    const ScopedKeyTables tables(
        [](unsigned uKeycode) -> std::uint32_t {
            return uKeycode == 52 ? GDK_KEY_y : uKeycode == 29 ? GDK_KEY_z : 0;
        });
    std::uint32_t uScan = 0;
    bool bNonText = true;
    // The code follows the layout and the scan follows the key's place on a US keyboard. Keycode
    // 52 types y here, so the code is 'Y', but it sits where US keyboards have Z, so the scan is
    // 'Z'.
    EXPECT_EQ(
        View::convertKeyEventToUIA(keyEvent(GDK_KEY_PRESS, GDK_KEY_y, 52, 0), uScan, bNonText),
        static_cast<std::uint32_t>('Y'));
    EXPECT_EQ(uScan, static_cast<std::uint32_t>('Z'));
    EXPECT_FALSE(bNonText);
    EXPECT_EQ(View::convertKeyEventToUIA(keyEvent(GDK_KEY_PRESS, GDK_KEY_Z, 29, GDK_SHIFT_MASK),
                                         uScan, bNonText),
              'Z' | eModifierShift);
    EXPECT_EQ(uScan, static_cast<std::uint32_t>('Y'));
}

namespace
{

// One key event with its conversion results, used both for what the window received and for what
// is expected. It holds copies because GTK's event is only valid while the handler runs. Both uses
// fill it by position, so the field order matters.
struct tSeenKey
{
    GdkEventType type;
    guint uKeyval;
    // Its modifier bits come from the state before the event, unlike uModifiersAfter. Pressing
    // Shift gives 0 here and kShift there; releasing it gives kShift here and 0 there.
    std::uint32_t uKey;
    std::uint32_t uScan;
    bool bNonText;
    std::uint32_t uModifiersAfter;
};

// Handles both key signals of the test window. pData is the test's vector, which must live as long
// as the window can receive keys.
gboolean recordKey(GtkWidget*, GdkEventKey* pEvent, gpointer pData)
{
    tSeenKey seen{pEvent->type, pEvent->keyval, 0, 0, false, 0};
    seen.uKey = View::convertKeyEventToUIA(*pEvent, seen.uScan, seen.bNonText);
    // Called exactly once per event, in order of arrival, because the result for a Caps Lock
    // release depends on the press before it.
    seen.uModifiersAfter = View::modifiersAfterKeyEvent(*pEvent);
    static_cast<std::vector<tSeenKey>*>(pData)->push_back(seen);
    // TRUE ends the handling of the event, so GTK's own key handling, such as moving the focus
    // with Tab, does not follow.
    return TRUE;
}

} // namespace

// Shares the fixture of the parameterised cases for its key tables, but as a TEST_F it has no
// parameter, so GetParam() can't be used here.
TEST_F(KeyEventConversion, KeysTypedOnTheXServer)
{
    const VirtualDisplay::Deadline deadline(std::chrono::seconds(90));
    std::vector<tSeenKey> collSeen;
    GtkWidget* pWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // type() passes the same title to pressKeyIn, so the two strings must stay equal.
    gtk_window_set_title(GTK_WINDOW(pWindow), "Key conversion test");
    gtk_window_set_default_size(GTK_WINDOW(pWindow), 200, 100);
    g_signal_connect(pWindow, "key-press-event", G_CALLBACK(&recordKey), &collSeen);
    g_signal_connect(pWindow, "key-release-event", G_CALLBACK(&recordKey), &collSeen);
    gtk_widget_show(pWindow);
    // One key (with its modifiers) at a time; each adds a press and a release per key.
    const auto type = [&](const char* pszKey, std::size_t uEvents)
    {
        // Events are counted from here, so those of earlier strokes don't satisfy the wait.
        const std::size_t uBefore = collSeen.size();
        std::future<bool> typed = VirtualDisplay::pressKeyIn("Key conversion test", pszKey);
        const bool bSeen = VirtualDisplay::pumpUntil(
            [&]
            {
                // Polls the future without blocking, because the window receives its keys only
                // while this thread pumps. Both conditions are needed: the key command may finish
                // before its events arrive, and the events may arrive before it finishes.
                return typed.wait_for(std::chrono::seconds(0)) == std::future_status::ready &&
                       collSeen.size() >= uBefore + uEvents;
            },
            std::chrono::seconds(20));
        // get() comes first so that it is called even after a timeout, and the command's own
        // result is collected in every case.
        return typed.get() && bSeen;
    };
    EXPECT_TRUE(type("a", 2));
    // Two keys with a press and a release each make four events. The seven calls together make 18,
    // the number of expected rows.
    EXPECT_TRUE(type("shift+Tab", 4));
    EXPECT_TRUE(type("KP_Enter", 2));
    EXPECT_TRUE(type("super+q", 4));
    EXPECT_TRUE(type("Caps_Lock", 2));
    EXPECT_TRUE(type("a", 2));
    // The second Caps Lock stroke is also needed to unlock the keyboard again, since other tests
    // use the same display.
    EXPECT_TRUE(type("Caps_Lock", 2));
    // Destroyed before the checks, because the ASSERT below may leave the test early and no
    // handler may write to collSeen after that.
    gtk_widget_destroy(pWindow);

    // xdotool lets go of the modifier before the key.
    const tSeenKey expected[] = {
        {GDK_KEY_PRESS, GDK_KEY_a, 'A', 'A', false, 0},
        {GDK_KEY_RELEASE, GDK_KEY_a, 'A', 'A', false, 0},
        {GDK_KEY_PRESS, GDK_KEY_Shift_L, 0, 0, true, kShift},
        {GDK_KEY_PRESS, GDK_KEY_ISO_Left_Tab, 3 | kShift, 3, false, kShift},
        {GDK_KEY_RELEASE, GDK_KEY_Shift_L, kShift, 0, true, 0},
        {GDK_KEY_RELEASE, GDK_KEY_Tab, 3, 3, false, 0},
        {GDK_KEY_PRESS, GDK_KEY_KP_Enter, 0x800005, 0x800005, true, 0},
        {GDK_KEY_RELEASE, GDK_KEY_KP_Enter, 0x800005, 0x800005, true, 0},
        {GDK_KEY_PRESS, GDK_KEY_Super_L, 0, 0, true, eModifierControl},
        {GDK_KEY_PRESS, GDK_KEY_q, 'Q' | eModifierControl, 'Q', false, eModifierControl},
        {GDK_KEY_RELEASE, GDK_KEY_Super_L, eModifierControl, 0, true, 0},
        {GDK_KEY_RELEASE, GDK_KEY_q, 'Q', 'Q', false, 0},
        // Locked by the first press, unlocked by the second release.
        {GDK_KEY_PRESS, GDK_KEY_Caps_Lock, 0, 0, true, kLock},
        {GDK_KEY_RELEASE, GDK_KEY_Caps_Lock, kLock, 0, true, kLock},
        {GDK_KEY_PRESS, GDK_KEY_A, 'A' | kLock, 'A', false, kLock},
        {GDK_KEY_RELEASE, GDK_KEY_A, 'A' | kLock, 'A', false, kLock},
        {GDK_KEY_PRESS, GDK_KEY_Caps_Lock, kLock, 0, true, kLock},
        {GDK_KEY_RELEASE, GDK_KEY_Caps_Lock, kLock, 0, true, 0},
    };
    // This has to be an ASSERT: the loop runs over collSeen and would read past the end of
    // expected if more events had come in.
    ASSERT_EQ(collSeen.size(), std::size(expected));
    for (std::size_t i = 0; i < collSeen.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(collSeen[i].type, expected[i].type);
        // Press and release of one key can differ in keyval. Shift is let go first, so Tab goes
        // down as ISO_Left_Tab and comes up as Tab, and both give code 3.
        EXPECT_EQ(collSeen[i].uKeyval, expected[i].uKeyval);
        EXPECT_EQ(collSeen[i].uKey, expected[i].uKey);
        EXPECT_EQ(collSeen[i].uScan, expected[i].uScan);
        EXPECT_EQ(collSeen[i].bNonText, expected[i].bNonText);
        EXPECT_EQ(collSeen[i].uModifiersAfter, expected[i].uModifiersAfter);
    }
}
