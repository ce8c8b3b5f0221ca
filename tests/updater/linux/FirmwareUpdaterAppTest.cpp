// The updater's application object on the GTK half, in process, on a configuration of
// recording callbacks: its window and menu, the close query and the about command.
#include "FirmwareUpdaterApp.h"

#include "FirmwareUpdaterConfig.h"
#include "UpdateWizardMainWidget.h"
#include "UpdaterTestSupport.h"

#include "gp/FileTypeMacMagic.h"
#include "gp/Lib.h"
#include "gp/Message.h"
#include "support/VirtualDisplay.h"
#include "ui-framework/ApplicationTestSupport.h"
#include "ui-framework/EventData.h"
#include "ui-framework/EventIds.h"
#include "ui-framework/Lib.h"
#include "ui-framework/StandaloneWindow.h"
#include "ui-framework/linux/Menu.h"
#include "ui-framework/linux/WindowImplBase.h"
#include "vwl/Label.h"
#include "vwl/Lib.h"
#include "vwl/Widget.h"
#include "vwl/Window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using Vel::FirmwareUpdaterApp;
using Vel::FirmwareUpdaterConfig;
using Vel::GP::Message;
using Vel::Test::VirtualDisplay;
using Vel::UIA::Test::CurrentModuleScope;
using Vel::UIA::Test::Log;
using Vel::UIA::Test::RecordingModule;

