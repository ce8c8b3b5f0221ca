// Native menus and menu items on GTK.
#include "ui-framework/linux/Menu.h"

#include "ui-framework/EventData.h"
#include "ui-framework/EventIds.h"
#include "ui-framework/EventTarget.h"
#include "ui-framework/HMenu.h"
#include "ui-framework/KeyCodes.h"

namespace Vel::UIA::GTK
{

namespace
{

// Builds GTK menus and items whose events reach the framework's EventTarget objects. A menu or bar
// carries its target, and an item its integer tag, as GObject data under the two keys here, so the
// widgets themselves hold the state. Showing a menu announces the opening and then validates its
// children; choosing an item sends its tag as a command. These events climb from the menu through
// its supermenus to the first one with a target. Titles and shortcuts are converted separately, by
// functions that touch no menu.
constexpr const char* kTargetKey = "vel-uia-event-target";
constexpr const char* kTagKey = "vel-uia-menu-tag";

/// The menu a menu hangs from: the menu shell of the item it is the submenu of.
GtkWidget* supermenuOf(GtkWidget* pMenu)
{
    // A menu bar is a menu shell but no GtkMenu, so the climb ends there.
    if (!GTK_IS_MENU(pMenu))
        return nullptr;
    GtkWidget* pItem = gtk_menu_get_attach_widget(GTK_MENU(pMenu));
    return pItem ? gtk_widget_get_parent(pItem) : nullptr;
}

void onMenuShow(GtkWidget* pMenu, gpointer)
{
    HMenu wrapper(pMenu);
    MenuEventData opening;
    opening.iCommand = MenuEventData::kWholeMenu;
    opening.pMenu = &wrapper;
    // Sent before the children are listed, so items a handler adds or removes here are already
    // accounted for in the validation below.
    Menu::processUIAEvent(pMenu, eEventMenuOpens, &opening);

    GList* pChildren = gtk_container_get_children(GTK_CONTAINER(pMenu));
    for (GList* p = pChildren; p; p = p->next)
        MenuItem::validate(GTK_WIDGET(p->data));
    // The list cells are the caller's to free, the widgets in them are not.
    g_list_free(pChildren);
}

void attachTarget(GtkWidget* pMenu, EventTarget* pTarget)
{
    // Stored as a bare pointer with no destroy function: the menu does not own its target, which
    // must outlive it or be replaced first. Null removes the entry, and events then pass on to the
    // supermenu.
    g_object_set_data(G_OBJECT(pMenu), kTargetKey, pTarget);
}

guint keypadKeyval(std::uint32_t uCharacter)
{
    if (uCharacter >= '0' && uCharacter <= '9')
        return GDK_KEY_KP_0 + (uCharacter - '0');
    switch (uCharacter)
    {
    case '*':
        return GDK_KEY_KP_Multiply;
    case '+':
        return GDK_KEY_KP_Add;
    case ',':
        return GDK_KEY_KP_Separator;
    case '-':
        return GDK_KEY_KP_Subtract;
    case '.':
        return GDK_KEY_KP_Decimal;
    case '/':
        return GDK_KEY_KP_Divide;
    case '=':
        return GDK_KEY_KP_Equal;
    case eKeyReturn:
        return GDK_KEY_KP_Enter;
    case eKeyKeypadClear:
        return GDK_KEY_Clear;
    default:
        return gdk_unicode_to_keyval(uCharacter);
    }
}

// Codes in this range are the framework's own numbers rather than characters, so each needs its
// keysym by name.
guint neutralKeyval(std::uint32_t uCode)
{
    switch (uCode)
    {
    case eKeyEscape:
        return GDK_KEY_Escape;
    case eKeyBackspace:
        return GDK_KEY_BackSpace;
    case eKeyTab:
        return GDK_KEY_Tab;
    case eKeyReturn:
        return GDK_KEY_Return;
    case eKeyInsert:
        return GDK_KEY_Insert;
    case eKeyForwardDelete:
        return GDK_KEY_Delete;
    case eKeyHome:
        return GDK_KEY_Home;
    case eKeyEnd:
        return GDK_KEY_End;
    case eKeyPageUp:
        return GDK_KEY_Page_Up;
    case eKeyPageDown:
        return GDK_KEY_Page_Down;
    case eKeyUp:
        return GDK_KEY_Up;
    case eKeyDown:
        return GDK_KEY_Down;
    case eKeyLeft:
        return GDK_KEY_Left;
    case eKeyRight:
        return GDK_KEY_Right;
    case eKeyKeypadClear:
        return GDK_KEY_Clear;
    default:
        // 4, 6 and 7 stand for themselves.
        return gdk_unicode_to_keyval(uCode);
    }
}

} // namespace

GtkWidget* Menu::create(EventTarget* pTarget)
{
    GtkWidget* pMenu = gtk_menu_new();
    attachTarget(pMenu, pTarget);
    g_signal_connect(pMenu, "show", G_CALLBACK(&onMenuShow), nullptr);
    return pMenu;
}

// Unlike a menu, a bar gets no "show" handler, so it announces no opening and does not validate
// its own items when shown.
GtkWidget* Menu::createBar(EventTarget* pTarget)
{
    GtkWidget* pBar = gtk_menu_bar_new();
    attachTarget(pBar, pTarget);
    return pBar;
}

void Menu::setUIAEventTarget(GtkWidget* pMenu, EventTarget* pTarget)
{
    attachTarget(pMenu, pTarget);
}

bool Menu::processUIAEvent(GtkWidget* pMenu, std::uint32_t uId, EventData* pData)
{
    for (GtkWidget* p = pMenu; p; p = supermenuOf(p))
    {
        // The nearest target's answer is final: even false does not send the event further up.
        // With no target on the way the result is false too.
        if (auto* pTarget = static_cast<EventTarget*>(g_object_get_data(G_OBJECT(p), kTargetKey)))
            return pTarget->sendEvent(uId, pData);
    }
    return false;
}

std::string Menu::makeTitleString(const GP::CharSequence<char>& text)
{
    std::string strTitle(text.data(), text.size());
    // The search resumes after the erased mark, so a doubled one leaves a single ampersand:
    // "&Open" becomes "Open", "A && B" becomes "A & B".
    for (std::string::size_type u = strTitle.find('&'); u != std::string::npos;
         u = strTitle.find('&', u + 1))
        strTitle.erase(u, 1);
    return strTitle;
}

GtkAccelGroup* Menu::getAccelGroup()
{
    // One group for the whole process, made on the first call and never released. Its accelerators
    // work only in windows the group is added to.
    static GtkAccelGroup* const s_pGroup = gtk_accel_group_new();
    return s_pGroup;
}

guint Menu::shortcutToAccelerator(std::uint32_t uShortcut, GdkModifierType& eModifiers)
{
    // Command becomes Ctrl and Control becomes Super, the same pairing that modifiersFromState
    // reads back. Command+Shift+'S' thus gives GDK_KEY_s with the control and shift masks.
    unsigned uModifiers = 0;
    if (uShortcut & eModifierCommand)
        uModifiers |= GDK_CONTROL_MASK;
    if (uShortcut & eModifierShift)
        uModifiers |= GDK_SHIFT_MASK;
    if (uShortcut & eModifierControl)
        uModifiers |= GDK_SUPER_MASK;
    if (uShortcut & eModifierOption)
        uModifiers |= GDK_MOD1_MASK;
    eModifiers = static_cast<GdkModifierType>(uModifiers);

    const std::uint32_t uCode = uShortcut & kKeyCodeMask;
    const std::uint32_t uCharacter = uShortcut & 0xFFFF;
    // Tested first, since the low 16 bits alone would make a keypad '7' the ordinary digit instead
    // of GDK_KEY_KP_7.
    if (uCode & eKeyKeypad)
        return keypadKeyval(uCharacter);
    if (uCode >= eKeyF1 && uCode <= eKeyF12)
        return GDK_KEY_F1 + (uCode - eKeyF1);
    if (uCode >= eKeyEscape && uCode <= eKeyKeypadClear)
        return neutralKeyval(uCode);
    // Modifiers without a key give keyval 0, though eModifiers is already filled in.
    if (uCharacter == 0)
        return 0;
    // GTK keeps accelerators in lower case, the shift in the modifiers.
    return gdk_keyval_to_lower(gdk_unicode_to_keyval(uCharacter));
}

GtkWidget* MenuItem::create(const std::string& strTitle, std::int32_t iTag, bool bChecked)
{
    GtkWidget* pItem = bChecked ? gtk_check_menu_item_new_with_label(strTitle.c_str())
                                : gtk_menu_item_new_with_label(strTitle.c_str());
    // Done before "activate" is connected, because setting a check item active emits that signal.
    if (bChecked)
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(pItem), TRUE);
    g_object_set_data(G_OBJECT(pItem), kTagKey, GINT_TO_POINTER(iTag));
    g_signal_connect(pItem, "activate",
                     G_CALLBACK(+[](GtkWidget* pWidget, gpointer) { activate(pWidget); }), nullptr);
    // An accelerator asks as the menu would on opening; the default check then goes by
    // the sensitivity that set.
    g_signal_connect(pItem, "can-activate-accel",
                     G_CALLBACK(+[](GtkWidget* pWidget, guint, gpointer) -> gboolean
                                {
                                    validate(pWidget);
                                    // FALSE does not refuse the shortcut; it lets the emission go
                                    // on to GTK's default handler.
                                    return FALSE;
                                }),
                     nullptr);
    return pItem;
}

