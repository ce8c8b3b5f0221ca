// The menu bar in the shown main window, driven like a user would: a click on a Help item and the
// items' accelerators reach the application as commands.
#include "ui-framework/linux/Menu.h"

#include "support/VirtualDisplay.h"
#include "ui-framework/AcceleratorManagerImpl.h"
#include "ui-framework/AppTarget.h"
#include "ui-framework/ApplicationTestSupport.h"
#include "ui-framework/EventIds.h"
#include "ui-framework/HMenu.h"
#include "ui-framework/KeyCodes.h"
#include "ui-framework/StandaloneWindow.h"
#include "ui-framework/linux/Keys.h"
#include "ui-framework/linux/WindowImplBase.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <utility>
#include <vector>

using namespace Vel::UIA;
using namespace std::chrono_literals;
using Vel::Test::VirtualDisplay;
using Vel::UIA::Test::CurrentModuleScope;
using Vel::UIA::Test::Log;
using Vel::UIA::Test::RecordingApplication;
using Vel::UIA::Test::RecordingModule;

namespace
{

// The window is created under this title and the key helpers find it by the same one, so both must
// read the constant. A test that opens another window gives it a different title.
constexpr const char* kWindowTitle = "MenuInteractionTest";

/// Records the commands it receives.
class CommandApplication : public RecordingApplication
{
public:
    using RecordingApplication::RecordingApplication;

    // The event is noted before the base class sees it, and the base class's answer is returned
    // unchanged. The cast holds because the id was compared first.
    bool onEvent(std::uint32_t uId, EventData* pData) override
    {
        if (uId == eEventCommand)
            m_collCommands.push_back(static_cast<CommandEventData*>(pData)->uCommand);
        return RecordingApplication::onEvent(uId, pData);
    }

