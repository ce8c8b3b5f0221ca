// A controller whose device node this user may not open: the open really fails with
// LIBUSB_ERROR_ACCESS (the node's mode is cleared, and a root test process gives up its
// permission-check override for the duration), and standard error explains the fix once per
// plug.
#include "ControllerFixture.h"

#include "usb-devices/USBDeviceDB.h"
#include "usb-devices/USBDeviceFactory.h"
#include "usb-devices/linux/USBServiceTable.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <string>

using Vel::Q7R3Sim::ControllerConfig;
using Vel::VHL2::USBDeviceDB;
using Vel::VHL2::USBDeviceFactory;
using Vel::VHL2::USBDeviceInfo;
using Vel::VHL2::USBDeviceOSHandle;
using Vel::VHL2::DETAIL::USBServiceTable;

namespace
{

/// Clears CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH from the calling thread's effective set
/// (capabilities are per thread at the system-call level) and puts them back on
/// destruction, so that a test run as root meets file modes as a user does. A no-op for a
/// user without them.
class NoPermissionOverride
{
public:
    NoPermissionOverride()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_bSaved = syscall(SYS_capget, &m_header, m_aSaved) == 0;
        if (!m_bSaved)
            return;
        __user_cap_data_struct aReduced[2] = {m_aSaved[0], m_aSaved[1]};
        aReduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_bReduced = syscall(SYS_capset, &m_header, aReduced) == 0;
    }
    ~NoPermissionOverride()
    {
        if (m_bReduced)
            syscall(SYS_capset, &m_header, m_aSaved);
    }
    NoPermissionOverride(const NoPermissionOverride&) = delete;
    NoPermissionOverride& operator=(const NoPermissionOverride&) = delete;

    bool isInForce() const { return m_bSaved && (m_bReduced || geteuid() != 0); }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_aSaved[2]{};
    bool m_bSaved = false;
    bool m_bReduced = false;
};

class USBAccessNoticeTest : public Vel::Q7R3Sim::ControllerFixture
{
protected:
    void TearDown() override
    {
        USBServiceTable::release(m_uService);
        m_uService = 0;
        ControllerFixture::TearDown();
    }

    std::string node() const
    {
        char szNode[64];
        std::snprintf(szNode, sizeof szNode, "/dev/bus/usb/001/%03u", deviceAddress());
        return Vel::Q7R3Sim::SimulatedBus::shared().rootDir() + szNode;
    }

    /// Reads the controller's info the way discovery does, with its node unreadable; what
    /// the read left on standard error.
    std::string readRefused(bool& bRead)
    {
        USBServiceTable::release(m_uService);
        m_uService =
            USBServiceTable::registerDeviceAt(1, static_cast<std::uint8_t>(deviceAddress()));
        EXPECT_NE(m_uService, 0u);
        const std::string strNode = node();
        EXPECT_EQ(chmod(strNode.c_str(), 0), 0) << strNode;
        USBDeviceInfo info;
        testing::internal::CaptureStderr();
        {
            NoPermissionOverride noOverride;
            EXPECT_TRUE(noOverride.isInForce());
            bRead = USBDeviceFactory::getDeviceInfoForOSHandleWithFilter(
                USBDeviceOSHandle{m_uService}, USBDeviceDB::PelmarSorvelQ7R3DFU, info, true);
        }
        const std::string strError = testing::internal::GetCapturedStderr();
        chmod(strNode.c_str(), 0644);
        return strError;
    }

    std::uint32_t m_uService = 0;
};

std::string noticeHead(std::uint16_t uProduct, unsigned uAddress)
{
    char sz[128];
    std::snprintf(sz, sizeof sz,
                  "USB device 2e4a:%04x (bus 001, address %03u) cannot be opened: permission "
                  "denied.",
                  uProduct, uAddress);
    return sz;
}

} // namespace

TEST_F(USBAccessNoticeTest, RefusedControllerIsExplainedOncePerPlug)
{
    struct tCase
    {
        const char* pszName;
        bool bStartInDFUMode;
        std::uint16_t uProduct;
    };
    const tCase aCases[] = {
        {"application mode", false, 0x4B60},
        {"DFU mode", true, 0x4B62},
    };
    for (const tCase& test : aCases)
    {
        SCOPED_TRACE(test.pszName);
        ControllerConfig config = testConfig();
        config.bStartInDFUMode = test.bStartInDFUMode;
        replug(config);

        bool bRead = true;
        const std::string strFirst = readRefused(bRead);
        EXPECT_FALSE(bRead) << "the controller stays unread: nothing to show";
        EXPECT_NE(strFirst.find(noticeHead(test.uProduct, deviceAddress())), std::string::npos)
            << strFirst;
        for (const char* pszFix :
             {"70-pq7r3-updater.rules", "\"USB access\" in the README",
              "sudo udevadm control --reload-rules", "unplug the controller and plug it in again"})
            EXPECT_NE(strFirst.find(pszFix), std::string::npos) << pszFix;

        // Discovery tries again on every scan; the notice is not repeated for this plug.
        const std::string strAgain = readRefused(bRead);
        EXPECT_FALSE(bRead);
        EXPECT_EQ(strAgain.find("cannot be opened"), std::string::npos) << strAgain;
    }
    EXPECT_TRUE(requests().empty()) << "a refused open sends nothing";
}

TEST_F(USBAccessNoticeTest, OtherDevicesGetNoNotice)
{
    ControllerConfig config = testConfig();
    config.uVendorId = 0x1234;
    replug(config);
    bool bRead = true;
    const std::string strError = readRefused(bRead);
    EXPECT_FALSE(bRead);
    EXPECT_EQ(strError.find("cannot be opened"), std::string::npos) << strError;
}

TEST_F(USBAccessNoticeTest, ReadableControllerOpensWithoutANotice)
{
    m_uService = USBServiceTable::registerDeviceAt(1, static_cast<std::uint8_t>(deviceAddress()));
    USBDeviceInfo info;
    testing::internal::CaptureStderr();
    bool bRead = false;
    {
        NoPermissionOverride noOverride;
        bRead = USBDeviceFactory::getDeviceInfoForOSHandleWithFilter(
            USBDeviceOSHandle{m_uService}, USBDeviceDB::PelmarSorvelQ7R3DFU, info, true);
    }
    const std::string strError = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(bRead);
    EXPECT_EQ(info.uProductID, 0x4B60);
    EXPECT_EQ(strError.find("cannot be opened"), std::string::npos) << strError;
}
