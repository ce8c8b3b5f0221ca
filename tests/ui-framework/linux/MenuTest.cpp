// The framework's menus on GTK: titles, command items, shortcuts as accelerators, the
// application menu, validation on opening and commands reaching the nearest target.
#include "ui-framework/linux/Menu.h"

#include "support/VirtualDisplay.h"
#include "ui-framework/ApplicationTestSupport.h"
#include "ui-framework/EventData.h"
#include "ui-framework/EventIds.h"
#include "ui-framework/HMenu.h"
#include "ui-framework/KeyCodes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace Vel::UIA;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using Vel::Test::VirtualDisplay;
using Vel::UIA::Test::CurrentModuleScope;
using Vel::UIA::Test::Log;
using Vel::UIA::Test::RecordingApplication;
using Vel::UIA::Test::RecordingModule;

namespace
{

// Menu items carry signed tags, so the command ids are converted once here for inserting and
// comparing.
constexpr auto kQuit = static_cast<std::int32_t>(CommandEventData::kCommandQuit);
constexpr auto kAbout = static_cast<std::int32_t>(CommandEventData::kCommandAbout);

/// Records the menu events it receives; answers 1201 by disabling the items in
/// `collDisable` through the wrapper.
class MenuTarget : public EventTarget
{
public:
    // Opening and validation events go into one list so that their relative order can be checked.
    // Commands are reported as handled; a validation event counts as answered only when
    // bAnswerValidation is set, and otherwise falls through to false.
    bool onEvent(std::uint32_t uId, EventData* pData) override
    {
        if (uId == eEventCommand)
            collCommands.push_back(static_cast<CommandEventData*>(pData)->uCommand);
        if (uId == eEventMenuOpens || uId == eEventValidateMenuItem)
            collMenuEvents.push_back({uId, static_cast<MenuEventData*>(pData)->iCommand});
        if (uId == eEventValidateMenuItem && bAnswerValidation)
        {
            auto* pMenuData = static_cast<MenuEventData*>(pData);
            // With 40001 in collDisable, that item is set to disabled and the others to enabled.
            // Returning true afterwards keeps this choice from being replaced by the default for
            // unanswered events.
            pMenuData->pMenu->setItemEnabledId(pMenuData->iCommand,
                                               !collDisable.contains(pMenuData->iCommand));
            return true;
        }
        return uId == eEventCommand;
    }

    std::vector<std::uint32_t> collCommands;
    std::vector<std::pair<std::uint32_t, std::int32_t>> collMenuEvents;
    std::set<std::int32_t> collDisable;
    // Off at first, so that a test can see the default before the target starts to answer.
    bool bAnswerValidation = false;
};

class MenuGtk : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(VirtualDisplay::startGtk()) << VirtualDisplay::getError();
    }

    // The map is static, so it is emptied before the test as well as after it: entries from menus
    // made by other tests in the process must not count here.
    MenuGtk() { HMenu::s_mapCommandShortcuts.clear(); }
    ~MenuGtk() override
    {
        HMenu::s_mapCommandShortcuts.clear();
        for (GtkWidget* pWidget : m_collOwned)
        {
            // Destroying takes the widget out of its parents and drops what it holds; the unref
            // then gives back the reference taken by own(). That reference keeps the pointer valid
            // even if the test destroyed the widget itself.
            gtk_widget_destroy(pWidget);
            g_object_unref(pWidget);
        }
    }

    /// Takes a floating menu or window made by the test, to destroy it at the end.
    GtkWidget* own(GtkWidget* pWidget)
    {
        // ref_sink turns a floating reference into a real one, or adds one if the widget is no
        // longer floating. Either way the fixture holds exactly one reference to give back.
        m_collOwned.push_back(GTK_WIDGET(g_object_ref_sink(pWidget)));
        return pWidget;
    }

    // The widget is registered before the wrapper is returned, so tests can drop or copy the
    // wrapper without caring for the widget's cleanup.
    HPopupMenu makePopup()
    {
        HPopupMenu popup;
        popup.create(1);
        own(static_cast<GtkWidget*>(popup.getNativeMenu()));
        return popup;
    }

    // The items come in menu order, so an index is a position. The pointers are borrowed from the
    // menu; only the list itself is freed.
    static std::vector<GtkWidget*> itemsOf(const HMenu& menu)
    {
        std::vector<GtkWidget*> collItems;
        GList* pChildren = gtk_container_get_children(GTK_CONTAINER(menu.getNativeMenu()));
        for (GList* p = pChildren; p; p = p->next)
            collItems.push_back(GTK_WIDGET(p->data));
        g_list_free(pChildren);
        return collItems;
    }

    static std::string labelOf(GtkWidget* pItem)
    {
        // GTK may return null for an item without a text label, and a std::string cannot be built
        // from null.
        const gchar* pszLabel = gtk_menu_item_get_label(GTK_MENU_ITEM(pItem));
        return pszLabel ? pszLabel : "";
    }

    /// Whether the menus' accelerator group maps the key to the item's activation.
    static bool hasAccelerator(GtkWidget* pItem, guint uKey, GdkModifierType eModifiers)
    {
        // The item's closures are looked up one after the other in the menus' accelerator group by
        // comparing pointers. A closure from another group finds no key and is passed over. Key
        // and modifiers must match exactly: an accelerator on Ctrl+Shift+S is not found when asked
        // for Ctrl+S.
        bool bFound = false;
        GList* pClosures = gtk_widget_list_accel_closures(pItem);
        for (GList* p = pClosures; p && !bFound; p = p->next)
        {
            GtkAccelKey* pKey = gtk_accel_group_find(
                GTK::Menu::getAccelGroup(),
                [](GtkAccelKey*, GClosure* pClosure, gpointer pData) -> gboolean
                { return pClosure == pData; },
                p->data);
            bFound = pKey && pKey->accel_key == uKey && pKey->accel_mods == eModifiers;
        }
        g_list_free(pClosures);
        return bFound;
    }

    std::vector<GtkWidget*> m_collOwned;
};

} // namespace

