// The tests' cursors, pointer and keyboard: they record what they are asked.
#pragma once

#include "gp/Point.h"

#include <cstdint>

namespace Vel::UIA::Fake
{

class CursorPlatform
{
public:
    static inline int s_iRegistered = 0;
    static inline int s_iDestroyed = 0;
    static inline void* s_pCurrentCursor = nullptr;
    static inline GP::Point s_pointerPosition;
    /// What `InputState::getSyncModifierKeys` answers.
    static inline std::uint32_t s_uHeldModifiers = 0;
};

} // namespace Vel::UIA::Fake
