// Menus: the application's menu bar, pop-up menus and their command items.
#pragma once

#include "gp/CharSequence.h"

#include <cstdint>
#include <map>

namespace Vel::UIA
{

class HPopupMenu;

/// A wrapper of one native menu; copies share it, and the wrapper's end leaves it alone
/// (the native menus live as long as the menu tree that holds them). Command items send
/// the command event (1200) with their tag to the nearest event target up the menu tree;
/// opening a menu sends 1202 and validates each tagged item with 1201. The platform half
/// defines the operations. Main thread only.
class HMenu
{
public:
    /// Item flags of `insertCommandAt`.
    static constexpr unsigned kFlagDisabled = 0x1;
    static constexpr unsigned kFlagChecked = 0x2;

    HMenu() = default;
    explicit HMenu(void* pNativeMenu)
        : m_pNativeMenu(pNativeMenu)
    {
    }
    virtual ~HMenu() = default;
    HMenu(const HMenu&) = default;
    HMenu& operator=(const HMenu&) = default;

    /// The menu globals, set by the framework library's start; `globalInit` is always true.
    static bool globalInit();
    static void globalDeinit();

    /// Inserts a command item at `iIndex` (a negative one appends) and answers the index
    /// used. 'abou' and 'quit' make no item (the application menu has both); 'pref' goes
    /// into the application menu. A non-zero `uShortcut` (key code with modifier bits)
    /// becomes the item's accelerator and is recorded in `s_mapCommandShortcuts`.
    int insertCommandAt(int iIndex, const GP::CharSequence<char>& title, int iCommand,
                        unsigned uFlags, unsigned uShortcut);
    /// Inserts `popup` as a submenu item; -1 when the popup has no items.
    int insertSubMenuAt(int iIndex, const GP::CharSequence<char>& title, const HPopupMenu& popup);
    /// True when the menu has an item with that tag and the item is enabled.
    bool getItemEnabledId(int iTag) const;
    /// Enables or disables the item with that tag; nothing when there is none. What a
    /// validation handler (1201) calls on the wrapper it receives.
    void setItemEnabledId(int iTag, bool bEnabled);

    void* getNativeMenu() const { return m_pNativeMenu; }
    /// 'quit' or 'pref' once `insertCommandAt` was given one of them; else 0.
    std::int32_t getSpecialCommand() const { return m_iSpecialCommand; }

    /// Shortcut key code to command, as the items recorded them; entries are overwritten,
    /// never removed.
    static inline std::map<std::uint32_t, std::int32_t> s_mapCommandShortcuts;
    static inline bool s_bInit = false;

protected:
    void* m_pNativeMenu = nullptr;
    std::int32_t m_iSpecialCommand = 0;
};

/// The application's main menu, led by the standard application menu.
class HMenuBar : public HMenu
{
public:
    /// A new native menu bar whose events go to the application object, with the standard
    /// application menu as its first menu. Installing it is the application's `setMenu`.
    void create();
    /// The standard application menu, built on the first call and kept for the run.
    static HMenu getApplicationMenu();
};

/// A menu to hang into another; its events travel to the menu it is inserted into.
class HPopupMenu : public HMenu
{
public:
    /// A new native menu without event target; the argument is not used.
    void create(int iUnused);
};

} // namespace Vel::UIA
