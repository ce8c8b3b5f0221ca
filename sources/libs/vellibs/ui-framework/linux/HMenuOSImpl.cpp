// The framework's menus on GTK: a menu bar above the main window's content, led by the
// standard application menu, with command items, submenus and accelerators.
#include "ui-framework/HMenu.h"

#include "gp/BundleInfo.h"
#include "gp/GetTextDomain.h"
#include "ui-framework/Application.h"
#include "ui-framework/EventData.h"
#include "ui-framework/KeyCodes.h"
#include "ui-framework/linux/Menu.h"

#include <string>

namespace Vel::UIA
{

namespace
{

// Signed like the command numbers passed to insertCommandAt, so the comparisons there do not mix
// signs.
constexpr auto kQuit = static_cast<std::int32_t>(CommandEventData::kCommandQuit);
constexpr auto kAbout = static_cast<std::int32_t>(CommandEventData::kCommandAbout);
constexpr auto kPreferences = static_cast<std::int32_t>(CommandEventData::kCommandPreferences);
/// Command+Q and Command+, as recorded for the application menu's commands.
constexpr std::uint32_t kQuitShortcut = 0x20000051;
// The low byte is the key's ASCII code: 0x2C is the comma, as 0x51 above is Q.
constexpr std::uint32_t kPreferencesShortcut = 0x2000002C;

GtkWidget* menuOf(const HMenu& menu)
{
    // Null for a menu that has no native widget yet, so callers check before use.
    return static_cast<GtkWidget*>(menu.getNativeMenu());
}

int itemCount(GtkWidget* pMenu)
{
    // Separators are children too and are counted, which makes the result the position just past
    // the last entry.
    GList* pChildren = gtk_container_get_children(GTK_CONTAINER(pMenu));
    const int iCount = static_cast<int>(g_list_length(pChildren));
    g_list_free(pChildren);
    return iCount;
}

GtkWidget* findItem(GtkWidget* pMenu, int iTag)
{
    // Searches this menu's direct children only, not submenus. Tag 0 finds nothing, and of several
    // items with one tag the first wins.
    if (!pMenu || iTag == 0)
        return nullptr;
    GtkWidget* pFound = nullptr;
    GList* pChildren = gtk_container_get_children(GTK_CONTAINER(pMenu));
    for (GList* p = pChildren; p && !pFound; p = p->next)
    {
        if (GTK::MenuItem::getTag(GTK_WIDGET(p->data)) == iTag)
            pFound = GTK_WIDGET(p->data);
    }
    // Frees only the list; the menu owns the widgets, so pFound stays valid.
    g_list_free(pChildren);
    return pFound;
}

void addAccelerator(GtkWidget* pItem, std::uint32_t uShortcut)
{
    GdkModifierType eModifiers = static_cast<GdkModifierType>(0);
    const guint uKey = GTK::Menu::shortcutToAccelerator(uShortcut, eModifiers);
    // A key of 0 leaves the item without an accelerator. Otherwise the key emits "activate", the
    // same signal as a click on the item.
    if (uKey != 0)
        gtk_widget_add_accelerator(pItem, "activate", GTK::Menu::getAccelGroup(), uKey, eModifiers,
                                   GTK_ACCEL_VISIBLE);
}

void recordShortcut(std::uint32_t uShortcut, std::int32_t iCommand)
{
    // A shortcut maps to one command: recording it again replaces the earlier command.
    HMenu::s_mapCommandShortcuts[uShortcut] = iCommand;
}

std::string bundleName()
{
    const char* pszName = vel::system::bundle_info::value(vel::system::bundle_info::kNameKey);
    return pszName ? pszName : "";
}

/// A title word translated, then joined with the bundle name.
std::string titleWithName(const char* pszWord)
{
    // "Quit" with a bundle named "Sample" gives "Quit Sample"; without a bundle name the word
    // stands alone.
    std::string strTitle = GP::GetLibraryTextDomain().get(pszWord);
    if (const std::string strName = bundleName(); !strName.empty())
        strTitle += " " + strName;
    return strTitle;
}

void iconifyOurWindows()
{
    GList* pToplevels = gtk_window_list_toplevels();
    for (GList* p = pToplevels; p; p = p->next)
    {
        GtkWindow* pWindow = GTK_WINDOW(p->data);
        // GTK also lists popup windows such as open menus as toplevels; the type test leaves them
        // out, and the visibility test leaves hidden windows alone.
        if (gtk_widget_get_visible(GTK_WIDGET(pWindow)) &&
            gtk_window_get_window_type(pWindow) == GTK_WINDOW_TOPLEVEL)
            gtk_window_iconify(pWindow);
    }
    g_list_free(pToplevels);
}

// Runs once, from getApplicationMenu. The order matters: About is at 0 and a separator at 1, and
// insertCommandAt relies on this when it puts the preferences at 2.
GtkWidget* buildApplicationMenu()
{
    // No target: its commands go to the menu bar's, the application.
    GtkWidget* pMenu = GTK::Menu::create(nullptr);
    g_object_ref_sink(pMenu); // kept for the run
    GtkMenuShell* pShell = GTK_MENU_SHELL(pMenu);

    gtk_menu_shell_append(pShell, GTK::MenuItem::create(titleWithName("About"), kAbout));
    gtk_menu_shell_append(pShell, gtk_separator_menu_item_new());
    // Linux has no application hiding: the application's windows are iconified.
    GtkWidget* pHide = gtk_menu_item_new_with_label(titleWithName("Hide").c_str());
    // Handled right here instead of through a command, so this item is a plain GTK one without a
    // command number.
    g_signal_connect(pHide, "activate",
                     G_CALLBACK(+[](GtkWidget*, gpointer) { iconifyOurWindows(); }), nullptr);
    addAccelerator(pHide, eModifierCommand | 'H');
    gtk_menu_shell_append(pShell, pHide);
    gtk_menu_shell_append(pShell, gtk_separator_menu_item_new());
    GtkWidget* pQuit = GTK::MenuItem::create(titleWithName("Quit"), kQuit);
    addAccelerator(pQuit, eModifierCommand | 'Q');
    gtk_menu_shell_append(pShell, pQuit);
    // For a menu GTK shows only the children here, not the menu itself, so nothing pops up.
    gtk_widget_show_all(pMenu);
    return pMenu;
}

} // namespace

bool HMenu::globalInit()
{
    // Only sets the flag; the application menu is built when first asked for.
    s_bInit = true;
    return true;
}

void HMenu::globalDeinit()
{
    s_bInit = false;
}

// Sends the standard commands to the application menu and puts others into this one. Returns the
// position used, or -1 when an ordinary command finds no native menu.
int HMenu::insertCommandAt(int iIndex, const GP::CharSequence<char>& title, int iCommand,
                           unsigned uFlags, unsigned uShortcut)
{
    GtkWidget* pMenu = menuOf(*this);
    // A negative index appends: with three entries it becomes 3. Without a native menu it becomes
    // 0, since the standard commands below do not need one.
    if (iIndex < 0)
        iIndex = pMenu ? itemCount(pMenu) : 0;

    // Both commands already stand in the application menu, so no item is added here; the index is
    // returned although this menu has not grown.
    if (iCommand == kAbout || iCommand == kQuit)
    {
        recordShortcut(kQuitShortcut, kQuit);
        m_iSpecialCommand = kQuit;
        return iIndex;
    }
    if (iCommand == kPreferences)
    {
        GtkMenuShell* pApplicationMenu = GTK_MENU_SHELL(menuOf(HMenuBar::getApplicationMenu()));
        // Both inserts use position 2, so the item pushes the separator to 3: About, separator,
        // preferences, separator, Hide.
        gtk_menu_shell_insert(pApplicationMenu, gtk_separator_menu_item_new(), 2);
        GtkWidget* pItem = GTK::MenuItem::create(GTK::Menu::makeTitleString(title), kPreferences);
        addAccelerator(pItem, kPreferencesShortcut);
        gtk_menu_shell_insert(pApplicationMenu, pItem, 2);
        gtk_widget_show_all(GTK_WIDGET(pApplicationMenu));
        recordShortcut(kPreferencesShortcut, kPreferences);
        m_iSpecialCommand = kPreferences;
        return iIndex;
    }
    // Tested only now because the commands handled above work without a native menu of their own.
    if (!pMenu)
        return -1;

    GtkWidget* pItem = GTK::MenuItem::create(GTK::Menu::makeTitleString(title), iCommand,
                                             (uFlags & kFlagChecked) != 0);
    gtk_widget_set_sensitive(pItem, (uFlags & kFlagDisabled) == 0);
    if (uShortcut != 0)
    {
        addAccelerator(pItem, uShortcut);
        recordShortcut(uShortcut, iCommand);
    }
    gtk_menu_shell_insert(GTK_MENU_SHELL(pMenu), pItem, iIndex);
    // GTK widgets start hidden, so an item added to a menu must be shown itself.
    gtk_widget_show(pItem);
    return iIndex;
}

int HMenu::insertSubMenuAt(int iIndex, const GP::CharSequence<char>& title, const HPopupMenu& popup)
{
    GtkWidget* pMenu = menuOf(*this);
    GtkWidget* pPopup = menuOf(popup);
    // An empty popup is refused, so a popup has to be filled before it is inserted.
    if (!pMenu || !pPopup || itemCount(pPopup) == 0)
        return -1;
    if (iIndex < 0)
        iIndex = itemCount(pMenu);
    const std::string strTitle = GTK::Menu::makeTitleString(title);
    GtkWidget* pItem = gtk_menu_item_new_with_label(strTitle.c_str());
    // From here the popup belongs to the item and is destroyed with it. GTK attaches a menu to one
    // item at a time.
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(pItem), pPopup);
    gtk_menu_shell_insert(GTK_MENU_SHELL(pMenu), pItem, iIndex);
    gtk_widget_show(pItem);
    return iIndex;
}

