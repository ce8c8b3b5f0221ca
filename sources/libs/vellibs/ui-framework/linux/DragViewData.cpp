// The view and event a drag from code starts with.
#include "ui-framework/linux/DragViewData.h"

namespace Vel::UIA::GTK::View
{

namespace
{
// Keeps one process-wide record of the last mouse event, from which a drag can later be started.
// The event is an owned copy, freed when replaced or when the view goes; the view is only watched
// through a weak reference, which moves along when another view reports an event.
tDragViewData s_theDragViewData;

void forgetView(gpointer, GObject*)
{
    s_theDragViewData.pView = nullptr;
    if (s_theDragViewData.pEvent)
        gdk_event_free(s_theDragViewData.pEvent);
    s_theDragViewData.pEvent = nullptr;
}
} // namespace

void noteMouseEvent(GtkWidget* pView, const GdkEvent* pEvent, double dX, double dY)
{
    if (s_theDragViewData.pView != pView)
    {
        // The weak reference is removed with the same function and data it was added with, or the
        // old view's end would wipe the new view's record.
        if (s_theDragViewData.pView)
            g_object_weak_unref(G_OBJECT(s_theDragViewData.pView), &forgetView, nullptr);
        s_theDragViewData.pView = pView;
        if (pView)
            g_object_weak_ref(G_OBJECT(pView), &forgetView, nullptr);
    }
    if (s_theDragViewData.pEvent)
        gdk_event_free(s_theDragViewData.pEvent);
    s_theDragViewData.pEvent = pEvent ? gdk_event_copy(pEvent) : nullptr;
    s_theDragViewData.dX = dX;
    s_theDragViewData.dY = dY;
}

bool getDragViewData(tDragViewData*& pData)
{
    pData = s_theDragViewData.pView ? &s_theDragViewData : nullptr;
    return pData != nullptr;
}

} // namespace Vel::UIA::GTK::View
