/*
 * Drives USBDeviceFactory through one-shot scans and watching. One fixture plugs mock devices into
 * the testbed, the other uses the simulated controller, which records the requests it receives. A
 * scan reports matching services through the added callback inside initWithDeviceFilter; a
 * watching factory also reports later arrivals and removals, but only while the glib main context
 * runs. Service reference counts show who holds a device: the factory while reporting or watching,
 * nobody afterwards. Ioctl and request counts show that finding a device does not open it.
 */
#include "usb-devices/USBDeviceFactory.h"

#include "ControllerFixture.h"
#include "DiscoveryTestbed.h"
#include "usb-devices/HIDDeviceInfos.h"
#include "usb-devices/Sleep.h"
#include "usb-devices/USBDeviceDB.h"
#include "usb-devices/linux/USBServiceTable.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <libusb.h>

#include <chrono>
#include <string>
#include <vector>

using namespace Vel::VHL2;
using Vel::VHL2::Test::addressOf;
using Vel::VHL2::Test::DiscoveryTestbed;
using Vel::VHL2::Test::runMainContextUntil;
using Vel::VHL2::Test::tDeviceSpec;
using Vel::VHL2::Test::withIds;
using Vel::VHL2::Test::withSerial;

namespace
{

// Every pause the library asks for while a test runs.
std::vector<std::chrono::milliseconds> g_collPauses;
// Stands in for the library's sleep function: it notes the duration and returns at once, so tests
// can assert on pauses without waiting for them.
void recordPause(std::chrono::milliseconds duration)
{
    g_collPauses.push_back(duration);
}

// Leaves the fields not given here, such as the interface name, at their defaults. An id of 0
// matches any device.
USBDeviceFilter makeFilter(eUSBDeviceType eType, std::uint16_t uVendor, std::uint16_t uProduct,
                           const USBDeviceFilter::RegistryClassName& className)
{
    USBDeviceFilter filter;
    filter.eDeviceType = eType;
    filter.uVendorID = uVendor;
    filter.uProductID = uProduct;
    filter.registryClassName = className;
    return filter;
}

// Holds copies of what the callback was given, so it can be examined after the factory is gone.
struct tReport
{
    std::uint32_t uService;
    unsigned uAddress;
    USBDeviceFilter filter;
};

class USBDeviceFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(DiscoveryTestbed::isPreloadActive())
            << "run under umockdev-wrapper (LD_PRELOAD=libumockdev-preload.so.0)";
        (void)DiscoveryTestbed::shared(); // before libusb's context is made
        g_collPauses.clear();
        // exchange installs the recorder and hands back the previous function in one step;
        // TearDown needs it to restore the sleep for tests outside this fixture.
        m_pfnSleep = DETAIL::s_pfnSleep.exchange(&recordPause);
    }

    void TearDown() override
    {
        DETAIL::s_pfnSleep.store(m_pfnSleep);
        DiscoveryTestbed::shared().unplugAll();
    }

    DiscoveryTestbed& bed() { return DiscoveryTestbed::shared(); }

    // A one-shot scan as every caller makes it; the addresses of what it reported, in order.
    std::vector<unsigned> scan(const USBDeviceFilter& filter, bool* pbResult = nullptr)
    {
        std::vector<unsigned> collAddresses;
        USBDeviceFactory factory;
        factory.setCallbacks([&](const USBDeviceOSHandle& handle, const USBDeviceFilter&)
                             { collAddresses.push_back(addressOf(handle.uService)); },
                             {});
        const bool bResult = factory.initWithDeviceFilter(filter, false);
        if (pbResult)
            *pbResult = bResult;
        else
            EXPECT_TRUE(bResult);
        factory.deInit();
        return collAddresses;
    }

    DETAIL::SleepFunction m_pfnSleep = nullptr;
};

