// The view of a GTK window: one GtkDrawingArea that turns GTK's input, paint and window
// signals into framework events.
#pragma once

#include "gp/Point.h"
#include "ui-framework/EventData.h"

#include <gtk/gtk.h>

#include <cstdint>

namespace Vel::UIA::GTK
{
class WindowImplBase;
} // namespace Vel::UIA::GTK

namespace Vel::UIA::GTK::View
{

/// A new drawing area serving `pImpl`: its own GdkWindow, can-focus, `size` as its size
/// request, an input method context of its own. Floating, as GTK makes widgets.
GtkWidget* createWithImplAndSize(WindowImplBase* pImpl, const GP::Point& size);
/// From now on the view sends nothing and answers its defaults.
void detachImpl(GtkWidget* pView);
/// The implementation served; null after `detachImpl` or for another widget.
WindowImplBase* getImpl(GtkWidget* pView);
/// The view becomes the window's delegate: close requests, closing, activation, and every
/// key event of the window before GTK's own key handling (accelerators, mnemonics, focus).
void becomeWindowDelegate(GtkWidget* pView, GtkWindow* pWindow);

/// Sends 1000 for a press (state 1, 1 or 3 by click count when it is the button pressed
/// last) or a release; answers whether the window handled it.
bool handleMouseButtonEventWithPosition(GtkWidget* pView, const GdkEventButton& event,
                                        const GP::Point& position, eMouseButton eButton,
                                        eMouseButtonState eState);
/// Key down on the toplevel: 1100, then the input method, then the editing commands and
/// the command keys. True when the key was taken.
bool handleKeyDown(GtkWidget* pView, const GdkEventKey& event);
/// Key up on the toplevel: 1101.
bool handleKeyUp(GtkWidget* pView, const GdkEventKey& event);
/// The command keys (Control+A, H, M, W) of the key being handled; true when one was taken.
bool handleKeyShortcut(GtkWidget* pView);
/// An editing command of the text input ("moveLeft:", "deleteBackward:" ...): 1105 while a
/// text input client is active, else the command keys.
void doCommandBySelector(GtkWidget* pView, const char* pszSelector);

/// While on, button presses, releases and wheel turns in the application's other windows
/// are reported to this view (at (-1, -1)) and go nowhere else.
void setAlwaysInterceptMouse(GtkWidget* pView, bool bIntercept);
/// Relative mouse mode starts counting its deltas from the pointer's position now.
void resetRelativeMouseDelta(GtkWidget* pView);
/// Discards the input method's composing text.
void resetInputMethod(GtkWidget* pView);
/// The view's GdkWindow shows `pCursor` (null: the parent's).
void applyCursor(GtkWidget* pView, GdkCursor* pCursor);

/// The wheel values of one scroll event: per axis 1000 × the axis factor × the delta, the
/// GDK direction or smooth delta turned to the framework's sign (up and left positive).
struct tWheelValues
{
    double dHorizontal = 0.0;
    double dVertical = 0.0;
};
tWheelValues wheelValuesOf(const GdkEventScroll& event);

} // namespace Vel::UIA::GTK::View