namespace
{

using UpdaterWindow = Vel::VWL::Window<Vel::UIA::StandaloneWindow>;

/// One message box the application asked for.
struct tShownMessage
{
    std::string strText;
    Message::eType eType;
    Message::eButton eDefault;
    Message::eIcon eIcon;
    // True when the caller passed a null title pointer; a title that was given is not kept, only
    // the fact that there was one.
    bool bDefaultTitle;
};

/// The libraries started as the module starts them, a module that owns the application,
/// and a configuration whose callbacks record their calls. The message box answers through
/// its replacement.
class UpdaterApplication : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The folder is a function-local static, so it outlives each test here and is removed at
        // process exit. It has to be set before an application starts, because the single-instance
        // check locks in it.
        Vel::Test::usePrivateRuntimeFolder();
        ASSERT_TRUE(VirtualDisplay::startGtk()) << VirtualDisplay::getError();
    }

    UpdaterApplication()
    {
        // The order matters: gp first, then the UI framework, then the widgets on top of both. The
        // destructor takes them down in reverse.
        Vel::GP::Lib::init(Vel::GP::FileTypeMacMagic("Q7R3"), "PELMAR Q7 R3 UPDATER");
        Vel::UIA::Lib::init();
        Vel::VWL::Lib::init();
        Vel::VWL::Lib::setSearchSkinDirectory(true);
        // Both connect callbacks and the reset answer false, so the wizard finds no device however
        // often it scans. The callbacks hold `this` and write to the fixture's vectors, which
        // therefore have to outlive the configuration.
        m_pConfig = std::make_unique<FirmwareUpdaterConfig>(
            "Pelmar Q7 R3", "PQ7R3", "PQ7R3", "PQ7R3 Updater", "PELMAR Q7 R3 UPDATER", "© 2026",
            "3.16.0", "credit 1", "credit 2", "credit 3", "credit 4", "",
            "PQ7R3Updater-PROJECT_GUID", recorder<bool>("connectInNormalMode", false),
            recorder<bool>("resetIntoUpdateMode", false),
            recorder<bool>("connectInUpdateMode", false),
            [this](const std::shared_ptr<FirmwareUpdaterConfig::tUpdateResult>&)
            {
                m_collCalls.push_back("performUpdate");
                return false;
            },
            [this](Vel::VHL2::USBDeviceInfo&, std::string&, std::string& strNewest, bool&)
            {
                m_collCalls.push_back("getDeviceInfo");
                // Only the newest version is filled in; the other output arguments stay as the
                // caller set them.
                strNewest = "0.2.7";
            },
            [this]
            {
                m_collCalls.push_back("isUpdateRunning");
                // Read from the member at each call, so a test can set the answer before or after
                // `start()`.
                return m_bUpdateRunning;
            },
            [this](UpdaterWindow*) { m_collCalls.push_back("createDebugWindow"); },
            [this] { m_collCalls.push_back("applicationCloseRequest"); });
        // The functor is a static shared by the whole process and captures this fixture, which is
        // why the destructor has to clear it.
        Message::s_showMessageFunctor = [this](const Vel::GP::CharSequence<char>& text,
                                               Message::eType eType, Message::eButton eDefault,
                                               Message::eIcon eIcon, const char* pszTitle)
        {
            // The text is copied by its length, so it needs no terminating zero and the record
            // stays valid after the call.
            m_collMessages.push_back(
                {std::string(text.data(), text.size()), eType, eDefault, eIcon, !pszTitle});
            return m_eAnswer;
        };
    }

    ~UpdaterApplication() override
    {
        // As at termination: the windows, then the application, then the libraries.
        Vel::UIA::Application::destroyAllWindows();
        // The application was built on a reference to `*m_pConfig`, so it has to go before the
        // configuration is reset.
        m_module.destroyApplication();
        m_pConfig.reset();
        Vel::VWL::Lib::deInit();
        Vel::UIA::Lib::deInit();
        Vel::GP::Lib::deInit();
        // Cleared last, so that a message box asked for during the teardown above still reaches
        // the recorder; left in place, it would call into a destroyed fixture.
        Message::s_showMessageFunctor = nullptr;
    }

    // Builds a callback that notes its name and gives a fixed answer. Only the pointer `pszName`
    // is captured, so pass a string literal or something else that lives as long as the
    // configuration.
    template <typename R>
    boost::function<R()> recorder(const char* pszName, R answer)
    {
        return [this, pszName, answer]
        {
            m_collCalls.push_back(pszName);
            return answer;
        };
    }

    /// Attaches a new application, which runs its `init`; false when that failed.
    bool start()
    {
        // The module takes the object over and destroys it in `destroyApplication()`;
        // `m_pApplication` only observes it and must not be deleted here.
        m_pApplication = new FirmwareUpdaterApp(*m_pConfig);
        return m_module.attachApplication(m_pApplication);
    }

    UpdaterWindow* mainWindow() const
    {
        // Needs a preceding `start()`, as `m_pApplication` is null until then. The result is null
        // when there is no main window or it has another type.
        return dynamic_cast<UpdaterWindow*>(m_pApplication->getMainWindow());
    }

    static Vel::UIA::GTK::WindowImplBase* gtkImplOf(UpdaterWindow* pWindow)
    {
        return pWindow ? dynamic_cast<Vel::UIA::GTK::WindowImplBase*>(pWindow->getImpl()) : nullptr;
    }

    /// Until the window is on the screen with its content laid out.
    bool waitUntilShown(UpdaterWindow* pWindow)
    {
        // Runs the GTK loop until the condition holds and gives up with false after ten seconds. A
        // GTK widget reports a width of 1 before its first allocation, so only a larger width
        // proves that the layout has run.
        return VirtualDisplay::pumpUntil(
            [&]
            {
                // Looked up again on each pass, since the implementation or its view may not exist
                // yet on the first ones.
                Vel::UIA::GTK::WindowImplBase* pImpl = gtkImplOf(pWindow);
                return pImpl && pImpl->getView() && gtk_widget_get_mapped(pImpl->getView()) &&
                       gtk_widget_get_allocated_width(pImpl->getView()) > 1;
            },
            10s);
    }

    /// What the window manager's close box sends: GTK's delete event, delivered at once.
    static void pressCloseBox(GtkWindow* pWindow)
    {
        GdkEvent* pEvent = gdk_event_new(GDK_DELETE);
        // The event owns a reference to its window, which `gdk_event_free` drops again; without
        // the extra `g_object_ref` the window would lose one reference too many. The window has to
        // be realized, or there is no GdkWindow to name, so callers wait until it is shown.
        pEvent->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(pWindow))));
        pEvent->any.send_event = TRUE;
        // Dispatches directly instead of queueing, so the close query and its outcome can be
        // checked as soon as this function returns.
        gtk_main_do_event(pEvent);
        gdk_event_free(pEvent);
    }

    /// Asks the application what the Quit item asks: the close query, through 'quit'.
    bool sendCommand(std::uint32_t uCommand)
    {
        // The event data lives on the stack, which suffices because `sendEvent` returns its result
        // before this function ends.
        Vel::UIA::CommandEventData command;
        command.uCommand = uCommand;
        return m_pApplication->sendEvent(Vel::UIA::eEventCommand, &command);
    }

    // Declared before `m_module`, which is constructed with it: members are built in declaration
    // order and destroyed in reverse.
    Log m_log;
    // Made current before the module exists, so the module does not stay current after it.
    CurrentModuleScope m_scope{nullptr};
    RecordingModule m_module{m_log};
    std::unique_ptr<FirmwareUpdaterConfig> m_pConfig;
    FirmwareUpdaterApp* m_pApplication = nullptr;

    // Names of the callbacks in call order. The vector is destroyed before `m_pConfig` would be,
    // so the destructor resets the configuration by hand first.
    std::vector<std::string> m_collCalls;
    bool m_bUpdateRunning = false;
    std::vector<tShownMessage> m_collMessages;
    Message::eButton m_eAnswer = Message::eButtonNo;
};

