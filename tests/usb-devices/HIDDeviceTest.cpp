/*
 * Checks HID discovery on a simulated bus: devices are plugged into a shared testbed, given hidraw
 * nodes, and found either through USBDeviceFactory callbacks or by calling HIDDevice::OSImpl
 * directly. Identities come from the registry's attributes and land in s_mapHIDDeviceInfos, a map
 * keyed by service number and guarded by s_csHIDDeviceInfos. Services returned by copyHIDServices
 * are held for the caller, so the tests that call it release them at the end. The last test
 * follows one service from arrival to removal, together with its cache entry and reference count.
 */
#include "usb-devices/linux/HIDDeviceOSImpl.h"

#include "DiscoveryTestbed.h"
#include "usb-devices/HIDDeviceInfos.h"
#include "usb-devices/USBDeviceDB.h"
#include "usb-devices/USBDeviceFactory.h"
#include "usb-devices/linux/USBServiceTable.h"

#include <gtest/gtest.h>
#include <libusb.h>

#include <vector>

using namespace Vel::VHL2;
using Vel::VHL2::Test::addressOf;
using Vel::VHL2::Test::DiscoveryTestbed;
using Vel::VHL2::Test::runMainContextUntil;
using Vel::VHL2::Test::tDeviceSpec;
using Vel::VHL2::Test::withIds;

namespace
{

class HIDDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(DiscoveryTestbed::isPreloadActive())
            << "run under umockdev-wrapper (LD_PRELOAD=libumockdev-preload.so.0)";
        (void)DiscoveryTestbed::shared(); // before libusb's context is made
    }
    // The testbed is shared between tests, so a device left plugged in would turn up in the next
    // test's scan and upset its counts.
    void TearDown() override { DiscoveryTestbed::shared().unplugAll(); }

    DiscoveryTestbed& bed() { return DiscoveryTestbed::shared(); }

    // What a one-shot HID scan reports: each device's address and its identity, read in the
    // callback while the factory holds the service.
    struct tFound
    {
        unsigned uAddress;
        USBDeviceInfo info;
        // Result of the read, to be checked before info is relied on.
        bool bRead;
    };
    // The factory lives for this call alone. Its callback captures collFound by reference, which
    // works because a one-shot scan (second argument false) reports before initWithDeviceFilter
    // returns.
    std::vector<tFound> scan(const USBDeviceFilter& filter)
    {
        std::vector<tFound> collFound;
        USBDeviceFactory factory;
        factory.setCallbacks(
            [&](const USBDeviceOSHandle& handle, const USBDeviceFilter& reported)
            {
                EXPECT_EQ(reported.eDeviceType, eUSBDeviceTypeHID);
                tFound found{addressOf(handle.uService), {}, false};
                found.bRead = reported.getDeviceInfoForOSHandle(handle, found.info, false);
                collFound.push_back(found);
            },
            {});
        EXPECT_TRUE(factory.initWithDeviceFilter(filter, false));
        return collFound;
    }
};

