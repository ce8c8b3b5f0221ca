// Physical keys to the framework's key codes and layout-independent scan codes.
#pragma once

#include <array>
#include <cstdint>
#include <map>

namespace Vel::UIA::DETAIL
{

/// Indexed by virtual key, which on X is the hardware keycode (8 to 255 on a pc105
/// keyboard). The tables are built once, from fixed entries and the keyboard layout current
/// at that moment. Main thread only.
class Keys
{
public:
    /// Neutral key code per virtual key; 0 = no code.
    static inline std::array<std::uint32_t, 256> s_VKeyToUIA{};
    /// The key's meaning on a US layout, whatever the current layout; 0 = none.
    static inline std::array<std::uint32_t, 256> s_VKeyToUIAScan{};
    /// Key code to the first virtual key entered for it.
    static inline std::map<std::uint32_t, std::uint32_t> s_UIAToVKey;
    static inline bool s_bInit = false;

    /// The keysym a keycode gives in group 0 without modifiers; 0 = none.
    using LayoutFunction = std::uint32_t (*)(unsigned uKeycode);
    /// Where `init` reads the keyboard layout; null = the keymap of GDK's default display,
    /// and no layout step without one. Other layouts come in here: the X server's keymap is
    /// not a test's to change.
    static inline LayoutFunction s_pfnLayout = nullptr;

    /// Builds the tables once; later calls do nothing. Always true.
    static bool init();
    /// Empties the reverse map only; the tables stay built.
    static void deInit();
    /// The key code of a virtual key, its scan code in `uScan`. A virtual key of 256 or more
    /// has neither (X keycodes can be that large).
    static std::uint32_t macOSToUIA(unsigned uVirtualKey, unsigned& uScan);
};

} // namespace Vel::UIA::DETAIL
