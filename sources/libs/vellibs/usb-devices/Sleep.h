// The library's one way to pause the calling thread, replaceable by tests.
#pragma once

#include <atomic>
#include <chrono>

namespace Vel::VHL2::DETAIL
{

/// Pauses the calling thread; the default is a plain thread sleep.
using SleepFunction = void (*)(std::chrono::milliseconds duration);

/// Every pause of the library goes through this hook, so tests can record pauses or
/// shorten them. Swap it only while no library operation runs.
extern std::atomic<SleepFunction> s_pfnSleep;

void defaultSleep(std::chrono::milliseconds duration);

/// Pauses through the hook. Not an interruption point of any thread library.
inline void sleepFor(std::chrono::milliseconds duration)
{
    s_pfnSleep.load(std::memory_order_relaxed)(duration);
}

} // namespace Vel::VHL2::DETAIL