    // Repeated commands stay in the list, in order of arrival, so a test can tell one delivery
    // from two.
    std::vector<std::uint32_t> m_collCommands;
};

/// The application's bar with a Help menu in the main window: a standalone window of the
/// updater's content size and style.
class MenuInteraction : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(VirtualDisplay::startGtk()) << VirtualDisplay::getError();
    }

    // The order matters. The members have already made the module current, the application is
    // attached before the bar is created, and the bar is filled and handed to the application
    // before the window is created.
    MenuInteraction()
    {
        m_pApplication = new CommandApplication(m_log);
        m_pApplication->m_handled = {eEventCommand};
        m_module.attachApplication(m_pApplication);

        m_bar.create();
        HPopupMenu help;
        help.create(1);
        // The tests count commands by these tags: 40000 has no shortcut and is reached by a click,
        // 40010 answers Ctrl+Shift+S and 40011 answers Ctrl+F5. The framework's command modifier
        // is Ctrl on GTK.
        help.insertCommandAt(-1, "Visit the Knowledge Base", 40000, 0, 0);
        help.insertCommandAt(-1, "Save", 40010, 0, eModifierCommand | eModifierShift | 'S');
        help.insertCommandAt(-1, "Refresh", 40011, 0, eModifierCommand | functionKey(5));
        // The wrapper is gone when the constructor returns, so the widget itself is kept for the
        // click test to watch. The items go in before the submenu is hung up, because a menu
        // without items is refused.
        m_pHelpMenu = static_cast<GtkWidget*>(help.getNativeMenu());
        m_bar.insertSubMenuAt(-1, "&Help", help);

        // As the updater does: the bar first, then the main window, whose menu slot takes it.
        m_pApplication->setMenu(m_bar);
        WindowBase::CreateData data;
        data.setTitle(kWindowTitle);
        // The rectangle is the content's size without the bar: the tests expect a view of 627 by
        // 335 with the bar's height on top of it.
        data.uGivenFields |= WindowBase::CreateData::kSizeGiven;
        data.uStyle = GTK::WindowImplBase::kStyleFixedSize;
        data.rect = {0, 0, 627, 335};
        m_window.create(data);
        m_window.show(true);
        // This view belongs to the first window's implementation, so it can be fetched only after
        // create(), and a test that destroys m_window should not use it afterwards.
        m_pView = gtkImpl().getView();
    }
    ~MenuInteraction() override
    {
        // The shortcut map is static and shared by the menus, so entries left here would show up
        // in the next test.
        HMenu::s_mapCommandShortcuts.clear();
        // The keys' releases reach GDK's modifier state only through the main loop: the next
        // test finds no modifier held that is not.
        GdkKeymap* pKeymap = gdk_keymap_get_for_display(gdk_display_get_default());
        // The window still exists at this point, since members are destroyed after the
        // destructor's body. The result is ignored: modifiers still held after five seconds delay
        // the teardown but fail nothing.
        VirtualDisplay::pumpUntil([&] { return gdk_keymap_get_modifier_state(pKeymap) == 0; }, 5s);
    }

    GTK::WindowImplBase& gtkImpl() const
    {
        // The cast to a reference throws if the window has another kind of implementation. Call
        // this only while m_window has one; after destroy() getImpl() is null.
        return dynamic_cast<GTK::WindowImplBase&>(*m_window.getImpl());
    }

    std::size_t commandCount(std::uint32_t uCommand) const
    {
        const std::vector<std::uint32_t>& collCommands = m_pApplication->m_collCommands;
        return static_cast<std::size_t>(
            std::count(collCommands.begin(), collCommands.end(), uCommand));
    }

    /// The screen position of a widget's centre.
    static std::pair<int, int> centreOf(GtkWidget* pWidget)
    {
        // A menu item draws in its parent's GdkWindow, so its allocation is relative to that
        // window and the window's screen origin has to be added. With an origin of (100, 50) and
        // an allocation of 40 by 20 at (10, 0) the centre is (130, 60). The widget must be
        // realized, or it has no window to ask.
        GtkAllocation allocation{};
        gtk_widget_get_allocation(pWidget, &allocation);
        int iX = 0;
        int iY = 0;
        gdk_window_get_origin(gtk_widget_get_window(pWidget), &iX, &iY);
        return {iX + allocation.x + allocation.width / 2,
                iY + allocation.y + allocation.height / 2};
    }

    /// Clicks there with xdotool while the main loop runs, until `fnDone` holds.
    static bool clickUntil(std::pair<int, int> position, const std::function<bool()>& fnDone)
    {
        const std::string strCommand = "xdotool mousemove " + std::to_string(position.first) + " " +
                                       std::to_string(position.second) + " click 1";
        // std::system blocks until xdotool ends, so it runs on another thread while this one keeps
        // the main loop turning; otherwise GTK could not react to the click. The command string is
        // captured by copy.
        std::future<int> click = std::async(std::launch::async, [strCommand]
                                            { return std::system(strCommand.c_str()); });
        const bool bDone = VirtualDisplay::pumpUntil(fnDone, 20s);
        // get() stands on the left so that it is called even if the condition timed out. Success
        // needs both: xdotool exited with 0 and the awaited state was reached.
        return click.get() == 0 && bDone;
    }

    bool isShown() const { return m_pView && gtk_widget_get_mapped(m_pView); }

    /// Presses the key in the window while the main loop runs; whether it went out.
    static bool pressKey(const char* pszKey)
    {
        // The answer tells whether the key was sent, not whether the application reacted to it.
        // Tests wait for the reaction separately.
        std::future<bool> pressed = VirtualDisplay::pressKeyIn(kWindowTitle, pszKey);
        // Waiting for zero seconds merely polls the future, so the main loop goes on handling
        // events while the key is being sent. If 70 seconds pass first, get() below blocks until
        // the sender is done.
        VirtualDisplay::pumpUntil([&] { return pressed.wait_for(0s) == std::future_status::ready; },
                                  70s);
        return pressed.get();
    }

    // The declaration order is part of the setup: the module refers to the log, the scope to the
    // module, and the bar and window come after them. Destruction runs backwards, so the window
    // and the bar go while the module is still current.
    Log m_log;
    RecordingModule m_module{m_log};
    CurrentModuleScope m_scope{&m_module};
    // Set by the constructor and attached to the module; the fixture does not delete it.
    CommandApplication* m_pApplication = nullptr;
    HMenuBar m_bar;
    GtkWidget* m_pHelpMenu = nullptr;
    StandaloneWindow m_window;
    GtkWidget* m_pView = nullptr;
};

} // namespace

