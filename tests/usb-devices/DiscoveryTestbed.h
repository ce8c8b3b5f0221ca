// Test bus for discovery: plain USB devices and hidraw nodes on a umockdev testbed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

typedef struct _UMockdevTestbed UMockdevTestbed;
typedef struct _UMockdevIoctlBase UMockdevIoctlBase;

namespace Vel::VHL2::Test
{

/// What a plain device presents in sysfs: its descriptors and the attributes udev reads.
struct tDeviceSpec
{
    std::uint16_t uVendorID = 0x2E4A;
    std::uint16_t uProductID = 0x4B60;
    std::uint16_t uRelease = 0x0026;
    /// Attributes written as they are; an empty text leaves the attribute out.
    std::string strManufacturer = "Pelmar";
    std::string strProduct = "Sorvel Q7 R3";
    std::string strSerialNumber = "Q7R3-000123";
    /// Overrides the "idVendor" attribute text (the descriptor keeps uVendorID).
    std::string strVendorAttribute;
};

tDeviceSpec withIds(std::uint16_t uVendorID, std::uint16_t uProductID);
tDeviceSpec withSerial(std::string strSerialNumber);

/// Devices of the discovery tests on the simulated controller's testbed, beside the
/// controllers: plain devices of any ids and hidraw nodes, several at once, on bus 2 (the
/// controllers are on bus 1). Each plugged device is a new node /dev/bus/usb/002/NNN at its
/// own sysfs path; every ioctl on a node is counted and refused, so a count of 0 shows that
/// nobody opened the device. The process must run under libumockdev-preload.
class DiscoveryTestbed
{
public:
    static DiscoveryTestbed& shared();
    static bool isPreloadActive();

    /// Plugs a device on bus 2; answers its device number (its libusb address).
    unsigned plug(const tDeviceSpec& spec);
    /// Adds a hidraw node under a plugged device's interface uInterface.
    void addHIDRaw(unsigned uDevNum, unsigned uInterface = 0);
    /// Sends "remove" for the device (and its hidraw nodes) and deletes it from sysfs.
    void unplug(unsigned uDevNum);
    /// Pulls every device still plugged.
    void unplugAll();
    /// Changes one sysfs attribute of a plugged device; the bytes are written as they are.
    void setAttribute(unsigned uDevNum, const std::string& strName, const std::string& strValue);
    /// ioctls the device's node has received.
    unsigned ioctlCount(unsigned uDevNum) const;

    struct tPlug;

private:
    DiscoveryTestbed();

    UMockdevTestbed* m_pTestbed = nullptr;
    mutable std::mutex m_mtx;
    unsigned m_uNextDevNum = 2;
    unsigned m_uNextHIDRaw = 0;
    std::map<unsigned, std::unique_ptr<tPlug>> m_mapPlugs;
};

/// Runs the thread's default main context until the predicate holds; gives up after 10 s so
/// that a missing event fails the test instead of hanging it (a guard, not a timing check).
bool runMainContextUntil(const std::function<bool()>& predicate);

/// The device number (libusb address) behind a reported service; 0 for an unknown service.
unsigned addressOf(std::uint32_t uService);

/// The device and configuration descriptors of a device with one vendor interface.
std::vector<std::uint8_t> descriptorsFor(const tDeviceSpec& spec);

} // namespace Vel::VHL2::Test
