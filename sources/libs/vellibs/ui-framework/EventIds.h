// The event ids of the whole system.
#pragma once

#include <cstdint>

namespace Vel::UIA
{

/// What an event means; the payload record each id carries is named beside it. The widget
/// library numbers its own widget mouse events from 100001; they never leave a pane.
enum eEventId : std::uint32_t
{
    /// TimerEventData; sent by the master timer to a due subscription.
    eEventTimer = 2,

    eEventMouseButton = 1000,   ///< MouseButtonEventData: pressed or released
    eEventMouseDrag = 1001,     ///< MouseEventData: moved with a button down
    eEventMouseMove = 1002,     ///< MouseEventData
    eEventMouseWheel = 1003,    ///< MouseWheelEventData: one event per axis that moved
    eEventMouseEnter = 1004,    ///< MouseEventData
    eEventMouseExit = 1005,     ///< MouseEventData
    eEventMouseRelative = 1006, ///< MouseRelativeEventData, while relative mouse mode is on

    // Passed on to the application when the window leaves them unhandled.
    eEventKeyDown = 1100,      ///< KeyEventData
    eEventKeyUp = 1101,        ///< KeyEventData
    eEventTextInput = 1102,    ///< TextEventData: text inserted by the input system
    eEventModifierKeys = 1103, ///< ModifierKeysEventData
    eEventMarkedText = 1104,   ///< MarkedTextEventData: composing text changed
    eEventKeyCommand = 1105,   ///< KeyCommandEventData: a text-editing command

    /// CommandEventData; from menus, key shortcuts and the platform's terminate request.
    eEventCommand = 1200,
    eEventValidateMenuItem = 1201, ///< MenuEventData
    eEventMenuOpens = 1202,        ///< MenuEventData with command kWholeMenu

    eEventDragOver = 1300,     ///< DragDropRequestEventData
    eEventDrop = 1301,         ///< DragDropReceiveEventData
    eEventDragLeft = 1303,     ///< DragDropLeavedEventData
    eEventDragFinished = 1304, ///< DragDropFinishedEventData: a drag started here has ended

    eEventAppActive = 10000,         ///< EventData
    eEventAppInactive = 10001,       ///< EventData
    eEventAppCloseQuery = 10002,     ///< BoolEventData: may the application quit
    eEventAppOpenFile = 10003,       ///< OpenFileEventData
    eEventAppDisplayChanged = 10005, ///< EventData: the display configuration changed
    eEventAppOpenURL = 10006,        ///< TextEventData

    eEventWindowCreated = 1000000,       ///< EventData: the native window exists
    eEventWindowClosing = 1000001,       ///< EventData
    eEventWindowPaint = 1000002,         ///< PaintEventData
    eEventWindowSizeChanged = 1000003,   ///< EventData
    eEventWindowOriginChanged = 1000004, ///< EventData
    eEventWindowBecameMain = 1000005,    ///< EventData
    eEventWindowResignedMain =
        1000006, ///< EventData
                 /// EventData: stopped being the key window; the mouse state is reset.
    eEventWindowResignedKeyMouse = 1000007,
    eEventWindowBecameKey =
        1000008, ///< EventData
                 /// EventData: stopped being the key window; the focus is reset.
    eEventWindowResignedKeyFocus = 1000009,
    eEventWindowSizeLimits = 1000010,   ///< SizeLimitsEventData: about to be resized
    eEventWindowIdealSize = 1000011,    ///< SizeEventData
    eEventWindowShouldClose = 1000012,  ///< BoolEventData
    eEventWindowWillShow = 1000013,     ///< EventData: about to be shown for the first time
    eEventWindowScaleChanged = 1000015, ///< ScaleEventData
};

} // namespace Vel::UIA
