// The DFU host: descriptor walk, single requests, re-enumeration, download and manifestation.
#include "usb-devices/DFUDevice.h"

#include "usb-devices/Logging.h"
#include "usb-devices/Sleep.h"
#include "usb-devices/USBDescriptor.h"
#include "usb-devices/USBDeviceDB.h"
#include "usb-devices/USBDeviceFactory.h"
#include "usb-devices/USBDeviceOSImpl.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <functional>
#include <mutex>

namespace Vel::VHL2
{

namespace
{

using namespace std::chrono_literals;
using Logging::eError;
using Logging::eWarning;

constexpr const char* kClassLabel = "DFUDevice";

// Host to device, class request, interface as recipient; the next constant is the same with the
// direction bit 0x80 set.
constexpr std::uint8_t kRequestTypeClassOut = 0x21;
constexpr std::uint8_t kRequestTypeClassIn = 0xA1;

constexpr std::uint8_t kDFU_DETACH = 0x00;
constexpr std::uint8_t kDFU_DNLOAD = 0x01;
constexpr std::uint8_t kDFU_GETSTATUS = 0x03;
constexpr std::uint8_t kDFU_GETSTATE = 0x05;
constexpr std::uint8_t kDFU_ABORT = 0x06;
// These two codes go out with the same class request type and interface index as the DFU requests,
// through sendDFURequest.
constexpr std::uint8_t kXMOS_DFU_RESETINTODFU = 0xF2;
constexpr std::uint8_t kXMOS_DFU_RESETFROMDFU = 0xF3;

constexpr std::uint8_t kDescriptorTypeInterface = 0x04;
constexpr std::uint8_t kDescriptorTypeDFUFunctional = 0x21;
constexpr std::uint8_t kInterfaceDescriptorSize = 9;
// Seven bytes reach the end of wTransferSize, at offsets 5 and 6. A longer functional descriptor
// passes too, its further bytes unread.
constexpr std::uint8_t kFunctionalDescriptorSize = 7;
constexpr std::uint8_t kClassApplicationSpecific = 0xFE;
constexpr std::uint8_t kSubClassDFU = 0x01;
constexpr std::uint8_t kProtocolRunTime = 1;
constexpr std::uint8_t kProtocolDFU = 2;

// Byte offsets of the fields the walk reads.
constexpr std::size_t kConfigurationTotalLength = 2;
constexpr std::size_t kInterfaceNumber = 2;
constexpr std::size_t kInterfaceClass = 5;
constexpr std::size_t kInterfaceSubClass = 6;
constexpr std::size_t kInterfaceProtocol = 7;
constexpr std::size_t kFunctionalAttributes = 2;
constexpr std::size_t kFunctionalDetachTimeOut = 3;
constexpr std::size_t kFunctionalTransferSize = 5;

// Largest wTransferSize that writeImage accepts, inclusive: 8191 passes, 8192 is refused.
constexpr std::uint16_t kMaxTransferSize = 8191;
// With a round's sleep of 1 s, a device that never returns costs 15 s of sleeping plus the scans,
// and 2.5 s more if the handle was open at the start.
constexpr unsigned kReconnectAttempts = 15;
constexpr auto kPauseBeforeReconnect = 2500ms;
constexpr auto kReconnectRound = 1s;
// An honest device is never busy this long with one block; a broken one must not keep the
// user waiting for ever.
constexpr std::chrono::milliseconds kBusyGiveUp = 1min;
// A busy answer counts at least this much towards kBusyGiveUp, so a device that reports
// bwPollTimeout 0 and stays busy is given up on too (one poll takes about a frame anyway).
constexpr auto kLeastBusyPoll = 1ms;
constexpr auto kManifestPauseTolerant = 1s;
constexpr auto kManifestPauseNotTolerant = 10s;

const std::uint8_t* bytesOf(const USB::DescriptorHeader* pHeader)
{
    // Reading through a byte pointer is allowed for any object and needs no alignment, so fields
    // can be picked by offset from the packed descriptors.
    return reinterpret_cast<const std::uint8_t*>(pHeader);
}

std::uint16_t readLittleEndian16(const std::uint8_t* pBytes)
{
    // USB sends the low byte first: the bytes 0x00 0x10 give 0x1000, that is 4096. Both bytes are
    // promoted to int before the shift, so the high byte is not lost.
    return static_cast<std::uint16_t>(pBytes[0] | (pBytes[1] << 8));
}

bool isDFUInterfaceCandidate(const USB::DescriptorHeader* pHeader)
{
    const std::uint8_t* pBytes = bytesOf(pHeader);
    // The length test must stay ahead of the class, subclass and protocol tests: it guarantees
    // that bytes 5 to 7 belong to this descriptor before they are read.
    return pHeader->bDescriptorType == kDescriptorTypeInterface &&
           pHeader->bLength >= kInterfaceDescriptorSize &&
           pBytes[kInterfaceClass] == kClassApplicationSpecific &&
           pBytes[kInterfaceSubClass] == kSubClassDFU && pBytes[kInterfaceProtocol] <= kProtocolDFU;
}

bool isDFUFunctional(const USB::DescriptorHeader* pHeader)
{
    return pHeader->bDescriptorType == kDescriptorTypeDFUFunctional &&
           pHeader->bLength >= kFunctionalDescriptorSize;
}

// The failure messages of the requests, each with the class label, the status and its text.
constexpr const char* kDetachFailed = "%s: DFU_DETACH failed with status 0x%x (%s)\n";
constexpr const char* kResetIntoDFUFailed =
    "%s: XMOS_DFU_RESETINTODFU failed with status 0x%x (%s)\n";
constexpr const char* kResetFromDFUFailed =
    "%s: XMOS_DFU_RESETFROMDFU failed with status 0x%x (%s)\n";
constexpr const char* kDnloadFailed = "%s: DFU_DNLOAD failed with status 0x%x (%s)\n";
constexpr const char* kGetStatusFailed = "%s: DFU_GETSTATUS failed with status 0x%x (%s)\n";
constexpr const char* kGetStateFailed = "%s: DFU_GETSTATE failed with status 0x%x (%s)\n";
constexpr const char* kAbortFailed = "%s: DFU_ABORT failed with status 0x%x (%s)\n";

} // namespace

bool DFUDevice::connect(const USBDeviceOSHandle& handle)
{
    // The mutex has to be recursive: postConnect runs under this lock and queryDFUInfo takes the
    // same mutex again on this thread.
    std::lock_guard<std::recursive_mutex> lock(m_pImpl->getMutex());
    m_bConnected = m_pImpl->connect(handle.uService);
    // When opening fails, the descriptor fields are not touched, so m_eMode alone does not tell
    // whether a device is open.
    if (!m_bConnected)
        return false;
    m_uHandle = handle.uService;
    m_pImpl->getDeviceInfo(m_deviceInfo);
    postConnect();
    // postConnect returns nothing, so the outcome of the descriptor walk is read from m_eMode.
    return m_bConnected && m_eMode != eModeNone;
}

void DFUDevice::postConnect()
{
    USBDevice::postConnect();
    // The result can be dropped because queryDFUInfo resets the mode first: each of its failures
    // leaves eModeNone, which connect tests.
    queryDFUInfo();
}

bool DFUDevice::queryDFUInfo()
{
    // Whatever this answers, nothing of the previous device's descriptors stays.
    m_eMode = eModeNone;
    m_uAttributes = 0;
    m_uDetachTimeOut = 0;
    m_uTransferSize = 0;

    const USB::DescriptorHeader* pConfiguration = nullptr;
    unsigned uRemaining = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_pImpl->getMutex());
        if (!m_pImpl->hasDeviceInterface())
            return false;
        if (m_pImpl->getConfigurationDescriptorPtr(0, pConfiguration) != kStatusSuccess)
            return false;
        // wTotalLength counts the configuration descriptor and everything that follows it, so it
        // is the byte budget with which the walk starts.
        uRemaining = readLittleEndian16(bytesOf(pConfiguration) + kConfigurationTotalLength);
    }

    const USB::DescriptorHeader* pHeader = pConfiguration;
    // Looks for an interface descriptor with its functional descriptor directly behind it. For
    // configuration, audio interface, DFU interface, functional descriptor, the first two are
    // stepped over one at a time and the third matches with the fourth as its follower.
    while (pHeader)
    {
        if (!isDFUInterfaceCandidate(pHeader))
        {
            pHeader = USB::Descriptor::getNext(pHeader, uRemaining);
            continue;
        }
        const USB::DescriptorHeader* pFollowing = USB::Descriptor::getNext(pHeader, uRemaining);
        if (pFollowing && isDFUFunctional(pFollowing))
        {
            const std::uint8_t* pInterface = bytesOf(pHeader);
            const std::uint8_t* pFunctional = bytesOf(pFollowing);
            // Written on a match alone. Every later request carries this number in wIndex, so it
            // must come from the same interface as the attributes below.
            m_uInterfaceNumber = pInterface[kInterfaceNumber];
            // Protocols above 2 were already refused by isDFUInterfaceCandidate, so the default
            // branch sees nothing but 0.
            switch (pInterface[kInterfaceProtocol])
            {
            case kProtocolRunTime:
                m_eMode = eModeRunTime;
                break;
            case kProtocolDFU:
                m_eMode = eModeDFU;
                break;
            default: // protocol 0: DFU mode only on interface 0
                m_eMode = m_uInterfaceNumber == 0 ? eModeDFU : eModeRunTime;
                break;
            }
            m_uAttributes = pFunctional[kFunctionalAttributes];
            m_uDetachTimeOut = readLittleEndian16(pFunctional + kFunctionalDetachTimeOut);
            m_uTransferSize = readLittleEndian16(pFunctional + kFunctionalTransferSize);
            // The first matching pair wins; further DFU interfaces or alternate settings are not
            // looked at.
            return true;
        }
        // Not followed by its functional descriptor: skip the follower unexamined.
        pHeader = USB::Descriptor::getNext(pFollowing, uRemaining);
    }
    // The descriptors were readable but hold no DFU interface. That counts as success here, and
    // m_eMode remains eModeNone.
    return true;
}

