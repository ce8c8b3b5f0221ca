// A detached flashing thread may still run while the process exits: the device table and the
// service table it uses must outlive the static destructors of the program.
#include "usb-devices/USBDeviceDB.h"
#include "usb-devices/linux/USBServiceTable.h"

#include "DiscoveryTestbed.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace Vel::VHL2;

namespace
{

bool g_bCheckAtExit = false;
std::uint32_t g_uHeldService = 0;

// Runs after every static of default priority has been destroyed, on the exiting thread,
// doing what a worker still in writeImage or disconnect does then. A failure ends the
// process with status 3 (the sanitizer build reports a use after free first).
struct ExitCheck
{
    ~ExitCheck()
    {
        if (!g_bCheckAtExit)
            return;
        const bool bFilter =
            USBDeviceDB::getDeviceFilter(0x2E4A, 0x4B60, eUSBDeviceTypeDeviceInterface) ==
            &USBDeviceDB::PelmarSorvelQ7R3DFU;
        const bool bHeld = DETAIL::USBServiceTable::referenceCount(g_uHeldService) == 1;
        DETAIL::USBServiceTable::release(g_uHeldService);
        const bool bReleased = DETAIL::USBServiceTable::referenceCount(g_uHeldService) == 0;
        if (!bFilter || !bHeld || !bReleased)
        {
            std::fputs("the USB library's tables did not outlive the exit\n", stderr);
            std::_Exit(3);
        }
    }
};

__attribute__((init_priority(101))) ExitCheck g_exitCheck;

} // namespace

TEST(LibraryExitTest, TablesStayUsableWhileTheProcessExits)
{
    ASSERT_TRUE(Vel::VHL2::Test::DiscoveryTestbed::isPreloadActive())
        << "run under umockdev-wrapper (LD_PRELOAD=libumockdev-preload.so.0)";
    const unsigned uDevNum = Vel::VHL2::Test::DiscoveryTestbed::shared().plug({});

    // A service held past the end of main, as the worker's open device holds its own.
    g_uHeldService =
        DETAIL::USBServiceTable::registerDeviceAt(2, static_cast<std::uint8_t>(uDevNum));
    ASSERT_NE(g_uHeldService, 0u);
    ASSERT_EQ(USBDeviceDB::getDeviceFilter(0x2E4A, 0x4B60, eUSBDeviceTypeDeviceInterface),
              &USBDeviceDB::PelmarSorvelQ7R3DFU);
    g_bCheckAtExit = true;
}
