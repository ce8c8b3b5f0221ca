// Machine facts read lazily on first use: processor counts, brand and speed, the operating
// system's version and the instruction set it runs.
#pragma once

#include "gp/VersionNumber.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vel::GP
{

/// Process-wide values filled on first read and kept. Not locked: the library start reads
/// them on the main thread.
class SystemInfo2
{
public:
    enum eTargetISA : std::uint32_t
    {
        eISAOther = 0,
        eISAx86_64 = 2,
        eISAArm64 = 4,
    };

    struct tProcessorSpeed
    {
        std::uint64_t uMaxFrequencyMHz = 0;
    };

    /// Marks the processor facts read and reads them; a value that cannot be read stays 0.
    static void retrieveCPUInfo();
    /// Empties the version and fills it and the instruction set from uname.
    static void retrieveOSInfo();

    // The readers first retrieve what has not been read yet.
    static std::int32_t getNumPhysicalCores();
    static std::int32_t getNumLogicalCores();
    static std::int32_t getNumProcessorPacks();
    static const std::string& getProcessorName();
    static const tProcessorSpeed& getProcessorSpeed();
    static const VersionNumber& getOSVersion();
    static std::uint32_t getOSTargetISA();

    static bool s_calledRetrieveCPUInfo;
    static std::int32_t s_numPhysicalCores;
    static std::int32_t s_numLogicalCores;
    static std::int32_t s_numProcessorPacks;
    static std::string s_processorName;
    static tProcessorSpeed s_processorSpeed;
    static VersionNumber s_osVersion;
    static std::uint32_t s_osTargetISA;
    // Constructed empty and never filled.
    static std::string s_modelIdentifier;
    static std::vector<std::string> s_gpuNames;
    static std::vector<std::uint64_t> s_gpuMemorySizes;
    static VersionNumber s_openGLVersion;
};

namespace DETAIL
{
/// Packages from the physical cores and the cores per package; 1 when the latter is unknown.
constexpr std::int32_t processorPackages(std::int32_t iPhysicalCores, std::int32_t iCoresPerPackage)
{
    return iCoresPerPackage > 0 ? iPhysicalCores / iCoresPerPackage : 1;
}
} // namespace DETAIL

} // namespace Vel::GP