bool DFUDevice::sendDFURequest(const char* pszFailure, std::uint8_t bmRequestType,
                               std::uint8_t bRequest, std::uint16_t wValue, void* pData,
                               std::uint16_t wLength)
{
    Request request;
    request.bmRequestType = bmRequestType;
    request.bRequest = bRequest;
    request.wValue = wValue;
    // DFU requests are addressed to an interface, so the recipient is the interface number found
    // by queryDFUInfo.
    request.wIndex = m_uInterfaceNumber;
    request.wLength = wLength;
    request.pData = pData;
    const Status status = controlTransfer(request, kRequestTimeoutMs);
    // Bit 7 of bmRequestType is the direction: 0xA1 & 0x80 is 0x80, an IN request, while 0x21 &
    // 0x80 is 0.
    const bool bIn = (bmRequestType & 0x80) != 0;
    // A short IN reply would leave part of the caller's buffer unwritten, so it fails even though
    // the transfer itself succeeded. The log line then shows the success status.
    if (status == kStatusSuccess && (!bIn || request.uBytesTransferred == wLength))
        return true;
    VHL2_TRACE(eError, pszFailure, kClassLabel, status, statusAsString(status));
    return false;
}

bool DFUDevice::getStatus(DFU::GetStatus& status)
{
    // The reply is written straight over the structure, so the layout and size of DFU::GetStatus
    // must match the bytes on the wire.
    return sendDFURequest(kGetStatusFailed, kRequestTypeClassIn, kDFU_GETSTATUS, 0, &status,
                          sizeof status);
}

