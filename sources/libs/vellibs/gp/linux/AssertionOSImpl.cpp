// The Linux half of the internal-check failure path.
#include "gp/Assertion.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace Vel::GP::DETAIL
{

bool AssertionOSImpl::isMainThread() noexcept
{
    return ::gettid() == ::getpid();
}

bool AssertionOSImpl::isDebuggerAttached() noexcept
{
    // A traced process names its tracer in /proc/self/status; without one the trap would
    // end the process by a signal.
    std::FILE* pStatus = std::fopen("/proc/self/status", "re");
    if (!pStatus)
        return false;
    char szLine[256];
    long lTracer = 0;
    while (std::fgets(szLine, sizeof szLine, pStatus))
    {
        if (std::strncmp(szLine, "TracerPid:", 10) == 0)
        {
            lTracer = std::strtol(szLine + 10, nullptr, 10);
            break;
        }
    }
    std::fclose(pStatus);
    return lTracer != 0;
}

void AssertionOSImpl::breakIntoDebugger() noexcept
{
    std::raise(SIGTRAP);
}

} // namespace Vel::GP::DETAIL
