// The platform seam of the system information, which gp/linux/ implements: the processor
// table (/proc/cpuinfo and sysfs there), the kernel release, the locale environment, the
// host name and the CPUID instruction.
#pragma once

#include "gp/CPUCaps.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Vel::GP::DETAIL
{

/// The processor facts of /proc/cpuinfo. A count that the text does not give is 0.
struct tProcCPUInfo
{
    std::int32_t iLogicalCores = 0;    ///< "processor" entries
    std::int32_t iPhysicalCores = 0;   ///< distinct ("physical id", "core id") pairs
    std::int32_t iCoresPerPackage = 0; ///< "cpu cores" of the first entry
    std::string strBrand;              ///< "model name" of the first entry, after the colon
};

struct tKernelVersion
{
    std::uint32_t uMajor = 0;
    std::uint32_t uMinor = 0;
    std::uint32_t uPatch = 0;
};

/// The operations the portable system information asks of the platform; all may be called
/// from any thread and none fails loudly: what cannot be read comes back empty or 0.
struct SystemInfoOSImpl
{
    /// Parses the text of /proc/cpuinfo.
    static tProcCPUInfo parseCPUInfo(std::string_view text);
    /// This machine's /proc/cpuinfo; all 0 when it cannot be read.
    static tProcCPUInfo readCPUInfo();
    /// The highest frequency of the first processor from sysfs, in hertz; 0 when unknown.
    static std::uint64_t readMaxFrequencyHz();
    /// Online processors (sysconf); the host's fallback count, at least 1.
    static std::uint32_t onlineProcessorCount();

    /// The leading numbers of a kernel release such as "6.1.0-13-amd64"; missing ones are 0.
    static tKernelVersion parseKernelRelease(std::string_view release);
    /// uname's release and machine fields; empty when uname fails.
    static std::string kernelRelease();
    static std::string machine();

    /// The user's first preferred language: the first entry of LANGUAGE, else LC_ALL,
    /// LC_MESSAGES, LANG; empty when none is set.
    static std::string preferredLanguage();
    /// The current locale's identifier from LC_ALL, LC_MESSAGES, LANG; empty when none is set.
    static std::string localeIdentifier();
    /// gethostname; empty when it fails.
    static std::string computerName();

    static bool hasCPUID();
    /// One CPUID leaf; zeros without the instruction.
    static IA32::tCPUIDRegisters cpuid(std::uint32_t uLeaf, std::uint32_t uSubLeaf);
};

} // namespace Vel::GP::DETAIL