bool DFUDevice::sendDetach()
{
    return sendDFURequest(kDetachFailed, kRequestTypeClassOut, kDFU_DETACH, m_uDetachTimeOut,
                          nullptr, 0);
}

bool DFUDevice::sendDFUDetach()
{
    // Tests bit 3 of bmAttributes: 0x0D has it and gets DFU_DETACH, 0x05 does not and gets the
    // vendor request.
    if (m_uAttributes & kWillDetach)
        return sendDetach();
    return sendDFURequest(kResetIntoDFUFailed, kRequestTypeClassOut, kXMOS_DFU_RESETINTODFU, 0,
                          nullptr, 0);
}

bool DFUDevice::sendDFUAbort()
{
    return sendDFURequest(kAbortFailed, kRequestTypeClassOut, kDFU_ABORT, 0, nullptr, 0);
}

bool DFUDevice::returnToAPPMode()
{
    // The mode counts only while connected, since the fields can outlast the connection they were
    // read from.
    if (m_bConnected && m_eMode == eModeRunTime)
        return true;
    if (m_uAttributes & kWillDetach)
        return sendDetach();
    return sendDFURequest(kResetFromDFUFailed, kRequestTypeClassOut, kXMOS_DFU_RESETFROMDFU, 0,
                          nullptr, 0);
}