TEST_F(MenuInteraction, TheBarSitsInTheMenuSlotAboveTheContentOfItsSize)
{
    ASSERT_TRUE(VirtualDisplay::pumpUntil([this] { return isShown(); }, 20s));
    EXPECT_EQ(gtk_widget_get_parent(static_cast<GtkWidget*>(m_bar.getNativeMenu())),
              GTK_WIDGET(gtkImpl().getMenuSlot()));
    EXPECT_EQ(m_window.getSize(true), (Vel::GP::Point{627, 335}));
    GtkAllocation bar{};
    GtkAllocation view{};
    gtk_widget_get_allocation(static_cast<GtkWidget*>(m_bar.getNativeMenu()), &bar);
    gtk_widget_get_allocation(m_pView, &view);
    EXPECT_EQ(bar.y, 0);
    EXPECT_GT(bar.height, 0);
    // The content starts exactly where the bar ends, with neither gap nor overlap.
    EXPECT_EQ(view.y, bar.height);
    EXPECT_EQ(view.width, 627);
    EXPECT_EQ(view.height, 335);
}

TEST_F(MenuInteraction, AClickOnAHelpItemReachesTheApplicationWithItsTag)
{
    ASSERT_TRUE(VirtualDisplay::pumpUntil([this] { return isShown(); }, 20s));
    // The Help title is at index 1 because a created bar already holds the application menu at
    // index 0. g_list_free releases the list alone; the items remain the bar's.
    GList* pBarItems = gtk_container_get_children(GTK_CONTAINER(m_bar.getNativeMenu()));
    GtkWidget* pHelpTitle = GTK_WIDGET(g_list_nth_data(pBarItems, 1));
    g_list_free(pBarItems);
    ASSERT_NE(pHelpTitle, nullptr);
    ASSERT_TRUE(
        clickUntil(centreOf(pHelpTitle), [this] { return gtk_widget_get_mapped(m_pHelpMenu); }))
        << "the Help menu opened";

    GList* pHelpItems = gtk_container_get_children(GTK_CONTAINER(m_pHelpMenu));
    // The Knowledge Base item was inserted first, so it is the head of the list.
    GtkWidget* pKnowledgeBase = GTK_WIDGET(pHelpItems->data);
    g_list_free(pHelpItems);
    // The menu's own window may still be moving into place: wait for its size first.
    VirtualDisplay::pumpUntil([&] { return gtk_widget_get_allocated_height(pKnowledgeBase) > 1; },
                              5s);
    EXPECT_TRUE(clickUntil(centreOf(pKnowledgeBase), [this] { return commandCount(40000) > 0; }));
    // The wait above ends at the first command; this check also rejects a click that was delivered
    // twice.
    EXPECT_EQ(commandCount(40000), 1u);
}

TEST_F(MenuInteraction, TheItemsShortcutsAreTheWindowsAccelerators)
{
    ASSERT_TRUE(VirtualDisplay::pumpUntil([this] { return isShown(); }, 20s));
    const std::pair<const char*, std::uint32_t> collKeys[] = {{"ctrl+shift+s", 40010},
                                                              {"ctrl+F5", 40011}};
    for (const auto& [pszKey, uCommand] : collKeys)
    {
        // The future is kept instead of calling pressKey() so that the loop can be pumped until
        // the command arrives rather than until the key has gone out.
        std::future<bool> pressed = VirtualDisplay::pressKeyIn(kWindowTitle, pszKey);
        // The init-capture makes an ordinary variable of the structured binding, which not every
        // compiler lets a lambda capture directly.
        EXPECT_TRUE(VirtualDisplay::pumpUntil(
            [&, uCommand = uCommand] { return commandCount(uCommand) > 0; }, 20s))
            << pszKey;
        EXPECT_TRUE(pressed.get()) << pszKey;
        EXPECT_EQ(commandCount(uCommand), 1u) << pszKey;
    }
}