TEST_F(USBDeviceFactoryTest, BothIdsMatchOnTheBusWithoutOpeningAnyDevice)
{
    // The sibling shares the vendor id but not the product id, so a match on the vendor alone
    // would report two devices.
    const unsigned uController = bed().plug({});
    const unsigned uSibling = bed().plug(withIds(0x2E4A, 0x4B61));
    const unsigned uOther = bed().plug(withIds(0x1D6B, 0x0002));

    std::vector<tReport> collReports;
    {
        // The block destroys the factory before the final check that no reference is left.
        USBDeviceFactory factory;
        factory.setCallbacks(
            [&](const USBDeviceOSHandle& handle, const USBDeviceFilter& filter)
            {
                // The service is held by the factory while it reports.
                EXPECT_EQ(DETAIL::USBServiceTable::referenceCount(handle.uService), 1u);
                collReports.push_back({handle.uService, addressOf(handle.uService), filter});
            },
            {});
        ASSERT_TRUE(factory.initWithDeviceFilter(USBDeviceDB::PelmarSorvelQ7R3DFU, false));
    }

    ASSERT_EQ(collReports.size(), 1u);
    EXPECT_EQ(collReports[0].uAddress, uController);
    EXPECT_EQ(collReports[0].filter.eDeviceType, eUSBDeviceTypeDeviceInterface);
    EXPECT_EQ(collReports[0].filter.uProductID, 0x4B60);
    EXPECT_EQ(collReports[0].filter.interfaceName.view(),
              USBDeviceDB::PelmarSorvelQ7R3DFU.interfaceName.view());
    for (const unsigned uDevNum : {uController, uSibling, uOther})
        EXPECT_EQ(bed().ioctlCount(uDevNum), 0u) << "device " << uDevNum << " was opened";
    // The one-shot scan gave every service back.
    EXPECT_EQ(DETAIL::USBServiceTable::referenceCount(collReports[0].uService), 0u);
}

TEST_F(USBDeviceFactoryTest, IdsOfZeroMatchAnyAndOtherDevicesAreLeftOut)
{
    // The ids overlap in pairs: the first two devices share product 0x4B60, the first and third
    // share vendor 0x2E4A. A filter that ignored either id would therefore report one device too
    // many.
    const unsigned uController = bed().plug({});
    const unsigned uOther = bed().plug(withIds(0x1D6B, 0x4B60));
    const unsigned uSibling = bed().plug(withIds(0x2E4A, 0x4B62));

    const struct
    {
        const char* pszName;
        USBDeviceFilter filter;
        std::vector<unsigned> collExpected;
    } aCases[] = {
        {"vendor only", USBDeviceDB::VelUSBDevices, {uController, uSibling}},
        {"product only",
         makeFilter(eUSBDeviceTypeUSB, 0, 0x4B60, "IOUSBDevice"),
         {uController, uOther}},
        {"both ids 0", USBDeviceDB::USBDevices, {uController, uOther, uSibling}},
        {"both ids", makeFilter(eUSBDeviceTypeUSB, 0x2E4A, 0x4B62, "IOUSBDevice"), {uSibling}},
        {"no such vendor", makeFilter(eUSBDeviceTypeUSB, 0x1234, 0, "IOUSBDevice"), {}},
        {"class of another registry", makeFilter(eUSBDeviceTypeUSB, 0, 0, "IOUSBInterface"), {}},
    };
    // The expected lists are in plug order and compared as such, so order is checked along with
    // membership. The last case shows that the class name is tested too: with both ids 0 it would
    // otherwise match all three.
    for (const auto& testCase : aCases)
    {
        SCOPED_TRACE(testCase.pszName);
        EXPECT_EQ(scan(testCase.filter), testCase.collExpected);
    }
    for (const unsigned uDevNum : {uController, uOther, uSibling})
        EXPECT_EQ(bed().ioctlCount(uDevNum), 0u);
    EXPECT_TRUE(g_collPauses.empty());
}