bool DFUDevice::reconnectInDFUMode()
{
    if (m_bConnected && m_eMode == eModeDFU)
        return true;

    // A copy, because connect refills m_deviceInfo during the scan while the callback below still
    // needs the serial number of the device being waited for.
    const USBDeviceInfo info = m_deviceInfo;
    const USBDeviceFilter* pFilter = USBDeviceDB::getDeviceFilter(info.uVendorID, info.uProductID,
                                                                  eUSBDeviceTypeDeviceInterface);
    // A product without an entry of its own is searched for with the general filter.
    if (!pFilter)
        pFilter = &USBDeviceDB::VelUSBDevices;

    if (m_bConnected)
    {
        disconnect();
        DETAIL::sleepFor(kPauseBeforeReconnect);
    }

    // The database entry is const and shared, so the product id is changed in a copy. For example
    // 0x4B65 becomes 0x4B60 with the low bits cleared, then 0x4B62.
    USBDeviceFilter filter = *pFilter;
    filter.uProductID = dfuModeProductId(info.uProductID);

    USBDeviceFactory factory;
    // The callback has no result to hand back; success shows in m_bConnected, which the loop reads
    // after each scan. It holds info by reference, so info must outlive the factory.
    factory.setCallbacks(
        [this, &info](const USBDeviceOSHandle& handle, const USBDeviceFilter& found)
        { reconnect(handle, found, *this, info.strSerialNumber); },
        nullptr);
    for (unsigned uAttempt = 0; uAttempt < kReconnectAttempts; ++uAttempt)
    {
        DETAIL::sleepFor(kReconnectRound);
        // Without a registry class name there is nothing to scan for, and the round consists of
        // its sleep.
        if (!filter.registryClassName.empty())
        {
            // Each round starts and ends its own scan, so a device that appeared since the last
            // round is looked for afresh.
            factory.initWithDeviceFilter(filter, false);
            factory.deInit();
        }
        if (m_bConnected)
            return true;
    }
    return false;
}

void reconnect(const USBDeviceOSHandle& handle, const USBDeviceFilter& filter, DFUDevice& device,
               const std::string& strSerialNumber)
{
    // One scan may report several devices; once one is connected the rest are ignored, which keeps
    // the open handle from being replaced.
    if (device.isConnected())
        return;
    // Without a serial number there is nothing to tell equal products apart, so the first one
    // found is taken.
    if (strSerialNumber.empty())
    {
        device.connect(handle);
        return;
    }
    USBDeviceInfo found;
    if (filter.getDeviceInfoForOSHandle(handle, found, true) &&
        found.strSerialNumber == strSerialNumber)
        device.connect(handle);
}

