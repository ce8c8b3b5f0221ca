// The controller's descriptors: the normal layout, the malformed configurations and the odd
// strings it presents on demand.
#include "Descriptors.h"

#include <gtest/gtest.h>

using namespace Vel::Q7R3Sim;

namespace
{
using Bytes = std::vector<std::uint8_t>;
// The flag picks the mode, 0x0026 appears little-endian as bytes 0x26, 0x00 in the device
// descriptor, and the empty last member leaves the choice of configuration fault to the
// ControllerConfig.
const tIdentity kApplication{false, 0x0026, "Q7R3-000123", std::nullopt};
const tIdentity kDFU{true, 0x0026, "Q7R3-000123", std::nullopt};
} // namespace

TEST(SimDescriptorsTest, ApplicationAndDfuModeLayouts)
{
    const ControllerConfig config;
    EXPECT_EQ(
        deviceDescriptor(config, kApplication),
        (Bytes{18, 1, 0x00, 0x02, 0, 0, 0, 64, 0x4A, 0x2E, 0x60, 0x4B, 0x26, 0x00, 1, 2, 3, 1}));
    // The total length 27 is three descriptors of 9 bytes each. In the functional one, 0xE8, 0x03
    // is a detach time-out of 1000 ms, 0x00, 0x08 a transfer size of 2048 bytes and 0x10, 0x01 DFU
    // version 1.1.
    EXPECT_EQ(configurationDescriptor(config, kApplication),
              (Bytes{9, 2,    27,   0,    1,    1,    0,    0x80, 50,      // configuration
                     9, 4,    0,    0,    0,    0xFE, 0x01, 1,    0,       // run-time DFU interface
                     9, 0x21, 0x05, 0xE8, 0x03, 0x00, 0x08, 0x10, 0x01})); // functional
    const Bytes collDFU = configurationDescriptor(config, kDFU);
    // The 9 skips the configuration descriptor, and byte 7 of the interface descriptor is the
    // protocol: 1 at run time, 2 here.
    EXPECT_EQ(collDFU[9 + 7], 2); // bInterfaceProtocol of DFU mode
    // Low byte of the product id: 0x4B62 in DFU mode against 0x4B60 in application mode.
    EXPECT_EQ(deviceDescriptor(config, kDFU)[10], 0x62);
}

TEST(SimDescriptorsTest, AbsentStringsHaveIndexZero)
{
    ControllerConfig config;
    config.strManufacturer.reset();
    // The identity still carries a serial number, yet the index below must be 0: the configuration
    // decides whether the string exists.
    config.strSerialNumber.reset();
    const Bytes coll = deviceDescriptor(config, kApplication);
    EXPECT_EQ(coll[14], 0);
    // The product keeps index 2 when the manufacturer is absent; indexes are fixed, not
    // renumbered.
    EXPECT_EQ(coll[15], 2);
    EXPECT_EQ(coll[16], 0);
    EXPECT_FALSE(stringDescriptor(config, kApplication, 1));
    EXPECT_TRUE(stringDescriptor(config, kApplication, 2));
    // Index 0 is the language list, here the single id 0x0409, and does not depend on which
    // strings are present.
    EXPECT_EQ(*stringDescriptor(config, kApplication, 0), (Bytes{4, 3, 0x09, 0x04}));
}