TEST_F(USBDeviceFactoryTest, EmptyClassNameAnswersFalseAtOnce)
{
    bed().plug({});
    // Starts as true so that the false checked below must come from the call.
    bool bResult = true;
    // The ids fit the plugged controller, so the missing class name alone explains the empty
    // result.
    EXPECT_TRUE(scan(makeFilter(eUSBDeviceTypeUSB, 0x2E4A, 0x4B60, {}), &bResult).empty());
    EXPECT_FALSE(bResult);

    // A running scan is left as it was.
    std::vector<std::uint32_t> collServices;
    USBDeviceFactory factory;
    factory.setCallbacks([&](const USBDeviceOSHandle& handle, const USBDeviceFilter&)
                         { collServices.push_back(handle.uService); },
                         {});
    ASSERT_TRUE(factory.initWithDeviceFilter(USBDeviceDB::VelUSBDevices, true));
    // While watching, the factory keeps its reference after the call has returned, which is the
    // count of 1 checked below.
    ASSERT_EQ(collServices.size(), 1u);
    // The refusal has to come before the current scan is stopped. Had the factory been reset
    // first, the service's count would already be 0.
    EXPECT_FALSE(factory.initWithDeviceFilter(USBDeviceFilter{}, false));
    EXPECT_EQ(DETAIL::USBServiceTable::referenceCount(collServices[0]), 1u);
    factory.deInit();
    EXPECT_EQ(DETAIL::USBServiceTable::referenceCount(collServices[0]), 0u);
}

TEST_F(USBDeviceFactoryTest, OneShotReportsDuringTheCallOnlyAndAgainWhenCalledAgain)
{
    const unsigned uFirst = bed().plug({});
    std::vector<unsigned> collAddresses;
    USBDeviceFactory factory;
    factory.setCallbacks([&](const USBDeviceOSHandle& handle, const USBDeviceFilter&)
                         { collAddresses.push_back(addressOf(handle.uService)); },
                         [&](const USBDeviceOSHandle&, const USBDeviceFilter&)
                         { ADD_FAILURE() << "a one-shot scan reported a removal"; });

    ASSERT_TRUE(factory.initWithDeviceFilter(USBDeviceDB::PelmarSorvelQ7R3DFU, false));
    EXPECT_EQ(collAddresses, std::vector<unsigned>{uFirst});

    // Later changes on the bus reach nobody, whatever runs the main context.
    const unsigned uSecond = bed().plug({});
    bed().unplug(uFirst);
    // A null context means the default one, and FALSE makes each turn return without blocking.
    // Fifty turns give a leftover watcher the chance to report.
    for (int i = 0; i < 50; ++i)
        g_main_context_iteration(nullptr, FALSE);
    EXPECT_EQ(collAddresses, std::vector<unsigned>{uFirst});

    collAddresses.clear();
    // A second call on the same factory scans the bus afresh with the callbacks already set: the
    // first device is gone and the second is found.
    ASSERT_TRUE(factory.initWithDeviceFilter(USBDeviceDB::PelmarSorvelQ7R3DFU, false));
    EXPECT_EQ(collAddresses, std::vector<unsigned>{uSecond});
    collAddresses.clear();
    // Nothing remembers earlier reports, so an unchanged bus yields the same device again.
    ASSERT_TRUE(factory.initWithDeviceFilter(USBDeviceDB::PelmarSorvelQ7R3DFU, false));
    EXPECT_EQ(collAddresses, std::vector<unsigned>{uSecond});
}

TEST_F(USBDeviceFactoryTest, StoppingFromTheCallbackEndsTheScanAndKeepsNothing)
{
    bed().plug(withSerial("Q7R3-000001"));
    bed().plug(withSerial("Q7R3-000002"));
    std::vector<std::uint32_t> collServices;
    USBDeviceFactory factory;
    // The callback stops the very factory that is calling it, so the scan loop has to notice this
    // before it moves on to the second controller.
    factory.setCallbacks(
        [&](const USBDeviceOSHandle& handle, const USBDeviceFilter&)
        {
            collServices.push_back(handle.uService);
            factory.deInit();
        },
        {});
    // The return value is left unchecked; what counts is that one of two matching devices was
    // reported.
    factory.initWithDeviceFilter(USBDeviceDB::PelmarSorvelQ7R3DFU, true);
    ASSERT_EQ(collServices.size(), 1u);
    // Stopping a factory that is already stopped must do no harm.
    factory.deInit();
    // Neither the reported device nor the one never reached is still held: a service left
    // over would come back with its count from a new scan.
    std::vector<std::uint32_t> collAll;
    {
        USBDeviceFactory again;
        again.setCallbacks([&](const USBDeviceOSHandle& handle, const USBDeviceFilter&)
                           { collAll.push_back(handle.uService); },
                           {});
        ASSERT_TRUE(again.initWithDeviceFilter(USBDeviceDB::PelmarSorvelQ7R3DFU, false));
    }
    // Both controllers are still on the bus, so the earlier scan ended because it was stopped and
    // not for lack of devices.
    ASSERT_EQ(collAll.size(), 2u);
    for (const std::uint32_t uService : collAll)
        EXPECT_EQ(DETAIL::USBServiceTable::referenceCount(uService), 0u);
}

