// usbfs on umockdev: device nodes, URB submission and reaping, and plug/unplug uevents.
#include "SimulatedBus.h"

#include <umockdev.h>

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace Vel::Q7R3Sim
{

namespace
{
// Plays the kernel's usbfs towards a host program, using umockdev for the device node and sysfs
// entry. Submitted control URBs go straight to the controller, and the outcome waits in a per-file
// queue until the host reaps it. Unplugging cuts the link to the controller but leaves the handler
// answering. One mutex guards the plugs and queues and stays held during calls into the
// controller, so the controller must not call plug, unplug or deviceAddress on that same thread
// while it answers.
constexpr const char* kSysPath = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1";
constexpr std::size_t kSetupSize = 8;

/// One submitted URB kept until it is reaped; holds a reference on its resolved data.
struct tUrb
{
    // Copying a tUrb copies this pointer without taking another reference. An entry moved between
    // queues must therefore leave its old queue without an unref, or the data would be released
    // twice.
    UMockdevIoctlData* pData = nullptr;
    // 0 or a negative errno value, the form usbdevfs_urb::status uses.
    int iStatus = 0;
    int iActualLength = 0;
};

/// The URBs of one open file of a node (one umockdev client connection).
struct tFile
{
    std::deque<tUrb> collPending;   ///< not answered yet
    std::deque<tUrb> collCompleted; ///< ready to be reaped
    std::deque<tUrb> collDiscarded; ///< cancelled by the host, reaped with -ENOENT
};
} // namespace

/// One stay of a controller on the bus: its node, its ioctl handler and the URBs of its
/// open files.
struct SimulatedBus::tPlug
{
    SimulatedBus::tImpl* pBus = nullptr;
    Controller* pController = nullptr; ///< null once unplugged
    // Handed to the controller with each call made through this plug, and the key by which unplug
    // finds the stay to end.
    unsigned uSession = 0;
    unsigned uDevNum = 0;
    std::string strNode;
    UMockdevIoctlBase* pHandler = nullptr;
    /// By client: like usbfs, a URB goes back only through the file it was submitted
    /// through, since its address means something only to the process that submitted it.
    std::map<UMockdevIoctlClient*, tFile> mapFiles;
};

struct SimulatedBus::tImpl
{
    UMockdevTestbed* pTestbed = nullptr;
    std::mutex mtx;
    // Only counts up, so a replugged controller gets a new address and node. On a real bus, number
    // 1 belongs to the root hub.
    unsigned uNextDevNum = 2;
    /// Every plug ever made, by device number; handlers stay attached so that a host still
    /// holding an old node gets ENODEV rather than a vanished socket.
    std::map<unsigned, std::unique_ptr<tPlug>> mapPlugs;

    gboolean handleIoctl(tPlug& plug, UMockdevIoctlClient* pClient);
    void submitUrb(tPlug& plug, UMockdevIoctlClient* pClient, UMockdevIoctlData* pArg);
    void closeFile(tPlug& plug, UMockdevIoctlClient* pClient);
};

namespace
{
// The return value tells umockdev whether the request was handled here; handleIoctl returns FALSE
// when it cannot resolve the memory behind an argument.
gboolean onHandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* pClient, gpointer pUserData)
{
    auto* pPlug = static_cast<SimulatedBus::tPlug*>(pUserData);
    return pPlug->pBus->handleIoctl(*pPlug, pClient);
}

void onClientVanished(UMockdevIoctlBase*, UMockdevIoctlClient* pClient, gpointer pUserData)
{
    auto* pPlug = static_cast<SimulatedBus::tPlug*>(pUserData);
    pPlug->pBus->closeFile(*pPlug, pClient);
}

// tUrb has no destructor, so each reference must be dropped by hand before the entries go.
void releaseUrbs(std::deque<tUrb>& coll)
{
    for (tUrb& urb : coll)
        umockdev_ioctl_data_unref(urb.pData);
    coll.clear();
}

void releaseUrbs(tFile& file)
{
    releaseUrbs(file.collPending);
    releaseUrbs(file.collCompleted);
    releaseUrbs(file.collDiscarded);
}

std::string hex(const std::vector<std::uint8_t>& coll)
{
    std::string str;
    // Two hex digits and the terminating null.
    char sz[3];
    for (std::uint8_t u : coll)
    {
        std::snprintf(sz, sizeof sz, "%02x", u);
        str += sz;
    }
    return str;
}
} // namespace

