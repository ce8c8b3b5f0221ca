// The discovery tests' umockdev testbed: sysfs entries, device nodes and uevents.
#include "DiscoveryTestbed.h"

#include "SimulatedBus.h"
#include "usb-devices/linux/USBServiceTable.h"

#include <libusb.h>
#include <umockdev.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace Vel::VHL2::Test
{

namespace
{

// Parent of the paths plug() makes. It begins with "/sys", four characters that the "P:" lines
// must not carry, so plug() and addHIDRaw() skip them.
constexpr const char* kBusPath = "/sys/devices/pci0000:00/0000:00:14.0/usb2";

// Joins two lowercase digits per byte without separators, as the "H:" line needs: {18, 1, 0} gives
// "120100". The buffer holds two digits and the terminator.
std::string hex(const std::vector<std::uint8_t>& coll)
{
    std::string str;
    char sz[3];
    for (const std::uint8_t u : coll)
    {
        std::snprintf(sz, sizeof sz, "%02x", u);
        str += sz;
    }
    return str;
}

// Never returns. The message is copied before the error is freed; a null pError is accepted and
// gives "unknown error".
void throwOn(GError* pError, const char* pszWhat)
{
    const std::string strMessage = pError ? pError->message : "unknown error";
    g_clear_error(&pError);
    throw std::runtime_error(std::string(pszWhat) + ": " + strMessage);
}

} // namespace

// Record of one plugged device. It stays in m_mapPlugs after unplug() with bPlugged false, so the
// handler's pointer to it stays good and its count can still be read. The testbed's mutex guards
// uIoctls.
struct DiscoveryTestbed::tPlug
{
    std::string strSysPath;
    std::string strNode;
    UMockdevIoctlBase* pHandler = nullptr;
    unsigned uIoctls = 0;
    std::vector<std::string> collChildren;
    bool bPlugged = true;
};

namespace
{

// Borrowed pointers to the testbed's mutex and to one record. The signal connection owns this
// struct and deletes it when the closure goes.
struct tHandlerData
{
    std::mutex* pMutex;
    DiscoveryTestbed::tPlug* pPlug;
};

// Counts under the lock, then answers -1 with ENOTTY after releasing it, so the mutex is not held
// during the reply. TRUE tells umockdev that the ioctl has been handled.
gboolean onHandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* pClient, gpointer pUserData)
{
    auto* pData = static_cast<tHandlerData*>(pUserData);
    {
        std::lock_guard<std::mutex> lock(*pData->pMutex);
        ++pData->pPlug->uIoctls;
    }
    umockdev_ioctl_client_complete(pClient, -1, ENOTTY);
    return TRUE;
}

} // namespace

// The predicate is tested before each blocking iteration and once more for the result, so it must
// bear repeated calls. The guard timer also wakes the loop when no other event arrives.
bool runMainContextUntil(const std::function<bool()>& predicate)
{
    bool bExpired = false;
    const guint uGuard = g_timeout_add_seconds(
        10, [](gpointer p) -> gboolean { return *static_cast<bool*>(p) = true, FALSE; }, &bExpired);
    while (!predicate() && !bExpired)
        g_main_context_iteration(nullptr, TRUE);
    // An expired timer has already removed itself by returning FALSE. A live one must go now,
    // because it points at the local bExpired.
    if (!bExpired)
        g_source_remove(uGuard);
    return predicate();
}

// The reference from copyDevice() is released here, so the address is read first.
unsigned addressOf(std::uint32_t uService)
{
    libusb_device* pDevice = DETAIL::USBServiceTable::copyDevice(uService);
    if (!pDevice)
        return 0;
    const unsigned uAddress = libusb_get_device_address(pDevice);
    libusb_unref_device(pDevice);
    return uAddress;
}

tDeviceSpec withIds(std::uint16_t uVendorID, std::uint16_t uProductID)
{
    tDeviceSpec spec;
    spec.uVendorID = uVendorID;
    spec.uProductID = uProductID;
    return spec;
}

tDeviceSpec withSerial(std::string strSerialNumber)
{
    tDeviceSpec spec;
    spec.strSerialNumber = std::move(strSerialNumber);
    return spec;
}