TEST_F(USBDeviceFactoryTest, TwoMatchingControllersAreReportedInTheBusOrder)
{
    // An unrelated device sits between the two controllers, so skipping a mismatch must neither
    // end the scan nor disturb the order.
    const unsigned uFirst = bed().plug(withSerial("Q7R3-000001"));
    bed().plug(withIds(0x1D6B, 0x0002));
    const unsigned uSecond = bed().plug(withSerial("Q7R3-000002"));
    const std::vector<unsigned> collExpected = {uFirst, uSecond};
    EXPECT_EQ(scan(USBDeviceDB::PelmarSorvelQ7R3DFU), collExpected);
    EXPECT_EQ(scan(USBDeviceDB::VelUSBDevices), collExpected);
}

TEST_F(USBDeviceFactoryTest, NothingPluggedReportsNothingWithoutPauses)
{
    // The filters cover different registry classes, each with its own way of being searched, so an
    // empty bus is tried on more than one path.
    const USBDeviceFilter aFilters[] = {
        USBDeviceDB::PelmarSorvelQ7R3DFU, USBDeviceDB::PelmarSorvelQ7R3, USBDeviceDB::USBDevices,
        USBDeviceDB::HIDDevices,          USBDeviceDB::VelDevice43Audio,
    };
    for (const USBDeviceFilter& filter : aFilters)
    {
        SCOPED_TRACE(filter.registryClassName.c_str());
        EXPECT_TRUE(scan(filter).empty());
    }
    // Finding nothing is a final answer: the scan does not sleep and try again.
    EXPECT_TRUE(g_collPauses.empty());
}

TEST_F(USBDeviceFactoryTest, WatchingReportsArrivalsAndRemovalsThroughTheMainContext)
{
    const unsigned uPresent = bed().plug({});
    bed().plug(withIds(0x1D6B, 0x0002));

    std::vector<unsigned> collAdded;
    std::vector<std::uint32_t> collRemoved;
    // A removal brings a service number. Its address is noted on arrival, so the test can tell
    // which device left without asking about a service already given back.
    std::map<std::uint32_t, unsigned> mapAddresses;
    USBDeviceFactory factory;
    factory.setCallbacks(
        [&](const USBDeviceOSHandle& handle, const USBDeviceFilter&)
        {
            mapAddresses[handle.uService] = addressOf(handle.uService);
            collAdded.push_back(mapAddresses[handle.uService]);
        },
        [&](const USBDeviceOSHandle& handle, const USBDeviceFilter&)
        { collRemoved.push_back(handle.uService); });
    ASSERT_TRUE(factory.initWithDeviceFilter(USBDeviceDB::VelUSBDevices, true));
    // A device present at the start is reported during the call itself; the one from another
    // vendor is filtered out.
    EXPECT_EQ(collAdded, std::vector<unsigned>{uPresent});

    // Arrivals are reported from the main context, never from inside the plug.
    const unsigned uArrived = bed().plug(withIds(0x2E4A, 0x4B62));
    bed().plug(withIds(0x1D6B, 0x0003));
    EXPECT_EQ(collAdded.size(), 1u);
    // The main context has to be run here, because the arrival is queued until then.
    ASSERT_TRUE(runMainContextUntil([&] { return collAdded.size() >= 2; }));
    // The third device matches no vendor id, so the list holds the first device and the new
    // sibling only.
    EXPECT_EQ(collAdded, (std::vector<unsigned>{uPresent, uArrived}));

    bed().unplug(uPresent);
    ASSERT_TRUE(runMainContextUntil([&] { return !collRemoved.empty(); }));
    ASSERT_EQ(collRemoved.size(), 1u);
    EXPECT_EQ(mapAddresses[collRemoved[0]], uPresent);
    // The factory's reference goes with the device, so by the end of the removal the count has
    // dropped to 0.
    EXPECT_EQ(DETAIL::USBServiceTable::referenceCount(collRemoved[0]), 0u);

    // Stopped, it reports nothing more and holds nothing.
    factory.deInit();
    // One matching device leaves and another arrives after the stop; the sizes of 2 and 1 below
    // must not change.
    bed().unplug(uArrived);
    bed().plug({});
    for (int i = 0; i < 50; ++i)
        g_main_context_iteration(nullptr, FALSE);
    EXPECT_EQ(collAdded.size(), 2u);
    EXPECT_EQ(collRemoved.size(), 1u);
    // Covers the device that left during the watch as well as the one the factory still held when
    // it was stopped.
    for (const auto& [uService, uAddress] : mapAddresses)
        EXPECT_EQ(DETAIL::USBServiceTable::referenceCount(uService), 0u) << uAddress;
}

