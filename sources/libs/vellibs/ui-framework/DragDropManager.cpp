// Drag starts and drag event routing.
#include "ui-framework/DragDropManager.h"

#include "gp/Application.h"
#include "ui-framework/EventIds.h"
#include "ui-framework/EventTarget.h"
#include "ui-framework/ExchangeData.h"
#include "ui-framework/WindowBase.h"

#include <utility>
#include <vector>

namespace Vel::UIA
{

namespace
{
// Top bit of the drop effect: a routing flag, not an effect a target takes, so it is masked out
// before an accepted effect is stored.
constexpr std::uint32_t kHandOver = DragDropRequestEventData::kHandToFurtherTarget;

/// Whether the dragged data carries in-process data that may not drop into `pWindow`: data
/// of another window, or bytes under the in-process name that are no running drag of ours.
bool isForeignInProcessData(const WindowBase* pWindow, const ExchangeData* pData)
{
    // Data without the in-process name, such as a plain text drag, is never refused here.
    if (!pData || !pData->containsFormat(InternalClipBoardFormat::FormatHandle()))
        return false;
    InternalClipBoardFormat format;
    if (!pData->getFormat(format) || !format.getSourceWindow())
        return true;
    // Compares the native handles, not the window objects. Without a window to compare with,
    // in-process data counts as foreign.
    return !pWindow || format.getSourceWindow()->getOSHandle() != pWindow->getOSHandle();
}
} // namespace

std::uint32_t DragDropManager::registerFormat(const char* pszName)
{
    // A null name and an empty name share one entry, so both get the same id.
    const std::string strName = pszName ? pszName : "";
    if (const auto it = s_mapFormatIds.find(strName); it != s_mapFormatIds.end())
        return it->second;
    // The signature is set by the library start-up, after static initialisation: it is read
    // here, when the first id is handed out.
    if (!s_bFormatCounterStarted)
    {
        s_uFormatCounter = GP::Application::getSignature().value();
        s_bFormatCounterStarted = true;
    }
    // Incremented before use: with a signature of 1000 the first name gets 1001 and the second
    // 1002; asking for the first again returns 1001 and leaves the counter alone.
    const std::uint32_t uId = ++s_uFormatCounter;
    s_mapFormatIds.emplace(strName, uId);
    return uId;
}

// Runs on every move of the drag and decides anew who the current target is. The target is asked
// first, then the observers hear the event, then a target that lost the drag is told it left.
bool DragDropManager::handleDragRequestEvent(WindowBase* pWindow,
                                             DragDropRequestEventData* pRequest,
                                             EventTarget* pTarget)
{
    EventTarget* pPrevious = s_pCurrentDragTarget;
    s_pCurrentDragTarget = nullptr;
    s_eCurrentDropEffect = 0;
    // The target and effect are already cleared at this point, so a drop that follows a refused
    // move finds no target and answers false.
    if (!pRequest || isForeignInProcessData(pWindow, pRequest->pDragData))
        return false;

    const bool bAccepted = pTarget && pTarget->sendEvent(eEventDragOver, pRequest);
    sendToObservers(eEventDragOver, pRequest);
    if (bAccepted)
    {
        // The receiver names the taker itself, which need not be the `pTarget` that got the event.
        if (pRequest->pAcceptedTarget)
        {
            s_pCurrentDragTarget = pRequest->pAcceptedTarget;
            // For example 0x80000001 is stored as 1, a copy.
            s_eCurrentDropEffect = pRequest->uDropEffect & ~kHandOver;
        }
        else if (pRequest->uDropEffect == kHandOver && !pRequest->collFurtherTargets.empty())
        {
            // Needs the bare flag: 0x80000000 passes the drag to the first further target with
            // effect 0, so a drop right after this move sends that target only the left event.
            s_pCurrentDragTarget = pRequest->collFurtherTargets.front();
            s_eCurrentDropEffect = 0;
        }
    }
    // A target that keeps the drag from one move to the next gets no left event.
    if (pPrevious && pPrevious != s_pCurrentDragTarget)
        sendLeft(pPrevious);
    // Added after the dispatch above, so a new observer first hears the next event. The set
    // absorbs targets named again on each move.
    for (EventTarget* pFurther : pRequest->collFurtherTargets)
        if (pFurther)
            s_observerReceivers.insert(pFurther);
    return bAccepted;
}

bool DragDropManager::handleDragReceiveEvent(DragDropReceiveEventData* pDrop)
{
    EventTarget* pTarget = s_pCurrentDragTarget;
    bool bResult = false;
    if (pTarget && pDrop)
    {
        // The effect agreed on in the last move is what the drop reports; whatever the caller put
        // there is overwritten.
        pDrop->uDropEffect = s_eCurrentDropEffect;
        if (pDrop->uDropEffect != 0)
        {
            bResult = pTarget->sendEvent(eEventDrop, pDrop);
            sendToObservers(eEventDrop, pDrop);
        }
        // The drop handler may have destroyed the target.
        if (s_pCurrentDragTarget == pTarget)
            sendLeft(pTarget);
        // Observers are told the drag left even when the effect was 0 or the target is gone.
        DragDropLeavedEventData left;
        sendToObservers(eEventDragLeft, &left);
    }
    // Done on every path, but the result receiver stays, since the finished event still has to
    // reach it.
    s_pCurrentDragTarget = nullptr;
    s_eCurrentDropEffect = 0;
    s_observerReceivers.clear();
    return bResult;
}

bool DragDropManager::handleDragLeavedEvent(DragDropLeavedEventData* pLeft)
{
    DragDropLeavedEventData left;
    // Receivers thus always get a payload, even when the caller has none.
    if (!pLeft)
        pLeft = &left;
    const bool bResult =
        s_pCurrentDragTarget && s_pCurrentDragTarget->sendEvent(eEventDragLeft, pLeft);
    // Observers hear this also when no target holds the drag.
    sendToObservers(eEventDragLeft, pLeft);
    s_pCurrentDragTarget = nullptr;
    s_eCurrentDropEffect = 0;
    s_observerReceivers.clear();
    return bResult;
}

bool DragDropManager::handleDragFinishedEvent(DropResult eResult)
{
    EventTarget* pReceiver = s_pResultReceiver;
    if (!pReceiver)
        return false;
    DragDropFinishedEventData finished;
    finished.uDropResult = eResult;
    const bool bResult = pReceiver->sendEvent(eEventDragFinished, &finished);
    sendToObservers(eEventDragFinished, &finished);
    // The receiver serves one drag: a second report without a new start answers false.
    s_pResultReceiver = nullptr;
    s_observerReceivers.clear();
    return bResult;
}

void DragDropManager::setDragInProgress(bool bInProgress)
{
    s_bIsDragInProgress = bInProgress;
    if (bInProgress)
        return;
    // The slot is emptied before the call, so the callback runs once. It already sees no drag in
    // progress, while the in-process data is still held.
    if (FinishedCallback fnPending = std::exchange(s_finishedCallback, nullptr))
        fnPending();
    s_internalData.reset();
    s_pInternalSource = nullptr;
    s_pInternalSourceWindow = nullptr;
    s_internalToken = {};
}

void DragDropManager::onTargetDestroyed(EventTarget* pTarget)
{
    if (s_pCurrentDragTarget == pTarget)
        s_pCurrentDragTarget = nullptr;
    if (s_pResultReceiver == pTarget)
        s_pResultReceiver = nullptr;
    // Without its source, `findRunningDrag` answers false from here on, although the data itself
    // is kept until the drag is set to no longer in progress.
    if (s_pInternalSource == pTarget)
    {
        s_pInternalSource = nullptr;
        s_pInternalSourceWindow = nullptr;
    }
    s_observerReceivers.erase(pTarget);
}

void DragDropManager::sendToObservers(std::uint32_t uId, EventData* pData)
{
    // A copy: an observer may end the drag or be destroyed by an earlier one.
    const std::vector<EventTarget*> collObservers(s_observerReceivers.begin(),
                                                  s_observerReceivers.end());
    // The live set is checked before each call: if observer A destroys observer B, B is erased
    // from the set and skipped, though the copy still lists it.
    for (EventTarget* pObserver : collObservers)
        if (s_observerReceivers.contains(pObserver))
            pObserver->sendObserverEvent(uId, pData);
}

bool DragDropManager::sendLeft(EventTarget* pTarget)
{
    DragDropLeavedEventData left;
    return pTarget->sendEvent(eEventDragLeft, &left);
}

} // namespace Vel::UIA
