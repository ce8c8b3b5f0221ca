/*
 * Pins how raw CPUID answers are decoded into vendor, type, core counts, feature bits and name,
 * without depending on the machine that runs the tests. A FakeCPU is filled leaf by leaf through
 * chained calls, and decode() hands decodeCPUCaps a callback that looks the answers up. Register
 * values are listed in the order EAX, EBX, ECX, EDX.
 */
#include "gp/CPUCaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>

using namespace Vel::GP::IA32;

namespace
{
/// A processor given by its CPUID answers; unknown leaves answer zeros.
class FakeCPU
{
public:
    FakeCPU& leaf(std::uint32_t uLeaf, tCPUIDRegisters regs, std::uint32_t uSubLeaf = 0)
    {
        m_mapLeaves[{uLeaf, uSubLeaf}] = regs;
        return *this;
    }
    // The twelve vendor characters go to EBX, EDX and ECX, in that order, as CPUID delivers them.
    // EAX holds the highest standard leaf, which limits what the decoder may read.
    FakeCPU& vendor(std::uint32_t uMaxLeaf, const char (&szVendor)[13])
    {
        tCPUIDRegisters regs{uMaxLeaf, 0, 0, 0};
        std::memcpy(&regs.uEBX, szVendor, 4);
        std::memcpy(&regs.uEDX, szVendor + 4, 4);
        std::memcpy(&regs.uECX, szVendor + 8, 4);
        return leaf(0, regs);
    }
    /// The brand string over leaves 0x80000002 to 0x80000004, zero-padded to 48 bytes.
    FakeCPU& brand(const std::string& strBrand)
    {
        char buffer[48] = {};
        std::memcpy(buffer, strBrand.data(), std::min(strBrand.size(), sizeof buffer));
        for (std::uint32_t u = 0; u < 3; ++u)
        {
            tCPUIDRegisters regs;
            // Copies 16 bytes over the whole struct, which relies on its four registers lying in
            // order without padding.
            std::memcpy(&regs, buffer + 16 * u, 16);
            leaf(0x80000002 + u, regs);
        }
        return *this;
    }
    tCPUCaps decode() const
    {
        return decodeCPUCaps(
            [this](std::uint32_t uLeaf, std::uint32_t uSubLeaf)
            {
                // The sub-leaf is part of the key: an answer stored for sub-leaf 0 isn't found
                // under another one.
                auto it = m_mapLeaves.find({uLeaf, uSubLeaf});
                return it == m_mapLeaves.end() ? tCPUIDRegisters{} : it->second;
            });
    }

private:
    std::map<std::pair<std::uint32_t, std::uint32_t>, tCPUIDRegisters> m_mapLeaves;
};

constexpr std::uint32_t bit(unsigned u)
{
    return 1u << u;
}
} // namespace

TEST(CPUCaps, DecodesAnIntelProcessorWithHyperThreading)
{
    FakeCPU cpu;
    // In 0x000306A9 the low digits give stepping 9, model 0xA and family 6; the 3 higher up isn't
    // added to the model. Leaf 1 reports 16 logical processors and leaf 4 holds 7, meaning 8
    // cores, so each core has 16 / 8 = 2 units. The brand's leading blanks don't reach strName.
    cpu.vendor(0xD, "GenuineIntel")
        .leaf(1, {0x000306A9, 16u << 16, bit(0) | bit(9) | bit(13) | bit(19) | bit(20) | bit(28),
                  bit(23) | bit(25) | bit(26) | bit(28)})
        .leaf(4, {7u << 26, 0, 0, 0})
        .leaf(0x80000000, {0x80000008, 0, 0, 0})
        .leaf(0x80000001, {0, 0, bit(6), bit(20) | bit(29) | bit(30)})
        .brand("       Intel(R) Core(TM) i7-3770 CPU @ 3.40GHz");
    const tCPUCaps caps = cpu.decode();

    EXPECT_EQ(caps.uVendor, eVendorIntel);
    EXPECT_EQ(caps.uType, 1u); // family 6, model 10
    EXPECT_EQ(caps.uFamily, 6u);
    EXPECT_EQ(caps.uModel, 0xAu);
    EXPECT_EQ(caps.uStepping, 9u);
    // SSE4A and extended 3DNow! count for AMD only.
    EXPECT_EQ(caps.uSIMD, 0x3BBu);
    EXPECT_EQ(caps.uFeatures, 0x1Fu);
    EXPECT_EQ(caps.uCoresPerPackage, 8u);
    EXPECT_EQ(caps.uUnitsPerCore, 2u);
    EXPECT_EQ(caps.strName, "Intel(R) Core(TM) i7-3770 CPU @ 3.40GHz");
    EXPECT_EQ(caps.uMaxStandardCall, 0xDu);
    EXPECT_EQ(caps.uMaxExtendedCall, 0x80000008u);
}

