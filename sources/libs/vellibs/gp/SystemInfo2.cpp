// Lazily read machine facts.
#include "gp/SystemInfo2.h"

#include "gp/SystemInfoOSImpl.h"

#include <boost/algorithm/string/trim.hpp>

namespace Vel::GP
{

// Caches processor and operating system facts in process-wide statics, filled on demand. Each
// getter first goes through retrieveIfNeeded, which runs whichever of the two retrieve functions
// is still due, then hands out its static. So asking for a core count can also trigger the uname
// read. Nothing here locks, so the first reads must not race.
bool SystemInfo2::s_calledRetrieveCPUInfo = false;
std::int32_t SystemInfo2::s_numPhysicalCores = 0;
std::int32_t SystemInfo2::s_numLogicalCores = 0;
std::int32_t SystemInfo2::s_numProcessorPacks = 0;
std::string SystemInfo2::s_processorName;
SystemInfo2::tProcessorSpeed SystemInfo2::s_processorSpeed;
VersionNumber SystemInfo2::s_osVersion;
std::uint32_t SystemInfo2::s_osTargetISA = SystemInfo2::eISAOther;
std::string SystemInfo2::s_modelIdentifier;
std::vector<std::string> SystemInfo2::s_gpuNames;
std::vector<std::uint64_t> SystemInfo2::s_gpuMemorySizes;
VersionNumber SystemInfo2::s_openGLVersion;

namespace
{
void retrieveIfNeeded()
{
    if (!SystemInfo2::s_calledRetrieveCPUInfo)
        SystemInfo2::retrieveCPUInfo();
    // The version doubles as its own flag: as long as it counts as null, each getter call asks the
    // system again.
    if (vel::commons::isNull(SystemInfo2::s_osVersion))
        SystemInfo2::retrieveOSInfo();
}
} // namespace

void SystemInfo2::retrieveCPUInfo()
{
    // Set before reading, so a failed read is not repeated: its zeros stay until someone calls
    // this function directly.
    s_calledRetrieveCPUInfo = true;
    const DETAIL::tProcCPUInfo info = DETAIL::SystemInfoOSImpl::readCPUInfo();
    s_numPhysicalCores = info.iPhysicalCores;
    s_numLogicalCores = info.iLogicalCores;
    // 16 physical cores at 8 per package give 2 packages; an unknown 0 per package gives 1 instead
    // of a division by zero.
    s_numProcessorPacks = DETAIL::processorPackages(info.iPhysicalCores, info.iCoresPerPackage);
    s_processorName = boost::algorithm::trim_left_copy(info.strBrand);
    // Whole megahertz, truncated: 2999999999 Hz becomes 2999.
    s_processorSpeed.uMaxFrequencyMHz = DETAIL::SystemInfoOSImpl::readMaxFrequencyHz() / 1000000;
}

void SystemInfo2::retrieveOSInfo()
{
    // Cleared first so that a failed uname leaves no numbers from an earlier call.
    s_osVersion.clear();
    const std::string strRelease = DETAIL::SystemInfoOSImpl::kernelRelease();
    if (!strRelease.empty())
    {
        const DETAIL::tKernelVersion version =
            DETAIL::SystemInfoOSImpl::parseKernelRelease(strRelease);
        s_osVersion.m_uMajor = version.uMajor;
        s_osVersion.m_uMinor = version.uMinor;
        s_osVersion.m_uMicro = version.uPatch;
    }
    s_osVersion.m_uBuild = 0;

    // Linux names the 64-bit ARM machine "aarch64".
    const std::string strMachine = DETAIL::SystemInfoOSImpl::machine();
    // An empty machine name, from a failed uname, also ends up as eISAOther.
    if (strMachine == "x86_64")
        s_osTargetISA = eISAx86_64;
    else if (strMachine == "arm64" || strMachine == "aarch64")
        s_osTargetISA = eISAArm64;
    else
        s_osTargetISA = eISAOther;
}

std::int32_t SystemInfo2::getNumPhysicalCores()
{
    retrieveIfNeeded();
    return s_numPhysicalCores;
}

std::int32_t SystemInfo2::getNumLogicalCores()
{
    retrieveIfNeeded();
    return s_numLogicalCores;
}

std::int32_t SystemInfo2::getNumProcessorPacks()
{
    retrieveIfNeeded();
    return s_numProcessorPacks;
}

// The reference is to the static itself, so a later retrieveCPUInfo changes what the caller sees.
const std::string& SystemInfo2::getProcessorName()
{
    retrieveIfNeeded();
    return s_processorName;
}

const SystemInfo2::tProcessorSpeed& SystemInfo2::getProcessorSpeed()
{
    retrieveIfNeeded();
    return s_processorSpeed;
}

const VersionNumber& SystemInfo2::getOSVersion()
{
    retrieveIfNeeded();
    return s_osVersion;
}

std::uint32_t SystemInfo2::getOSTargetISA()
{
    retrieveIfNeeded();
    return s_osTargetISA;
}

} // namespace Vel::GP
