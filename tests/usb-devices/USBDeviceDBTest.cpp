/*
 * Pins down the device table: which filter a lookup returns for a product id, with or without a
 * vendor id, and what the controller's entry contains. Lookups answer with the address of a static
 * USBDeviceFilter or null, so results are compared as pointers. The first two tests work through
 * getDeviceFilter, the last reads the table and the filters directly.
 */
#include "usb-devices/USBDeviceDB.h"

#include <gtest/gtest.h>

#include <string>

using Vel::VHL2::eUSBDeviceType;
using Vel::VHL2::USBDeviceDB;
using Vel::VHL2::USBDeviceFilter;

namespace
{

constexpr unsigned short kVendor = 0x2E4A;
// Zero could not serve as the marker, since a lookup with vendor id 0 is a case of its own and
// finds nothing.
constexpr unsigned short kNoVendor = 0xFFFF; // marks the lookup by product id alone
// A product whose entry lists the generic filter (vendor any) before its own.
constexpr unsigned short kGenericFirstProduct = 0x40A0;

struct LookupCase
{
    unsigned short uVendorID;
    unsigned short uProductID;
    // Kept as a plain number and cast at the call, so that a row can ask for type 0 or for a type
    // its entry does not list.
    unsigned uType;
    const USBDeviceFilter* pExpected;
};

// For product 0x4B60, type 3 selects the DFU filter and type 2 the HID one; types 1 and 4 have no
// filter in the entry and give null. A wrong vendor id gives null even when product and type
// match.
const LookupCase kLookups[] = {
    // The controller, in both lookups; type 0 is the entry's first filter whatever its type.
    {kNoVendor, 0x4B60, 3, &USBDeviceDB::PelmarSorvelQ7R3DFU},
    {kVendor, 0x4B60, 3, &USBDeviceDB::PelmarSorvelQ7R3DFU},
    {kNoVendor, 0x4B60, 2, &USBDeviceDB::PelmarSorvelQ7R3},
    {kVendor, 0x4B60, 2, &USBDeviceDB::PelmarSorvelQ7R3},
    {kNoVendor, 0x4B60, 0, &USBDeviceDB::PelmarSorvelQ7R3DFU},
    {kVendor, 0x4B60, 0, &USBDeviceDB::PelmarSorvelQ7R3DFU},
    {kNoVendor, 0x4B60, 1, nullptr},
    {kVendor, 0x4B60, 4, nullptr},
    {0x1234, 0x4B60, 3, nullptr},
    {0, 0x4B60, 3, nullptr},
    // The first filter's vendor id decides, even when a later filter has the asked one.
    {kVendor, kGenericFirstProduct, 3, nullptr},
    {kVendor, kGenericFirstProduct, 0, nullptr},
    {kNoVendor, kGenericFirstProduct, 3, &USBDeviceDB::VelDevice10DFU},
    {kNoVendor, kGenericFirstProduct, 2, &USBDeviceDB::VelDevice10},
    {kNoVendor, kGenericFirstProduct, 0, &USBDeviceDB::USBDevices},
};

} // namespace

TEST(USBDeviceDBTest, LookupsByProductAndVendor)
{
    for (const LookupCase& lookup : kLookups)
    {
        const auto type = static_cast<eUSBDeviceType>(lookup.uType);
        const USBDeviceFilter* pFound =
            lookup.uVendorID == kNoVendor
                ? USBDeviceDB::getDeviceFilter(lookup.uProductID, type)
                : USBDeviceDB::getDeviceFilter(lookup.uVendorID, lookup.uProductID, type);
        EXPECT_EQ(pFound, lookup.pExpected)
            << std::hex << lookup.uVendorID << ":" << lookup.uProductID << " type " << lookup.uType;
    }
}

TEST(USBDeviceDBTest, DFUModeIdUnknownIdAndProductZeroFindNothing)
{
    // Product id 0 belongs to the generic entries, which no lookup finds.
    for (const unsigned short uProductID : {0x4B62, 0x1234, 0x0000})
    {
        // Type 0 is included because it takes an entry's first filter, so a null answer there
        // shows that no entry was found at all.
        for (unsigned uType = 0; uType <= 4; ++uType)
        {
            const auto type = static_cast<eUSBDeviceType>(uType);
            EXPECT_EQ(USBDeviceDB::getDeviceFilter(uProductID, type), nullptr)
                << std::hex << uProductID << " type " << uType;
            EXPECT_EQ(USBDeviceDB::getDeviceFilter(kVendor, uProductID, type), nullptr)
                << std::hex << uProductID << " type " << uType;
        }
    }
}

TEST(USBDeviceDBTest, ControllerEntryAndFilters)
{
    // Asserted first, as the next line indexes entry 60 without a bounds check.
    ASSERT_EQ(USBDeviceDB::devices.size(), 64u);
    const USBDeviceDB::Entry& entry = USBDeviceDB::devices[60];
    EXPECT_STREQ(entry.collNames.at(0), "Pelmar Sorvel Q7 R3");
    EXPECT_EQ(entry.collNames.size(), 3u);
    // The order matters: with the DFU filter first, a type 0 lookup of this product returns it.
    EXPECT_EQ(entry.collFilters,
              (std::vector<const USBDeviceFilter*>{&USBDeviceDB::PelmarSorvelQ7R3DFU,
                                                   &USBDeviceDB::PelmarSorvelQ7R3}));
    EXPECT_EQ(entry.uProductID, 0x4B60);
    EXPECT_EQ(entry.uSecondID, 0x1400);

    const USBDeviceFilter& dfu = USBDeviceDB::PelmarSorvelQ7R3DFU;
    EXPECT_EQ(dfu.eDeviceType, Vel::VHL2::eUSBDeviceTypeDeviceInterface);
    EXPECT_EQ(dfu.uVendorID, 0x2E4A);
    EXPECT_EQ(dfu.uProductID, 0x4B60);
    EXPECT_EQ(dfu.interfaceName.view(), "veldfu-guid-magic");
    EXPECT_EQ(dfu.registryClassName.view(), "IOUSBDevice");

    // A copy keeps the texts with their lengths and terminators.
    const USBDeviceFilter hid = USBDeviceDB::PelmarSorvelQ7R3;
    EXPECT_EQ(hid.eDeviceType, Vel::VHL2::eUSBDeviceTypeHID);
    EXPECT_EQ(hid.uProductID, 0x4B60);
    // The size leaves out the terminator: "hid-guid-magic" has 14 characters.
    EXPECT_EQ(hid.interfaceName.size(), 14u);
    EXPECT_STREQ(hid.interfaceName.c_str(), "hid-guid-magic");
    EXPECT_STREQ(hid.registryClassName.c_str(), "IOHIDDevice");
}