TEST_F(HIDDeviceTest, HIDScanReportsEachUSBDeviceBehindHIDRawNodesOnce)
{
    // Three devices and three hidraw nodes, but two reports: the controller's nodes 0 and 1
    // collapse into one service, and the last device has no node at all.
    const unsigned uController = bed().plug({});
    bed().addHIDRaw(uController, 0);
    bed().addHIDRaw(uController, 1);
    const unsigned uOther = bed().plug(withIds(0x046D, 0xC52B));
    bed().addHIDRaw(uOther);
    bed().plug(withIds(0x2E4A, 0x4B61)); // no HID interface

    const auto collAll = scan(USBDeviceDB::HIDDevices);
    ASSERT_EQ(collAll.size(), 2u);
    EXPECT_EQ(collAll[0].uAddress, uController);
    EXPECT_EQ(collAll[1].uAddress, uOther);

    // The filter's ids are checked against the registry's identity; the type comes from the
    // class name whatever the filter said.
    USBDeviceFilter filter = USBDeviceDB::PelmarSorvelQ7R3;
    // The registry class name copied with the filter still selects the HID path, so the callback
    // in scan must see the HID type and not this one.
    filter.eDeviceType = eUSBDeviceTypeUSB;
    const auto collController = scan(filter);
    ASSERT_EQ(collController.size(), 1u);
    EXPECT_EQ(collController[0].uAddress, uController);
    ASSERT_TRUE(collController[0].bRead);
    EXPECT_EQ(collController[0].info.uVendorID, 0x2E4A);
    EXPECT_EQ(collController[0].info.uProductID, 0x4B60);
    EXPECT_EQ(collController[0].info.uReleaseNumber, 0x0026);
    // Texts even when none were asked for.
    EXPECT_EQ(collController[0].info.strManufacturer, "Pelmar");
    EXPECT_EQ(collController[0].info.strProduct, "Sorvel Q7 R3");
    EXPECT_EQ(collController[0].info.strSerialNumber, "Q7R3-000123");
    // Finding and identifying the device took no ioctl on its node: the identity was read from
    // attributes.
    EXPECT_EQ(bed().ioctlCount(uController), 0u);
}

TEST_F(HIDDeviceTest, IdentityIsReadOnceAndThenServedFromTheCache)
{
    const unsigned uController = bed().plug({});
    bed().addHIDRaw(uController);
    const std::vector<std::uint32_t> collServices = HIDDevice::OSImpl::copyHIDServices();
    ASSERT_EQ(collServices.size(), 1u);
    const std::uint32_t uService = collServices[0];
    {
        std::lock_guard<std::mutex> lock(s_csHIDDeviceInfos);
        // Listing the services does not read identities, so the cache has no entry yet.
        EXPECT_EQ(s_mapHIDDeviceInfos.count(uService), 0u);
    }

    USBDeviceInfo first;
    ASSERT_TRUE(HIDDevice::OSImpl::getHIDDeviceInfo(uService, first, true));
    EXPECT_EQ(first.strSerialNumber, "Q7R3-000123");
    {
        std::lock_guard<std::mutex> lock(s_csHIDDeviceInfos);
        // Asserted before the lookup below, because operator[] would insert an empty entry for a
        // missing key.
        ASSERT_EQ(s_mapHIDDeviceInfos.count(uService), 1u);
        EXPECT_EQ(s_mapHIDDeviceInfos[uService].strSerialNumber, "Q7R3-000123");
    }

    // The attributes now differ from the cached copy, so the old serial and release 0x0026 below
    // can come from nowhere but the cache.
    bed().setAttribute(uController, "serial", "CHANGED");
    bed().setAttribute(uController, "bcdDevice", "0027");
    USBDeviceInfo second;
    // A cache hit must replace what the caller's struct already held, and do so for the texts even
    // though the call passes false.
    second.strProduct = "overwritten";
    ASSERT_TRUE(HIDDevice::OSImpl::getHIDDeviceInfo(uService, second, false));
    EXPECT_EQ(second.strSerialNumber, "Q7R3-000123");
    EXPECT_EQ(second.uReleaseNumber, 0x0026);
    EXPECT_EQ(second.strProduct, "Sorvel Q7 R3");

    // Dropped from the cache, the same service is read from the registry again.
    {
        std::lock_guard<std::mutex> lock(s_csHIDDeviceInfos);
        s_mapHIDDeviceInfos.erase(uService);
    }
    USBDeviceInfo third;
    ASSERT_TRUE(HIDDevice::OSImpl::getHIDDeviceInfo(uService, third, true));
    EXPECT_EQ(third.strSerialNumber, "CHANGED");
    // The attribute text "0027" is parsed as hexadecimal, giving 0x0027.
    EXPECT_EQ(third.uReleaseNumber, 0x0027);
    DETAIL::USBServiceTable::release(uService);

    // A service that names nothing is not read.
    USBDeviceInfo none;
    EXPECT_FALSE(HIDDevice::OSImpl::getHIDDeviceInfo(0, none, true));
}