bool HMenu::getItemEnabledId(int iTag) const
{
    GtkWidget* pItem = findItem(menuOf(*this), iTag);
    // An unknown tag reads as disabled. This is the item's own flag, whatever the state of the
    // menus around it.
    return pItem && gtk_widget_get_sensitive(pItem);
}

void HMenu::setItemEnabledId(int iTag, bool bEnabled)
{
    // An unknown tag is ignored.
    if (GtkWidget* pItem = findItem(menuOf(*this), iTag))
        gtk_widget_set_sensitive(pItem, bEnabled);
}

void HMenuBar::create()
{
    GtkWidget* pBar = GTK::Menu::createBar(Application::getApplication());
    // The application menu leads the bar under the program's name; one menu serves every
    // bar made, so a new bar takes it from the one before.
    GtkWidget* pApplicationMenu = menuOf(getApplicationMenu());
    // The attach widget is the item of the previous bar. Clearing its submenu detaches the menu
    // without destroying it, because buildApplicationMenu holds a reference of its own.
    if (GtkWidget* pOldItem = gtk_menu_get_attach_widget(GTK_MENU(pApplicationMenu)))
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(pOldItem), nullptr);
    const std::string strName = bundleName();
    GtkWidget* pItem = gtk_menu_item_new_with_label(strName.empty() ? "Apple" : strName.c_str());
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(pItem), pApplicationMenu);
    // An item destroys its submenu with itself; the application menu outlives every bar,
    // so it leaves first (the destroy handlers run before the item's own cleanup).
    g_signal_connect(pItem, "destroy", G_CALLBACK(+[](GtkWidget* pWidget, gpointer) {
                         gtk_menu_item_set_submenu(GTK_MENU_ITEM(pWidget), nullptr);
                     }),
                     nullptr);
    gtk_menu_shell_append(GTK_MENU_SHELL(pBar), pItem);
    gtk_widget_show(pItem);
    m_pNativeMenu = pBar;
}

HMenu HMenuBar::getApplicationMenu()
{
    // Built on the first call; each HMenu returned wraps the same widget, so an entry added
    // through one appears in whichever bar holds the menu.
    static GtkWidget* const s_pMenu = buildApplicationMenu();
    return HMenu(s_pMenu);
}

void HPopupMenu::create(int)
{
    // The argument is not used. The popup has no target of its own, like the application menu.
    m_pNativeMenu = GTK::Menu::create(nullptr);
}

} // namespace Vel::UIA
