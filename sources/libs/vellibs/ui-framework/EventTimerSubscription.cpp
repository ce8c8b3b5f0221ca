// One subscription to the master timer.
#include "ui-framework/EventTimerSubscription.h"

namespace Vel::UIA::DETAIL
{

bool EventTimerSubscription::countDown(std::int32_t iMasterPeriod)
{
    // Periods rounded by `roundPeriod` land exactly on 0 here.
    iCountdown -= iMasterPeriod;
    if (iCountdown > 0)
        return false;
    const std::int64_t iOvershoot = -static_cast<std::int64_t>(iCountdown);
    // For period 100 and tick 40, a countdown of 10 falls to -30; twice 30 exceeds 40, so this
    // event is skipped and 70 remains.
    if (2 * iOvershoot > iMasterPeriod)
    {
        iCountdown = static_cast<std::int32_t>(iPeriod - iOvershoot);
        if (iCountdown == 0)
            iCountdown = iPeriod;
        return false;
    }
    iCountdown = iPeriod;
    return true;
}

} // namespace Vel::UIA::DETAIL
