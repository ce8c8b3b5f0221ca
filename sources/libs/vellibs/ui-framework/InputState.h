// Process-wide input state.
#pragma once

#include <cstdint>

namespace Vel::UIA::InputState
{

/// A widget takes the keys for itself; nothing reads it in this program. Main thread.
extern bool g_bModalKeyInput;

void setModalKeyInput(bool bModal);
/// The modifier keys held now, as eModifier bits. Defined by the platform half.
std::uint32_t getSyncModifierKeys();

} // namespace Vel::UIA::InputState
