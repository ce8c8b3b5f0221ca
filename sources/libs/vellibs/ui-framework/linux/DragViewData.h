// Where a drag started from code begins: the view of the last mouse event and that event.
#pragma once

#include <gtk/gtk.h>

namespace Vel::UIA::GTK::View
{

/// The view that had the last button or motion event, a copy of that event and its place in
/// the view. The view is held weakly: it reads null once the view is gone.
struct tDragViewData
{
    GtkWidget* pView = nullptr;
    GdkEvent* pEvent = nullptr;
    double dX = 0.0;
    double dY = 0.0;
    /// The GDK actions of the drag being started and their number.
    GdkDragAction eActions = static_cast<GdkDragAction>(0);
    unsigned uActionCount = 0;
};

/// For the view's button and motion handlers, before anything else: keeps view, event and
/// place.
void noteMouseEvent(GtkWidget* pView, const GdkEvent* pEvent, double dX, double dY);
/// Points at the process-wide record; false (and null) when no view had a mouse event or
/// that view is gone.
bool getDragViewData(tDragViewData*& pData);

} // namespace Vel::UIA::GTK::View
