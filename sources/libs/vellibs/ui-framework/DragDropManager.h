// Drags started here and the routing of the platform's drag events to event targets.
#pragma once

#include "ui-framework/DragDropSupport.h"
#include "ui-framework/EventData.h"
#include "ui-framework/InternalClipBoardFormat.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace Vel::UIA
{

class ClipBoardFormat;
class DragDropData;
class EventTarget;
class WindowBase;

/// Process-wide, main thread only. The platform half reports a drag moving over a window
/// (1300 to the target it finds), the drop (1301), the drag leaving (1303) and the end of a
/// drag started here (1304 to its result receiver); observers hear all of them. Targets
/// forget themselves here when they are destroyed.
class DragDropManager
{
public:
    using DropEffect = DragDropSupport::DropEffect;
    using DropResult = DragDropSupport::DropResult;
    using DragImage = DragDropSupport::DragImage;
    using FinishedCallback = std::function<void()>;

    static inline EventTarget* s_pCurrentDragTarget = nullptr;
    static inline DropEffect s_eCurrentDropEffect = 0;
    static inline std::set<EventTarget*> s_observerReceivers;
    static inline EventTarget* s_pResultReceiver = nullptr;
    static inline FinishedCallback s_finishedCallback;
    static inline std::shared_ptr<DragDropData> s_internalData;
    static inline bool s_bIsDragInProgress = false;

    /// The id of a known name, else the next id: the first is the application signature at
    /// that moment plus one.
    static std::uint32_t registerFormat(const char* pszName);

    static void DoDragAsync(const ClipBoardFormat& format, DropEffect allowed,
                            std::shared_ptr<DragImage> spImage, FinishedCallback fnFinished);
    /// Keeps `pResultReceiver` for 1304, runs a still pending finished callback and keeps the
    /// new one, then asks the platform to start the drag from the view of the last mouse
    /// event.
    static void DoDragAsyncWithCallback(EventTarget* pResultReceiver, const ClipBoardFormat& format,
                                        DropEffect allowed, std::shared_ptr<DragImage> spImage,
                                        FinishedCallback fnFinished);
    static void DoDragAsync(std::shared_ptr<DragDropData> spData, DropEffect allowed,
                            WindowBase* pSource, std::shared_ptr<DragImage> spImage,
                            FinishedCallback fnFinished);
    /// Keeps the data as the running drag's, under a new random token, and drags the
    /// in-process format of that token.
    static void DoDragAsyncWithCallback(EventTarget* pResultReceiver,
                                        std::shared_ptr<DragDropData> spData, DropEffect allowed,
                                        WindowBase* pSource, std::shared_ptr<DragImage> spImage,
                                        FinishedCallback fnFinished);

    /// A drag moved over `pWindow`, where `pTarget` (may be null) is under the pointer.
    /// In-process data of another window (or of no running drag) is refused without a
    /// word to anyone. Answers whether the target accepted.
    static bool handleDragRequestEvent(WindowBase* pWindow, DragDropRequestEventData* pRequest,
                                       EventTarget* pTarget);
    /// The drop on the accepting target; false without one.
    static bool handleDragReceiveEvent(DragDropReceiveEventData* pDrop);
    static bool handleDragLeavedEvent(DragDropLeavedEventData* pLeft);
    /// A drag started here ended; 1304 to the result receiver, false without one.
    static bool handleDragFinishedEvent(DropResult eResult);

    /// False also runs and clears the pending finished callback and releases the running
    /// drag's in-process data.
    static void setDragInProgress(bool bInProgress);
    static bool isDragInProgress() { return s_bIsDragInProgress; }

    /// For the in-process format: the data and source window of the running drag whose
    /// token this is, when its source window still lives.
    /// Inline, so that reading a format needs nothing else of the manager.
    static bool findRunningDrag(const InternalClipBoardFormat::Token& token,
                                std::shared_ptr<DragDropData>& spData, WindowBase*& pSource)
    {
        if (!s_internalData || !s_pInternalSource || token != s_internalToken)
            return false;
        spData = s_internalData;
        pSource = s_pInternalSourceWindow;
        return true;
    }
    /// For a target being destroyed: no event goes to it any more.
    static void onTargetDestroyed(EventTarget* pTarget);

private:
    static void sendToObservers(std::uint32_t uId, EventData* pData);
    static bool sendLeft(EventTarget* pTarget);

    static inline std::map<std::string, std::uint32_t> s_mapFormatIds;
    static inline std::uint32_t s_uFormatCounter = 0;
    static inline bool s_bFormatCounterStarted = false;
    static inline InternalClipBoardFormat::Token s_internalToken{};
    /// The running drag's source window, as the event target it also is; null once it is
    /// destroyed.
    static inline EventTarget* s_pInternalSource = nullptr;
    static inline WindowBase* s_pInternalSourceWindow = nullptr;
};

} // namespace Vel::UIA
