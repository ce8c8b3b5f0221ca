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

/// Plugs a device and holds its service past the end of main, as the worker's open device
/// holds its own; then exits. Status 2 when the set-up failed.
[[noreturn]] void holdTheTablesAndExit()
{
    const unsigned uDevNum = Vel::VHL2::Test::DiscoveryTestbed::shared().plug({});
    g_uHeldService =
        DETAIL::USBServiceTable::registerDeviceAt(2, static_cast<std::uint8_t>(uDevNum));
    if (g_uHeldService == 0 ||
        USBDeviceDB::getDeviceFilter(0x2E4A, 0x4B60, eUSBDeviceTypeDeviceInterface) !=
            &USBDeviceDB::PelmarSorvelQ7R3DFU)
    {
        std::fputs("no service or no device filter before the exit\n", stderr);
        std::_Exit(2);
    }
    g_bCheckAtExit = true;
    std::exit(0);
}

} // namespace

// The exit under test ends a process: it runs in a child of its own (re-executed, as the
// parent has threads), so the device and the service it holds never reach the other tests.
TEST(LibraryExitTest, TablesStayUsableWhileTheProcessExits)
{
    ASSERT_TRUE(Vel::VHL2::Test::DiscoveryTestbed::isPreloadActive())
        << "run under umockdev-wrapper (LD_PRELOAD=libumockdev-preload.so.0)";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(holdTheTablesAndExit(), ::testing::ExitedWithCode(0), "");
}