/// The widget with that id in the tree under `root` (itself included); null when none.
Vel::VWL::Widget* findWidget(Vel::VWL::Widget& root, const char* pszId)
{
    // Depth first, a parent before its children, so with duplicate ids the first one met in that
    // order wins.
    if (root.getId() == pszId)
        return &root;
    for (const std::shared_ptr<Vel::VWL::Widget>& spChild : root.getChildren())
    {
        // Null children are skipped rather than followed.
        if (Vel::VWL::Widget* pFound = spChild ? findWidget(*spChild, pszId) : nullptr)
            return pFound;
    }
    return nullptr;
}

/// The (title, tag) of each item of a GTK menu, in order.
std::vector<std::pair<std::string, std::int32_t>> itemsOf(GtkWidget* pMenu)
{
    std::vector<std::pair<std::string, std::int32_t>> collItems;
    GList* pChildren = gtk_container_get_children(GTK_CONTAINER(pMenu));
    for (GList* p = pChildren; p; p = p->next)
    {
        const gchar* pszLabel = gtk_menu_item_get_label(GTK_MENU_ITEM(p->data));
        // An item without a label, such as a separator, gives an empty title instead of building a
        // string from null.
        collItems.emplace_back(pszLabel ? pszLabel : "",
                               Vel::UIA::GTK::MenuItem::getTag(GTK_WIDGET(p->data)));
    }
    // Frees only the list's nodes; the items still belong to the menu.
    g_list_free(pChildren);
    return collItems;
}

/// The submenu of the bar's item titled `strTitle`; null when there is none.
GtkWidget* submenuOf(GtkWidget* pBar, const std::string& strTitle)
{
    GtkWidget* pFound = nullptr;
    GList* pChildren = gtk_container_get_children(GTK_CONTAINER(pBar));
    // Stops at the first titled match that has a submenu; a match without one leaves `pFound` null
    // and the search goes on.
    for (GList* p = pChildren; p && !pFound; p = p->next)
    {
        const gchar* pszLabel = gtk_menu_item_get_label(GTK_MENU_ITEM(p->data));
        if (pszLabel && strTitle == pszLabel)
            pFound = gtk_menu_item_get_submenu(GTK_MENU_ITEM(p->data));
    }
    g_list_free(pChildren);
    return pFound;
}

} // namespace

