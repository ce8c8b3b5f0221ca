// Fuzz target: bytes as a keyboard layout and a run of GDK key events, through the key tables,
// the key-event conversion and the modifier tracking. Checks what every answer must satisfy.
#include "ui-framework/KeyCodes.h"
#include "ui-framework/linux/KeyEventConversion.h"
#include "ui-framework/linux/Keys.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using Vel::UIA::DETAIL::Keys;
namespace UIA = Vel::UIA;

namespace
{

constexpr std::uint32_t kAllModifiers = UIA::eModifierCapsLock | UIA::eModifierShift |
                                        UIA::eModifierCommand | UIA::eModifierControl |
                                        UIA::eModifierOption;

void check(bool bHolds)
{
    if (!bHolds)
        std::abort();
}

/// Keysyms of the layout under test, one per keycode.
std::uint32_t s_collLayout[256];

std::uint32_t layoutOfInput(unsigned uKeycode)
{
    return uKeycode < 256 ? s_collLayout[uKeycode] : 0;
}

/// Spreads a seed word over the kinds of keysym a layout holds: Latin-1, dead keys, Unicode
/// keysyms of any value, anything.
std::uint32_t keysymOf(std::uint32_t uSeed, unsigned uKeycode)
{
    std::uint32_t u = uSeed ^ (uKeycode * 0x9E3779B9u);
    u ^= u >> 15;
    u *= 0x2C1B3C6Du;
    u ^= u >> 12;
    switch (u & 3)
    {
    case 0:
        return (u >> 8) & 0xFF;
    case 1:
        return 0xFE50 + ((u >> 8) & 0x7F);
    case 2:
        return 0x01000000 | (u >> 8);
    default:
        return u;
    }
}

bool isFixedUnitCode(std::uint32_t uCode)
{
    return (uCode >= UIA::eKeyEscape && uCode <= UIA::eKeyKeypadClear && uCode != 4 && uCode != 6 &&
            uCode != 7) ||
           (uCode >= UIA::eKeyF1 && uCode <= UIA::eKeyF12);
}

void checkTables()
{
    for (unsigned uKeycode = 0; uKeycode < 256; ++uKeycode)
    {
        const std::uint32_t uCode = Keys::s_VKeyToUIA[uKeycode];
        // A code from the layout is one printable UTF-16 unit.
        check(uCode == 0 || uCode >= 0x10000 || isFixedUnitCode(uCode) ||
              (uCode > 31 && (uCode < 0xD800 || uCode > 0xDFFF)));
    }
    for (const unsigned uKeycode : {256u, 300u, 65535u, 0xFFFFFFFFu})
    {
        unsigned uScan = 1;
        check(Keys::macOSToUIA(uKeycode, uScan) == 0 && uScan == 0);
    }
}

void checkConversion(const GdkEventKey& event)
{
    std::uint32_t uScan = 0xDEAD;
    bool bNonText = false;
    const std::uint32_t uKey = UIA::GTK::View::convertKeyEventToUIA(event, uScan, bNonText);
    const std::uint32_t uModifiers = UIA::GTK::View::modifiersFromState(event.state);
    check((uModifiers & ~kAllModifiers) == 0);
    check((uKey & UIA::kKeyModifierMask) == uModifiers);

    const std::uint32_t uCode = uKey & UIA::kKeyCodeMask;
    unsigned uTableScan = 0;
    const std::uint32_t uTableCode = Keys::macOSToUIA(event.hardware_keycode, uTableScan);
    if (uCode == 0)
        // Without code only the key's table scan, if anything.
        check(uScan == 0 || uScan == uTableScan);
    else if (uTableCode != 0 && uCode == uTableCode && uScan == uTableScan)
        ;
    else if (isFixedUnitCode(uCode))
        check(uScan == uCode && (bNonText || uCode == UIA::eKeyTab || uCode == UIA::eKeyReturn));
    else
        // A character of its own, only where the key has no code: printable ASCII, upper case.
        check(uTableCode == 0 && uCode >= 32 && uCode <= 127 && !(uCode >= 'a' && uCode <= 'z') &&
              uScan == uTableScan && !bNonText);

    const std::uint32_t uAfter = UIA::GTK::View::modifiersAfterKeyEvent(event);
    check((uAfter & ~kAllModifiers) == 0);
    // At most the key's own bit changes.
    const std::uint32_t uChanged = uAfter ^ uModifiers;
    check((uChanged & (uChanged - 1)) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uSize)
{
    // Byte 0: bit 0 rebuilds the tables from the layout of bytes 1 to 4.
    if (uSize < 5)
        return 0;
    if (pData[0] & 1 || !Keys::s_bInit)
    {
        std::uint32_t uSeed = 0;
        std::memcpy(&uSeed, pData + 1, sizeof uSeed);
        for (unsigned uKeycode = 0; uKeycode < 256; ++uKeycode)
            s_collLayout[uKeycode] = keysymOf(uSeed, uKeycode);
        Keys::s_pfnLayout = &layoutOfInput;
        Keys::s_bInit = false;
        Keys::s_UIAToVKey.clear();
        Keys::init();
        checkTables();
    }
    // Then events of 13 bytes: keyval, keycode, state, type, is_modifier, group.
    constexpr std::size_t kRecord = 13;
    for (std::size_t uAt = 5; uAt + kRecord <= uSize; uAt += kRecord)
    {
        const std::uint8_t* p = pData + uAt;
        GdkEventKey event{};
        std::memcpy(&event.keyval, p, 4);
        std::memcpy(&event.hardware_keycode, p + 4, 2);
        std::memcpy(&event.state, p + 6, 4);
        event.type = p[10] & 1 ? GDK_KEY_RELEASE : (p[10] & 2 ? GDK_NOTHING : GDK_KEY_PRESS);
        event.is_modifier = p[11] & 1;
        event.group = p[12];
        checkConversion(event);
    }
    return 0;
}