TEST(SimDescriptorsTest, MalformedConfigurations)
{
    struct tCase
    {
        eConfigFault eFault;
        Bytes collExpected;
    };
    const Bytes kFunctional = {9, 0x21, 0x05, 0xE8, 0x03, 0x00, 0x08, 0x10, 0x01};
    // Appends the functional descriptor unless told not to, then writes the real size into the low
    // byte of wTotalLength, so the cases leave it 0. The high byte is untouched, which holds only
    // below 256 bytes. The first case gives 9 + 2 + 9 + 9 = 29.
    const auto with = [&](Bytes coll, bool bFunctional = true)
    {
        if (bFunctional)
            coll.insert(coll.end(), kFunctional.begin(), kFunctional.end());
        coll[2] = static_cast<std::uint8_t>(coll.size());
        return coll;
    };
    // In order: a descriptor of length 0 ahead of the interface; a second alternate setting
    // between the first and the functional descriptor; protocol 0 on interface 0; the same on
    // interface 1 behind a vendor-specific interface; a functional descriptor claiming 9 bytes
    // when only 6 remain within the total of 24; and no configuration at all.
    const tCase aCases[] = {
        {eConfigFault::eZeroLength,
         with({9, 2, 0, 0, 1, 1, 0, 0x80, 50, 0, 0x24, 9, 4, 0, 0, 0, 0xFE, 1, 1, 0})},
        {eConfigFault::eAltBetween, with({9,    2, 0, 0, 1, 1, 0, 0x80, 50, 9,    4, 0, 0, 0,
                                          0xFE, 1, 1, 0, 9, 4, 0, 1,    0,  0xFE, 1, 1, 0})},
        {eConfigFault::eProtocol0Intf0,
         with({9, 2, 0, 0, 1, 1, 0, 0x80, 50, 9, 4, 0, 0, 0, 0xFE, 1, 0, 0})},
        {eConfigFault::eProtocol0Intf1, with({9,    2, 0, 0, 2, 1, 0, 0x80, 50, 9,    4, 0, 0, 0,
                                              0xFF, 0, 0, 0, 9, 4, 1, 0,    0,  0xFE, 1, 0, 0})},
        {eConfigFault::ePastTotalLength,
         with({9, 2, 0,    0, 1, 1, 0, 0x80, 50,   9,    4,    0,
               0, 0, 0xFE, 1, 1, 0, 9, 0x21, 0x05, 0xE8, 0x03, 0x00},
              false)},
        {eConfigFault::eNoConfiguration, {}},
    };
    for (const tCase& test : aCases)
    {
        SCOPED_TRACE(static_cast<int>(test.eFault));
        ControllerConfig config;
        config.eConfigurationFault = test.eFault;
        EXPECT_EQ(configurationDescriptor(config, kApplication), test.collExpected);
        // bNumConfigurations
        EXPECT_EQ(deviceDescriptor(config, kApplication)[17],
                  test.eFault == eConfigFault::eNoConfiguration ? 0 : 1);
    }
}

TEST(SimDescriptorsTest, TheIdentitysFaultReplacesTheConfigurations)
{
    ControllerConfig config;
    config.eConfigurationFault = eConfigFault::eNoConfiguration;
    tIdentity identity = kApplication;
    // An explicit eNone differs from an empty optional: it overrides the configuration's fault,
    // where an empty one would let it through.
    identity.eConfigurationFault = eConfigFault::eNone;
    EXPECT_EQ(configurationDescriptor(config, identity), configurationDescriptor({}, kApplication));
    EXPECT_EQ(deviceDescriptor(config, identity)[17], 1);

    config.eConfigurationFault = eConfigFault::eNone;
    identity.eConfigurationFault = eConfigFault::eNoConfiguration;
    EXPECT_TRUE(configurationDescriptor(config, identity).empty());
    EXPECT_EQ(deviceDescriptor(config, identity)[17], 0);
}

TEST(SimDescriptorsTest, OddStrings)
{
    struct tCase
    {
        eStringFault eFault;
        Bytes collExpected;
    };
    // The first byte is the claimed length: "ABC" gives 2 + 2 * 3 = 8. Length 1 still sends two
    // bytes, length 3 ends in half a UTF-16 unit, and the odd length adds one stray byte to the
    // full string.
    const tCase aCases[] = {
        {eStringFault::eNone, {8, 3, 'A', 0, 'B', 0, 'C', 0}},
        {eStringFault::eLength1, {1, 3}},
        {eStringFault::eLength2, {2, 3}},
        {eStringFault::eLength3, {3, 3, 'Q'}},
        {eStringFault::eOddLength, {9, 3, 'A', 0, 'B', 0, 'C', 0, '!'}},
    };
    for (const tCase& test : aCases)
    {
        SCOPED_TRACE(static_cast<int>(test.eFault));
        ControllerConfig config;
        config.strProduct = "ABC";
        config.eStringFaultKind = test.eFault;
        config.eStringFaultTarget = eDeviceString::eProduct;
        EXPECT_EQ(*stringDescriptor(config, kApplication, 2), test.collExpected);
        // The fault must stay with the targeted string.
        EXPECT_EQ((*stringDescriptor(config, kApplication, 1))[0], 2 + 2 * 6); // "Pelmar" untouched
    }
}