TEST_F(UpdaterApplication, OpensItsTitledFixedSizeWindowOnTheWizardWithoutTheSkinsSheet)
{
    // An empty skin folder in the working folder is the only place looked in: no sheet.
    Vel::Test::WorkingFolder folder(true);
    // The folder has to be entered before `start()`, and the test is pointless in any other
    // folder, hence the fatal check.
    ASSERT_TRUE(folder.isEntered());
    ASSERT_TRUE(start());

    UpdaterWindow* pWindow = mainWindow();
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(waitUntilShown(pWindow));
    Vel::UIA::GTK::WindowImplBase* pImpl = gtkImplOf(pWindow);
    EXPECT_STREQ(gtk_window_get_title(pImpl->getGtkWindow()), "PQ7R3 Updater");
    // Measured on the view inside the window, not on the GtkWindow.
    EXPECT_EQ(gtk_widget_get_allocated_width(pImpl->getView()), 627);
    EXPECT_EQ(gtk_widget_get_allocated_height(pImpl->getView()), 335);
    EXPECT_FALSE(gtk_window_get_resizable(pImpl->getGtkWindow()));
    EXPECT_EQ(m_pApplication->getApplicationTitle(), "PELMAR Q7 R3 UPDATER");

    auto* pWizard = dynamic_cast<Vel::UpdateWizardMainWidget*>(pWindow->getRoot().get());
    ASSERT_NE(pWizard, nullptr);
    EXPECT_TRUE(pWizard->getId() == "FirmwareUpdaterMainWidget");
    // Follows from the fixture's connect callbacks, which both answer false.
    EXPECT_EQ(pWizard->getState(), Vel::UpdateWizardMainWidget::eStateNoDeviceConnected);
    EXPECT_NE(gtk_window_get_icon(pImpl->getGtkWindow()), nullptr)
        << "the icon comes from the program's resources; this test program embeds one";
    // The first scan ran during the start.
    EXPECT_THAT(m_collCalls, ::testing::Contains("connectInNormalMode"));
}

TEST_F(UpdaterApplication, ItsHelpMenuHoldsTheTwoPagesInOrder)
{
    ASSERT_TRUE(start());
    auto* pBar = static_cast<GtkWidget*>(m_pApplication->getMenuBar().getNativeMenu());
    ASSERT_NE(pBar, nullptr);
    GtkWidget* pHelp = submenuOf(pBar, "Help");
    ASSERT_NE(pHelp, nullptr) << "the ampersand of \"&Help\" is not shown";
    // `ElementsAre` also fails on an additional item or a swapped pair, so a new menu entry has to
    // be added here.
    EXPECT_THAT(itemsOf(pHelp), ElementsAre(Pair("Visit the Knowledge Base", 40000),
                                            Pair("Visit Velmora on the web", 40001)));
}

TEST_F(UpdaterApplication, TheAboutCommandShowsTheWizardsAboutOverlayWithTheBundlesVersion)
{
    ASSERT_TRUE(start());
    UpdaterWindow* pWindow = mainWindow();
    ASSERT_NE(pWindow, nullptr);
    Vel::VWL::Widget* pOverlay = findWidget(*pWindow->getRoot(), "FirmwareUpdaterOverlay");
    ASSERT_NE(pOverlay, nullptr);
    // The overlay is in the tree from the start but inactive; checking that first ties the later
    // change to the command.
    ASSERT_FALSE(pOverlay->isActive());

    EXPECT_TRUE(sendCommand(Vel::UIA::CommandEventData::kCommandAbout));
    EXPECT_TRUE(pOverlay->isActive());
    auto* pVersion =
        dynamic_cast<Vel::VWL::Label*>(findWidget(*pOverlay, "FirmwareUpdaterAboutVersion"));
    ASSERT_NE(pVersion, nullptr);
    // This test program's bundle table carries the project's version, which replaces the
    // configuration's "3.16.0".
    EXPECT_EQ(pVersion->getText(), std::string("PQ7R3 Updater ") + VEL_PROJECT_VERSION);
}

