// The CPUID decoder and its reading of this processor.
#include "gp/CPUCaps.h"

#include "gp/SystemInfoOSImpl.h"

#include <cstring>
#include <string_view>

namespace Vel::GP::IA32
{

namespace CPUID
{
// Decodes CPUID answers into vendor, family, feature flags and core counts. decodeCPUCaps takes
// the query as a parameter and keeps no state, so it works on any source of register values;
// getCPUCaps passes it the platform's query, then copies the result to the caller's variables and
// to the two statics here. The highest standard and extended leaf numbers are read before the
// leaves that depend on them.
std::uint32_t Standard::uMaxCall = 0;
std::uint32_t Extended::uMaxCall = 0;
} // namespace CPUID

namespace
{
constexpr bool bit(std::uint32_t uValue, unsigned uBit)
{
    return (uValue >> uBit) & 1u;
}

// Both ends are included: bits(v, 8, 11) shifts right by 8 and masks with (1 << 4) - 1 = 15. A
// range of all 32 bits would shift by 32, which is undefined, so ranges must stay narrower.
constexpr std::uint32_t bits(std::uint32_t uValue, unsigned uFirst, unsigned uLast)
{
    return (uValue >> uFirst) & ((1u << (uLast - uFirst + 1)) - 1u);
}

// The model passed in is a 4-bit field, so family 6 splits into models 0 to 12 (type 1) and 13 to
// 15 (type 3).
std::uint32_t intelType(std::uint32_t uFamily, std::uint32_t uModel)
{
    if (uFamily == 6)
        return uModel <= 12 ? 1 : 3;
    return uFamily == 15 ? 2 : 0;
}

std::uint32_t amdType(std::uint32_t uFamily)
{
    if (uFamily == 6)
        return 4;
    return uFamily == 15 ? 5 : 0;
}
} // namespace

tCPUCaps decodeCPUCaps(const CPUIDQuery& query)
{
    tCPUCaps caps;

    const tCPUIDRegisters leaf0 = query(0, 0);
    caps.uMaxStandardCall = leaf0.uEAX;
    // The vendor text lies in EBX, EDX, ECX, in that order; the thirteenth byte stays zero and
    // ends the string.
    char szVendor[13] = {};
    std::memcpy(szVendor, &leaf0.uEBX, 4);
    std::memcpy(szVendor + 4, &leaf0.uEDX, 4);
    std::memcpy(szVendor + 8, &leaf0.uECX, 4);
    const std::string_view vendor(szVendor);

    // Declared outside the block because the Intel branch reads EDX and EBX again.
    tCPUIDRegisters leaf1;
    if (caps.uMaxStandardCall >= 1)
    {
        leaf1 = query(1, 0);
        caps.bHasLeaf1 = true;
        caps.uFamily = bits(leaf1.uEAX, 8, 11);
        caps.uModel = bits(leaf1.uEAX, 4, 7);
        caps.uStepping = bits(leaf1.uEAX, 0, 3);
        const struct
        {
            std::uint32_t uRegister;
            unsigned uBit;
            std::uint32_t uSIMD;
        } simdBits[] = {
            {leaf1.uEDX, 23, eSIMD_MMX},   {leaf1.uEDX, 25, eSIMD_SSE},
            {leaf1.uEDX, 26, eSIMD_SSE2},  {leaf1.uECX, 0, eSIMD_SSE3},
            {leaf1.uECX, 9, eSIMD_SSSE3},  {leaf1.uECX, 19, eSIMD_SSE41},
            {leaf1.uECX, 20, eSIMD_SSE42}, {leaf1.uECX, 28, eSIMD_AVX},
        };
        for (const auto& entry : simdBits)
        {
            if (bit(entry.uRegister, entry.uBit))
                caps.uSIMD |= entry.uSIMD;
        }
        if (bit(leaf1.uECX, 13))
            caps.uFeatures |= eFeatureCmpXchg16B;
    }

    caps.uMaxExtendedCall = query(0x80000000, 0).uEAX;
    tCPUIDRegisters ext1;
    if (caps.uMaxExtendedCall != 0)
    {
        ext1 = query(0x80000001, 0);
        if (bit(ext1.uEDX, 29))
            caps.uFeatures |= eFeature64Bit;
        if (bit(ext1.uEDX, 20))
            caps.uFeatures |= eFeatureNoExecute;
    }
    std::string strBrand;
    // Each leaf carries 16 characters of the brand, 48 in all; a highest leaf of 0x80000003 would
    // give only 32.
    for (std::uint32_t uLeaf = 0x80000002; uLeaf <= 0x80000004 && uLeaf <= caps.uMaxExtendedCall;
         ++uLeaf)
    {
        const tCPUIDRegisters regs = query(uLeaf, 0);
        char chunk[16];
        std::memcpy(chunk, &regs.uEAX, 4);
        std::memcpy(chunk + 4, &regs.uEBX, 4);
        std::memcpy(chunk + 8, &regs.uECX, 4);
        std::memcpy(chunk + 12, &regs.uEDX, 4);
        strBrand.append(chunk, sizeof chunk);
    }
    // c_str supplies a terminator, so strlen stops even when no brand byte is zero, and no leaves
    // at all give length 0.
    strBrand.resize(std::strlen(strBrand.c_str())); // up to the first terminator
    const std::size_t uFirst = strBrand.find_first_not_of(' ');
    // Some brands are padded in front. An empty or all-blank one has no first character and gets
    // the placeholder.
    caps.strName = uFirst == std::string::npos ? "<Unkown>" : strBrand.substr(uFirst);

    if (vendor == "GenuineIntel")
    {
        caps.uVendor = eVendorIntel;
        caps.uType = intelType(caps.uFamily, caps.uModel);
        // Without this bit the core and unit counts keep the values tCPUCaps starts with.
        if (bit(leaf1.uEDX, 28))
        {
            caps.uUnitsPerCore = bits(leaf1.uEBX, 16, 23);
            // The field holds the core count less one. With 8 logical units and a field of 3,
            // there are 3 + 1 = 4 cores and 8 / 4 = 2 units per core, which sets both the
            // multi-core and the hyper-threading flag.
            if (caps.uMaxStandardCall >= 4)
                caps.uCoresPerPackage = bits(query(4, 0).uEAX, 26, 31) + 1;
            if (caps.uCoresPerPackage > 1)
            {
                caps.uFeatures |= eFeatureMultiCore;
                caps.uUnitsPerCore /= caps.uCoresPerPackage;
            }
            // A hypervisor may report fewer logical units than cores (or none at all);
            // a core still has one.
            if (caps.uUnitsPerCore == 0)
                caps.uUnitsPerCore = 1;
            if (caps.uUnitsPerCore > 1)
                caps.uFeatures |= eFeatureHyperThreading;
        }
    }
    else if (vendor == "AuthenticAMD")
    {
        caps.uVendor = eVendorAMD;
        caps.uType = amdType(caps.uFamily);
        if (bit(ext1.uEDX, 30))
            caps.uSIMD |= eSIMD_3DNowExt;
        if (bit(ext1.uECX, 6))
            caps.uSIMD |= eSIMD_SSE4A;
        if (caps.uMaxExtendedCall >= 0x80000008)
        {
            const std::uint32_t uECX = query(0x80000008, 0).uECX;
            const std::uint32_t uCoreIdBits = bits(uECX, 12, 15);
            // A non-zero size field gives a power of two: 4 means 1 << 4 = 16. Otherwise the low
            // byte holds the count less one, so 7 means 8.
            caps.uCoresPerPackage = uCoreIdBits != 0 ? 1u << uCoreIdBits : bits(uECX, 0, 7) + 1;
            if (caps.uCoresPerPackage > 1)
                caps.uFeatures |= eFeatureMultiCore;
        }
    }
    else if (vendor == "CyrixInstead")
        caps.uVendor = eVendorCyrix;
    else if (vendor == "GenuineTMx86")
        caps.uVendor = eVendorTransmeta;
    else if (vendor == "VirtualApple")
        caps.uVendor = eVendorVirtualApple;
    return caps;
}

void getCPUCaps(std::uint32_t& uSIMD, std::uint32_t& uFeatures, std::uint32_t& uCoresPerPackage,
                std::uint32_t& uUnitsPerCore, std::uint32_t& uVendor, std::uint32_t& uType,
                std::uint32_t& uFamily, std::uint32_t& uModel, std::uint32_t& uStepping,
                std::string& strName)
{
    // Without CPUID each output keeps what the caller put there, so callers should set defaults
    // first.
    if (!DETAIL::SystemInfoOSImpl::hasCPUID())
        return;
    const tCPUCaps caps = decodeCPUCaps(&DETAIL::SystemInfoOSImpl::cpuid);
    CPUID::Standard::uMaxCall = caps.uMaxStandardCall;
    CPUID::Extended::uMaxCall = caps.uMaxExtendedCall;
    uSIMD = caps.uSIMD;
    uFeatures = caps.uFeatures;
    uCoresPerPackage = caps.uCoresPerPackage;
    uUnitsPerCore = caps.uUnitsPerCore;
    uVendor = caps.uVendor;
    uType = caps.uType;
    // Without leaf 1 these three outputs stay as the caller set them, while the others are
    // overwritten.
    if (caps.bHasLeaf1)
    {
        uFamily = caps.uFamily;
        uModel = caps.uModel;
        uStepping = caps.uStepping;
    }
    strName = caps.strName;
}

} // namespace Vel::GP::IA32
