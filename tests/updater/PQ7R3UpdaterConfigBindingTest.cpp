// The wizard and the real upgrade logic through the product's binding, against the simulated
// controller: the pages it ends on and what the controller saw; and the refusal of a build
// carrying the generated test image to flash outside a testbed.
#include "PQ7R3UpdaterConfigBinding.h"

#include "PQ7R3UpdaterUpgradeLogic.h"
#include "PelmarSorvelQ7R3.h"
#include "WizardTestSupport.h"

#include "ControllerFixture.h"
#include "usb-devices/Sleep.h"
#include "vwl/Label.h"
#include "vwl/MultilineLabel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Sim = Vel::Q7R3Sim;
using namespace Vel::Test;
using namespace std::chrono_literals;
using State = Vel::UpdateWizardMainWidget::eState;
using Vel::PQ7R3UpdaterUpgradeLogic;

namespace
{

// Bound of every wait for the worker or a page; a test that reaches it has failed.
constexpr auto kWaitBound = 60s;

// The library's pauses (2.5 s before looking for the DFU device, 1 s rounds) cut short.
void shortPause(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(std::min(duration, std::chrono::milliseconds(20)));
}

int linesWith(const std::string& strText, const std::string& strPart)
{
    int iCount = 0;
    std::istringstream stream(strText);
    for (std::string strLine; std::getline(stream, strLine);)
        iCount += strLine.find(strPart) != std::string::npos ? 1 : 0;
    return iCount;
}

/// Sets or unsets an environment variable for one scope and puts the old value back.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* pszName, const char* pszValue)
        : m_strName(pszName)
    {
        if (const char* pszOld = std::getenv(pszName))
            m_old = pszOld;
        if (pszValue)
            ::setenv(pszName, pszValue, 1);
        else
            ::unsetenv(pszName);
    }
    ~ScopedEnvironment()
    {
        if (m_old)
            ::setenv(m_strName.c_str(), m_old->c_str(), 1);
        else
            ::unsetenv(m_strName.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_strName;
    std::optional<std::string> m_old;
};

/// A controller per test, the logic with short pauses, its binding, and the wizard on a pane
/// as the application builds it.
class WizardWithLogic : public Sim::ControllerFixture
{
protected:
    void SetUp() override
    {
        m_pfnSavedSleep = Vel::VHL2::DETAIL::s_pfnSleep.exchange(&shortPause);
        m_savedResultPause = Vel::DETAIL::s_flashingResultPause.exchange(200ms);
        Sim::ControllerFixture::SetUp();
        ASSERT_TRUE(Vel::VWL::Lib::init());
        Vel::VWL::StyleSheetManager::get()->getDefaultSheet().createDirect(
            Vel::GP::CharSequence<char>(kLayoutSheet,
                                        std::char_traits<char>::length(kLayoutSheet)));
        m_upLogic = std::make_unique<PQ7R3UpdaterUpgradeLogic>();
        m_upConfig = Vel::createPQ7R3UpdaterConfig(*m_upLogic);
    }

    void TearDown() override
    {
        // No worker may outlive the test: it would talk to the next test's controller.
        if (m_upLogic)
        {
            const auto deadline = std::chrono::steady_clock::now() + kWaitBound;
            while (m_upLogic->isUpdateRunning() && std::chrono::steady_clock::now() < deadline)
            {
            }
            EXPECT_FALSE(m_upLogic->isUpdateRunning());
        }
        m_upPane.reset();
        m_pWizard.reset();
        m_upConfig.reset();
        m_upLogic.reset();
        Vel::VWL::Lib::deInit();
        Sim::ControllerFixture::TearDown();
        Vel::VHL2::DETAIL::s_pfnSleep = m_pfnSavedSleep;
        Vel::DETAIL::s_flashingResultPause = m_savedResultPause;
    }

    /// As the application does: the wizard from the configuration's texts, run with its
    /// callbacks, then hosted.
    void start()
    {
        const Vel::FirmwareUpdaterConfig& c = *m_upConfig;
        m_pWizard = std::make_shared<Vel::UpdateWizardMainWidget>(
            c.m_strProductName, c.m_strProductCode, c.m_strSecondProductCode, c.m_strUpdaterName,
            c.m_strApplicationTitle, c.m_strRightsNotice, c.m_strVersion, c.m_strCredit1,
            c.m_strCredit2, c.m_strCredit3, c.m_strCredit4, c.m_strEmpty);
        m_pWizard->run(c.m_fnConnectInNormalMode, c.m_fnResetIntoUpdateMode,
                       c.m_fnConnectInUpdateMode, c.m_fnPerformUpdate, c.m_fnGetDeviceInfo);
        m_upPane = std::make_unique<Vel::VWL::Pane>();
        m_upPane->setSize(kWizardSize);
        m_pWizard->setSize(kWizardSize);
        m_upPane->setRoot(m_pWizard, "FirmwareUpdaterMainWidget");
    }

    /// Pane ticks, a millisecond apart, while the wizard is updating.
    void tickWhileUpdating()
    {
        const auto deadline = std::chrono::steady_clock::now() + kWaitBound;
        while (m_pWizard->getState() == State::eStateUpdating &&
               std::chrono::steady_clock::now() < deadline)
        {
            m_upPane->executeTimers();
            Vel::GP::Region region;
            m_upPane->update(region);
            std::this_thread::sleep_for(1ms);
        }
    }

    std::string installedShown() const
    {
        return widgetByStyle<Vel::VWL::Label>(*m_pWizard,
                                              "FirmwareUpdaterInstalledFirmwareRevisionValue")
            .getText();
    }
    std::size_t detachRequests() const
    {
        return requests(Sim::eRequestKind::eDetach).size() +
               requests(Sim::eRequestKind::eResetIntoDFU).size();
    }
    std::vector<std::uint8_t> embeddedImage() const
    {
        return std::vector<std::uint8_t>(
            Vel::FW::PelmarSorvelQ7R3, Vel::FW::PelmarSorvelQ7R3 + Vel::FW::kPelmarSorvelQ7R3Size);
    }

    std::unique_ptr<PQ7R3UpdaterUpgradeLogic> m_upLogic;
    std::unique_ptr<Vel::FirmwareUpdaterConfig> m_upConfig;
    std::shared_ptr<Vel::UpdateWizardMainWidget> m_pWizard;
    std::unique_ptr<Vel::VWL::Pane> m_upPane;

private:
    Vel::VHL2::DETAIL::SleepFunction m_pfnSavedSleep = nullptr;
    std::chrono::milliseconds m_savedResultPause{};
};

TEST_F(WizardWithLogic, AnOlderControllerIsUpdatedAndConfirmed)
{
    start();
    ASSERT_EQ(m_pWizard->getState(), State::eStateUpdateAvailable);
    EXPECT_EQ(installedShown(), "0.2.6");
    m_pWizard->onAction();
    ASSERT_EQ(m_pWizard->getState(), State::eStateUpdating);
    tickWhileUpdating();
    EXPECT_EQ(m_pWizard->getState(), State::eStateUpdateSuccessful);
    EXPECT_EQ(installedShown(), "0.2.7");
    EXPECT_EQ(controller().receivedImage(), embeddedImage());
    EXPECT_EQ(detachRequests(), 1u);
}

class WizardWithLogicUpToDate : public WizardWithLogic
{
protected:
    void configure(Sim::ControllerConfig& config) override { config.uRelease = 0x0027; }
};

TEST_F(WizardWithLogicUpToDate, ShowsNoUpdateAndAsksNothingOfTheController)
{
    start();
    EXPECT_EQ(m_pWizard->getState(), State::eStateNoUpdateAvailable);
    EXPECT_EQ(installedShown(), "0.2.7");
    EXPECT_EQ(detachRequests(), 0u);
    EXPECT_TRUE(requests(Sim::eRequestKind::eDNLoad).empty());
}

class WizardWithLogicInDFUMode : public WizardWithLogic
{
protected:
    void configure(Sim::ControllerConfig& config) override
    {
        config.uRelease = 0x0027;
        config.bStartInDFUMode = true;
    }
};

TEST_F(WizardWithLogicInDFUMode, IsOfferedTheUpdateAndFlashedWithoutADetach)
{
    start();
    ASSERT_EQ(m_pWizard->getState(), State::eStateUpdateAvailable);
    EXPECT_EQ(installedShown(), "-");
    m_pWizard->onAction();
    ASSERT_EQ(m_pWizard->getState(), State::eStateUpdating);
    tickWhileUpdating();
    EXPECT_EQ(m_pWizard->getState(), State::eStateUpdateSuccessful);
    EXPECT_EQ(installedShown(), "0.2.7");
    EXPECT_EQ(controller().receivedImage(), embeddedImage());
    EXPECT_EQ(detachRequests(), 0u);
}

TEST_F(WizardWithLogicInDFUMode, TheTestImageIsRefusedOutsideATestbed)
{
#ifndef VEL_FIRMWARE_IMAGE_IS_TEST
    GTEST_SKIP() << "this build carries the maker's image";
#else
    ASSERT_TRUE(m_upConfig->m_fnConnectInNormalMode());
    ASSERT_TRUE(m_upConfig->m_fnResetIntoUpdateMode());
    auto pResult = std::make_shared<Vel::FirmwareUpdaterConfig::tUpdateResult>(0);
    bool bStarted = true;
    std::string strErrors;
    {
        ScopedEnvironment noTestbed("UMOCKDEV_DIR", nullptr);
        ::testing::internal::CaptureStderr();
        bStarted = m_upConfig->m_fnPerformUpdate(pResult);
        strErrors = ::testing::internal::GetCapturedStderr();
    }
    EXPECT_FALSE(bStarted);
    EXPECT_EQ(pResult->load(), -1);
    // One line says why; libusb's own event thread may log beside it.
    EXPECT_EQ(linesWith(strErrors, "generated test image"), 1) << strErrors;
    EXPECT_FALSE(m_upLogic->isUpdateRunning());
    EXPECT_TRUE(requests(Sim::eRequestKind::eDNLoad).empty());

    // Inside the testbed the same callback starts the worker.
    EXPECT_TRUE(m_upConfig->m_fnPerformUpdate(pResult));
#endif
}

} // namespace

// The controller takes the image but never answers the request to return to application
// mode: after the flash it is still there in DFU mode, which confirms nothing.
class WizardWithLogicStuckInDFUMode : public WizardWithLogic
{
protected:
    void configure(Sim::ControllerConfig& config) override
    {
        config.uRelease = 0x0027;
        config.bStartInDFUMode = true;
        config.collRequestFaults = {
            {Sim::eRequestKind::eResetFromDFU, 1, Sim::eRequestFaultAction::eNoAnswer}};
    }
};

TEST_F(WizardWithLogicStuckInDFUMode, EndsOnTheFailurePageWithErrorOne)
{
    start();
    ASSERT_EQ(m_pWizard->getState(), State::eStateUpdateAvailable);
    m_pWizard->onAction();
    tickWhileUpdating();
    EXPECT_EQ(m_pWizard->getState(), State::eStateUpdateFailed);
    EXPECT_EQ(installedShown(), "-");
    EXPECT_EQ(controller().receivedImage(), embeddedImage());
    EXPECT_THAT(
        widgetById<Vel::VWL::MultilineLabel>(*m_pWizard, "FirmwareUpdaterInfoPanelLabel").getText(),
        ::testing::HasSubstr("(error 1)"));
}