namespace
{

/// How the user asks to quit.
enum class eQuitPath
{
    eCloseBox,
    eQuitCommand,
};

/// One close query: whether an update runs, the user's answer, and what follows.
struct tCloseCase
{
    // Becomes the end of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* pszName;
    bool bUpdateRunning;
    Message::eButton eAnswer;
    bool bAsks;
    bool bQuits;
    // True when `applicationCloseRequest` must follow the query.
    bool bInterruptsTheWorker;
};

// In the idle case the prepared answer is No, yet the program must quit: a box shown by mistake
// would be recorded and its answer would count against quitting.
constexpr tCloseCase kCloseCases[] = {
    {"Idle", false, Message::eButtonNo, false, true, false},
    {"UpdatingAnswerNo", true, Message::eButtonNo, true, false, false},
    {"UpdatingAnswerYes", true, Message::eButtonYes, true, true, true},
};

// Two ways to quit times three cases give six tests.
class UpdaterCloseQuery : public UpdaterApplication,
                          public ::testing::WithParamInterface<std::tuple<eQuitPath, tCloseCase>>
{
};

} // namespace

TEST_P(UpdaterCloseQuery, AsksOnlyDuringAnUpdateAndNoKeepsTheProgram)
{
    const auto& [ePath, closeCase] = GetParam();
    m_bUpdateRunning = closeCase.bUpdateRunning;
    m_eAnswer = closeCase.eAnswer;
    ASSERT_TRUE(start());
    UpdaterWindow* pWindow = mainWindow();
    ASSERT_TRUE(waitUntilShown(pWindow));
    // Drops the calls made by the start, so the exact comparison below sees only those of the
    // close query. The messages are kept, so a box shown during the start would fail the test too.
    m_collCalls.clear();

    if (ePath == eQuitPath::eCloseBox)
        pressCloseBox(gtkImplOf(pWindow)->getGtkWindow());
    else
        EXPECT_TRUE(sendCommand(Vel::UIA::CommandEventData::kCommandQuit));

    if (closeCase.bAsks)
    {
        // Fatal, because `front()` on an empty vector is undefined.
        ASSERT_EQ(m_collMessages.size(), 1u);
        const tShownMessage& message = m_collMessages.front();
        EXPECT_EQ(message.strText,
                  "An update is currently in progress. Interrupting the update process may "
                  "damage the device.\nDo you really want to quit ?");
        EXPECT_EQ(message.eType, Message::eYesNo);
        EXPECT_EQ(message.eDefault, Message::eButtonNo);
        EXPECT_EQ(message.eIcon, Message::eIconInformation);
        EXPECT_TRUE(message.bDefaultTitle) << "the application's name heads the box";
    }
    else
    {
        EXPECT_THAT(m_collMessages, IsEmpty());
    }
    EXPECT_EQ(m_pApplication->isQuitPending(), closeCase.bQuits);
    // Compared whole and in order: answering Yes during an update must give `isUpdateRunning`,
    // then `applicationCloseRequest`; the other cases stop after the first.
    const std::vector<std::string> collExpected =
        closeCase.bInterruptsTheWorker
            ? std::vector<std::string>{"isUpdateRunning", "applicationCloseRequest"}
            : std::vector<std::string>{"isUpdateRunning"};
    EXPECT_EQ(m_collCalls, collExpected);
    if (ePath == eQuitPath::eCloseBox)
    {
        // A veto keeps the window; otherwise it is gone with its native window.
        EXPECT_EQ(m_pApplication->getMainWindow() == pWindow, !closeCase.bQuits);
        // After a quit `pWindow` may point to a destroyed window, so it is only compared above and
        // followed only when the close was refused.
        if (!closeCase.bQuits)
        {
            EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(gtkImplOf(pWindow)->getGtkWindow())));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdaterCloseQuery,
    ::testing::Combine(::testing::Values(eQuitPath::eCloseBox, eQuitPath::eQuitCommand),
                       ::testing::ValuesIn(kCloseCases)),
    [](const ::testing::TestParamInfo<std::tuple<eQuitPath, tCloseCase>>& testInfo)
    {
        // Joined with the case's name, for example "CloseBoxIdle" or
        // "QuitCommandUpdatingAnswerYes".
        const char* pszPath =
            std::get<0>(testInfo.param) == eQuitPath::eCloseBox ? "CloseBox" : "QuitCommand";
        return std::string(pszPath) + std::get<1>(testInfo.param).pszName;
    });
