// Physical keys to the framework's key codes and layout-independent scan codes.
#include "ui-framework/linux/Keys.h"

#include "ui-framework/KeyCodes.h"

#include <gdk/gdk.h>

namespace Vel::UIA::DETAIL
{

namespace
{

struct tEntry
{
    std::uint8_t uKeycode;
    std::uint32_t uCode;
};

// X keycodes (evdev) of a pc105 keyboard. The keypad keys are those of the digits: with Num
// Lock off they navigate, but the key stays the keypad's.
constexpr tEntry kFixed[] = {
    {9, eKeyEscape},
    {22, eKeyBackspace},
    {23, eKeyTab},
    {36, eKeyReturn},
    {119, eKeyForwardDelete},
    {110, eKeyHome},
    {115, eKeyEnd},
    {112, eKeyPageUp},
    {117, eKeyPageDown},
    {111, eKeyUp},
    {116, eKeyDown},
    {113, eKeyLeft},
    {114, eKeyRight},
    // F1 to F10 follow each other; F11 and F12 sit apart.
    {67, functionKey(1)},
    {68, functionKey(2)},
    {69, functionKey(3)},
    {70, functionKey(4)},
    {71, functionKey(5)},
    {72, functionKey(6)},
    {73, functionKey(7)},
    {74, functionKey(8)},
    {75, functionKey(9)},
    {76, functionKey(10)},
    {95, functionKey(11)},
    {96, functionKey(12)},
    {90, keypadKey('0')},
    {87, keypadKey('1')},
    {88, keypadKey('2')},
    {89, keypadKey('3')},
    {83, keypadKey('4')},
    {84, keypadKey('5')},
    {85, keypadKey('6')},
    {79, keypadKey('7')},
    {80, keypadKey('8')},
    {81, keypadKey('9')},
    {91, keypadKey(',')},
    {63, keypadKey('*')},
    {86, keypadKey('+')},
    {106, keypadKey('/')},
    {82, keypadKey('-')},
    {125, keypadKey('=')},
    {104, eKeyKeypadEnter},
    {19, '0'},
    {10, '1'},
    {11, '2'},
    {12, '3'},
    {13, '4'},
    {14, '5'},
    {15, '6'},
    {16, '7'},
    {17, '8'},
    {18, '9'},
};

// The US layout's character at each position, letters upper-case. The grave key (49) has
// none; the ISO key beside the left Shift (94) carries '~'.
constexpr tEntry kScanOnly[] = {
    {38, 'A'}, {39, 'S'}, {40, 'D'}, {41, 'F'}, {43, 'H'}, {42, 'G'}, {52, 'Z'}, {53, 'X'},
    {54, 'C'}, {55, 'V'}, {94, '~'}, {56, 'B'}, {24, 'Q'}, {25, 'W'}, {26, 'E'}, {27, 'R'},
    {29, 'Y'}, {28, 'T'}, {21, '='}, {20, '-'}, {35, ']'}, {34, '['}, {32, 'O'}, {30, 'U'},
    {31, 'I'}, {33, 'P'}, {46, 'L'}, {44, 'J'}, {48, '"'}, {45, 'K'}, {47, ';'}, {51, '\\'},
    {59, ','}, {61, '/'}, {57, 'N'}, {58, 'M'}, {60, '.'}, {65, ' '},
};

struct tDeadKey
{
    guint uKeysym;
    gunichar uAccent;
};

// Each dead key's spacing accent; the few without one give their combining mark.
constexpr tDeadKey kDeadKeys[] = {
    {GDK_KEY_dead_grave, 0x0060},
    {GDK_KEY_dead_acute, 0x00B4},
    {GDK_KEY_dead_circumflex, 0x005E},
    {GDK_KEY_dead_tilde, 0x007E},
    {GDK_KEY_dead_macron, 0x00AF},
    {GDK_KEY_dead_breve, 0x02D8},
    {GDK_KEY_dead_abovedot, 0x02D9},
    {GDK_KEY_dead_diaeresis, 0x00A8},
    {GDK_KEY_dead_abovering, 0x02DA},
    {GDK_KEY_dead_doubleacute, 0x02DD},
    {GDK_KEY_dead_caron, 0x02C7},
    {GDK_KEY_dead_cedilla, 0x00B8},
    {GDK_KEY_dead_ogonek, 0x02DB},
    {GDK_KEY_dead_iota, 0x037A},
    {GDK_KEY_dead_voiced_sound, 0x309B},
    {GDK_KEY_dead_semivoiced_sound, 0x309C},
    {GDK_KEY_dead_belowdot, 0x0323},
    {GDK_KEY_dead_hook, 0x0309},
    {GDK_KEY_dead_horn, 0x031B},
    {GDK_KEY_dead_stroke, 0x0335},
    {GDK_KEY_dead_abovecomma, 0x1FBF},
    {GDK_KEY_dead_abovereversedcomma, 0x1FFE},
    {GDK_KEY_dead_doublegrave, 0x030F},
    {GDK_KEY_dead_belowring, 0x02F3},
    {GDK_KEY_dead_belowmacron, 0x02CD},
    {GDK_KEY_dead_belowcircumflex, 0x032D},
    {GDK_KEY_dead_belowtilde, 0x02F7},
    {GDK_KEY_dead_belowbreve, 0x032E},
    {GDK_KEY_dead_belowdiaeresis, 0x0324},
    {GDK_KEY_dead_invertedbreve, 0x0311},
    {GDK_KEY_dead_belowcomma, 0x0326},
    {GDK_KEY_dead_currency, 0x00A4},
    {GDK_KEY_dead_lowline, 0x005F},
    {GDK_KEY_dead_aboveverticalline, 0x02C8},
    {GDK_KEY_dead_belowverticalline, 0x02CC},
    {GDK_KEY_dead_longsolidusoverlay, 0x0338},
};

gunichar spacingAccentOfDeadKey(std::uint32_t uKeysym)
{
    for (const tDeadKey& dead : kDeadKeys)
        if (dead.uKeysym == uKeysym)
            return dead.uAccent;
    return 0;
}

std::uint32_t keysymOfDisplayLayout(GdkKeymap* pKeymap, unsigned uKeycode)
{
    guint uKeyval = 0;
    if (!gdk_keymap_translate_keyboard_state(pKeymap, uKeycode, static_cast<GdkModifierType>(0), 0,
                                             &uKeyval, nullptr, nullptr, nullptr))
        return 0;
    return uKeyval;
}

/// The code the layout gives a key: its one character, upper-cased; 0 for none.
std::uint32_t codeOfKeysym(std::uint32_t uKeysym)
{
    // Dead keys count as off: the accent itself.
    gunichar c = spacingAccentOfDeadKey(uKeysym);
    if (c == 0)
        c = gdk_keyval_to_unicode(uKeysym);
    // One UTF-16 unit, printable; a surrogate is no character.
    if (c <= 31 || c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    const gunichar upper = g_unichar_toupper(c);
    // An upper case that is no single unit leaves the character as it is.
    if (upper != 0 && upper <= 0xFFFF && !(upper >= 0xD800 && upper <= 0xDFFF))
        c = upper;
    return c;
}

} // namespace

bool Keys::init()
{
    if (s_bInit)
        return true;
    s_VKeyToUIA.fill(0);
    s_VKeyToUIAScan.fill(0);
    for (const tEntry& entry : kFixed)
    {
        s_VKeyToUIA[entry.uKeycode] = entry.uCode;
        s_VKeyToUIAScan[entry.uKeycode] = entry.uCode;
        s_UIAToVKey.emplace(entry.uCode, entry.uKeycode);
    }
    for (const tEntry& entry : kScanOnly)
        s_VKeyToUIAScan[entry.uKeycode] = entry.uCode;

    GdkKeymap* pKeymap = nullptr;
    if (!s_pfnLayout)
    {
        GdkDisplay* pDisplay = gdk_display_get_default();
        pKeymap = pDisplay ? gdk_keymap_get_for_display(pDisplay) : nullptr;
    }
    if (s_pfnLayout || pKeymap)
    {
        // X keycodes run from 8 to 255.
        for (unsigned uKeycode = 8; uKeycode < s_VKeyToUIA.size(); ++uKeycode)
        {
            if (s_VKeyToUIA[uKeycode] != 0)
                continue;
            const std::uint32_t uKeysym =
                s_pfnLayout ? s_pfnLayout(uKeycode) : keysymOfDisplayLayout(pKeymap, uKeycode);
            const std::uint32_t uCode = codeOfKeysym(uKeysym);
            if (uCode == 0)
                continue;
            s_VKeyToUIA[uKeycode] = uCode;
            s_UIAToVKey.emplace(uCode, uKeycode);
        }
    }
    s_bInit = true;
    return true;
}

void Keys::deInit()
{
    s_UIAToVKey.clear();
}

std::uint32_t Keys::macOSToUIA(unsigned uVirtualKey, unsigned& uScan)
{
    if (uVirtualKey >= s_VKeyToUIA.size())
    {
        uScan = 0;
        return 0;
    }
    uScan = s_VKeyToUIAScan[uVirtualKey];
    return s_VKeyToUIA[uVirtualKey];
}

} // namespace Vel::UIA::DETAIL
