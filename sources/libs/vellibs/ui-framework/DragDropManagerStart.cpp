// Starting drags: the part of the drag-and-drop manager that calls the platform's drag source,
// apart so that code using only the routing links without a platform half.
#include "ui-framework/DragDropManager.h"

#include "gp/UUID.h"
#include "ui-framework/DragDropOSImpl.h"
#include "ui-framework/WindowBase.h"

#include <utility>

namespace Vel::UIA
{

void DragDropManager::DoDragAsync(const ClipBoardFormat& format, DropEffect allowed,
                                  std::shared_ptr<DragImage> spImage, FinishedCallback fnFinished)
{
    // With no receiver, `handleDragFinishedEvent` answers false and sends nothing; the finished
    // callback is then the only notice of the end.
    DoDragAsyncWithCallback(nullptr, format, allowed, std::move(spImage), std::move(fnFinished));
}

void DragDropManager::DoDragAsyncWithCallback(EventTarget* pResultReceiver,
                                              const ClipBoardFormat& format, DropEffect allowed,
                                              std::shared_ptr<DragImage> spImage,
                                              FinishedCallback fnFinished)
{
    s_pResultReceiver = pResultReceiver;
    // A callback left from an earlier drag is run, not dropped, so its owner still learns that the
    // drag is over.
    if (FinishedCallback fnPending = std::exchange(s_finishedCallback, nullptr))
        fnPending();
    // Must be in place before the platform call: a drag that cannot start is reported finished at
    // once, from within that call.
    s_finishedCallback = std::move(fnFinished);
    DETAIL::performDragDropOperation(format, allowed, std::move(spImage));
}

void DragDropManager::DoDragAsync(std::shared_ptr<DragDropData> spData, DropEffect allowed,
                                  WindowBase* pSource, std::shared_ptr<DragImage> spImage,
                                  FinishedCallback fnFinished)
{
    DoDragAsyncWithCallback(nullptr, std::move(spData), allowed, pSource, std::move(spImage),
                            std::move(fnFinished));
}

void DragDropManager::DoDragAsyncWithCallback(EventTarget* pResultReceiver,
                                              std::shared_ptr<DragDropData> spData,
                                              DropEffect allowed, WindowBase* pSource,
                                              std::shared_ptr<DragImage> spImage,
                                              FinishedCallback fnFinished)
{
    // A new token for each drag keeps format bytes of an earlier drag from matching in
    // `findRunningDrag`.
    GP::UUID token;
    token.generateRandom();
    s_internalToken = token.bytes();
    // Copied, not moved, because the format below takes `spData` over. This share lasts until
    // `setDragInProgress(false)`.
    s_internalData = spData;
    s_pInternalSourceWindow = pSource;
    // The same object under its event target type, which `onTargetDestroyed` compares with. With a
    // null source `findRunningDrag` finds nothing.
    s_pInternalSource = pSource;
    const InternalClipBoardFormat format(s_internalToken, std::move(spData), pSource);
    DoDragAsyncWithCallback(pResultReceiver, format, allowed, std::move(spImage),
                            std::move(fnFinished));
}

} // namespace Vel::UIA
