// The view as a drop target.
#pragma once

#include <gtk/gtk.h>

namespace Vel::UIA::GTK::DropTarget
{

/// Makes the view a drop target for text, file lists and this program's in-process data:
/// a motion is a request to the drag-and-drop manager, a drop fetches the data and hands
/// it over. GTK sends a leave just before a drop, so a leave waits for the next idle and a
/// drop cancels it.
void attach(GtkWidget* pView);

} // namespace Vel::UIA::GTK::DropTarget
