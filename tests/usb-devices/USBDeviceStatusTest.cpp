/*
 * Checks the two lookups behind a failed USB call, with no device needed: a libusb result becomes
 * a status code, and a status code becomes a text. Both are driven by tables of expected values,
 * and the libusb table runs the two in sequence, so a code without its text fails there too.
 * Results outside the table, such as byte counts and unlisted negative numbers, are checked on
 * their own.
 */
#include "usb-devices/USBDevice.h"
#include "usb-devices/linux/USBStatus.h"

#include <gtest/gtest.h>

#include <libusb.h>

#include <string>

using Vel::VHL2::USBDevice;

namespace
{

struct StatusTextCase
{
    USBDevice::Status status;
    const char* pszText;
};

// The "unknown" rows sit right beside known codes, so a lookup by range or nearest match would
// fail: 0xE00002CA has a text, 0xE00002CB has none. The wording is compared exactly, so changing a
// text means changing its row.
const StatusTextCase kStatusTexts[] = {
    {0x00000000, "success"},
    {0x0BADBABE, "device not connected"},
    {0xE0000001, "kIOReturnInvalid: should never be seen"},
    {0xE00002BC, "general error"},
    {0xE00002CA, "General I/O error"},
    {0xE00002D6, "I/O Timeout"},
    {0xE00002F0, "data was not found"},
    {0xE0004001, "Pipe stall, bad CRC"},
    {0xE000400E, "Transaction not sent"},
    {0xE000400F, "Transaction not sent"},
    {0xE000404A, "A synchronous USB request was made on the workloop thread (from a callback?)."},
    {0xE0004051, "Transaction timed out"},
    {0xE0004061, "Pipe ref not recognized"},
    {0xFFFFFFFF, "(Minus One: -1)"},
    // Codes between and beside the known ones.
    {0x00000001, "unknown"},
    {0xE00002CB, "unknown"},
    {0xE00002DC, "unknown"},
    {0xE0004004, "unknown"},
    {0xE0004062, "unknown"},
    {0xE0000000, "unknown"},
    {0xFFFFFFFE, "unknown"},
};

struct LibusbCase
{
    int iResult;
    USBDevice::Status status;
    const char* pszText;
};

// A new libusb error needs a row here. The size check below catches a missing row but not a
// duplicated one.
const LibusbCase kLibusbErrors[] = {
    {LIBUSB_ERROR_TIMEOUT, 0xE0004051, "Transaction timed out"},
    {LIBUSB_ERROR_PIPE, 0xE000404F, "Pipe has stalled"},
    {LIBUSB_ERROR_NO_DEVICE, 0xE00002C0, "no such device"},
    {LIBUSB_ERROR_ACCESS, 0xE00002C1, "privilege violation"},
    {LIBUSB_ERROR_BUSY, 0xE00002D5, "Device Busy"},
    {LIBUSB_ERROR_OVERFLOW, 0xE00002E8, "data overrun"},
    {LIBUSB_ERROR_IO, 0xE00002CA, "General I/O error"},
    {LIBUSB_ERROR_INVALID_PARAM, 0xE00002C2, "invalid argument"},
    {LIBUSB_ERROR_NO_MEM, 0xE00002BD, "can't allocate memory"},
    {LIBUSB_ERROR_NOT_SUPPORTED, 0xE00002C7, "unsupported function"},
    {LIBUSB_ERROR_INTERRUPTED, 0xE00002EB, "operation aborted"},
    {LIBUSB_ERROR_NOT_FOUND, 0xE00002F0, "data was not found"},
    {LIBUSB_ERROR_OTHER, 0xE00002BC, "general error"},
};
// Every libusb error is listed (the count includes LIBUSB_SUCCESS).
static_assert(std::size(kLibusbErrors) == LIBUSB_ERROR_COUNT - 1);

} // namespace

TEST(USBDeviceStatusTest, StatusTexts)
{
    for (const StatusTextCase& entry : kStatusTexts)
        EXPECT_STREQ(USBDevice::statusAsString(entry.status), entry.pszText)
            << std::hex << entry.status;
}

TEST(USBDeviceStatusTest, EveryLibusbErrorMapsToACodeWithItsText)
{
    for (const LibusbCase& entry : kLibusbErrors)
    {
        // The mapped code feeds the text lookup: LIBUSB_ERROR_PIPE gives 0xE000404F, which must
        // read "Pipe has stalled".
        const USBDevice::Status status = Vel::VHL2::DETAIL::statusFromLibusbResult(entry.iResult);
        EXPECT_EQ(status, entry.status) << libusb_error_name(entry.iResult);
        EXPECT_STREQ(USBDevice::statusAsString(status), entry.pszText)
            << libusb_error_name(entry.iResult);
    }
}

TEST(USBDeviceStatusTest, LibusbCountsAreSuccessAndStrangeErrorsAreGeneral)
{
    EXPECT_EQ(Vel::VHL2::DETAIL::statusFromLibusbResult(0), USBDevice::kStatusSuccess);
    // libusb transfers return the number of bytes moved when they succeed, so a positive result
    // such as 52 must not be taken for an error.
    EXPECT_EQ(Vel::VHL2::DETAIL::statusFromLibusbResult(52), USBDevice::kStatusSuccess);
    // -13 is one below LIBUSB_ERROR_NOT_SUPPORTED (-12) and names no libusb error; it must give
    // the same code as LIBUSB_ERROR_OTHER.
    EXPECT_EQ(Vel::VHL2::DETAIL::statusFromLibusbResult(-13), 0xE00002BCu);
    EXPECT_EQ(Vel::VHL2::DETAIL::statusFromLibusbResult(-1000), 0xE00002BCu);
}
