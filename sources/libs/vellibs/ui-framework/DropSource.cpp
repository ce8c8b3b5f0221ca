// Drag-start detection from mouse events.
#include "ui-framework/DropSource.h"

#include "ui-framework/EventIds.h"

#include <chrono>

namespace Vel::UIA
{

namespace
{
/// Squared distance below which a move still counts as the press spot.
constexpr std::int64_t kStillDistanceSquared = 8;

std::uint32_t monotonicMs()
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Cut to 32 bits, so it wraps after about 49.7 days; only differences of two readings are
    // meaningful.
    return static_cast<std::uint32_t>(ms);
}
} // namespace

std::uint32_t (*DETAIL::g_pfnDropSourceClock)() = &monotonicMs;

void DropSource::setDragStartTimeout(std::uint32_t uMs)
{
    m_uDragStartTimeout = uMs;
}

int DropSource::handleDropSourceMouseEvent(std::uint32_t uId, EventData* pData)
{
    if (uId < 1000 || uId > 1099)
        return 0;
    switch (uId)
    {
    case eEventMouseButton:
    {
        auto* pButton = static_cast<MouseButtonEventData*>(pData);
        // Any other button event, such as a release, a second click or a right press, falls
        // through and disarms.
        if (m_bEnabled && pButton && pButton->eButton == eMouseButtonLeft &&
            pButton->eState != eMouseButtonReleased &&
            pButton->eState != eMouseButtonPressedAgain && canDragStart(pButton->position))
        {
            m_uArmedTime = DETAIL::g_pfnDropSourceClock();
            m_bArmed = true;
            m_armedPosition = pButton->position;
            return 1;
        }
        disarm();
        return 0;
    }
    case eEventMouseDrag:
    case eEventMouseMove:
    {
        if (!isArmed())
            return 0;
        const auto* pMouse = static_cast<const MouseEventData*>(pData);
        // Without a position the move is consumed and the source stays armed.
        if (!pMouse)
            return 1;
        const std::int64_t dx = pMouse->position.x - m_armedPosition.x;
        const std::int64_t dy = pMouse->position.y - m_armedPosition.y;
        // Measured from the press, not along the path: (2, 1) gives 5 and is still, (2, 2) gives 8
        // and counts as moved.
        if (dx * dx + dy * dy < kStillDistanceSquared)
            return 1;
        // Unsigned subtraction survives the wrap: armed at 0xFFFFFFF0 and read at 0x10 gives 32
        // ms. A time-out of 0 passes at once.
        if (DETAIL::g_pfnDropSourceClock() - m_uArmedTime >= m_uDragStartTimeout)
        {
            // Disarmed first, so one press reports at most one start.
            disarm();
            return 2;
        }
        return 1;
    }
    case eEventMouseExit:
        disarm();
        return 0;
    default:
        return 0;
    }
}

} // namespace Vel::UIA