// A false result has several causes: a failed transfer, an error status from the device, the busy
// limit or an unexpected state. After a failed transfer status may still hold an earlier reply, so
// callers must go by the return value.
bool DFUDevice::writeDFUData(const DFUClient::Payload& payload, DFU::GetStatus& status)
{
    // The OUT data stage only reads the buffer.
    if (!sendDFURequest(kDnloadFailed, kRequestTypeClassOut, kDFU_DNLOAD, payload.uBlockNumber,
                        const_cast<std::uint8_t*>(payload.aData), payload.uLength))
        return false;
    std::chrono::milliseconds busy(0);
    for (;;)
    {
        if (!getStatus(status))
            return false;
        // An error status ends the block whatever bState says, so it is tested before the state.
        if (status.bStatus != DFU::OK)
            return false;
        if (status.bState != DFU::dfuDNBUSY)
            break;
        // bwPollTimeout is the least time before the next poll: polling earlier may find the
        // device unable to answer.
        const std::chrono::milliseconds wait(status.pollTimeout());
        // Summed before sleeping, so a wait that would pass the limit is never begun. With a poll
        // time of 100 ms, 600 busy answers make exactly 60,000 ms and are tolerated; the 601st
        // gives up. With 0 ms, each counts as 1 ms and the 60,001st does.
        busy += std::max<std::chrono::milliseconds>(wait, kLeastBusyPoll);
        if (busy > kBusyGiveUp)
        {
            status.bStatus = DFU::errUNKNOWN;
            return false;
        }
        if (wait.count() != 0)
            DETAIL::sleepFor(wait);
    }
    // Data blocks and the closing zero-length block share this list: dfuDNLOAD_IDLE means the
    // device waits for more, the manifest states that it has taken the end of the download.
    switch (status.bState)
    {
    case DFU::dfuDNLOAD_IDLE:
    case DFU::dfuMANIFEST_SYNC:
    case DFU::dfuMANIFEST:
    case DFU::dfuMANIFEST_WAIT_RESET:
        return true;
    default:
        return false;
    }
}

bool DFUDevice::writeImage(const std::uint8_t* pImage, unsigned uLength, DFU::GetStatus& status)
{
    // Clears what an earlier call left, so the caller does not read an old reply when this one
    // ends early.
    status = DFU::GetStatus();
    if (!pImage || uLength == 0)
    {
        status.bStatus = DFU::errTARGET;
        return false;
    }
    if (m_eMode != eModeDFU)
    {
        status.bStatus = DFU::errWRITE;
        return false;
    }
    const unsigned uTransferSize = m_uTransferSize;
    // Zero must be refused here because downloadBlocks divides by the block size derived from this
    // value.
    if (uTransferSize < 1 || uTransferSize > kMaxTransferSize)
    {
        status.bStatus = DFU::errUNKNOWN;
        VHL2_TRACE(eWarning, "%s: Unsupported wTransferSize (%d)\n", kClassLabel, uTransferSize);
        return false;
    }

    // Shared by the first two phases: downloadBlocks leaves the block counter in it and
    // endDownload sends the zero-length block under that number.
    DFUClient::Payload payload;
    if (!downloadBlocks(pImage, uLength, payload, status))
        return false;
    std::uint8_t uState = DFU::dfuERROR;
    if (!endDownload(payload, status, uState))
        return false;
    return followManifestation(uState, status);
}

bool DFUDevice::downloadBlocks(const std::uint8_t* pImage, unsigned uLength,
                               DFUClient::Payload& payload, DFU::GetStatus& status)
{
    // DFU lets a host send blocks shorter than wTransferSize; this platform carries at most
    // kMaxControlData bytes in one control transfer.
    const unsigned uBlockSize = std::min<unsigned>(m_uTransferSize, kMaxControlData);
    payload.uBlockNumber = 0;
    unsigned uOffset = 0;
    // With 1024-byte blocks, a 2500-byte image goes out as blocks 0 and 1, then 452 bytes as block
    // 2, and the zero-length block is numbered 2 as well. A 2048-byte image has no short block,
    // and its zero-length block is also 2.
    for (unsigned uFull = uLength / uBlockSize; uFull != 0; --uFull)
    {
        // The cast loses nothing: the block size is at most m_uTransferSize, itself a 16-bit
        // value.
        payload.uLength = static_cast<std::uint16_t>(uBlockSize);
        std::memcpy(payload.aData, pImage + uOffset, uBlockSize);
        if (!writeDFUData(payload, status))
            return false;
        uOffset += uBlockSize;
        ++payload.uBlockNumber; // 16 bits: wraps from 65535 to 0
    }
    // False when the image is a whole number of blocks; the zero-length block then follows the
    // last full one directly.
    if (uOffset < uLength)
    {
        // The short last block keeps the counter, so the zero-length block repeats its number.
        payload.uLength = static_cast<std::uint16_t>(uLength - uOffset);
        std::memcpy(payload.aData, pImage + uOffset, payload.uLength);
        if (!writeDFUData(payload, status))
            return false;
    }
    return true;
}