// The simulated controller itself, reached through libusb and usbfs.
class USBDeviceFactoryControllerTest : public Vel::Q7R3Sim::ControllerFixture
{
protected:
    // These tests can plug devices into the testbed beside the controller, so those are removed
    // before the base fixture takes down its own.
    void TearDown() override
    {
        DiscoveryTestbed::shared().unplugAll();
        ControllerFixture::TearDown();
    }
};

TEST_F(USBDeviceFactoryControllerTest, ControllerIsFoundWithoutARequestAndReadOnlyWhenAsked)
{
    std::vector<std::uint32_t> collServices;
    // Starts at 1, so the 0 expected later proves that the callback ran and found no request.
    std::size_t uRequestsAtReport = 1;
    USBDeviceInfo info;
    bool bRead = false;
    USBDeviceFactory factory;
    factory.setCallbacks(
        [&](const USBDeviceOSHandle& handle, const USBDeviceFilter& filter)
        {
            collServices.push_back(handle.uService);
            // Counted before the read on the next line, which does send requests. Swapping the two
            // would blame discovery for the read's traffic.
            uRequestsAtReport = requests().size();
            // The read belongs inside the callback, where the factory holds the service; after the
            // one-shot scan that reference is gone.
            bRead = filter.getDeviceInfoForOSHandle(handle, info, true);
        },
        {});
    ASSERT_TRUE(factory.initWithDeviceFilter(USBDeviceDB::PelmarSorvelQ7R3DFU, false));
    ASSERT_EQ(collServices.size(), 1u);
    EXPECT_EQ(uRequestsAtReport, 0u);
    ASSERT_TRUE(bRead);
    EXPECT_EQ(info.uVendorID, 0x2E4A);
    EXPECT_EQ(info.uProductID, 0x4B60);
    EXPECT_EQ(info.uReleaseNumber, 0x0026);
    EXPECT_EQ(info.strManufacturer, "Pelmar");
    EXPECT_EQ(info.strProduct, "Sorvel Q7 R3");
    EXPECT_EQ(info.strSerialNumber, "Q7R3-000123");
    // The read went to the controller itself, unlike the HID path, which takes the identity from
    // attributes.
    EXPECT_FALSE(requests().empty());
    EXPECT_EQ(DETAIL::USBServiceTable::referenceCount(collServices[0]), 0u);

    // Types without a reader answer false, and a released service reads nothing.
    factory.setCallbacks(
        [&](const USBDeviceOSHandle& handle, const USBDeviceFilter& filter)
        {
            // The filter arrives as const, so the type is changed on a copy.
            USBDeviceFilter other = filter;
            for (const auto eType : {eUSBDeviceTypeOtherInterface, static_cast<eUSBDeviceType>(9)})
            {
                other.eDeviceType = eType;
                USBDeviceInfo unread;
                EXPECT_FALSE(other.getDeviceInfoForOSHandle(handle, unread, true)) << eType;
            }
        },
        {});
    ASSERT_TRUE(factory.initWithDeviceFilter(USBDeviceDB::PelmarSorvelQ7R3DFU, false));
    USBDeviceInfo gone;
    // The number is still known here, but its last reference was released when the scan ended, so
    // the read has to answer false.
    EXPECT_FALSE(USBDeviceDB::PelmarSorvelQ7R3DFU.getDeviceInfoForOSHandle(
        USBDeviceOSHandle{collServices[0]}, gone, false));

    // Beside another vendor's device, the vendor's filter finds only the controller by the
    // software check, again without a request; both ids 0 find both, the controller's bus
    // first.
    const unsigned uOther = DiscoveryTestbed::shared().plug(withIds(0x1D6B, 0x4B60));
    // The reads above have already sent requests, so the later check compares with this number
    // instead of expecting none.
    const std::size_t uRequests = requests().size();
    std::vector<std::pair<unsigned, std::uint16_t>> collFound;
    factory.setCallbacks(
        [&](const USBDeviceOSHandle& handle, const USBDeviceFilter&)
        {
            libusb_device* pDevice = DETAIL::USBServiceTable::copyDevice(handle.uService);
            // Inside the lambda a failed ASSERT returns from the callback only; the test itself
            // carries on.
            ASSERT_NE(pDevice, nullptr);
            libusb_device_descriptor descriptor{};
            // libusb answers this from the descriptor it keeps in memory, so the request and ioctl
            // counts stay as they were.
            libusb_get_device_descriptor(pDevice, &descriptor);
            collFound.emplace_back(libusb_get_bus_number(pDevice), descriptor.idVendor);
            // copyDevice hands over a reference of its own, which has to be dropped here or the
            // libusb device would stay alive.
            libusb_unref_device(pDevice);
        },
        {});
    ASSERT_TRUE(factory.initWithDeviceFilter(USBDeviceDB::VelUSBDevices, false));
    EXPECT_EQ(collFound, (std::vector<std::pair<unsigned, std::uint16_t>>{{1, 0x2E4A}}));
    collFound.clear();
    ASSERT_TRUE(factory.initWithDeviceFilter(USBDeviceDB::USBDevices, false));
    // Pairs of bus number and vendor id: the controller is on bus 1, the testbed's device on bus
    // 2.
    EXPECT_EQ(collFound,
              (std::vector<std::pair<unsigned, std::uint16_t>>{{1, 0x2E4A}, {2, 0x1D6B}}));
    EXPECT_EQ(requests().size(), uRequests);
    EXPECT_EQ(DiscoveryTestbed::shared().ioctlCount(uOther), 0u);
}

