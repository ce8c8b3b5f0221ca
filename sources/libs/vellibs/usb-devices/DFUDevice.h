// The USB DFU 1.1 host: detach, re-enumeration, block download, manifestation, return.
#pragma once

#include "usb-devices/DFUTypes.h"
#include "usb-devices/USBDevice.h"
#include "usb-devices/USBDeviceFilter.h"
#include "usb-devices/USBDeviceOSHandle.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace Vel::VHL2
{

/// A USB device handle that speaks DFU 1.1 to the device's DFU interface over the default
/// control pipe. Held by value by its user; every operation blocks the calling thread (pauses
/// go through `DETAIL::sleepFor`) and the handle is used from one thread at a time. Devices
/// that do not detach by themselves are switched with the two vendor requests 0xF2 (into DFU
/// mode) and 0xF3 (back to the application).
class DFUDevice : public USBDevice
{
public:
    /// What the device's descriptors say about DFU.
    enum eMode : std::uint8_t
    {
        eModeNone = 0,    ///< no DFU interface
        eModeRunTime = 1, ///< the application firmware with a run-time DFU interface
        eModeDFU = 2,     ///< DFU mode
    };

    /// bmAttributes bits that the host consults.
    static constexpr std::uint8_t kManifestationTolerant = 0x04;
    static constexpr std::uint8_t kWillDetach = 0x08;
    // Every DFU and vendor request has the library's time-out, USBDevice::kRequestTimeoutMs.

    /// A product's DFU-mode product id, from either of its ids: the low four bits 0x2
    /// (0x4B60 and 0x4B62 give 0x4B62).
    static constexpr std::uint16_t dfuModeProductId(std::uint16_t uProductId)
    {
        return static_cast<std::uint16_t>(appModeProductId(uProductId) | 0x0002);
    }
    /// A product's application-mode product id: the low four bits clear.
    static constexpr std::uint16_t appModeProductId(std::uint16_t uProductId)
    {
        return static_cast<std::uint16_t>(uProductId & 0xFFF0);
    }

    /// Opens the device for the handle's service, reads its information and its DFU
    /// descriptors. True only when it is open and has a DFU interface; without one it stays
    /// open (mode 0). Does not close an open connection first: disconnect before replacing it.
    bool connect(const USBDeviceOSHandle& handle);
    void postConnect() override;
    /// Reads the DFU interface and functional descriptor of configuration 0 into the fields;
    /// without a DFU interface, or without a configuration descriptor, they become 0 (the
    /// interface number stays). False only when there is no configuration descriptor.
    bool queryDFUInfo();

    /// DFU_DETACH when the device will detach by itself, else the vendor request 0xF2.
    bool sendDFUDetach();
    /// Waits for the device to come back in DFU mode with the same serial number and
    /// connects to it: 2.5 s after disconnecting (when connected), then up to 15 rounds of
    /// 1 s and a scan.
    bool reconnectInDFUMode();
    /// Downloads the image and follows manifestation. status holds the device's last reply or
    /// the host's own code (errTARGET, errWRITE, errUNKNOWN). May leave the handle connected
    /// to the device as it re-enumerated in application mode. A device that stays busy with
    /// one block, or manifesting, beyond its give-up bound ends it with errUNKNOWN.
    bool writeImage(const std::uint8_t* pImage, unsigned uLength, DFU::GetStatus& status);
    /// One DFU_DNLOAD, then DFU_GETSTATUS polls while the device is busy, each after the
    /// whole bwPollTimeout; gives up with errUNKNOWN after a minute of busy polls.
    bool writeDFUData(const DFUClient::Payload& payload, DFU::GetStatus& status);
    bool sendDFUAbort();
    /// True at once in run-time mode; else DFU_DETACH or the vendor request 0xF3. Stays
    /// connected.
    bool returnToAPPMode();

    eMode getMode() const { return m_eMode; }
    std::uint8_t getAttributes() const { return m_uAttributes; }
    /// In milliseconds for DFU_DETACH; the manifestation wait reads it as seconds (its
    /// give-up bound).
    std::uint16_t getDetachTimeOut() const { return m_uDetachTimeOut; }
    std::uint16_t getTransferSize() const { return m_uTransferSize; }
    std::uint16_t getInterfaceNumber() const { return m_uInterfaceNumber; }

private:
    /// DFU_DETACH with wValue = wDetachTimeOut: the will-detach way in and out of DFU mode.
    bool sendDetach();
    /// One request to the DFU interface with kRequestTimeoutMs. An IN request also fails when
    /// the device moves another number of bytes than wLength. A failure is logged with the
    /// printf format pszFailure (class label, status, status text).
    bool sendDFURequest(const char* pszFailure, std::uint8_t bmRequestType, std::uint8_t bRequest,
                        std::uint16_t wValue, void* pData, std::uint16_t wLength);
    bool getStatus(DFU::GetStatus& status);
    bool isManifestationTolerant() const { return (m_uAttributes & kManifestationTolerant) != 0; }
    /// How long manifestation may take: wDetachTimeOut read as seconds, on the long side.
    std::chrono::milliseconds manifestationGiveUp() const
    {
        return std::chrono::seconds(m_uDetachTimeOut);
    }

    // The three phases of `writeImage`.
    /// The data blocks, numbered from 0; leaves the counter for the zero-length block in
    /// payload.
    bool downloadBlocks(const std::uint8_t* pImage, unsigned uLength, DFUClient::Payload& payload,
                        DFU::GetStatus& status);
    /// The zero-length block (with polling when manifestation tolerant, then the device's
    /// bwPollTimeout when it manifests), then DFU_GETSTATE into uState.
    bool endDownload(DFUClient::Payload& payload, DFU::GetStatus& status, std::uint8_t& uState);
    /// Follows the device from uState until it is idle, waits for a reset or is back in
    /// application mode.
    bool followManifestation(std::uint8_t uState, DFU::GetStatus& status);
    /// Waits a manifesting device's bwPollTimeout; false, without waiting, when it is longer
    /// than any round of manifestation may be.
    bool waitBeforeNextRequest(std::chrono::milliseconds wait) const;
    /// One round's wait of tolerant manifestation, added to manifesting; false when the
    /// give-up bound is passed.
    bool waitWhileManifesting(std::chrono::milliseconds wait,
                              std::chrono::milliseconds& manifesting) const;
    /// A scan found a device during manifestation: takes it when it is this device back in
    /// application mode and it connects with its DFU interface, and then sets uState to
    /// dfuMANIFEST_WAIT_RESET.
    void onReattach(const USBDeviceOSHandle& handle, const USBDeviceFilter& filter,
                    std::uint8_t& uState);

    eMode m_eMode = eModeNone;
    std::uint8_t m_uAttributes = 0;
    std::uint16_t m_uDetachTimeOut = 0;
    std::uint16_t m_uTransferSize = 0;
    std::uint16_t m_uInterfaceNumber = 0;
    bool m_bSpare = false;
};

/// Device-found callback of `DFUDevice::reconnectInDFUMode`: connects device to the found
/// service when it is not connected yet and strSerialNumber is empty or equal to the found
/// device's serial number.
void reconnect(const USBDeviceOSHandle& handle, const USBDeviceFilter& filter, DFUDevice& device,
               const std::string& strSerialNumber);

} // namespace Vel::VHL2