TEST(CPUCaps, IntelTypesAndLogicalUnits)
{
    struct
    {
        std::uint32_t uLeaf1EAX;
        std::uint32_t uLogicalPerPackage;
        std::uint32_t uCoreBits; // leaf 4 EAX bits 26-31
        std::uint32_t uType, uCores, uUnits, uFeatures;
    } const cases[] = {
        {0x00000F29, 2, 0, 2, 1, 2, 0x01}, // family 15, one core with two threads
        {0x000006D0, 4, 3, 3, 4, 1, 0x08}, // family 6, model 13: four cores, no threads
        {0x00000500, 0, 1, 0, 2, 1, 0x08}, // no logical count reported: still one unit a core
    };
    for (const auto& c : cases)
    {
        FakeCPU cpu;
        cpu.vendor(4, "GenuineIntel")
            .leaf(1, {c.uLeaf1EAX, c.uLogicalPerPackage << 16, 0, bit(28)})
            .leaf(4, {c.uCoreBits << 26, 0, 0, 0});
        const tCPUCaps caps = cpu.decode();
        EXPECT_EQ(caps.uType, c.uType) << std::hex << c.uLeaf1EAX;
        EXPECT_EQ(caps.uCoresPerPackage, c.uCores) << std::hex << c.uLeaf1EAX;
        EXPECT_EQ(caps.uUnitsPerCore, c.uUnits) << std::hex << c.uLeaf1EAX;
        EXPECT_EQ(caps.uFeatures, c.uFeatures) << std::hex << c.uLeaf1EAX;
        EXPECT_EQ(caps.strName, "<Unkown>");
    }
}

TEST(CPUCaps, AMDCoresAndItsOwnSIMDBits)
{
    struct
    {
        std::uint32_t uFamilyEAX;
        std::uint32_t uExt8ECX;
        std::uint32_t uType, uCores, uFeatures;
    } const cases[] = {
        {0x00000F00, 3u << 12 | 0x01, 5, 8, 0x0A}, // core-id bits win over the count
        {0x00000600, 0x03, 4, 4, 0x0A},
        {0x00000A00, 0x00, 0, 1, 0x02},
    };
    for (const auto& c : cases)
    {
        FakeCPU cpu;
        cpu.vendor(1, "AuthenticAMD")
            .leaf(1, {c.uFamilyEAX, 0, 0, 0})
            .leaf(0x80000000, {0x80000008, 0, 0, 0})
            .leaf(0x80000001, {0, 0, bit(6), bit(29) | bit(30)})
            .leaf(0x80000008, {0, 0, c.uExt8ECX, 0});
        const tCPUCaps caps = cpu.decode();
        EXPECT_EQ(caps.uVendor, eVendorAMD);
        EXPECT_EQ(caps.uType, c.uType) << std::hex << c.uFamilyEAX;
        EXPECT_EQ(caps.uCoresPerPackage, c.uCores) << std::hex << c.uExt8ECX;
        EXPECT_EQ(caps.uFeatures, c.uFeatures) << std::hex << c.uExt8ECX;
        EXPECT_EQ(caps.uSIMD, eSIMD_3DNowExt | eSIMD_SSE4A);
    }
}

TEST(CPUCaps, OtherVendorsAndLimits)
{
    FakeCPU apple;
    apple.vendor(1, "VirtualApple").leaf(1, {0x00000600, 0, 0, 0});
    EXPECT_EQ(apple.decode().uVendor, eVendorVirtualApple);
    EXPECT_EQ(apple.decode().uType, 0u);

    FakeCPU cyrix;
    // The fake would answer leaf 1 with all feature bits set, so a decoder that ignored the limit
    // of 0 would be noticed.
    cyrix.vendor(0, "CyrixInstead").leaf(1, {0x00000F29, 0, 0xFFFFFFFF, 0xFFFFFFFF});
    const tCPUCaps caps = cyrix.decode();
    EXPECT_EQ(caps.uVendor, eVendorCyrix);
    EXPECT_FALSE(caps.bHasLeaf1); // leaf 1 lies beyond the highest standard leaf
    EXPECT_EQ(caps.uSIMD, 0u);
    EXPECT_EQ(caps.uMaxExtendedCall, 0u);

    // Only the brand leaves that exist are read.
    FakeCPU partial;
    // The brand fills three leaves but 0x80000003 is the highest one reported, so the name ends
    // after 2 * 16 = 32 characters and "XYZ" is left out.
    partial.vendor(0, "GenuineTMx86")
        .leaf(0x80000000, {0x80000003, 0, 0, 0})
        .brand("0123456789abcdefFEDCBA9876543210XYZ");
    EXPECT_EQ(partial.decode().uVendor, eVendorTransmeta);
    EXPECT_EQ(partial.decode().strName, "0123456789abcdefFEDCBA9876543210");
}
