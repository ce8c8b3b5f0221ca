// The push button: a styled text panel that turns mouse events and Return into signals.
#pragma once

#include "gp/Point.h"
#include "vwl/TextPanel.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <string>

namespace Vel::UIA
{
struct MouseEventData;
struct KeyEventData;
} // namespace Vel::UIA

namespace Vel::VWL
{

namespace ButtonImpl
{

/// Lives on the stack of the emitting call.
struct tSignalData
{
    /// The mouse event's modifier bits, or the key code's high byte for a key.
    std::uint32_t uModifiers = 0;
    /// 1 for the mouse; for Return the key event's first-press flag.
    std::uint8_t uFirstPress = 1;
    std::uint8_t uDouble = 0;
};

} // namespace ButtonImpl

/// Each signal has its own mutex; clients keep a scoped_connection. Hold-repeat and the hover
/// delay share the widget timer, counted in pane ticks. Main thread only.
class Button : public TextPanel<Button>
{
public:
    using tSignalData = ButtonImpl::tSignalData;

    Button() = default;

    static vel::symbol getClassStatic();
    vel::symbol getClass() const override;

    /// The text goes in last, after the style name.
    Button& style(const std::string& strText, const char* pszStyleName);

    void onMouse(std::uint32_t uId, UIA::MouseEventData* pData) override;
    bool onKey(std::uint32_t uId, UIA::KeyEventData* pData) override;
    void onTimer() override;

    /// What Return emits: 1 the click signal, 2 the double-click signal, else nothing.
    void setKeyMode(std::int32_t iMode) noexcept { m_iKeyMode = iMode; }
    /// Ticks from entering to the hover-delay signal; 0 or less: none.
    void setHoverDelay(std::int32_t iTicks) noexcept { m_iHoverDelay = iTicks; }
    /// A double press emits the double-click signal instead of the click signal.
    void setDoubleClickOption(bool bOn) noexcept { m_bDoubleClickOption = bOn; }

    boost::signals2::signal<void(const tSignalData*, const GP::Point&)> m_sigPress;
    boost::signals2::signal<void(const tSignalData*)> m_sigClick;
    boost::signals2::signal<void(const tSignalData*)> m_sigDoubleClick;
    boost::signals2::signal<void()> m_sigEnter;
    boost::signals2::signal<void(const UIA::MouseEventData*)> m_sigRightClick;
    boost::signals2::signal<void()> m_sigHoldRepeat;
    boost::signals2::signal<void()> m_sigHoverDelay;
    boost::signals2::signal<void()> m_sigLeave;
    boost::signals2::signal<void()> m_sigRelease;

private:
    /// A press, release or click ends the hover delay at once.
    void cutHoverDelay();
    std::int32_t commonInterval(std::int32_t iWhich) const;

    std::int32_t m_iKeyMode = 0;
    std::int32_t m_iHoverDelay = 0;
    bool m_bDoublePressed = false;
    bool m_bHoverArmed = false;
    bool m_bDoubleClickOption = false;
};

} // namespace Vel::VWL