// Two-byte values go in low byte first: vendor 0x2E4A becomes 0x4A, 0x2E. strVendorAttribute has
// no effect here.
std::vector<std::uint8_t> descriptorsFor(const tDeviceSpec& spec)
{
    auto lo = [](std::uint16_t u) { return static_cast<std::uint8_t>(u & 0xFF); };
    auto hi = [](std::uint16_t u) { return static_cast<std::uint8_t>(u >> 8); };
    return {// device descriptor
            18, 1, 0x00, 0x02, 0, 0, 0, 64, lo(spec.uVendorID), hi(spec.uVendorID),
            lo(spec.uProductID), hi(spec.uProductID), lo(spec.uRelease), hi(spec.uRelease), 1, 2, 3,
            1,
            // configuration with one vendor interface without endpoints
            9, 2, 18, 0, 1, 1, 0, 0x80, 50, 9, 4, 0, 0, 0, 0xFF, 0, 0, 0};
}

DiscoveryTestbed::DiscoveryTestbed()
    : m_pTestbed(Vel::Q7R3Sim::SimulatedBus::shared().testbed())
{
}

// Allocated once and never deleted, so the mutex and the records outlive static destruction, when
// a handler could still use them.
DiscoveryTestbed& DiscoveryTestbed::shared()
{
    static DiscoveryTestbed* s_pTestbed = new DiscoveryTestbed();
    return *s_pTestbed;
}

bool DiscoveryTestbed::isPreloadActive()
{
    return Vel::Q7R3Sim::SimulatedBus::isPreloadActive();
}

unsigned DiscoveryTestbed::plug(const tDeviceSpec& spec)
{
    std::lock_guard<std::mutex> lock(m_mtx);
    auto pPlug = std::make_unique<tPlug>();
    // Numbers are not reused after an unplug, so a late ioctl on an old node cannot count for a
    // newer device. The first device gets 2: sysfs name "2-2", node "/dev/bus/usb/002/002".
    const unsigned uDevNum = m_uNextDevNum++;
    char sz[128];
    std::snprintf(sz, sizeof sz, "%s/2-%u", kBusPath, uDevNum);
    pPlug->strSysPath = sz;
    std::snprintf(sz, sizeof sz, "/dev/bus/usb/002/%03u", uDevNum);
    pPlug->strNode = sz;

    pPlug->pHandler = umockdev_ioctl_base_new();
    // The raw record pointer stays valid when the unique_ptr moves into the map below, since the
    // record itself does not move.
    auto* pData = new tHandlerData{&m_mtx, pPlug.get()};
    g_signal_connect_data(
        pPlug->pHandler, "handle-ioctl", G_CALLBACK(onHandleIoctl), pData,
        [](gpointer p, GClosure*) { delete static_cast<tHandlerData*>(p); }, G_CONNECT_AFTER);
    // Attached before the device is added, so that even the first opener's ioctls are counted.
    GError* pError = nullptr;
    if (!umockdev_testbed_attach_ioctl(m_pTestbed, pPlug->strNode.c_str(), pPlug->pHandler,
                                       &pError))
        throwOn(pError, "cannot attach the ioctl counter");

    char szVendor[8];
    std::snprintf(szVendor, sizeof szVendor, "%04x", spec.uVendorID);
    std::string strDevice = "P: " + pPlug->strSysPath.substr(4) + "\n";
    // "\\n" puts an escaped newline into the attribute value, while the real "\n" ends the line.
    // PRODUCT has no leading zeros but the attributes have four digits: release 0x0026 gives "26"
    // there and "0026" in bcdDevice.
    char szHead[512];
    std::snprintf(szHead, sizeof szHead,
                  "N: bus/usb/002/%03u\n"
                  "E: SUBSYSTEM=usb\n"
                  "E: DEVTYPE=usb_device\n"
                  "E: DEVNAME=%s\n"
                  "E: BUSNUM=002\n"
                  "E: DEVNUM=%03u\n"
                  "E: PRODUCT=%x/%x/%x\n"
                  "A: busnum=2\\n\n"
                  "A: devnum=%u\\n\n"
                  "A: bConfigurationValue=1\\n\n"
                  "A: speed=480\\n\n"
                  "A: idVendor=%s\\n\n"
                  "A: idProduct=%04x\\n\n"
                  "A: bcdDevice=%04x\\n\n",
                  uDevNum, pPlug->strNode.c_str(), uDevNum, spec.uVendorID, spec.uProductID,
                  spec.uRelease, uDevNum,
                  spec.strVendorAttribute.empty() ? szVendor : spec.strVendorAttribute.c_str(),
                  spec.uProductID, spec.uRelease);
    strDevice += szHead;
    if (!spec.strManufacturer.empty())
        strDevice += "A: manufacturer=" + spec.strManufacturer + "\\n\n";
    if (!spec.strProduct.empty())
        strDevice += "A: product=" + spec.strProduct + "\\n\n";
    if (!spec.strSerialNumber.empty())
        strDevice += "A: serial=" + spec.strSerialNumber + "\\n\n";
    strDevice += "H: descriptors=" + hex(descriptorsFor(spec)) + "\n";
    if (!umockdev_testbed_add_from_string(m_pTestbed, strDevice.c_str(), &pError))
        throwOn(pError, "cannot add the device");
    // Stored only once the device was added; a throw above leaves no entry, though the number is
    // used up.
    m_mapPlugs.emplace(uDevNum, std::move(pPlug));
    return uDevNum;
}

