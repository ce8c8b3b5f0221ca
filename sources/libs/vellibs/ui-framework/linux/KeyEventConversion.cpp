// GDK key events and modifier states to the framework's key codes and modifier bits.
#include "ui-framework/linux/KeyEventConversion.h"

#include "ui-framework/KeyCodes.h"
#include "ui-framework/linux/Keys.h"

namespace Vel::UIA::GTK::View
{

namespace
{

// Units of the navigation and function keys, the characters they stand for.
constexpr std::uint32_t kUnitUp = 0xF700;
constexpr std::uint32_t kUnitF1 = 0xF704;
constexpr std::uint32_t kUnitF13 = 0xF710;
constexpr std::uint32_t kUnitInsert = 0xF727;
constexpr std::uint32_t kUnitDelete = 0xF728;
constexpr std::uint32_t kUnitHome = 0xF729;
constexpr std::uint32_t kUnitBegin = 0xF72A;
constexpr std::uint32_t kUnitEnd = 0xF72B;
constexpr std::uint32_t kUnitPageUp = 0xF72C;
constexpr std::uint32_t kUnitPageDown = 0xF72D;
constexpr std::uint32_t kUnitClear = 0xF739;
/// The 512 units from 0xF700 on are function keys, never text.
constexpr std::uint32_t kFunctionUnitsFirst = 0xF700;
constexpr std::uint32_t kFunctionUnitsEnd = 0xF900;

struct tKeysymUnit
{
    guint uKeysym;
    std::uint32_t uUnit;
};

// Keysyms whose unit is not their Unicode character; each keypad form goes with its key.
constexpr tKeysymUnit kKeysymUnits[] = {
    {GDK_KEY_BackSpace, 8},
    {GDK_KEY_Tab, 9},
    {GDK_KEY_KP_Tab, 9},
    {GDK_KEY_ISO_Left_Tab, 25},
    {GDK_KEY_Return, 13},
    {GDK_KEY_KP_Enter, 3},
    {GDK_KEY_Escape, 27},
    {GDK_KEY_Up, kUnitUp},
    {GDK_KEY_KP_Up, kUnitUp},
    {GDK_KEY_Down, kUnitUp + 1},
    {GDK_KEY_KP_Down, kUnitUp + 1},
    {GDK_KEY_Left, kUnitUp + 2},
    {GDK_KEY_KP_Left, kUnitUp + 2},
    {GDK_KEY_Right, kUnitUp + 3},
    {GDK_KEY_KP_Right, kUnitUp + 3},
    {GDK_KEY_KP_F1, kUnitF1},
    {GDK_KEY_KP_F2, kUnitF1 + 1},
    {GDK_KEY_KP_F3, kUnitF1 + 2},
    {GDK_KEY_KP_F4, kUnitF1 + 3},
    {GDK_KEY_Insert, kUnitInsert},
    {GDK_KEY_KP_Insert, kUnitInsert},
    {GDK_KEY_Delete, kUnitDelete},
    {GDK_KEY_KP_Delete, kUnitDelete},
    {GDK_KEY_Home, kUnitHome},
    {GDK_KEY_KP_Home, kUnitHome},
    {GDK_KEY_Begin, kUnitBegin},
    {GDK_KEY_KP_Begin, kUnitBegin},
    {GDK_KEY_End, kUnitEnd},
    {GDK_KEY_KP_End, kUnitEnd},
    {GDK_KEY_Page_Up, kUnitPageUp},
    {GDK_KEY_KP_Page_Up, kUnitPageUp},
    {GDK_KEY_Page_Down, kUnitPageDown},
    {GDK_KEY_KP_Page_Down, kUnitPageDown},
    {GDK_KEY_Clear, kUnitClear},
};

/// The one UTF-16 unit a keysym stands for; 0 when it gives none or more than one.
std::uint32_t unitOfKeysym(guint uKeysym)
{
    for (const tKeysymUnit& entry : kKeysymUnits)
        if (entry.uKeysym == uKeysym)
            return entry.uUnit;
    // F1 to F35 follow each other in both.
    if (uKeysym >= GDK_KEY_F1 && uKeysym <= GDK_KEY_F35)
        return uKeysym - GDK_KEY_F1 + (uKeysym <= GDK_KEY_F12 ? kUnitF1 : kUnitF13 - 12);
    // Dead keys have no character and come out as 0.
    const gunichar c = gdk_keyval_to_unicode(uKeysym);
    if (c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return c;
}

/// The modifier bit a modifier key holds; 0 for any other key.
std::uint32_t modifierOfKeysym(guint uKeysym)
{
    switch (uKeysym)
    {
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R:
        return eModifierShift;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
        return eModifierCommand;
    case GDK_KEY_Super_L:
    case GDK_KEY_Super_R:
        return eModifierControl;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
    case GDK_KEY_Meta_L:
    case GDK_KEY_Meta_R:
        return eModifierOption;
    default:
        return 0;
    }
}

/// Whether Caps Lock was locked before its last press; cleared by its release.
bool s_bCapsLockedBeforePress = false;
bool s_bCapsPressed = false;

} // namespace

std::uint32_t modifiersFromState(guint uState)
{
    std::uint32_t uModifiers = 0;
    if (uState & GDK_LOCK_MASK)
        uModifiers |= eModifierCapsLock;
    if (uState & GDK_SHIFT_MASK)
        uModifiers |= eModifierShift;
    if (uState & GDK_CONTROL_MASK)
        uModifiers |= eModifierCommand;
    // X keeps Super on Mod4; GDK adds its virtual bit to key events only.
    if (uState & (GDK_SUPER_MASK | GDK_MOD4_MASK))
        uModifiers |= eModifierControl;
    if (uState & GDK_MOD1_MASK)
        uModifiers |= eModifierOption;
    return uModifiers;
}

std::uint32_t modifiersAfterKeyEvent(const GdkEventKey& event)
{
    std::uint32_t uModifiers = modifiersFromState(event.state);
    const bool bPress = event.type == GDK_KEY_PRESS;
    if (!bPress && event.type != GDK_KEY_RELEASE)
        return uModifiers;
    if (event.keyval == GDK_KEY_Caps_Lock)
    {
        // A press locks or holds the lock; the release of the press that found it locked
        // unlocks it.
        if (bPress)
        {
            s_bCapsLockedBeforePress = (uModifiers & eModifierCapsLock) != 0;
            s_bCapsPressed = true;
            return uModifiers | eModifierCapsLock;
        }
        if (s_bCapsPressed && s_bCapsLockedBeforePress)
            uModifiers &= ~static_cast<std::uint32_t>(eModifierCapsLock);
        s_bCapsPressed = false;
        return uModifiers;
    }
    const std::uint32_t uBit = modifierOfKeysym(event.keyval);
    return bPress ? uModifiers | uBit : uModifiers & ~uBit;
}

std::uint32_t convertKeyEventToUIA(const GdkEventKey& event, std::uint32_t& uScan, bool& bNonText)
{
    uScan = 0;
    bNonText = true;
    const std::uint32_t uModifiers = modifiersFromState(event.state);
    const std::uint32_t c = unitOfKeysym(event.keyval);
    std::uint32_t uCode = 0;
    switch (c)
    {
    case 0:
        // No character, or more than one unit: a dead key among them.
        return uModifiers;
    case 8:
    case 127:
        uCode = eKeyBackspace;
        break;
    case 9:
    case 25:
        uCode = eKeyTab;
        bNonText = false;
        break;
    case 13:
        uCode = eKeyReturn;
        bNonText = false;
        break;
    case 27:
        uCode = eKeyEscape;
        break;
    case kUnitUp:
    case kUnitUp + 1:
    case kUnitUp + 2:
    case kUnitUp + 3:
        uCode = eKeyUp + (c - kUnitUp);
        break;
    case kUnitInsert:
        uCode = eKeyInsert;
        break;
    case kUnitDelete:
        uCode = eKeyForwardDelete;
        break;
    case kUnitHome:
        uCode = eKeyHome;
        break;
    case kUnitEnd:
        uCode = eKeyEnd;
        break;
    case kUnitPageUp:
        uCode = eKeyPageUp;
        break;
    case kUnitPageDown:
        uCode = eKeyPageDown;
        break;
    case kUnitClear:
        uCode = eKeyKeypadClear;
        break;
    default:
        if (c >= kUnitF1 && c < kUnitF1 + 12)
        {
            uCode = functionKey(c - kUnitF1 + 1);
            break;
        }
        // The key's own code first; a character only where the key has none.
        unsigned uTableScan = 0;
        uCode = DETAIL::Keys::macOSToUIA(event.hardware_keycode, uTableScan);
        uScan = uTableScan;
        // Control characters stay without code: as codes they would read as navigation
        // keys (Linefeed's 10 is Home).
        if (uCode == 0 && c >= 32 && c <= 127)
            uCode = (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
        bNonText = c < 32 || (c >= kFunctionUnitsFirst && c < kFunctionUnitsEnd);
        return uCode | uModifiers;
    }
    uScan = uCode;
    return uCode | uModifiers;
}

} // namespace Vel::UIA::GTK::View
