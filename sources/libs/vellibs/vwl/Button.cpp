// The button's look, mouse table, key and timers.
#include "vwl/Button.h"

#include "gp/Rect.h"
#include "ui-framework/EventData.h"
#include "ui-framework/EventIds.h"
#include "vwl/Pane.h"

#include <cstring>

namespace Vel::VWL
{

namespace
{

// The pane's widget mouse ids: base + button number.
constexpr std::uint32_t kLeftPress = 100002;
constexpr std::uint32_t kLeftRelease = 100008;
constexpr std::uint32_t kLeftClick = 100014;
constexpr std::uint32_t kRightClick = 100015;
constexpr std::uint32_t kLeftDoublePress = 100020;
constexpr std::uint32_t kReturnKey = 5;

void paintButton(const Button& button, PaintContext& context)
{
    // Background, dye mask and text are drawn in that order, each over the one before. A 100 by 30
    // button with margins of 4 gets the text rectangle 4, 4, 96, 26.
    PanelDrawer& drawer = button.getPanelDrawer();
    const GP::Point& size = button.getSize();
    const GP::Rect whole{0, 0, size.x, size.y};
    drawer.drawPanelRect(button, whole, eRoleBackground, context);
    drawer.drawDyeMask(button, whole, context);
    const Margin& margin = button.getMargin();
    drawer.drawTextItemInRect(
        button, button.getText(),
        {margin.left, margin.top, size.x - margin.right, size.y - margin.bottom}, context,
        button.getRotation());
}

} // namespace

vel::symbol Button::getClassStatic()
{
    static const vel::symbol s_symClass("Button", std::strlen("Button"),
                                        vel::symbol::string_in_persistent_memory);
    return s_symClass;
}

vel::symbol Button::getClass() const
{
    return getClassStatic();
}

Button& Button::style(const std::string& strText, const char* pszStyleName)
{
    setCanOver(true);
    setPaintFunction(&paintButton);
    setInvalid(0);
    styleDefault(pszStyleName);
    setText(strText);
    return *this;
}

std::int32_t Button::commonInterval(std::int32_t iWhich) const
{
    const Pane* pPane = getPane();
    // Without a pane the interval is 0, the same value that onMouse() passes to setTimer() on
    // release, so no hold-repeat gets started.
    return pPane ? pPane->getCommonTimeInterval(Pane::eCommonTimeIntervals(iWhich)) : 0;
}

void Button::cutHoverDelay()
{
    if (!m_bHoverArmed)
        return;
    // Cleared before the signal goes out, so a slot that leads back into this button finds the
    // delay already over.
    m_bHoverArmed = false;
    m_sigHoverDelay();
}

// Without event data the signals carry no modifier bits and a default position, and the
// right-click signal passes the null pointer on to its slots.
void Button::onMouse(std::uint32_t uId, UIA::MouseEventData* pData)
{
    tSignalData data;
    if (pData)
        data.uModifiers = pData->uModifiers;
    const GP::Point position = pData ? pData->position : GP::Point{};
    switch (uId)
    {
    case UIA::eEventMouseEnter:
        m_sigEnter();
        if (m_iHoverDelay > 0)
        {
            m_bHoverArmed = true;
            setTimer(m_iHoverDelay);
        }
        break;
    case UIA::eEventMouseExit:
        m_sigLeave();
        m_bDoublePressed = false;
        // Only a pending hover delay is stopped here; a hold-repeat that is already running keeps
        // its timer.
        if (m_bHoverArmed)
        {
            m_bHoverArmed = false;
            setTimer(0);
        }
        break;
    case kLeftPress:
    {
        m_bDoublePressed = false;
        const std::int32_t iInterval = commonInterval(Pane::eHoldRepeatDelay);
        cutHoverDelay();
        // Set after cutHoverDelay() so that the one shared timer now counts towards the first
        // hold-repeat. With the armed flag down, onTimer() takes its repeat branch.
        setTimer(iInterval);
        m_sigPress(&data, position);
        break;
    }
    case kLeftDoublePress:
    {
        // Remembered so that a following kLeftClick can set uDouble; a release, an exit or a new
        // single press in between clears it.
        m_bDoublePressed = true;
        const std::int32_t iInterval = commonInterval(Pane::eHoldRepeatDelay);
        cutHoverDelay();
        setTimer(iInterval);
        data.uDouble = 1;
        m_sigPress(&data, position);
        // Emitted on the press itself, right after the press signal. A kLeftClick that follows
        // emits the click signal again, whatever the option says.
        if (m_bDoubleClickOption)
            m_sigDoubleClick(&data);
        else
            m_sigClick(&data);
        break;
    }
    case kLeftRelease:
        cutHoverDelay();
        setTimer(0);
        m_bDoublePressed = false;
        m_sigRelease();
        break;
    case kLeftClick:
        cutHoverDelay();
        setTimer(0);
        data.uDouble = m_bDoublePressed ? 1 : 0;
        m_bDoublePressed = false;
        m_sigClick(&data);
        break;
    case kRightClick:
        m_sigRightClick(pData);
        break;
    default:
        break;
    }
}

void Button::onTimer()
{
    // The armed flag tells which of the two uses of the timer has run out. The hover delay fires
    // once and does not set the timer again.
    if (m_bHoverArmed)
    {
        m_bHoverArmed = false;
        m_sigHoverDelay();
        return;
    }
    m_sigHoldRepeat();
    // The first wait was the longer-term eHoldRepeatDelay from the press; each later one is
    // eHoldRepeatInterval, read afresh from the pane.
    setTimer(commonInterval(Pane::eHoldRepeatInterval));
}

bool Button::onKey(std::uint32_t uId, UIA::KeyEventData* pData)
{
    // The mask strips the high bits before comparing: 0x01000005 gives 5 and matches, and its high
    // byte 0x01000000 becomes uModifiers below.
    if (uId != UIA::eEventKeyDown || !pData || (pData->uKey & 0x1FFFF) != kReturnKey)
        return false;
    tSignalData data;
    data.uModifiers = pData->uKey & 0xFF000000;
    data.uFirstPress = pData->bFirstPress ? 1 : 0;
    // In any other mode nothing is emitted, yet the method still returns true for Return.
    if (m_iKeyMode == 2)
        m_sigDoubleClick(&data);
    else if (m_iKeyMode == 1)
        m_sigClick(&data);
    return true;
}

} // namespace Vel::VWL
