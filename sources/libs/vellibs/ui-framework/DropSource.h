// The drag-start detector under every widget's drag source.
#pragma once

#include "gp/Point.h"
#include "ui-framework/EventData.h"

#include <cstdint>

namespace Vel::UIA
{

namespace DETAIL
{
/// The millisecond clock of the drag-start time-out (monotonic, wrapping); tests replace it.
extern std::uint32_t (*g_pfnDropSourceClock)();
} // namespace DETAIL

/// Arms on a left press that `canDragStart` agrees to and reports a drag start once the
/// pointer has left the press spot and the start time-out (ms) has passed. Main thread.
class DropSource
{
public:
    DropSource() = default;
    DropSource(const DropSource&) = default;
    DropSource& operator=(const DropSource&) = default;
    virtual ~DropSource() = default;

    /// Whether a drag may start at `position` (window coordinates of the press).
    virtual bool canDragStart(const GP::Point& position) const = 0;
    virtual void setDragStartTimeout(std::uint32_t uMs);

    /// 0: not for the drag (pass it on), 1: consumed while armed, 2: start the drag now.
    /// `pData` is the payload of the framework mouse event `uId` (1000 to 1099).
    int handleDropSourceMouseEvent(std::uint32_t uId, EventData* pData);

    bool isArmed() const noexcept { return m_bArmed; }
    void setEnabled(bool bEnabled) noexcept { m_bEnabled = bEnabled; }

private:
    void disarm() noexcept { m_bArmed = false; }

    GP::Point m_armedPosition;
    /// Monotonic ms, wrapping; any value, 0 included, is a valid arming time.
    std::uint32_t m_uArmedTime = 0;
    bool m_bArmed = false;
    std::uint32_t m_uDragStartTimeout = 0;
    bool m_bEnabled = true;
};

} // namespace Vel::UIA
