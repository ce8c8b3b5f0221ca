// The standard cursor set and registrations of cursor objects.
#pragma once

#include "ui-framework/Cursor.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Vel::UIA
{

/// Main thread only. The platform fills `s_hStdCursors` (by the widget library's standard
/// cursor number; 12 is an invisible cursor) and applies cursors to the screen.
class CursorManager
{
public:
    static constexpr std::size_t kStdCursorCount = 17;
    static constexpr std::int64_t kNoRegistration = -1;

    static inline bool s_bInit = false;
    /// Owned cursor objects, in registration order.
    static inline std::vector<Cursor*> s_collCursors;
    /// Start in `s_collCursors` of the registration being made; -1 when none is open.
    static inline std::int32_t s_nCurrentRegistrationPos = -1;
    static inline std::int32_t s_nRegistrationCount = 0;
    /// High 32 bits its start position, low 32 bits its index; -1 when none.
    static inline std::int64_t s_hStdRegistration = kNoRegistration;
    /// Platform cursor handles.
    static inline std::array<void*, kStdCursorCount> s_hStdCursors{};

    /// Registers the standard set on the first call only; true.
    static bool init();
    /// When initialised: the platform drops the standard set, and the standard
    /// registration is undone when it is the latest and none is open.
    static void deInit();

    // The platform half.
    static void registerDefaultCursors();
    static void destroyDefaultCursors();
    /// Makes a platform cursor current; null: the arrow.
    static void setSystemCursor(void* pCursor);
    static void resetSystemCursor();
};

} // namespace Vel::UIA
