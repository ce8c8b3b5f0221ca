// What the processor reports through its CPUID instruction: vendor, model, SIMD support,
// features, cores per package and logical units per core.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Vel::GP::IA32
{

namespace CPUID
{
namespace Standard
{
/// Highest standard leaf, kept by the last `getCPUCaps`.
extern std::uint32_t uMaxCall;
} // namespace Standard
namespace Extended
{
/// Highest extended leaf (0x8000xxxx), kept by the last `getCPUCaps`.
extern std::uint32_t uMaxCall;
} // namespace Extended
} // namespace CPUID

/// Bits of the SIMD support set.
enum eSIMDSupport : std::uint32_t
{
    eSIMD_MMX = 0x01,
    eSIMD_SSE = 0x02,
    eSIMD_3DNowExt = 0x04, ///< AMD only
    eSIMD_SSE2 = 0x08,
    eSIMD_SSE3 = 0x10,
    eSIMD_SSSE3 = 0x20,
    eSIMD_SSE4A = 0x40, ///< AMD only
    eSIMD_SSE41 = 0x80,
    eSIMD_SSE42 = 0x100,
    eSIMD_AVX = 0x200,
};

/// Bits of the processor feature set.
enum eProcessorFeatures : std::uint32_t
{
    eFeatureHyperThreading = 0x01, ///< more than one logical unit per core
    eFeature64Bit = 0x02,
    eFeatureNoExecute = 0x04,
    eFeatureMultiCore = 0x08, ///< more than one core per package
    eFeatureCmpXchg16B = 0x10,
};

/// Processor vendors as numbered in the system information.
enum eProcessorVendor : std::uint32_t
{
    eVendorOther = 0,
    eVendorIntel = 1,
    eVendorAMD = 2,
    eVendorCyrix = 5,
    eVendorTransmeta = 6,
    eVendorVirtualApple = 7,
};

struct tCPUIDRegisters
{
    std::uint32_t uEAX = 0;
    std::uint32_t uEBX = 0;
    std::uint32_t uECX = 0;
    std::uint32_t uEDX = 0;
};

/// Answers one CPUID leaf and sub-leaf.
using CPUIDQuery = std::function<tCPUIDRegisters(std::uint32_t uLeaf, std::uint32_t uSubLeaf)>;

struct tCPUCaps
{
    std::uint32_t uSIMD = 0;
    std::uint32_t uFeatures = 0;
    std::uint32_t uCoresPerPackage = 1;
    std::uint32_t uUnitsPerCore = 1;
    std::uint32_t uVendor = eVendorOther;
    std::uint32_t uType = 0;
    /// Family, model and stepping are meaningful only with leaf 1 (`bHasLeaf1`).
    bool bHasLeaf1 = false;
    std::uint32_t uFamily = 0;
    std::uint32_t uModel = 0;
    std::uint32_t uStepping = 0;
    std::string strName;
    std::uint32_t uMaxStandardCall = 0;
    std::uint32_t uMaxExtendedCall = 0;
};

/// Decodes the answers of `query` (leaves 0, 1, 4, 0x80000000 to 0x80000008 within the
/// reported limits). Depends on nothing but those answers.
tCPUCaps decodeCPUCaps(const CPUIDQuery& query);

/// Reads this processor. Without a CPUID instruction nothing is written; otherwise every
/// value is written, family, model and stepping only when leaf 1 exists, and the CPUID
/// limits are kept.
void getCPUCaps(std::uint32_t& uSIMD, std::uint32_t& uFeatures, std::uint32_t& uCoresPerPackage,
                std::uint32_t& uUnitsPerCore, std::uint32_t& uVendor, std::uint32_t& uType,
                std::uint32_t& uFamily, std::uint32_t& uModel, std::uint32_t& uStepping,
                std::string& strName);

} // namespace Vel::GP::IA32