TEST(MenuTitle, MakeTitleStringDropsTheMnemonicMarks)
{
    // A doubled mark stands for one literal ampersand and a single one is dropped, reading from
    // the left. In "&&&" the first two become "&" and the third vanishes; "&&&&" makes two pairs
    // and gives "&&". A lone mark at the end goes too.
    const std::pair<const char*, const char*> collCases[] = {
        {"&Help", "Help"}, {"a&&b", "a&b"},          {"&&&", "&"},    {"&&&&", "&&"},
        {"", ""},          {"No marks", "No marks"}, {"end&", "end"}, {"Q7 &R3", "Q7 R3"},
    };
    for (const auto& [pszText, pszExpected] : collCases)
        EXPECT_EQ(GTK::Menu::makeTitleString(pszText), pszExpected) << pszText;
}

TEST(MenuShortcut, ShortcutsMapToGtkAccelerators)
{
    struct tCase
    {
        std::uint32_t uShortcut;
        guint uKey;
        unsigned uModifiers;
    };
    // The command modifier becomes Ctrl, control becomes Super and option becomes Alt. Letters are
    // given in upper case but map to the lower-case key, with Shift expressed by its mask alone.
    // Keypad keys keep key values of their own, so keypad 5 differs from the digit 5. A shortcut
    // with modifiers but no key gives key 0, with the modifiers still reported.
    const tCase collCases[] = {
        {eModifierCommand | eModifierShift | 'S', GDK_KEY_s, GDK_CONTROL_MASK | GDK_SHIFT_MASK},
        {eModifierCommand | functionKey(5), GDK_KEY_F5, GDK_CONTROL_MASK},
        {eModifierControl | 'K', GDK_KEY_k, GDK_SUPER_MASK},
        {eModifierOption | std::uint32_t{eKeyEscape}, GDK_KEY_Escape, GDK_MOD1_MASK},
        {eModifierCommand | keypadKey('5'), GDK_KEY_KP_5, GDK_CONTROL_MASK},
        {eModifierCommand | keypadKey('+'), GDK_KEY_KP_Add, GDK_CONTROL_MASK},
        {eModifierCommand | std::uint32_t{eKeyKeypadEnter}, GDK_KEY_KP_Enter, GDK_CONTROL_MASK},
        {eModifierCommand | std::uint32_t{eKeyForwardDelete}, GDK_KEY_Delete, GDK_CONTROL_MASK},
        {eModifierCommand | std::uint32_t{eKeyLeft}, GDK_KEY_Left, GDK_CONTROL_MASK},
        {eModifierCommand | ',', GDK_KEY_comma, GDK_CONTROL_MASK},
        {eModifierCommand, 0, GDK_CONTROL_MASK},
    };
    for (const tCase& testCase : collCases)
    {
        // Starts at zero so that a modifier seen below was set by the call.
        GdkModifierType eModifiers{};
        EXPECT_EQ(GTK::Menu::shortcutToAccelerator(testCase.uShortcut, eModifiers), testCase.uKey)
            << std::hex << testCase.uShortcut;
        EXPECT_EQ(static_cast<unsigned>(eModifiers), testCase.uModifiers)
            << std::hex << testCase.uShortcut;
    }
}

