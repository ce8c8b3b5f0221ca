// The view's side of drags started from code.
#pragma once

#include "ui-framework/linux/FormatTargets.h"

#include <gtk/gtk.h>

namespace Vel::UIA::GTK::DragSource
{

/// Serves the running drag's data from the view and reports the drag's end once: the
/// result (64 when it failed), then the end of the drag in progress.
void attach(GtkWidget* pView);
/// The blocks of the drag this process runs, for its source's or a drop target's context;
/// null for a drag of another program.
const FormatOffer* runningOffer(GdkDragContext* pContext);

} // namespace Vel::UIA::GTK::DragSource
