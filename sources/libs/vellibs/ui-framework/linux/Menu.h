// Native menus and menu items on GTK: the menus know the event target their commands go to.
#pragma once

#include "gp/CharSequence.h"

#include <gtk/gtk.h>

#include <cstdint>
#include <string>

namespace Vel::UIA
{
class EventTarget;
struct EventData;
} // namespace Vel::UIA

namespace Vel::UIA::GTK
{

/// Menu bars and menus (GtkMenuShell) with an optional event target. A menu event goes to
/// the target of the nearest menu up the tree that has one: a menu without target passes
/// it to the menu its item hangs in. A menu that opens sends 1202, then validates each
/// tagged item with 1201. Main thread only.
class Menu
{
public:
    /// A new GtkMenu (floating) whose events go to `pTarget`, or up the tree for null.
    static GtkWidget* create(EventTarget* pTarget);
    /// A new GtkMenuBar (floating) whose events go to `pTarget`.
    static GtkWidget* createBar(EventTarget* pTarget);
    static void setUIAEventTarget(GtkWidget* pMenu, EventTarget* pTarget);
    /// The answer of the nearest target up the tree from `pMenu`; false without one.
    static bool processUIAEvent(GtkWidget* pMenu, std::uint32_t uId, EventData* pData);

    /// The text without its mnemonic marks: every '&' goes, the search going on one
    /// character after it, so "&&" leaves one '&'.
    static std::string makeTitleString(const GP::CharSequence<char>& text);

    /// The accelerators of every menu item, kept for the run; the main window takes them.
    static GtkAccelGroup* getAccelGroup();
    /// The accelerator of a framework shortcut (key code with modifier bits): command is
    /// Control, control is Super, option is Alt; keypad keys are KP_ keysyms. 0 when the
    /// shortcut names no key.
    static guint shortcutToAccelerator(std::uint32_t uShortcut, GdkModifierType& eModifiers);
};

/// Command items: tagged GtkMenuItems whose activation sends the command event (1200) with
/// the tag to their menu's target. Tag 0 sends nothing and is always enabled.
class MenuItem
{
public:
    /// A new item (floating) titled `strTitle` as it is (no mnemonics); a check item when
    /// `bChecked`.
    static GtkWidget* create(const std::string& strTitle, std::int32_t iTag, bool bChecked = false);
    /// 0 for an item made elsewhere.
    static std::int32_t getTag(GtkWidget* pItem);
    /// 1201 for the item through its menu; the answer sets its sensitivity (enabled when
    /// nobody answers). Answers whether it is enabled.
    static bool validate(GtkWidget* pItem);
    /// What a click does: 1200 with the tag through the item's menu.
    static void activate(GtkWidget* pItem);
};

} // namespace Vel::UIA::GTK
