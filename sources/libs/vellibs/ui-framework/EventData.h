// The event payload records. A payload lives on the sender's stack for the duration of one
// call; a receiver that needs its data later copies it.
#pragma once

#include "gp/FileTypeMacMagic.h"
#include "gp/Point.h"
#include "ui-framework/HEventTimer.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Vel::UIA
{

class ClipBoardFormat;
class ClipBoardFormatHandle;
class DeviceContext;
class EventTarget;
class ExchangeData;
class HMenu;

/// Base of every payload, without virtual operations: the event id alone says which record
/// a pointer refers to.
struct EventData
{
};

enum eMouseButton : std::uint32_t
{
    eMouseButtonLeft = 1,
    /// Also the left button with the control modifier, which is then removed.
    eMouseButtonRight = 2,
    eMouseButtonMiddle = 4,
};

enum eMouseButtonState : std::uint32_t
{
    eMouseButtonPressed = 1,
    eMouseButtonReleased = 2,
    /// The second click of a double click: an even click count of the button pressed last.
    eMouseButtonPressedAgain = 3,
};

struct MouseEventData : EventData
{
    GP::Point position;           ///< window coordinates in logical units, origin top left
    std::uint32_t uModifiers = 0; ///< eModifier bits
};

struct MouseButtonEventData : MouseEventData
{
    eMouseButton eButton = eMouseButtonLeft;
    eMouseButtonState eState = eMouseButtonPressed;
};

struct MouseWheelEventData : MouseEventData
{
    static constexpr std::int32_t kAxisHorizontal = 0;
    static constexpr std::int32_t kAxisVertical = 1;

    /// The delta of one wheel step.
    static constexpr std::int32_t getDeltaUnit() { return 1000; }

    std::int32_t iDelta = 0; ///< in 1/1000 of a wheel step
    std::int32_t iAxis = kAxisVertical;
};

struct MouseRelativeEventData : MouseEventData
{
    double dDeltaX = 0.0; ///< device units
    double dDeltaY = 0.0; ///< device units
};

struct KeyEventData : EventData
{
    /// eKeyCode in the low 24 bits, eModifier bits in the high byte.
    std::uint32_t uKey = 0;
    /// Layout-independent key position; only the platform half gives it meaning.
    std::uint32_t uScan = 0;
    /// Key down: false for an automatic repeat. No meaning for key up.
    bool bFirstPress = true;
};

struct KeyCommandEventData : EventData
{
    std::uint32_t uCommand = 0; ///< eKeyCommand
    bool bModifySelection = false;
};

struct ModifierKeysEventData : EventData
{
    std::uint32_t uModifiers = 0; ///< eModifier bits now held
    std::uint32_t uKeyCode = 0;   ///< the platform's code of the key that changed
};

struct TextEventData : EventData
{
    std::string strText; ///< UTF-8
};

struct MarkedTextEventData : EventData
{
    std::string strText; ///< UTF-8
    /// Start plus length of the selected range inside the marked text.
    std::uint64_t uCaret = 0;
};

struct CommandEventData : EventData
{
    static constexpr std::uint32_t kCommandQuit = GP::FileTypeMacMagic("quit").value();
    static constexpr std::uint32_t kCommandAbout = GP::FileTypeMacMagic("abou").value();
    static constexpr std::uint32_t kCommandPreferences = GP::FileTypeMacMagic("pref").value();

    /// A menu item's tag or a four-character command code.
    std::uint32_t uCommand = 0;
};

struct MenuEventData : EventData
{
    static constexpr std::int32_t kWholeMenu = -1;

    /// The item's command, or kWholeMenu when a whole menu opens.
    std::int32_t iCommand = kWholeMenu;
    HMenu* pMenu = nullptr; ///< not owned
};

struct BoolEventData : EventData
{
    /// In and out: the sender sets true, a receiver may set false to refuse.
    bool bValue = true;
};

struct OpenFileEventData : EventData
{
    const boost::filesystem::path* pFile = nullptr; ///< not owned
};

struct PaintEventData : EventData
{
    /// Not owned; already clipped to the area being painted.
    DeviceContext* pDeviceContext = nullptr;
};

struct ScaleEventData : EventData
{
    float fScale = 1.0f; ///< backing scale factor
};

struct SizeLimitsEventData : EventData
{
    static constexpr std::uint32_t kMinimumSet = 0x1;
    static constexpr std::uint32_t kMaximumSet = 0x2;

    /// The sender fills zeros; a receiver sets the bits of the sizes it fills in.
    std::uint32_t uLimitsSet = 0;
    GP::Point minimumSize;
    GP::Point maximumSize;
};

struct SizeEventData : EventData
{
    GP::Point size; ///< out: the window's ideal content size
};

struct TimerEventData : EventData
{
    HEventTimer hTimer = nullptr;
    std::int32_t iPeriod = 0; ///< ms
};

struct DragEventData : EventData
{
    /// Asks the installed drag-and-drop delegate about the dragged data.
    bool getFormat(ClipBoardFormat& format) const;
    bool containsFormat(const ClipBoardFormatHandle& handle) const;

    GP::Point position; ///< window coordinates
    /// The platform's dragged data; not owned, valid during the call only.
    const ExchangeData* pDragData = nullptr;
};

struct DragDropRequestEventData : DragEventData
{
    /// In the drop effect: hand the drag on to the first further target.
    static constexpr std::uint32_t kHandToFurtherTarget = 0x80000000;

    std::uint32_t uDropEffect = 0;
    /// Targets that become drag observers; not owned.
    std::vector<EventTarget*> collFurtherTargets;
    /// Set by the receiver that takes the drag; not owned.
    EventTarget* pAcceptedTarget = nullptr;
};

struct DragDropReceiveEventData : DragEventData
{
    std::uint32_t uDropEffect = 0; ///< filled in by the drag-and-drop manager
};

struct DragDropLeavedEventData : EventData
{
};

struct DragDropFinishedEventData : EventData
{
    std::uint32_t uDropResult = 0; ///< DragDropSupport::eDropResult
};

} // namespace Vel::UIA
