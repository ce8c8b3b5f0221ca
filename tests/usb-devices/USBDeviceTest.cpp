/*
 * Checks what a device object that was never opened answers: each transfer returns the same status
 * code and leaves the request's byte count as it was, also after a disconnect.
 */
#include "usb-devices/USBDevice.h"

#include <gtest/gtest.h>

#include <cstdint>

using Vel::VHL2::USBDevice;

TEST(USBDeviceTest, NeverOpenedHandleAnswersNotConnectedAndKeepsTheCount)
{
    USBDevice device;
    EXPECT_FALSE(device.isConnected());
    EXPECT_EQ(device.getHandle(), 0u);

    std::uint8_t aBuffer[6] = {};
    USBDevice::Request request;
    request.bmRequestType = 0xA1;
    request.bRequest = 0x03;
    request.wLength = sizeof aBuffer;
    request.pData = aBuffer;
    // No transfer of at most 6 bytes can report this many, so any write to the count would show.
    request.uBytesTransferred = 0x5A5A5A5A;

    for (const unsigned timeoutMs : {0u, 5000u})
    {
        EXPECT_EQ(device.controlTransfer(request, timeoutMs), 0x0BADBABEu);
        EXPECT_EQ(request.uBytesTransferred, 0x5A5A5A5Au);
    }
    EXPECT_STREQ(USBDevice::statusAsString(0x0BADBABE), "device not connected");

    // Disconnecting a handle that holds nothing is harmless and changes nothing.
    device.disconnect();
    EXPECT_FALSE(device.isConnected());
    EXPECT_EQ(device.controlTransfer(request, 0), 0x0BADBABEu);
    EXPECT_EQ(request.uBytesTransferred, 0x5A5A5A5Au);
}