SimulatedBus::SimulatedBus()
    : m_pImpl(std::make_unique<tImpl>())
{
    m_pImpl->pTestbed = umockdev_testbed_new();
    if (!m_pImpl->pTestbed)
        throw std::runtime_error("cannot create the umockdev testbed");
}

SimulatedBus::~SimulatedBus()
{
    {
        std::lock_guard lock(m_pImpl->mtx);
        for (auto& [uDevNum, pPlug] : m_pImpl->mapPlugs)
        {
            umockdev_testbed_detach_ioctl(m_pImpl->pTestbed, pPlug->strNode.c_str(), nullptr);
            g_object_unref(pPlug->pHandler);
            for (auto& [pClient, file] : pPlug->mapFiles)
                releaseUrbs(file);
        }
        m_pImpl->mapPlugs.clear();
    }
    // Released last because detaching the handlers above still needs the testbed.
    g_object_unref(m_pImpl->pTestbed);
}

SimulatedBus& SimulatedBus::shared()
{
    // Allocated with new so that no destructor runs at process exit, when other static objects or
    // threads may still use the bus. Initialisation of the local static is thread-safe.
    static SimulatedBus* s_pBus = new SimulatedBus();
    return *s_pBus;
}

bool SimulatedBus::isPreloadActive()
{
    // Loaded already means preloaded: nothing else in this process loads it.
    void* pLibrary = dlopen("libumockdev-preload.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!pLibrary)
        return false;
    // A successful dlopen with RTLD_NOLOAD still raises the library's reference count, so it is
    // dropped again here.
    dlclose(pLibrary);
    return true;
}

UMockdevTestbed* SimulatedBus::testbed() const
{
    return m_pImpl->pTestbed;
}

std::string SimulatedBus::rootDir() const
{
    gchar* pszRoot = umockdev_testbed_get_root_dir(m_pImpl->pTestbed);
    std::string str(pszRoot);
    // The string belongs to the caller and comes from GLib's allocator, hence g_free.
    g_free(pszRoot);
    return str;
}

unsigned SimulatedBus::deviceAddress(const Controller& controller) const
{
    std::lock_guard lock(m_pImpl->mtx);
    // Past stays have a null pController and cannot match, so a controller that has been replugged
    // is found under its current number.
    for (const auto& [uDevNum, pPlug] : m_pImpl->mapPlugs)
        if (pPlug->pController == &controller)
            return uDevNum;
    return 0;
}

// Attaches the handler, adds the device and records the plug only when both have succeeded.
// collDescriptors must begin with the device descriptor, since its bytes 8 to 13 supply the IDs
// and the release. Failure is reported as std::runtime_error with umockdev's message.
void SimulatedBus::plug(Controller& controller, unsigned uSession,
                        const std::vector<std::uint8_t>& collDescriptors)
{
    std::lock_guard lock(m_pImpl->mtx);
    auto pPlug = std::make_unique<tPlug>();
    pPlug->pBus = m_pImpl.get();
    pPlug->pController = &controller;
    pPlug->uSession = uSession;
    pPlug->uDevNum = m_pImpl->uNextDevNum++;
    char szNode[64];
    // Three digits with leading zeros, as usbfs names its nodes: the first plug becomes
    // /dev/bus/usb/001/002.
    std::snprintf(szNode, sizeof szNode, "/dev/bus/usb/001/%03u", pPlug->uDevNum);
    pPlug->strNode = szNode;

    // The handler must be in place before the device appears.
    pPlug->pHandler = umockdev_ioctl_base_new();
    // The raw pointer remains valid after the unique_ptr moves into mapPlugs, because the tPlug
    // object itself keeps its address.
    g_signal_connect_after(pPlug->pHandler, "handle-ioctl", G_CALLBACK(onHandleIoctl), pPlug.get());
    g_signal_connect(pPlug->pHandler, "client-vanished", G_CALLBACK(onClientVanished), pPlug.get());
    GError* pError = nullptr;
    if (!umockdev_testbed_attach_ioctl(m_pImpl->pTestbed, szNode, pPlug->pHandler, &pError))
    {
        const std::string strMessage = pError ? pError->message : "unknown error";
        g_clear_error(&pError);
        g_object_unref(pPlug->pHandler);
        throw std::runtime_error("cannot attach the usbfs handler: " + strMessage);
    }

    // Little-endian fields: the bytes 34 12 give 0x1234.
    const std::uint16_t uVendor = collDescriptors[8] | (collDescriptors[9] << 8);
    const std::uint16_t uProduct = collDescriptors[10] | (collDescriptors[11] << 8);
    const std::uint16_t uRelease = collDescriptors[12] | (collDescriptors[13] << 8);
    char szDevice[1024];
    // In umockdev's format P is the device path, N the node, E a udev property, A a text attribute
    // and H a hex one. kSysPath + 4 drops "/sys", which P paths leave out. The doubled backslash
    // puts a literal \n into the description, read as the attribute's trailing newline. PRODUCT
    // uses unpadded hex, so 0x0123 appears there as 123 but in idVendor as 0123.
    std::snprintf(szDevice, sizeof szDevice,
                  "P: %s\n"
                  "N: bus/usb/001/%03u\n"
                  "E: SUBSYSTEM=usb\n"
                  "E: DEVTYPE=usb_device\n"
                  "E: DEVNAME=%s\n"
                  "E: BUSNUM=001\n"
                  "E: DEVNUM=%03u\n"
                  "E: PRODUCT=%x/%x/%x\n"
                  "A: busnum=1\\n\n"
                  "A: devnum=%u\\n\n"
                  "A: bConfigurationValue=1\\n\n"
                  "A: speed=480\\n\n"
                  "A: idVendor=%04x\\n\n"
                  "A: idProduct=%04x\\n\n",
                  kSysPath + 4, pPlug->uDevNum, szNode, pPlug->uDevNum, uVendor, uProduct, uRelease,
                  pPlug->uDevNum, uVendor, uProduct);
    // The descriptors are appended outside the fixed buffer because their hex form takes two
    // characters per byte and has no fixed length.
    const std::string strDevice =
        std::string(szDevice) + "H: descriptors=" + hex(collDescriptors) + "\n";
    if (!umockdev_testbed_add_from_string(m_pImpl->pTestbed, strDevice.c_str(), &pError))
    {
        const std::string strMessage = pError ? pError->message : "unknown error";
        g_clear_error(&pError);
        throw std::runtime_error("cannot add the simulated device: " + strMessage);
    }
    // A host may open the node as soon as it appears, but handleIoctl needs the mutex held here,
    // so its first request waits until the plug is registered.
    m_pImpl->mapPlugs.emplace(pPlug->uDevNum, std::move(pPlug));
}

void SimulatedBus::unplug(unsigned uSession)
{
    std::lock_guard lock(m_pImpl->mtx);
    for (auto& [uDevNum, pPlug] : m_pImpl->mapPlugs)
    {
        // Ended stays are skipped, so unplugging a session a second time, or one that was never
        // plugged, does nothing.
        if (!pPlug->pController || pPlug->uSession != uSession)
            continue;
        // From here on, requests through this node see no device, and deviceAddress no longer
        // finds the controller here.
        pPlug->pController = nullptr;
        // What the device never answered ends as the kernel ends it on a disconnect.
        for (auto& [pClient, file] : pPlug->mapFiles)
        {
            for (tUrb& urb : file.collPending)
            {
                urb.iStatus = -ESHUTDOWN;
                file.collCompleted.push_back(urb);
            }
            // The references moved to collCompleted with the entries, so nothing is released here.
            // The host can still reap these URBs after the removal.
            file.collPending.clear();
        }
        // The event is sent while the device still exists in the testbed; removing the entry first
        // would leave nothing to send it for.
        umockdev_testbed_uevent(m_pImpl->pTestbed, kSysPath, "remove");
        umockdev_testbed_remove_device(m_pImpl->pTestbed, kSysPath);
        return;
    }
}

// Serialises the requests of all nodes through the bus mutex. A request is completed with the
// ioctl's return value and an errno, so -1 with ENODEV is what the host sees as a failed call on a
// missing device.
gboolean SimulatedBus::tImpl::handleIoctl(tPlug& plug, UMockdevIoctlClient* pClient)
{
    std::lock_guard lock(mtx);
    const unsigned long uRequest = umockdev_ioctl_client_get_request(pClient);
    UMockdevIoctlData* pArg = umockdev_ioctl_client_get_arg(pClient);
    const bool bPresent = plug.pController != nullptr;

    switch (uRequest)
    {
    case USBDEVFS_GET_CAPABILITIES:
    {
        // Resolving reaches the memory the ioctl argument points to and returns a reference that
        // must be dropped after use. The reap-after-disconnect capability set below matches
        // unplug, which leaves finished URBs in their queues for the host to collect.
        UMockdevIoctlData* pData = umockdev_ioctl_data_resolve(pArg, 0, sizeof(guint32), nullptr);
        if (!pData)
            return FALSE;
        *reinterpret_cast<guint32*>(pData->data) =
            USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM |
            USBDEVFS_CAP_REAP_AFTER_DISCONNECT | USBDEVFS_CAP_ZERO_PACKET;
        umockdev_ioctl_data_unref(pData);
        umockdev_ioctl_client_complete(pClient, 0, 0);
        return TRUE;
    }
    case USBDEVFS_CLAIMINTERFACE:
    case USBDEVFS_RELEASEINTERFACE:
    case USBDEVFS_DISCONNECT_CLAIM:
    case USBDEVFS_SETCONFIGURATION:
    case USBDEVFS_CLEAR_HALT:
    case USBDEVFS_RESETEP:
        // These succeed without involving the controller, so it is not told about them; only the
        // presence of the device matters.
        if (bPresent)
            umockdev_ioctl_client_complete(pClient, 0, 0);
        else
            umockdev_ioctl_client_complete(pClient, -1, ENODEV);
        return TRUE;
    case USBDEVFS_GETDRIVER:
    case USBDEVFS_IOCTL:
        // No kernel driver is bound to any interface.
        umockdev_ioctl_client_complete(pClient, -1, bPresent ? ENODATA : ENODEV);
        return TRUE;
    case USBDEVFS_GET_SPEED:
        // 3 is the kernel's USB_SPEED_HIGH, in agreement with the speed=480 attribute that plug
        // writes.
        umockdev_ioctl_client_complete(pClient, bPresent ? 3 : -1, bPresent ? 0 : ENODEV);
        return TRUE;
    case USBDEVFS_CONNECTINFO:
    {
        UMockdevIoctlData* pData =
            umockdev_ioctl_data_resolve(pArg, 0, sizeof(usbdevfs_connectinfo), nullptr);
        if (!pData)
            return FALSE;
        auto* pInfo = reinterpret_cast<usbdevfs_connectinfo*>(pData->data);
        pInfo->devnum = plug.uDevNum;
        pInfo->slow = 0;
        umockdev_ioctl_data_unref(pData);
        umockdev_ioctl_client_complete(pClient, 0, 0);
        return TRUE;
    }
    case USBDEVFS_SETINTERFACE:
    {
        if (!bPresent)
        {
            umockdev_ioctl_client_complete(pClient, -1, ENODEV);
            return TRUE;
        }
        UMockdevIoctlData* pData =
            umockdev_ioctl_data_resolve(pArg, 0, sizeof(usbdevfs_setinterface), nullptr);
        if (!pData)
            return FALSE;
        const auto* pSet = reinterpret_cast<const usbdevfs_setinterface*>(pData->data);
        // This ioctl is synchronous, so the outcome returns as errno rather than through a URB:
        // ENODEV if the controller left the bus, EPIPE for any other result that is not eOK.
        const tAnswer answer = plug.pController->setInterface(
            plug.uSession, static_cast<std::uint16_t>(pSet->interface),
            static_cast<std::uint16_t>(pSet->altsetting));
        umockdev_ioctl_data_unref(pData);
        if (answer.eResult == eRequestResult::eOK)
            umockdev_ioctl_client_complete(pClient, 0, 0);
        else
            umockdev_ioctl_client_complete(
                pClient, -1, answer.eResult == eRequestResult::eGone ? ENODEV : EPIPE);
        return TRUE;
    }
    case USBDEVFS_RESET:
        if (!bPresent)
        {
            umockdev_ioctl_client_complete(pClient, -1, ENODEV);
            return TRUE;
        }
        // What the reset does to the device is up to the controller; the ioctl itself reports
        // success.
        plug.pController->usbReset(plug.uSession);
        umockdev_ioctl_client_complete(pClient, 0, 0);
        return TRUE;
    case USBDEVFS_SUBMITURB:
        submitUrb(plug, pClient, pArg);
        return TRUE;
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY:
    {
        // Only URBs submitted through this same file are considered, cancelled ones before
        // completed ones. With nothing to hand out, the host gets EAGAIN while the device is
        // present and ENODEV after it has gone, so queued results are still delivered before the
        // disconnect shows.
        const auto itFile = plug.mapFiles.find(pClient);
        tFile* pFile = itFile == plug.mapFiles.end() ? nullptr : &itFile->second;
        std::deque<tUrb>* pQueue = !pFile                          ? nullptr
                                   : !pFile->collDiscarded.empty() ? &pFile->collDiscarded
                                   : !pFile->collCompleted.empty() ? &pFile->collCompleted
                                                                   : nullptr;
        if (!pQueue)
        {
            umockdev_ioctl_client_complete(pClient, -1, bPresent ? EAGAIN : ENODEV);
            return TRUE;
        }
        tUrb urb = pQueue->front();
        pQueue->pop_front();
        auto* pUrb = reinterpret_cast<usbdevfs_urb*>(urb.pData->data);
        // pQueue is set only when pFile is, so the dereference is covered by the check above.
        const bool bDiscarded = pQueue == &pFile->collDiscarded;
        // The outcome is stored in the URB itself, because the host looks at status and
        // actual_length there after reaping.
        pUrb->status = bDiscarded ? -ENOENT : urb.iStatus;
        pUrb->actual_length = bDiscarded ? 0 : urb.iActualLength;
        UMockdevIoctlData* pPointer =
            umockdev_ioctl_data_resolve(pArg, 0, sizeof(gpointer), nullptr);
        if (!pPointer)
        {
            umockdev_ioctl_data_unref(urb.pData);
            return FALSE;
        }
        // The host must get back the address of the URB it submitted, so the result pointer is
        // linked to that URB's data. The entry has already left its queue, so its reference is
        // dropped afterwards.
        umockdev_ioctl_data_set_ptr(pPointer, 0, urb.pData);
        umockdev_ioctl_data_unref(pPointer);
        umockdev_ioctl_data_unref(urb.pData);
        umockdev_ioctl_client_complete(pClient, 0, 0);
        return TRUE;
    }
    case USBDEVFS_DISCARDURB:
    {
        // For this request the argument is the URB's address itself, not a pointer to a structure,
        // so the value is compared with client_addr without resolving anything.
        const gulong uAddress = *reinterpret_cast<const gulong*>(pArg->data);
        const auto itFile = plug.mapFiles.find(pClient);
        if (itFile != plug.mapFiles.end())
        {
            tFile& file = itFile->second;
            // Only unanswered URBs can be cancelled. One that has already completed gets EINVAL
            // and is still reaped with its real result.
            for (auto it = file.collPending.begin(); it != file.collPending.end(); ++it)
            {
                if (it->pData->client_addr == uAddress)
                {
                    // The entry moves with its reference and is reaped later with -ENOENT.
                    // Returning right after the erase avoids using the invalidated iterator.
                    file.collDiscarded.push_back(*it);
                    file.collPending.erase(it);
                    umockdev_ioctl_client_complete(pClient, 0, 0);
                    return TRUE;
                }
            }
        }
        umockdev_ioctl_client_complete(pClient, -1, EINVAL);
        return TRUE;
    }
    default:
        // ENOTTY is the usual errno for an ioctl the device does not know.
        umockdev_ioctl_client_complete(pClient, -1, ENOTTY);
        return TRUE;
    }
}

// Completes the client itself on every path. An error from the ioctl means the URB was not
// accepted; once the controller has been asked, submission succeeds even for a stall, and the
// failure appears in the URB's status on reaping.
void SimulatedBus::tImpl::submitUrb(tPlug& plug, UMockdevIoctlClient* pClient,
                                    UMockdevIoctlData* pArg)
{
    if (!plug.pController)
    {
        umockdev_ioctl_client_complete(pClient, -1, ENODEV);
        return;
    }
    UMockdevIoctlData* pUrbData =
        umockdev_ioctl_data_resolve(pArg, 0, sizeof(usbdevfs_urb), nullptr);
    if (!pUrbData)
    {
        umockdev_ioctl_client_complete(pClient, -1, EFAULT);
        return;
    }
    // The endpoint test below masks out the direction bit, so 0x00 and 0x80 both pass. The buffer
    // must have room for at least the 8-byte setup packet.
    auto* pUrb = reinterpret_cast<usbdevfs_urb*>(pUrbData->data);
    // Only the default control pipe exists.
    if (pUrb->type != USBDEVFS_URB_TYPE_CONTROL || (pUrb->endpoint & 0x7F) != 0 ||
        pUrb->buffer_length < static_cast<int>(kSetupSize))
    {
        umockdev_ioctl_data_unref(pUrbData);
        umockdev_ioctl_client_complete(pClient, -1,
                                       pUrb->type == USBDEVFS_URB_TYPE_CONTROL ? EINVAL : ENOENT);
        return;
    }
    // The buffer pointer is a field inside the URB, so it is resolved relative to pUrbData. In a
    // control URB this one buffer holds the setup packet followed by the data stage.
    UMockdevIoctlData* pBuffer = umockdev_ioctl_data_resolve(
        pUrbData, G_STRUCT_OFFSET(usbdevfs_urb, buffer), pUrb->buffer_length, nullptr);
    if (!pBuffer)
    {
        umockdev_ioctl_data_unref(pUrbData);
        umockdev_ioctl_client_complete(pClient, -1, EFAULT);
        return;
    }
    std::uint8_t* pBytes = pBuffer->data;
    // Decoded byte by byte because the packet is little-endian: 80 06 00 01 00 00 12 00 is a
    // GET_DESCRIPTOR with wValue 0x0100 and wLength 18.
    tSetupPacket setup;
    setup.bmRequestType = pBytes[0];
    setup.bRequest = pBytes[1];
    setup.wValue = static_cast<std::uint16_t>(pBytes[2] | (pBytes[3] << 8));
    setup.wIndex = static_cast<std::uint16_t>(pBytes[4] | (pBytes[5] << 8));
    setup.wLength = static_cast<std::uint16_t>(pBytes[6] | (pBytes[7] << 8));
    // wLength comes from the host, and the controller receives only a pointer to the data area, so
    // the buffer must really hold that much: a wLength of 64 needs a buffer_length of at least 72.
    if (kSetupSize + setup.wLength > static_cast<std::size_t>(pUrb->buffer_length))
    {
        umockdev_ioctl_data_unref(pBuffer);
        umockdev_ioctl_data_unref(pUrbData);
        umockdev_ioctl_client_complete(pClient, -1, EINVAL);
        return;
    }

    const tAnswer answer =
        plug.pController->controlRequest(plug.uSession, setup, pBytes + kSetupSize);
    umockdev_ioctl_data_unref(pBuffer);

    // The entry for a file is created by its first accepted URB. Reaping and discarding use find
    // instead, so they do not create empty entries.
    tFile& file = plug.mapFiles[pClient];
    // Takes over the reference on pUrbData, which is why it is not dropped here as on the error
    // paths.
    tUrb urb{pUrbData, 0, 0};
    switch (answer.eResult)
    {
    case eRequestResult::eOK:
        // For a control URB this counts the data stage only, without the 8 setup bytes.
        urb.iActualLength = static_cast<int>(answer.uLength);
        file.collCompleted.push_back(urb);
        break;
    case eRequestResult::eStall:
        urb.iStatus = -EPIPE;
        file.collCompleted.push_back(urb);
        break;
    case eRequestResult::eNoAnswer:
        // Nothing becomes reapable yet. The URB waits until the host discards it, the controller
        // is unplugged or the file is closed.
        file.collPending.push_back(urb);
        break;
    case eRequestResult::eGone:
        urb.iStatus = -ESHUTDOWN;
        file.collCompleted.push_back(urb);
        break;
    }
    umockdev_ioctl_client_complete(pClient, 0, 0);
}

void SimulatedBus::tImpl::closeFile(tPlug& plug, UMockdevIoctlClient* pClient)
{
    // A closed file's URBs die with it, as usbfs ends them on release; no other file sees them.
    std::lock_guard lock(mtx);
    const auto it = plug.mapFiles.find(pClient);
    // A client that never had a URB accepted has no entry, so there is nothing to release.
    if (it == plug.mapFiles.end())
        return;
    releaseUrbs(it->second);
    plug.mapFiles.erase(it);
}

} // namespace Vel::Q7R3Sim