TEST_F(MenuGtk, InsertCommandAtAppendsTaggedItemsWithTheirStateAndShortcut)
{
    HPopupMenu popup = makePopup();
    // Position -1 appends, and the return value is the index the item received.
    EXPECT_EQ(popup.insertCommandAt(-1, "X", 5000, HMenu::kFlagDisabled, 0), 0);
    EXPECT_TRUE(HMenu::s_mapCommandShortcuts.empty()) << "no shortcut, none recorded";
    const std::uint32_t uSave = eModifierCommand | eModifierShift | 'S';
    const std::uint32_t uRefresh = eModifierCommand | functionKey(5);
    EXPECT_EQ(popup.insertCommandAt(-1, "&Save", 5001, 0, uSave), 1);
    // Inserting at 0 pushes the other two down, so the order becomes Refresh, X, Save and the
    // indexes below are 0, 1 and 2.
    EXPECT_EQ(popup.insertCommandAt(0, "Refresh", 5002, HMenu::kFlagChecked, uRefresh), 0);

    const std::vector<GtkWidget*> collItems = itemsOf(popup);
    ASSERT_EQ(collItems.size(), 3u);
    EXPECT_EQ(labelOf(collItems[0]), "Refresh");
    EXPECT_EQ(GTK::MenuItem::getTag(collItems[1]), 5000);
    // The state is checked on the widget and through the wrapper, since the two must agree.
    EXPECT_FALSE(gtk_widget_get_sensitive(collItems[1]));
    EXPECT_FALSE(popup.getItemEnabledId(5000));
    EXPECT_EQ(labelOf(collItems[2]), "Save");
    EXPECT_TRUE(popup.getItemEnabledId(5001));
    // The checked flag decides the kind of widget as well as its state: the item is made as a
    // check item and starts active.
    EXPECT_TRUE(GTK_IS_CHECK_MENU_ITEM(collItems[0]));
    EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(collItems[0])));
    EXPECT_FALSE(popup.getItemEnabledId(4711)) << "no such item";

    EXPECT_TRUE(hasAccelerator(collItems[2], GDK_KEY_s,
                               static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK)));
    EXPECT_TRUE(hasAccelerator(collItems[0], GDK_KEY_F5, GDK_CONTROL_MASK));
    // In key order.
    EXPECT_THAT(HMenu::s_mapCommandShortcuts,
                ElementsAre(std::pair<const std::uint32_t, std::int32_t>(uRefresh, 5002),
                            std::pair<const std::uint32_t, std::int32_t>(uSave, 5001)));
    // Zero means that neither About nor Quit was inserted into this menu.
    EXPECT_EQ(popup.getSpecialCommand(), 0);
}

TEST_F(MenuGtk, AboutAndQuitMakeNoItemAndRecordCommandQ)
{
    // About and Quit behave alike: the call returns 0 although no item appears, and even for About
    // the command recorded is Quit.
    for (const std::int32_t iCommand : {kAbout, kQuit})
    {
        // The map still holds the entry of the previous round, which would hide a second round
        // that records nothing.
        HMenu::s_mapCommandShortcuts.clear();
        HPopupMenu popup = makePopup();
        EXPECT_EQ(popup.insertCommandAt(-1, "About", iCommand, 0, 0), 0);
        EXPECT_TRUE(itemsOf(popup).empty());
        EXPECT_EQ(popup.getSpecialCommand(), kQuit);
        EXPECT_THAT(HMenu::s_mapCommandShortcuts,
                    ElementsAre(std::pair<const std::uint32_t, std::int32_t>(0x20000051, kQuit)));
    }
}

