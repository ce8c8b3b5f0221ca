// Modifier bits, the platform-neutral key codes and the text-editing command codes.
#pragma once

#include <cstdint>

namespace Vel::UIA
{

/// Modifier bits of mouse and key payloads; also the high byte of a key.
enum eModifier : std::uint32_t
{
    eModifierCapsLock = 0x02000000,
    eModifierShift = 0x10000000,
    eModifierCommand = 0x20000000,
    eModifierControl = 0x40000000,
    eModifierOption = 0x80000000,
};

/// The neutral key codes in the low 24 bits of `KeyEventData::uKey`. 4, 6 and 7 are not
/// produced. Digit keys of the main block are '0' to '9'; any other key is the character it
/// produces in the current layout without modifiers, upper-cased ('A' for the A key).
enum eKeyCode : std::uint32_t
{
    eKeyEscape = 1,
    eKeyBackspace = 2,
    eKeyTab = 3,
    eKeyReturn = 5,
    eKeyInsert = 8,
    eKeyForwardDelete = 9,
    eKeyHome = 10,
    eKeyEnd = 11,
    eKeyPageUp = 12,
    eKeyPageDown = 13,
    eKeyUp = 14,
    eKeyDown = 15,
    eKeyLeft = 16,
    eKeyRight = 17,
    eKeyKeypadClear = 18,
    eKeyF1 = 0x10001,
    eKeyF12 = 0x1000C,
    /// Keypad keys are this plus the keypad's character; see `keypadKey`.
    eKeyKeypad = 0x800000,
    eKeyKeypadEnter = 0x800005,
};

/// The parts of `KeyEventData::uKey`.
constexpr std::uint32_t kKeyCodeMask = 0x00FFFFFF;
constexpr std::uint32_t kKeyModifierMask = 0xFF000000;

/// Function key n, 1 to 12.
constexpr std::uint32_t functionKey(unsigned uNumber)
{
    return eKeyF1 + uNumber - 1;
}

/// The keypad key of `c`: '0' to '9', '*', '+', ',', '-', '/', '='.
constexpr std::uint32_t keypadKey(char c)
{
    return eKeyKeypad | static_cast<unsigned char>(c);
}

/// Text-editing commands of `KeyCommandEventData`; its modify-selection flag marks the
/// variants that extend the selection.
enum eKeyCommand : std::uint32_t
{
    eKeyCommandMoveLeft = 0,
    eKeyCommandMoveRight = 1,
    eKeyCommandMoveUp = 2,
    eKeyCommandMoveDown = 3,
    eKeyCommandMoveToLineStart = 4,
    eKeyCommandMoveToLineEnd = 5,
    eKeyCommandDeleteForward = 8,
    eKeyCommandDeleteBackward = 9,
};

} // namespace Vel::UIA
