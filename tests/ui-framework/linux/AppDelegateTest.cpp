// The application delegate's notifications as framework events, and its answer to a
// terminate request before the module has started.
#include "ui-framework/linux/AppDelegate.h"

#include "ui-framework/ApplicationTestSupport.h"
#include "ui-framework/CLI.h"
#include "ui-framework/EventIds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using namespace Vel::UIA;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Vel::UIA::Test::CurrentModuleScope;
using Vel::UIA::Test::Log;
using Vel::UIA::Test::RecordingApplication;
using Vel::UIA::Test::RecordingModule;

namespace
{

/// Keeps the texts and paths of the events it receives; answers what it is told.
class OpeningApplication : public RecordingApplication
{
public:
    using RecordingApplication::RecordingApplication;

    // Checks how the static functions of GTK::AppDelegate turn desktop notifications into
    // application events. The fixture attaches this recording application to a module and puts
    // that module in scope; each test then calls the delegate directly and looks at the events
    // received. This override only copies the address or path and leaves the answer to the base
    // class, which tests steer through m_handled.
    bool onEvent(std::uint32_t uId, EventData* pData) override
    {
        if (uId == eEventAppOpenURL)
            m_strUrl = static_cast<TextEventData*>(pData)->strText;
        if (uId == eEventAppOpenFile)
            m_strFile = static_cast<OpenFileEventData*>(pData)->pFile->string();
        return RecordingApplication::onEvent(uId, pData);
    }

    std::string m_strUrl;
    std::string m_strFile;
};

class AppDelegateTest : public ::testing::Test
{
protected:
    // The body runs after all members are initialised, so the log and the module are ready. The
    // fixture keeps a plain pointer for inspection and never deletes the application itself.
    AppDelegateTest()
    {
        m_pApplication = new OpeningApplication(m_log);
        m_module.attachApplication(m_pApplication);
    }

    // The order matters: the module is built with the log, and the scope with the module.
    // Destruction runs in reverse, so the scope ends before the module and the log goes last.
    Log m_log;
    RecordingModule m_module{m_log};
    CurrentModuleScope m_scope{&m_module};
    OpeningApplication* m_pApplication = nullptr;
};

} // namespace

TEST_F(AppDelegateTest, AnAddressReachesTheApplicationUnlessItIsEmpty)
{
    // Empty and null are both tried before the valid address, so an event from either would show
    // in the IsEmpty check.
    GTK::AppDelegate::handleURLEvent("");
    GTK::AppDelegate::handleURLEvent(nullptr);
    EXPECT_THAT(m_pApplication->m_collEvents, IsEmpty());
    GTK::AppDelegate::handleURLEvent("https://example.org/");
    EXPECT_THAT(m_pApplication->m_collEvents, ElementsAre(eEventAppOpenURL));
    EXPECT_EQ(m_pApplication->m_strUrl, "https://example.org/");
}

TEST_F(AppDelegateTest, AFileGoesToTheApplicationOrIsKeptBeforeItExists)
{
    EXPECT_FALSE(GTK::AppDelegate::openFile(""));
    // The path still arrives although the answer is false, which sets this case apart from the
    // empty path. Adding the event to m_handled below turns the same call's answer into true.
    EXPECT_FALSE(GTK::AppDelegate::openFile("/tmp/image.bin")) << "the application's answer";
    EXPECT_EQ(m_pApplication->m_strFile, "/tmp/image.bin");
    m_pApplication->m_handled.insert(eEventAppOpenFile);
    EXPECT_TRUE(GTK::AppDelegate::openFile("/tmp/image.bin"));

    // With no current module there is no application to ask, so the path is kept in
    // CLI::s_strOpenFileName and the call answers true. That string is static: it is cleared
    // before the call so that an old value cannot pass the check, and afterwards so that other
    // tests do not inherit it.
    CurrentModuleScope none(nullptr);
    CLI::s_strOpenFileName.clear();
    EXPECT_TRUE(GTK::AppDelegate::openFile("/tmp/early.bin"));
    EXPECT_EQ(CLI::s_strOpenFileName, "/tmp/early.bin");
    CLI::s_strOpenFileName.clear();
}

TEST_F(AppDelegateTest, ActivationIsSentToTheApplication)
{
    GTK::AppDelegate::applicationDidBecomeActive();
    GTK::AppDelegate::applicationDidResignActive();
    // ElementsAre also checks order and number: one active event, then one inactive event.
    EXPECT_THAT(m_pApplication->m_collEvents, ElementsAre(eEventAppActive, eEventAppInactive));
}

TEST_F(AppDelegateTest, BeforeLaunchingFinishedATerminateRequestAsksNothing)
{
    // Stops the test if the delegate is already initialised, because the expectations below hold
    // for the state before launch: the answer is yes, no event is sent and no quit becomes
    // pending.
    ASSERT_FALSE(GTK::AppDelegate::isInitialized());
    EXPECT_TRUE(GTK::AppDelegate::applicationShouldTerminate());
    EXPECT_THAT(m_pApplication->m_collEvents, IsEmpty());
    EXPECT_FALSE(m_pApplication->isQuitPending());
}
