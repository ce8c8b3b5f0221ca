// USB DFU 1.1 on the wire: states, status codes, the DFU_GETSTATUS reply and one download block.
#pragma once

#include <cstdint>

namespace Vel::VHL2
{

namespace DFU
{

/// The DFU 1.1 device states (bState).
enum eState : std::uint8_t
{
    appIDLE = 0,
    appDETACH = 1,
    dfuIDLE = 2,
    dfuDNLOAD_SYNC = 3,
    dfuDNBUSY = 4,
    dfuDNLOAD_IDLE = 5,
    dfuMANIFEST_SYNC = 6,
    dfuMANIFEST = 7,
    dfuMANIFEST_WAIT_RESET = 8,
    dfuUPLOAD_IDLE = 9,
    dfuERROR = 10,
};

/// The DFU 1.1 status codes (bStatus). The host writes errTARGET (no image), errWRITE (not
/// in DFU mode) and errUNKNOWN (any other failure it detects itself) into bStatus too.
enum eStatus : std::uint8_t
{
    OK = 0x00,
    errTARGET = 0x01,
    errFILE = 0x02,
    errWRITE = 0x03,
    errERASE = 0x04,
    errCHECK_ERASED = 0x05,
    errPROG = 0x06,
    errVERIFY = 0x07,
    errADDRESS = 0x08,
    errNOTDONE = 0x09,
    errFIRMWARE = 0x0A,
    errVENDOR = 0x0B,
    errUSBR = 0x0C,
    errPOR = 0x0D,
    errUNKNOWN = 0x0E,
    errSTALLEDPKT = 0x0F,
};

/// The DFU_GETSTATUS reply exactly as it comes over the wire (6 bytes, little-endian).
struct GetStatus
{
    std::uint8_t bStatus = 0;
    /// 24-bit milliseconds before the next DFU_GETSTATUS, low byte first.
    std::uint8_t bwPollTimeout[3] = {};
    std::uint8_t bState = 0;
    std::uint8_t iString = 0;

    std::uint32_t pollTimeout() const
    {
        return bwPollTimeout[0] | (bwPollTimeout[1] << 8) | (bwPollTimeout[2] << 16);
    }
};
static_assert(sizeof(GetStatus) == 6, "GetStatus is the 6-byte wire record");

} // namespace DFU

namespace DFUClient
{

/// One download block with its data inline, so a single payload can be refilled for every
/// block of a download without allocating.
struct Payload
{
    static constexpr std::uint16_t kCapacity = 8192;

    std::uint16_t uBlockNumber = 0;
    /// Bytes of aData in use; 0 for the zero-length block that ends a download.
    std::uint16_t uLength = 0;
    std::uint8_t aData[kCapacity];
};

} // namespace DFUClient

} // namespace Vel::VHL2
