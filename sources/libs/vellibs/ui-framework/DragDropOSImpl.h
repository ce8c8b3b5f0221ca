// The platform's drag source, defined by the one platform half linked into the program.
#pragma once

#include "ui-framework/DragDropSupport.h"

#include <memory>

namespace Vel::UIA
{
class ClipBoardFormat;
} // namespace Vel::UIA

namespace Vel::UIA::DETAIL
{

/// Starts a native drag of the format's items from the view of the last mouse event, with
/// the allowed effects and the picture (a small frame without one). The platform marks the
/// drag in progress and reports its end through `DragDropManager::handleDragFinishedEvent`
/// and `setDragInProgress(false)`; a drag that cannot start is reported finished with 0 at
/// once. Main thread.
void performDragDropOperation(const ClipBoardFormat& format, DragDropSupport::DropEffect effects,
                              std::shared_ptr<DragDropSupport::DragImage> spImage);

} // namespace Vel::UIA::DETAIL