TEST_F(MenuGtk, ASubmenuNeedsItemsAndTakesItsTitleWithoutMarks)
{
    HPopupMenu bar = makePopup();
    HPopupMenu empty = makePopup();
    // The refused submenu returns -1 and leaves no title behind, which is why Help gets index 0
    // below.
    EXPECT_EQ(bar.insertSubMenuAt(-1, "&Empty", empty), -1);
    HPopupMenu help = makePopup();
    help.insertCommandAt(-1, "Visit the Knowledge Base", 40000, 0, 0);
    EXPECT_EQ(bar.insertSubMenuAt(-1, "&Help", help), 0);
    const std::vector<GtkWidget*> collItems = itemsOf(bar);
    ASSERT_EQ(collItems.size(), 1u);
    EXPECT_EQ(labelOf(collItems[0]), "Help");
    // The very same widget is hung in, not a copy, so items added through the wrapper later appear
    // in the bar.
    EXPECT_EQ(gtk_menu_item_get_submenu(GTK_MENU_ITEM(collItems[0])), help.getNativeMenu());
}

TEST_F(MenuGtk, OpeningAMenuSends1202ThenValidatesEachTaggedItem)
{
    MenuTarget target;
    HPopupMenu popup = makePopup();
    // The target is set on the menu itself, so no bar is needed to receive the events.
    GTK::Menu::setUIAEventTarget(static_cast<GtkWidget*>(popup.getNativeMenu()), &target);
    popup.insertCommandAt(-1, "Kept", 40000, 0, 0);
    popup.insertCommandAt(-1, "Disabled by the handler", 40001, 0, 0);
    popup.insertCommandAt(-1, "Inserted disabled", 40002, HMenu::kFlagDisabled, 0);
    // This has no effect yet, because the target leaves validation unanswered until
    // bAnswerValidation is set.
    target.collDisable = {40001};

    // Nobody answers: every item is enabled, as the platform's default.
    gtk_widget_show(static_cast<GtkWidget*>(popup.getNativeMenu()));
    // The opening event comes once, with -1 in place of an item, and the validations follow in
    // menu order.
    EXPECT_THAT(target.collMenuEvents, ElementsAre(std::pair(eEventMenuOpens, -1),
                                                   std::pair(eEventValidateMenuItem, 40000),
                                                   std::pair(eEventValidateMenuItem, 40001),
                                                   std::pair(eEventValidateMenuItem, 40002)));
    EXPECT_TRUE(popup.getItemEnabledId(40001));
    // The item was inserted disabled, yet an unanswered validation enables it: the flag given at
    // insertion does not survive opening.
    EXPECT_TRUE(popup.getItemEnabledId(40002));

    target.bAnswerValidation = true;
    // Showing a widget that is already visible does nothing, so it has to be hidden first for the
    // menu to open and validate again.
    gtk_widget_hide(static_cast<GtkWidget*>(popup.getNativeMenu()));
    gtk_widget_show(static_cast<GtkWidget*>(popup.getNativeMenu()));
    EXPECT_TRUE(popup.getItemEnabledId(40000));
    EXPECT_FALSE(popup.getItemEnabledId(40001));
    EXPECT_FALSE(gtk_widget_get_sensitive(itemsOf(popup)[1]));
}

TEST_F(MenuGtk, ACommandGoesToTheNearestTargetUpTheTree)
{
    MenuTarget barTarget;
    // The target is attached to the bar alone. The Help menu has none at first, so its commands
    // must climb through the title it hangs from.
    GtkWidget* pBar = own(GTK::Menu::createBar(&barTarget));
    HMenu bar(pBar);
    HPopupMenu help = makePopup();
    help.insertCommandAt(-1, "Visit the Knowledge Base", 40000, 0, 0);
    help.insertCommandAt(-1, "Untagged", 0, 0, 0);
    bar.insertSubMenuAt(-1, "&Help", help);

    // Activating the item directly emits its signal, so neither a visible menu nor a display click
    // is involved.
    gtk_menu_item_activate(GTK_MENU_ITEM(itemsOf(help)[0]));
    gtk_menu_item_activate(GTK_MENU_ITEM(itemsOf(help)[1]));
    EXPECT_THAT(barTarget.collCommands, ElementsAre(40000u)) << "tag 0 sends nothing";

    MenuTarget helpTarget;
    // With a target of its own the Help menu is nearer than the bar. The command stops there, and
    // the bar's list keeps its one entry from before.
    GTK::Menu::setUIAEventTarget(static_cast<GtkWidget*>(help.getNativeMenu()), &helpTarget);
    gtk_menu_item_activate(GTK_MENU_ITEM(itemsOf(help)[0]));
    EXPECT_THAT(helpTarget.collCommands, ElementsAre(40000u));
    EXPECT_EQ(barTarget.collCommands.size(), 1u);

    // A menu without a target or a parent has nowhere to send the event, and the caller learns
    // this from the false result.
    CommandEventData command;
    EXPECT_FALSE(
        GTK::Menu::processUIAEvent(own(GTK::Menu::create(nullptr)), eEventCommand, &command))
        << "no target anywhere up the tree";
}

