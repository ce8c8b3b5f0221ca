// The test build of the updater: the program's own objects with its pauses shortened, so
// end-to-end runs do not wait seconds for a controller that answers at once.
#include "PQ7R3UpdaterUpgradeLogic.h"

#include "usb-devices/Sleep.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{

using namespace std::chrono_literals;

// Every pause of the USB library and the worker's last pause are cut to this. It must stay
// above the longest poll time-out the end-to-end cases give the simulated controller: the
// pause before a DFU status poll is that time-out, and a strict controller stalls a poll
// that comes early.
constexpr std::chrono::milliseconds kLongestPause = 200ms;

void cappedSleep(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(std::min(duration, kLongestPause));
}

// Both hooks are constant-initialised atomics, so this runs safely before `main` and
// before any library operation.
struct ShortenedPauses
{
    ShortenedPauses()
    {
        Vel::VHL2::DETAIL::s_pfnSleep = &cappedSleep;
        Vel::DETAIL::s_flashingResultPause =
            std::min(Vel::DETAIL::s_flashingResultPause.load(), kLongestPause);
    }
} const g_shortenedPauses;

} // namespace