// Throws std::out_of_range for a number never plugged. hidraw numbers run across all devices: the
// first node, on interface 0 of device 2, ends in "2-2:1.0/0003:0000:0000.0001/hidraw/hidraw0".
void DiscoveryTestbed::addHIDRaw(unsigned uDevNum, unsigned uInterface)
{
    std::lock_guard<std::mutex> lock(m_mtx);
    tPlug& plug = *m_mapPlugs.at(uDevNum);
    const unsigned uHIDRaw = m_uNextHIDRaw++;
    char sz[512];
    std::snprintf(sz, sizeof sz, "%s/2-%u:1.%u/0003:0000:0000.%04X/hidraw/hidraw%u",
                  plug.strSysPath.c_str(), uDevNum, uInterface, uHIDRaw + 1, uHIDRaw);
    const std::string strSysPath = sz;
    std::snprintf(sz, sizeof sz,
                  "P: %s\n"
                  "N: hidraw%u\n"
                  "E: SUBSYSTEM=hidraw\n"
                  "E: DEVNAME=/dev/hidraw%u\n",
                  strSysPath.c_str() + 4, uHIDRaw, uHIDRaw);
    GError* pError = nullptr;
    if (!umockdev_testbed_add_from_string(m_pTestbed, sz, &pError))
        throwOn(pError, "cannot add the hidraw node");
    // Kept with its "/sys" prefix, the form in which unplug() passes it to the uevent call.
    plug.collChildren.push_back(strSysPath);
}

// Does nothing for an unknown or already unplugged number, so a repeated call sends no second
// "remove".
void DiscoveryTestbed::unplug(unsigned uDevNum)
{
    std::lock_guard<std::mutex> lock(m_mtx);
    auto it = m_mapPlugs.find(uDevNum);
    if (it == m_mapPlugs.end() || !it->second->bPlugged)
        return;
    tPlug& plug = *it->second;
    // Children are announced before their parent, and the sysfs entry is deleted only after the
    // events went out.
    for (const std::string& strChild : plug.collChildren)
        umockdev_testbed_uevent(m_pTestbed, strChild.c_str(), "remove");
    umockdev_testbed_uevent(m_pTestbed, plug.strSysPath.c_str(), "remove");
    umockdev_testbed_remove_device(m_pTestbed, plug.strSysPath.c_str());
    plug.bPlugged = false; // the counter stays attached for late openers
}

// unplug() takes the same non-recursive mutex, so the numbers are collected under the lock and the
// devices pulled after its release; calling it inside would deadlock.
void DiscoveryTestbed::unplugAll()
{
    std::vector<unsigned> collDevNums;
    {
        std::lock_guard<std::mutex> lock(m_mtx);
        for (const auto& [uDevNum, pPlug] : m_mapPlugs)
            if (pPlug->bPlugged)
                collDevNums.push_back(uDevNum);
    }
    for (const unsigned uDevNum : collDevNums)
        unplug(uDevNum);
}

// The length is passed along, so embedded zero bytes survive. No newline is added, unlike the
// values plug() writes; a caller who wants one includes it.
void DiscoveryTestbed::setAttribute(unsigned uDevNum, const std::string& strName,
                                    const std::string& strValue)
{
    std::lock_guard<std::mutex> lock(m_mtx);
    // As bytes: the value may be deliberately malformed text.
    umockdev_testbed_set_attribute_binary(
        m_pTestbed, m_mapPlugs.at(uDevNum)->strSysPath.c_str(), strName.c_str(),
        reinterpret_cast<guint8*>(const_cast<char*>(strValue.data())),
        static_cast<gint>(strValue.size()));
}

// Still answers after unplug(), because the record is kept; a number never plugged throws
// std::out_of_range.
unsigned DiscoveryTestbed::ioctlCount(unsigned uDevNum) const
{
    std::lock_guard<std::mutex> lock(m_mtx);
    return m_mapPlugs.at(uDevNum)->uIoctls;
}

} // namespace Vel::VHL2::Test