TEST_F(MenuGtk, TheBarStartsWithTheApplicationMenuUnderTheBundleName)
{
    // The module must be current and have its application before the bar is created, because the
    // bar takes its title and its target from them.
    Log log;
    RecordingModule module(log);
    CurrentModuleScope scope(&module);
    auto* pApplication = new RecordingApplication(log);
    module.attachApplication(pApplication);

    HMenuBar bar;
    bar.create();
    own(static_cast<GtkWidget*>(bar.getNativeMenu()));
    const std::vector<GtkWidget*> collBar = itemsOf(bar);
    ASSERT_EQ(collBar.size(), 1u);
    EXPECT_EQ(labelOf(collBar[0]), "UIA Tests");
    const HMenu applicationMenu = HMenuBar::getApplicationMenu();
    EXPECT_EQ(gtk_menu_item_get_submenu(GTK_MENU_ITEM(collBar[0])),
              applicationMenu.getNativeMenu());

    // Separators have no text to compare, so a dash stands for them and the whole layout can be
    // checked in one list.
    std::vector<std::string> collTitles;
    for (GtkWidget* pItem : itemsOf(applicationMenu))
        collTitles.push_back(GTK_IS_SEPARATOR_MENU_ITEM(pItem) ? "-" : labelOf(pItem));
    EXPECT_THAT(collTitles,
                ElementsAre("About UIA Tests", "-", "Hide UIA Tests", "-", "Quit UIA Tests"));
    // Index 4 is the last of the five entries just checked, counting the two separators.
    GtkWidget* pQuit = itemsOf(applicationMenu)[4];
    EXPECT_EQ(GTK::MenuItem::getTag(pQuit), kQuit);
    EXPECT_TRUE(hasAccelerator(pQuit, GDK_KEY_q, GDK_CONTROL_MASK));

    // Its commands go to the bar's target, the application.
    gtk_menu_item_activate(GTK_MENU_ITEM(itemsOf(applicationMenu)[0]));
    EXPECT_THAT(pApplication->m_collEvents, ElementsAre(eEventCommand));

    // A second bar takes the one application menu over.
    HMenuBar second;
    second.create();
    own(static_cast<GtkWidget*>(second.getNativeMenu()));
    // A GTK menu can be attached to one item at a time. Moving it to the second bar therefore
    // leaves the first bar's title without a submenu, as the next check shows.
    EXPECT_EQ(gtk_menu_get_attach_widget(GTK_MENU(applicationMenu.getNativeMenu())),
              itemsOf(second)[0]);
    EXPECT_EQ(gtk_menu_item_get_submenu(GTK_MENU_ITEM(collBar[0])), nullptr);

    // It outlives the bars: destroying the one it hangs in leaves it whole.
    gtk_widget_destroy(static_cast<GtkWidget*>(second.getNativeMenu()));
    // The menu is detached before the bar's destruction reaches it; otherwise it would be
    // destroyed along with the item it hangs from.
    EXPECT_EQ(gtk_menu_get_attach_widget(GTK_MENU(applicationMenu.getNativeMenu())), nullptr);
    // A GTK menu sits in a toplevel window of its own, which goes when the menu is destroyed.
    // Finding that window and the five items shows that the menu can be hung into another bar.
    EXPECT_TRUE(GTK_IS_WINDOW(
        gtk_widget_get_toplevel(static_cast<GtkWidget*>(applicationMenu.getNativeMenu()))));
    EXPECT_EQ(itemsOf(applicationMenu).size(), 5u);
}
