// The USB and DFU 1.1 numbers the simulated controller speaks, and their names for reports.
#pragma once

#include <cstdint>
#include <string_view>

namespace Vel::Q7R3Sim
{

/// DFU 1.1 device states (bState of DFU_GETSTATUS and DFU_GETSTATE).
enum class eDFUState : std::uint8_t
{
    eAppIdle = 0,
    eAppDetach = 1,
    eDFUIdle = 2,
    eDNLoadSync = 3,
    eDNBusy = 4,
    eDNLoadIdle = 5,
    eManifestSync = 6,
    eManifest = 7,
    eManifestWaitReset = 8,
    eUploadIdle = 9,
    eError = 10,
};

/// DFU 1.1 status codes (bStatus of DFU_GETSTATUS).
enum class eDFUStatus : std::uint8_t
{
    eOK = 0x00,
    eErrTarget = 0x01,
    eErrFile = 0x02,
    eErrWrite = 0x03,
    eErrErase = 0x04,
    eErrCheckErased = 0x05,
    eErrProg = 0x06,
    eErrVerify = 0x07,
    eErrAddress = 0x08,
    eErrNotDone = 0x09,
    eErrFirmware = 0x0A,
    eErrVendor = 0x0B,
    eErrUSBR = 0x0C,
    eErrPOR = 0x0D,
    eErrUnknown = 0x0E,
    eErrStalledPkt = 0x0F,
};

/// Class requests of the DFU interface, and the two vendor requests of this controller
/// (sent with the same class request type to the DFU interface).
enum eDFURequest : std::uint8_t
{
    eDetach = 0x00,
    eDNLoad = 0x01,
    eUpload = 0x02,
    eGetStatus = 0x03,
    eClrStatus = 0x04,
    eGetState = 0x05,
    eAbort = 0x06,
    eResetIntoDFU = 0xF2,
    eResetFromDFU = 0xF3,
};

/// DFU functional descriptor attribute bits.
enum eDFUAttributes : std::uint8_t
{
    eCanDnload = 0x01,
    eCanUpload = 0x02,
    eManifestationTolerant = 0x04,
    eWillDetach = 0x08,
};

/// Request kinds as the request log and the fault options name them. Standard requests other
/// than those listed are `eOtherStandard`; the two pseudo kinds record usbfs operations that
/// reach the device as bus events or standard requests sent by the kernel.
enum class eRequestKind : std::uint8_t
{
    eGetDescriptor,
    eSetInterface,
    eOtherStandard,
    eDetach,
    eDNLoad,
    eUpload,
    eGetStatus,
    eClrStatus,
    eGetState,
    eAbort,
    eResetIntoDFU,
    eResetFromDFU,
    eOtherClass,
    eUSBReset,
    eCount,
};

std::string_view stateName(eDFUState eState);
std::string_view statusName(eDFUStatus eStatus);
std::string_view requestKindName(eRequestKind eKind);
/// Case-insensitive; "DNLOAD" and "DFU_DNLOAD" both name eDNLoad. False for an unknown name.
bool requestKindFromName(std::string_view strName, eRequestKind& eKind);

/// The kind of a control request by its setup packet; `uDFUInterface` is the DFU interface's
/// number (class requests to other interfaces are eOtherClass).
eRequestKind classifyRequest(std::uint8_t bmRequestType, std::uint8_t bRequest,
                             std::uint16_t wIndex, std::uint16_t uDFUInterface);

} // namespace Vel::Q7R3Sim
