// The updater's module in process, started and stopped as the launch code does it: the
// libraries, the real configuration bound to the logic, the application and its window.
#include "PQ7R3UpdaterAppModule.h"

#include "FirmwareUpdaterApp.h"
#include "FirmwareUpdaterConfig.h"
#include "UpdaterTestSupport.h"

#include "gp/Application.h"
#include "gp/FileTypeMacMagic.h"
#include "gp/Lib.h"
#include "support/VirtualDisplay.h"
#include "ui-framework/AppModuleStartup.h"
#include "ui-framework/Application.h"
#include "ui-framework/ApplicationTestSupport.h"
#include "ui-framework/Lib.h"
#include "ui-framework/StandaloneWindow.h"
#include "ui-framework/linux/WindowImplBase.h"
#include "vwl/Lib.h"
#include "vwl/Window.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

using Vel::PQ7R3UpdaterAppModule;
using Vel::Test::VirtualDisplay;
using Vel::UIA::Test::CurrentModuleScope;

namespace
{

// Holds only the module and leaves the libraries alone, so that their start and stop can be put
// down to the module's own startup code.
class UpdaterModule : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Vel::Test::usePrivateRuntimeFolder();
        ASSERT_TRUE(VirtualDisplay::startGtk()) << VirtualDisplay::getError();
    }

    // The scope first: the module makes itself current and must not stay so after it.
    CurrentModuleScope m_scope{nullptr};
    // Destroyed before `m_scope`, as members go in reverse order, so the scope can put back the
    // current module afterwards.
    PQ7R3UpdaterAppModule m_module;
};

} // namespace

TEST_F(UpdaterModule, StartsTheLibrariesAndTheApplicationAndStopsThemInTheEnd)
{
    // `AppModuleStartup::init()` takes no module argument, so the right one has to be current
    // before it runs.
    ASSERT_EQ(Vel::UIA::AppModule::getCurrentModule(), &m_module);
    // Fatal, since everything below relies on a started module.
    ASSERT_TRUE(Vel::UIA::DETAIL::AppModuleStartup::init());

    EXPECT_TRUE(Vel::GP::Lib::s_bInitialized);
    EXPECT_TRUE(Vel::UIA::Lib::s_bInitialized);
    EXPECT_TRUE(Vel::VWL::Lib::s_initialized);
    EXPECT_TRUE(Vel::VWL::Lib::getSearchSkinDirectory());
    EXPECT_STREQ(Vel::GP::Application::getName(), "PELMAR Q7 R3 UPDATER");
    EXPECT_EQ(Vel::GP::Application::getSignature().value(),
              Vel::GP::FileTypeMacMagic("Q7R3").value());

    auto* pApplication = dynamic_cast<Vel::FirmwareUpdaterApp*>(m_module.getApplication());
    ASSERT_NE(pApplication, nullptr);
    // Borrowed from the module, like the application; neither pointer may be used after
    // `deInit()`.
    const Vel::FirmwareUpdaterConfig* pConfig = m_module.getConfig();
    ASSERT_NE(pConfig, nullptr);
    EXPECT_EQ(pConfig->m_strWindowTitle, "PQ7R3 Updater");
    EXPECT_EQ(pConfig->m_strVersion, VEL_PROJECT_VERSION) << "from the bundle table";
    auto* pWindow =
        dynamic_cast<Vel::VWL::Window<Vel::UIA::StandaloneWindow>*>(pApplication->getMainWindow());
    ASSERT_NE(pWindow, nullptr);
    auto* pImpl = dynamic_cast<Vel::UIA::GTK::WindowImplBase*>(pWindow->getImpl());
    ASSERT_NE(pImpl, nullptr);
    EXPECT_STREQ(gtk_window_get_title(pImpl->getGtkWindow()), "PQ7R3 Updater");

    // Termination: the windows go first, then the module stops.
    Vel::UIA::Application::destroyAllWindows();
    // From here on the pointers fetched above are stale, so the checks ask the module again and
    // expect null.
    Vel::UIA::DETAIL::AppModuleStartup::deInit();
    EXPECT_EQ(m_module.getApplication(), nullptr);
    EXPECT_EQ(m_module.getConfig(), nullptr);
    // These flags show that all three libraries are down at the end, not the order in which they
    // stopped.
    EXPECT_FALSE(Vel::VWL::Lib::s_initialized);
    EXPECT_FALSE(Vel::UIA::Lib::s_bInitialized);
    EXPECT_FALSE(Vel::GP::Lib::s_bInitialized);
}