bool DFUDevice::endDownload(DFUClient::Payload& payload, DFU::GetStatus& status,
                            std::uint8_t& uState)
{
    // A DFU_DNLOAD without data tells the device that the image is complete. The block number
    // stays as downloadBlocks left it.
    payload.uLength = 0;
    // A tolerant device can still be asked for its status after this block. The other kind gets
    // the bare request without polling, so status keeps the reply to the last data block.
    if (isManifestationTolerant())
    {
        if (!writeDFUData(payload, status))
            return false;
        // A device may not answer at all while it manifests. This wait is no round of the
        // manifestation loop, so it does not count towards its bound.
        if (status.bState == DFU::dfuMANIFEST &&
            !waitBeforeNextRequest(std::chrono::milliseconds(status.pollTimeout())))
        {
            status.bStatus = DFU::errUNKNOWN;
            return false;
        }
    }
    else if (!sendDFURequest(kDnloadFailed, kRequestTypeClassOut, kDFU_DNLOAD, payload.uBlockNumber,
                             nullptr, 0))
    {
        status.bStatus = DFU::errUNKNOWN;
        return false;
    }

    // Preset because the result of the request below is not checked: if no state arrives, dfuERROR
    // sends followManifestation into its default branch, which ends with errUNKNOWN.
    uState = DFU::dfuERROR;
    sendDFURequest(kGetStateFailed, kRequestTypeClassIn, kDFU_GETSTATE, 0, &uState, 1);
    return true;
}

// A small state machine over uState. A tolerant device moves it through its DFU_GETSTATUS replies;
// otherwise a scan callback moves it when the device is back on the bus.
bool DFUDevice::followManifestation(std::uint8_t uState, DFU::GetStatus& status)
{
    // Time waited so far in the manifestation loop, for its give-up bound.
    std::chrono::milliseconds manifesting(0);
    USBDeviceFactory factory;
    // The callback changes this function's own uState by reference, so a scan made inside the loop
    // decides which case the next pass takes.
    factory.setCallbacks(
        [this, &uState](const USBDeviceOSHandle& handle, const USBDeviceFilter& filter)
        { onReattach(handle, filter, uState); },
        nullptr);
    if (status.bStatus != DFU::OK)
        return false;

    // Taken once, before the loop: a reattaching device goes through queryDFUInfo, which
    // overwrites m_uAttributes.
    const bool bTolerant = isManifestationTolerant();
    const std::chrono::milliseconds pause =
        bTolerant ? kManifestPauseTolerant : kManifestPauseNotTolerant;
    for (;;)
    {
        switch (uState)
        {
        case DFU::appIDLE:
        case DFU::dfuMANIFEST_WAIT_RESET:
            // uState may come from DFU_GETSTATE or onReattach rather than from a status reply, so
            // the caller's status is brought into line with it.
            status.bState = uState;
            status.bStatus = DFU::OK;
            return true;
        case DFU::dfuIDLE:
            // Manifestation is over, and one more DFU_GETSTATUS lets an error reported at the end
            // still fail the download.
            if (!getStatus(status))
                return false;
            return status.bStatus == DFU::OK;
        case DFU::dfuMANIFEST_SYNC:
            getStatus(status); // a failure leaves the last reply to decide
            if (status.bStatus != DFU::OK)
                return false;
            // Set whatever state the reply named, so at least one wait and a fresh DFU_GETSTATUS
            // follow before the result is decided.
            uState = DFU::dfuMANIFEST;
            break;
        case DFU::dfuMANIFEST:
            if (bTolerant)
            {
                // The pause, or longer when the device asked for more time while it manifests.
                std::chrono::milliseconds wait = pause;
                // The poll time counts only if the last reply was given in dfuMANIFEST. Then 3000
                // ms gives a 3 s wait, while 200 ms is raised to the 1 s pause.
                if (status.bState == DFU::dfuMANIFEST)
                    wait = std::max<std::chrono::milliseconds>(
                        wait, std::chrono::milliseconds(status.pollTimeout()));
                if (!waitWhileManifesting(wait, manifesting))
                {
                    status.bStatus = DFU::errUNKNOWN;
                    return false;
                }
                if (!getStatus(status))
                {
                    status.bStatus = DFU::errUNKNOWN;
                    return false;
                }
                if (status.bStatus != DFU::OK)
                    return false;
                // The device's own state steers the next pass: dfuMANIFEST waits again, dfuIDLE
                // finishes, and a state without a case ends in errUNKNOWN.
                uState = status.bState;
            }
            else
            {
                // Sleep, check, scan, then count. With m_uDetachTimeOut 15 the checks see 0, 10
                // and 20 s: two scans are made and the third round gives up, after 30 s of
                // sleeping.
                DETAIL::sleepFor(pause);
                // wDetachTimeOut taken as seconds here.
                if (manifesting > manifestationGiveUp())
                {
                    status.bStatus = DFU::errUNKNOWN;
                    return false;
                }
                // The new firmware should come up under the application id, so the filter is
                // looked up for that id and not for the DFU one.
                const USBDeviceFilter* pFilter = USBDeviceDB::getDeviceFilter(
                    appModeProductId(m_deviceInfo.uProductID), eUSBDeviceTypeDeviceInterface);
                if (pFilter && !pFilter->registryClassName.empty())
                {
                    // If the device is back, onReattach runs during this scan and sets uState to
                    // dfuMANIFEST_WAIT_RESET, and the next pass returns success.
                    factory.initWithDeviceFilter(*pFilter, false);
                    factory.deInit();
                }
                manifesting += pause;
            }
            break;
        default:
            status.bStatus = DFU::errUNKNOWN;
            return false;
        }
    }
}

