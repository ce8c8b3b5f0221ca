// Everything that can be set on a simulated controller: identity, DFU descriptor, timing, faults.
#pragma once

#include "DFUProtocol.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vel::Q7R3Sim
{

/// Malformed configuration descriptors on demand; they apply in both modes.
enum class eConfigFault : std::uint8_t
{
    eNone,
    eZeroLength,      ///< a descriptor with bLength 0 right after the configuration descriptor
    ePastTotalLength, ///< wTotalLength ends inside the functional descriptor
    eAltBetween,      ///< alternate setting 1 sits between the DFU interface and its functional
    eProtocol0Intf0,  ///< the DFU interface is number 0 with bInterfaceProtocol 0
    eProtocol0Intf1,  ///< a vendor interface 0, then the DFU interface 1 with protocol 0
    eNoConfiguration, ///< no configuration at all: bNumConfigurations 0, GET_DESCRIPTOR stalls
};

/// Odd string descriptors on demand.
enum class eStringFault : std::uint8_t
{
    eNone,
    eLength1,   ///< bLength 1 (two bytes sent: 01 03)
    eLength2,   ///< bLength 2, no characters
    eLength3,   ///< bLength 3, one byte after the header
    eOddLength, ///< the text's bytes plus one stray byte, bLength odd
};

/// Which of the three device strings a string fault hits (the string descriptor index).
enum class eDeviceString : std::uint8_t
{
    eManufacturer = 1,
    eProduct = 2,
    eSerialNumber = 3,
};

/// What a request fault does to the N-th request of a kind (counted from 1 over the
/// controller's whole life).
enum class eRequestFaultAction : std::uint8_t
{
    eStall,   ///< answer with a stall (in DFU mode a DFU request also enters dfuERROR)
    eNoAnswer ///< never answer; the host's time-out cancels the request
};

struct tRequestFault
{
    eRequestKind eKind = eRequestKind::eGetStatus;
    unsigned uOrdinal = 1;
    eRequestFaultAction eAction = eRequestFaultAction::eStall;
};

/// Configuration of one simulated controller. Times are milliseconds. The defaults describe
/// the controller with release 0x0026 waiting for its update.
struct ControllerConfig
{
    std::uint16_t uVendorId = 0x2E4A;
    std::uint16_t uAppProductId = 0x4B60;
    std::uint16_t uDFUProductId = 0x4B62;
    /// bcdDevice of the application firmware (and of the DFU mode) before an update.
    std::uint16_t uRelease = 0x0026;
    /// bcdDevice after the expected image has been manifested.
    std::uint16_t uUpdatedRelease = 0x0027;
    /// bcdDevice of the boot loader, which DFU mode reports; unset means the application's.
    std::optional<std::uint16_t> uBootLoaderRelease;
    /// Absent strings have index 0 in the device descriptor.
    std::optional<std::string> strManufacturer = std::string("Pelmar");
    std::optional<std::string> strProduct = std::string("Sorvel Q7 R3");
    std::optional<std::string> strSerialNumber = std::string("Q7R3-000123");

    std::uint8_t uAttributes = eCanDnload | eManifestationTolerant;
    std::uint16_t uDetachTimeOut = 1000;
    std::uint16_t uTransferSize = 2048;
    std::uint8_t uMaxPacketSize0 = 64;
    /// Plug in already in DFU mode (as left by an interrupted update).
    bool bStartInDFUMode = false;
    /// From the controller's start to its first plug; 0 plugs it in at once.
    std::uint32_t uPlugDelay = 0;

    /// bwPollTimeout reported while a block is being written.
    std::uint32_t uPollTimeout = 5;
    /// How long the device really stays in dfuDNBUSY; unset means bwPollTimeout. A request
    /// that arrives earlier is stalled and puts the device into dfuERROR.
    std::optional<std::uint32_t> uBusyTime;
    /// GETSTATUS answers with dfuDNBUSY per block before the block is written.
    unsigned uBusyCount = 1;
    /// Duration of the manifestation phase (bwPollTimeout of the dfuMANIFEST answer).
    std::uint32_t uManifestTime = 10;
    /// From leaving the bus (detach, reset, vendor request) to being back under the new id.
    std::uint32_t uReenumerationDelay = 50;
    /// From entering dfuMANIFEST-WAIT-RESET to the controller's own reset.
    std::uint32_t uSelfResetDelay = 10;
    /// From leaving DFU mode with an accepted image to being back in application mode (the
    /// reboot into the new firmware); unset means the re-enumeration delay.
    std::optional<std::uint32_t> uReturnDelay;
    /// Largest image the controller's memory holds; a block beyond it fails with errADDRESS.
    std::uint32_t uMemorySize = 0x40000;

    /// The image the controller accepts; anything else ends in errFILE (other length) or
    /// errVERIFY (same length, other bytes).
    std::vector<std::uint8_t> collExpectedImage;

    // Faults on demand.
    std::vector<tRequestFault> collRequestFaults;
    /// Data block (0-based index in arrival order) whose writing fails, and with what status.
    std::optional<unsigned> uErrorAtBlock;
    eDFUStatus eBlockErrorStatus = eDFUStatus::eErrWrite;
    /// A firmware fault: after this data block (0-based) the controller forgets the download
    /// and answers GETSTATUS with dfuIDLE and status OK.
    std::optional<unsigned> uIdleAtBlock;
    /// After leaving application mode the controller never comes back.
    bool bNoReturnAfterDetach = false;
    /// The new firmware never boots: after an accepted image the controller leaves DFU mode
    /// and stays off the bus.
    bool bNoReturnAfterUpdate = false;
    /// The controller comes back in DFU mode with this serial number.
    std::optional<std::string> strReturnSerialNumber;
    /// The controller is pulled off the bus when this data block (0-based) arrives.
    std::optional<unsigned> uUnplugAtBlock;
    eConfigFault eConfigurationFault = eConfigFault::eNone;
    /// The configuration fault of the application once an image was accepted (new firmware
    /// with broken descriptors); eNone leaves eConfigurationFault in force.
    eConfigFault eUpdatedConfigurationFault = eConfigFault::eNone;
    /// While it manifests the controller serves no request until the bwPollTimeout of its
    /// dfuMANIFEST answer has passed. Such a request gets no answer at all, as on a device
    /// that is busy writing its flash and does not acknowledge the setup packet: the host's
    /// time-out ends it.
    bool bSilentManifestation = false;
    /// The application does not boot once a download has begun and not ended in an accepted
    /// image (interrupted, refused or aborted): a USB reset or 0xF3 brings the controller
    /// back in DFU mode instead, with its boot loader's release.
    bool bNoBootAfterFailedDownload = false;
    eStringFault eStringFaultKind = eStringFault::eNone;
    eDeviceString eStringFaultTarget = eDeviceString::eSerialNumber;
};

} // namespace Vel::Q7R3Sim