TEST_F(MenuInteraction, TheAcceleratorMapIsReadOnlyWithTheApplicationAsAcceleratorTarget)
{
    ASSERT_TRUE(DETAIL::Keys::init());
    ASSERT_TRUE(VirtualDisplay::pumpUntil([this] { return isShown(); }, 20s));
    // A shortcut the map has and no menu item: only the view's accelerator branch sends it.
    m_pApplication->getAccelerators().add(eModifierCommand | 'J', 40020);
    // The first half depends on the target being 0, so a value left by an earlier test stops this
    // one here.
    ASSERT_EQ(AppTarget::instance(), 0);
    EXPECT_TRUE(pressKey("ctrl+j"));
    // Keys arrive in order: once the menu's shortcut has come, the first key has been seen.
    EXPECT_TRUE(pressKey("ctrl+F5"));
    // The absence of 40020 proves something only after a later key has been processed. Ctrl+F5 is
    // the marker: its command comes from the menu whatever the accelerator target is.
    ASSERT_TRUE(VirtualDisplay::pumpUntil([this] { return commandCount(40011) > 0; }, 20s));
    EXPECT_EQ(commandCount(40020), 0u) << "the map is filled, never read";

    // The map entry is unchanged; with the target at 1 the same Ctrl+J now yields 40020.
    AppTarget::instance() = 1;
    EXPECT_TRUE(pressKey("ctrl+j"));
    EXPECT_TRUE(VirtualDisplay::pumpUntil([this] { return commandCount(40020) > 0; }, 20s));
    // The value outlives the test, so it must be put back. The checks since it was set are
    // EXPECTs, which do not return early and skip this line.
    AppTarget::instance() = 0;
}

TEST_F(MenuInteraction, ABarSetAfterTheMainWindowExistsMovesIntoItsSlot)
{
    ASSERT_TRUE(VirtualDisplay::pumpUntil([this] { return isShown(); }, 20s));
    HMenuBar second;
    second.create();
    HPopupMenu tools;
    tools.create(1);
    tools.insertCommandAt(-1, "Check", 40030, 0, 0);
    second.insertSubMenuAt(-1, "&Tools", tools);
    // The main window is already there, so this call itself has to swap the bars; no later window
    // creation will do it.
    m_pApplication->setMenu(second);

    auto* pSecond = static_cast<GtkWidget*>(second.getNativeMenu());
    GList* pInSlot = gtk_container_get_children(GTK_CONTAINER(gtkImpl().getMenuSlot()));
    EXPECT_EQ(g_list_length(pInSlot), 1u) << "the new bar in place of the old";
    // An empty slot gives a null list, hence the guard before its data is read.
    EXPECT_EQ(pInSlot ? pInSlot->data : nullptr, pSecond);
    g_list_free(pInSlot);
    ASSERT_TRUE(VirtualDisplay::pumpUntil([&] { return gtk_widget_get_mapped(pSecond); }, 20s));
    // Laid out again, the content keeps its size below the new bar.
    VirtualDisplay::pumpUntil([] { return !g_main_context_pending(nullptr); }, 5s);
    GtkAllocation view{};
    gtk_widget_get_allocation(m_pView, &view);
    EXPECT_EQ(view.width, 627);
    EXPECT_EQ(view.height, 335);
    // The new bar may differ in height, but that must not be taken from or added to the content.
    EXPECT_EQ(m_window.getSize(true), (Vel::GP::Point{627, 335}));
}