std::int32_t MenuItem::getTag(GtkWidget* pItem)
{
    // An item that never got a tag reads as 0, which validate and activate both take as no
    // command.
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(pItem), kTagKey));
}

bool MenuItem::validate(GtkWidget* pItem)
{
    const std::int32_t iTag = getTag(pItem);
    if (iTag == 0)
        return true;
    GtkWidget* pMenu = gtk_widget_get_parent(pItem);
    if (!pMenu)
        return true;
    HMenu wrapper(pMenu);
    MenuEventData validation;
    validation.iCommand = iTag;
    validation.pMenu = &wrapper;
    // The handler decides by enabling or disabling the item through the wrapper.
    const bool bEnabled = !Menu::processUIAEvent(pMenu, eEventValidateMenuItem, &validation) ||
                          wrapper.getItemEnabledId(iTag);
    // An event nobody handles enables the item, even one disabled earlier. A handled one takes the
    // state the handler left: if it disabled tag 7 through the wrapper, the item goes insensitive.
    gtk_widget_set_sensitive(pItem, bEnabled);
    return bEnabled;
}

void MenuItem::activate(GtkWidget* pItem)
{
    const std::int32_t iTag = getTag(pItem);
    GtkWidget* pMenu = gtk_widget_get_parent(pItem);
    if (iTag == 0 || !pMenu)
        return;
    CommandEventData command;
    command.uCommand = static_cast<std::uint32_t>(iTag);
    Menu::processUIAEvent(pMenu, eEventCommand, &command);
}

} // namespace Vel::UIA::GTK