// With m_uDetachTimeOut 5 the limit is the larger of 5 s and 10 s: 10,000 ms is still waited,
// 10,001 ms is refused at once. With 30 it is 30 s.
bool DFUDevice::waitBeforeNextRequest(std::chrono::milliseconds wait) const
{
    // A device asking for more than the longest round of either manifestation loop would be
    // given up on anyway; hours of a 24-bit bwPollTimeout must not trap the user first.
    if (wait >
        std::max<std::chrono::milliseconds>(manifestationGiveUp(), kManifestPauseNotTolerant))
        return false;
    if (wait.count() != 0)
        DETAIL::sleepFor(wait);
    return true;
}

// With m_uDetachTimeOut 2 and waits of 1 s, the rounds start from 0, 1, 2 and 3 s; the first three
// pass, and the fourth sleeps and then fails because 3 exceeds 2.
bool DFUDevice::waitWhileManifesting(std::chrono::milliseconds wait,
                                     std::chrono::milliseconds& manifesting) const
{
    // As in the non-tolerant loop: the bound is checked after the pause, against the time
    // before it, so even a bound of 0 s leaves the device one round.
    if (!waitBeforeNextRequest(wait) || manifesting > manifestationGiveUp())
        return false;
    manifesting += wait;
    return true;
}

void DFUDevice::onReattach(const USBDeviceOSHandle& handle, const USBDeviceFilter& filter,
                           std::uint8_t& uState)
{
    // The identity is checked before the current connection is given up, so another unit of the
    // same product leaves it alone. Unlike in reconnect, an empty serial number matches only
    // another empty one.
    USBDeviceInfo found;
    if (!filter.getDeviceInfoForOSHandle(handle, found, true) ||
        found.uProductID != appModeProductId(m_deviceInfo.uProductID) ||
        found.strSerialNumber != m_deviceInfo.strSerialNumber)
        return;
    // The handle from before the download may still be open, and connect does not close it.
    disconnect();
    // Back only when it could be opened with its DFU interface; else the wait goes on.
    if (connect(handle))
        uState = DFU::dfuMANIFEST_WAIT_RESET;
}

} // namespace Vel::VHL2