TEST_F(MenuInteraction, ABarThatWentWithItsWindowIsNotInstalledAgain)
{
    ASSERT_TRUE(VirtualDisplay::pumpUntil([this] { return isShown(); }, 20s));
    // The window goes, and with it the bar in its slot.
    m_window.destroy();
    ASSERT_EQ(m_window.getImpl(), nullptr);

    StandaloneWindow next;
    WindowBase::CreateData data;
    data.setTitle("MenuInteractionNext");
    data.uGivenFields |= WindowBase::CreateData::kSizeGiven;
    data.rect = {0, 0, 627, 335};
    next.create(data);
    // A precondition for what follows: the slot of a window that is not the main one would be
    // empty anyway and prove nothing about the old bar.
    ASSERT_EQ(m_pApplication->getMainWindow(), &next);
    auto& impl = dynamic_cast<GTK::WindowImplBase&>(*next.getImpl());
    // GTK returns a null list for a container without children, and g_list_free accepts null.
    GList* pInSlot = gtk_container_get_children(GTK_CONTAINER(impl.getMenuSlot()));
    EXPECT_EQ(pInSlot, nullptr) << "the destroyed bar stays out";
    g_list_free(pInSlot);
}

namespace
{

/// GTK's and GObject's warnings and criticals while it lives.
class LoggedWarnings
{
public:
    LoggedWarnings()
    {
        // GLib installs a handler for one domain at a time, so each gets its own and its id is
        // stored at the same index as the domain. The object passes itself as the handlers' data
        // and must stay at its address while they are installed.
        for (const char* pszDomain : kDomains)
            m_collHandlers.push_back(g_log_set_handler(
                pszDomain,
                static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL |
                                            G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
                +[](const gchar* pszLogDomain, GLogLevelFlags, const gchar* pszMessage,
                    gpointer pSelf)
                {
                    static_cast<LoggedWarnings*>(pSelf)->m_collMessages.push_back(
                        std::string(pszLogDomain ? pszLogDomain : "") + ": " +
                        (pszMessage ? pszMessage : ""));
                },
                this));
    }
    ~LoggedWarnings()
    {
        // The ids were stored in the order of kDomains, so the index pairs each handler with the
        // domain it was set for.
        for (std::size_t i = 0; i < m_collHandlers.size(); ++i)
            g_log_remove_handler(kDomains[i], m_collHandlers[i]);
    }
    // A copy would remove the same handlers a second time, while they still point at the original
    // object.
    LoggedWarnings(const LoggedWarnings&) = delete;
    LoggedWarnings& operator=(const LoggedWarnings&) = delete;

    const std::vector<std::string>& messages() const { return m_collMessages; }

private:
    static constexpr const char* kDomains[] = {"Gtk", "Gdk", "GLib-GObject", "GLib"};
    std::vector<guint> m_collHandlers;
    std::vector<std::string> m_collMessages;
};

} // namespace

TEST_F(MenuInteraction, F10OpensTheFirstMenuWithoutAWarning)
{
    ASSERT_TRUE(VirtualDisplay::pumpUntil([this] { return isShown(); }, 20s));
    auto* pApplicationMenu =
        static_cast<GtkWidget*>(HMenuBar::getApplicationMenu().getNativeMenu());
    auto* pBar = GTK_MENU_SHELL(m_bar.getNativeMenu());
    // Created after the window is shown and before the first key, so it collects what opening and
    // closing the menu logs and nothing from the setup.
    const LoggedWarnings warnings;
    EXPECT_TRUE(pressKey("F10"));
    EXPECT_TRUE(
        VirtualDisplay::pumpUntil([&] { return gtk_widget_get_mapped(pApplicationMenu); }, 20s))
        << "F10 opened the first menu";
    // Escape closes the menu, a second one leaves the bar.
    EXPECT_TRUE(pressKey("Escape"));
    EXPECT_TRUE(pressKey("Escape"));
    // Both conditions are needed: the menu can be closed while the bar still has its title
    // selected and holds the keyboard.
    EXPECT_TRUE(VirtualDisplay::pumpUntil(
        [&] {
            return !gtk_widget_get_mapped(pApplicationMenu) &&
                   !gtk_menu_shell_get_selected_item(pBar);
        },
        20s));
    // front() on an empty list would be undefined, but gtest evaluates the streamed message only
    // when the expectation fails, and then there is at least one entry.
    EXPECT_TRUE(warnings.messages().empty()) << warnings.messages().front();
}
