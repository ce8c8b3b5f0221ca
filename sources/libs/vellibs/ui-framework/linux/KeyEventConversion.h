// GDK key events and modifier states to the framework's key codes and modifier bits.
#pragma once

#include <gdk/gdk.h>

#include <cstdint>

namespace Vel::UIA::GTK::View
{

/// The framework's modifier bits (eModifier) of a GDK modifier state.
std::uint32_t modifiersFromState(guint uState);

/// The modifier bits held after the event: a GDK event's state is the state before it, so a
/// press or release of a modifier key adds or removes that key's own bit.
std::uint32_t modifiersAfterKeyEvent(const GdkEventKey& event);

/// The framework key code of a key event, modifier bits included; `uScan` receives its scan
/// code, `bNonText` whether the key stands for no text (a control, navigation or dead key).
std::uint32_t convertKeyEventToUIA(const GdkEventKey& event, std::uint32_t& uScan, bool& bNonText);

} // namespace Vel::UIA::GTK::View