// Follows a real unplug and replug of the simulated controller under a single watch, with no
// second call to initWithDeviceFilter in between.
TEST_F(USBDeviceFactoryControllerTest, WatchingSeesTheControllerLeaveAndComeBack)
{
    std::vector<std::uint32_t> collAdded;
    std::vector<std::uint32_t> collRemoved;
    USBDeviceFactory factory;
    factory.setCallbacks([&](const USBDeviceOSHandle& handle, const USBDeviceFilter&)
                         { collAdded.push_back(handle.uService); },
                         [&](const USBDeviceOSHandle& handle, const USBDeviceFilter&)
                         { collRemoved.push_back(handle.uService); });
    ASSERT_TRUE(factory.initWithDeviceFilter(USBDeviceDB::PelmarSorvelQ7R3DFU, true));
    ASSERT_EQ(collAdded.size(), 1u);

    controller().unplug();
    // The test waits for the removal before plugging in again, so that the two events cannot be
    // confused with each other.
    ASSERT_TRUE(runMainContextUntil([&] { return !collRemoved.empty(); }));
    EXPECT_EQ(collRemoved, collAdded);

    replug(testConfig());
    ASSERT_TRUE(runMainContextUntil([&] { return collAdded.size() >= 2; }));
    EXPECT_EQ(collAdded.size(), 2u);
    EXPECT_NE(collAdded[1], collAdded[0]); // a new plug is a new service
    // The return counts as an arrival alone; the earlier removal is not reported a second time.
    EXPECT_EQ(collRemoved.size(), 1u);
    // Recognising the controller again when it comes back leaves no request on its record.
    EXPECT_TRUE(requests().empty());
}

} // namespace