TEST_F(HIDDeviceTest, AbsentOrMalformedAttributesLeaveTheirFieldsAsTheyWere)
{
    tDeviceSpec spec;
    spec.strVendorAttribute = "zz12"; // not hexadecimal
    spec.strManufacturer.clear();     // absent
    const unsigned uDevNum = bed().plug(spec);
    bed().setAttribute(uDevNum, "serial", "Q7R3-\xFF\xFE\n"); // not UTF-8
    bed().addHIDRaw(uDevNum);
    const std::vector<std::uint32_t> collServices = HIDDevice::OSImpl::copyHIDServices();
    ASSERT_EQ(collServices.size(), 1u);

    // The fields start with recognisable values, so that a field left alone can be told from one
    // that was cleared or partly parsed.
    USBDeviceInfo info;
    info.uVendorID = 0x1111;
    info.strManufacturer = "kept";
    info.strSerialNumber = "kept too";
    // Bad attributes do not fail the read: it answers true and fills in the fields it could parse,
    // here the product id and product name.
    ASSERT_TRUE(HIDDevice::OSImpl::getHIDDeviceInfo(collServices[0], info, true));
    // The digits at the end of "zz12" are not salvaged; the whole attribute is ignored.
    EXPECT_EQ(info.uVendorID, 0x1111);
    EXPECT_EQ(info.uProductID, 0x4B60);
    EXPECT_EQ(info.strManufacturer, "kept");
    EXPECT_EQ(info.strProduct, "Sorvel Q7 R3");
    EXPECT_EQ(info.strSerialNumber, "kept too");
    DETAIL::USBServiceTable::release(collServices[0]);
}

TEST_F(HIDDeviceTest, WatchingReportsNewHIDRawNodesAndTheirDevicesLeaving)
{
    std::vector<std::uint32_t> collAdded;
    std::vector<std::uint32_t> collRemoved;
    USBDeviceFactory factory;
    factory.setCallbacks([&](const USBDeviceOSHandle& handle, const USBDeviceFilter&)
                         { collAdded.push_back(handle.uService); },
                         [&](const USBDeviceOSHandle& handle, const USBDeviceFilter&)
                         { collRemoved.push_back(handle.uService); });
    // With true the factory goes on watching after the call. Nothing is plugged yet, so the
    // initial scan has nothing to report.
    ASSERT_TRUE(factory.initWithDeviceFilter(USBDeviceDB::PelmarSorvelQ7R3, true));
    EXPECT_TRUE(collAdded.empty());

    // Another vendor's HID device first: the ids are checked on arrival too.
    const unsigned uOther = bed().plug(withIds(0x046D, 0xC52B));
    bed().addHIDRaw(uOther);
    const unsigned uController = bed().plug({});
    bed().addHIDRaw(uController, 0);
    bed().addHIDRaw(uController, 1);
    // Arrivals are delivered while the main context runs, so the test has to drive it until the
    // callback has fired.
    ASSERT_TRUE(runMainContextUntil([&] { return !collAdded.empty(); }));
    ASSERT_EQ(collAdded.size(), 1u);
    EXPECT_EQ(addressOf(collAdded[0]), uController);
    {
        std::lock_guard<std::mutex> lock(s_csHIDDeviceInfos);
        // Matching the ids on arrival needed the identity, which leaves it in the cache.
        EXPECT_EQ(s_mapHIDDeviceInfos.count(collAdded[0]), 1u);
    }

    bed().unplug(uOther);
    bed().unplug(uController);
    ASSERT_TRUE(runMainContextUntil([&] { return !collRemoved.empty(); }));
    // Whole lists are compared: one arrival, one removal, the same service, and nothing for the
    // other vendor's device.
    EXPECT_EQ(collRemoved, collAdded);
    {
        std::lock_guard<std::mutex> lock(s_csHIDDeviceInfos);
        // Removal also drops the cached identity, so the map keeps no entry for a device that has
        // left.
        EXPECT_EQ(s_mapHIDDeviceInfos.count(collAdded[0]), 0u);
    }
    EXPECT_EQ(DETAIL::USBServiceTable::referenceCount(collAdded[0]), 0u);
}

} // namespace
