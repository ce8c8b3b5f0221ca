// The view as a drop target.
#include "ui-framework/linux/DropTarget.h"

#include "ui-framework/ClipBoardFormat.h"
#include "ui-framework/DragDropManager.h"
#include "ui-framework/ExchangeData.h"
#include "ui-framework/WindowBase.h"
#include "ui-framework/linux/DragSource.h"
#include "ui-framework/linux/FormatTargets.h"
#include "ui-framework/linux/View.h"
#include "ui-framework/linux/WindowImplBase.h"

#include <algorithm>

namespace Vel::UIA::GTK::DropTarget
{

namespace
{

/// The data of a drag over the view: its targets while it moves, the received selection at
/// the drop. Data of a drag this process runs is read from the drag's own copy.
class DropExchangeData : public ExchangeData
{
public:
    // Both pointers are borrowed, so the object must not outlive the signal handler that builds
    // it. The selection is null during motion and when choosing a target, since no data has been
    // fetched by then.
    DropExchangeData(GdkDragContext* pContext, GtkSelectionData* pSelection)
        : m_pContext(pContext)
        , m_pSelection(pSelection)
    {
    }

    bool containsFormat(const ClipBoardFormatHandle& handle) const override
    {
        // The list belongs to the context and is not freed here.
        GList* pTargets = gdk_drag_context_list_targets(m_pContext);
        std::vector<GdkAtom> collAtoms;
        for (GList* pItem = pTargets; pItem; pItem = pItem->next)
            collAtoms.push_back(GDK_POINTER_TO_ATOM(pItem->data));
        const auto iCount = static_cast<gint>(collAtoms.size());
        // Text and file lists can be offered under several atoms, so GTK's own matching decides;
        // other formats need their one exact atom.
        switch (flavorFromFormatHandle(handle))
        {
        case eClipBoardFlavorText:
            return gtk_targets_include_text(collAtoms.data(), iCount);
        case eClipBoardFlavorFileList:
            return gtk_targets_include_uri(collAtoms.data(), iCount);
        default:
            return std::find(collAtoms.begin(), collAtoms.end(), targetAtomOfFormat(handle)) !=
                   collAtoms.end();
        }
    }

    bool getFormat(ClipBoardFormat& format) const override
    {
        // The handle already set in the format selects what is read; the flavour "other" is
        // refused before the drag is looked at.
        const eClipBoardFlavor eFlavor = flavorFromFormatHandle(format.getHandle());
        if (eFlavor == eClipBoardFlavorOther || !containsFormat(format.getHandle()))
            return false;
        std::vector<ClipBoardFormat::Block> collBlocks;
        if (const FormatOffer* pOwn = DragSource::runningOffer(m_pContext))
        {
            // The running drag holds blocks of a single flavour, so a request for another one
            // fails instead of returning blocks of the wrong kind.
            if (pOwn->getFlavor() != eFlavor)
                return false;
            collBlocks = pOwn->getBlocks();
        }
        else if (m_pSelection && selectionIsOf(eFlavor))
        {
            collBlocks = blocksFromSelection(m_pSelection, eFlavor);
        }
        // Without a matching selection the block list is still empty here, and the format itself
        // decides what to return for it.
        return format.addItemsFromBlocks(collBlocks);
    }

    void* getOSHandle() const override { return m_pContext; }

private:
    // A drop fetches one target only. If the source offers both files and text and the files were
    // fetched, containsFormat accepts text, but this check stops the file data from being read as
    // text.
    bool selectionIsOf(eClipBoardFlavor eFlavor) const
    {
        GdkAtom target = gtk_selection_data_get_target(m_pSelection);
        switch (eFlavor)
        {
        case eClipBoardFlavorText:
            return gtk_targets_include_text(&target, 1);
        case eClipBoardFlavorFileList:
            return gtk_targets_include_uri(&target, 1);
        default:
            return target ==
                   gdk_atom_intern(s_InternalClipboardFormat_UIA.getName().c_str(), FALSE);
        }
    }

    GdkDragContext* m_pContext;
    GtkSelectionData* m_pSelection;
};

/// Per view: where the drop happened.
struct tDropState
{
    GP::Point dropPosition;
};

/// The leave GTK reported last, waiting for the next idle; one for all views, so that a
/// motion over another view delivers it before its own request.
guint s_uPendingLeave = 0;

const char* const kDropStateKey = "vel-drop-state";

tDropState* dropStateOf(GtkWidget* pView)
{
    return static_cast<tDropState*>(g_object_get_data(G_OBJECT(pView), kDropStateKey));
}

// Null when the view has no implementation attached; callers then refuse the drag.
WindowBase* windowOf(GtkWidget* pView)
{
    WindowImplBase* pImpl = View::getImpl(pView);
    return pImpl ? &pImpl->getWindow() : nullptr;
}

// The hand-on flag is masked out first, so copy with that flag still gives GDK_ACTION_COPY.
// Anything that is not exactly one of the three effects gives 0, which GDK takes as a refusal.
GdkDragAction actionOfEffect(std::uint32_t uEffect)
{
    switch (uEffect & ~DragDropRequestEventData::kHandToFurtherTarget)
    {
    case DragDropSupport::eDropEffectCopy:
        return GDK_ACTION_COPY;
    case DragDropSupport::eDropEffectMove:
        return GDK_ACTION_MOVE;
    case DragDropSupport::eDropEffectLink:
        return GDK_ACTION_LINK;
    default:
        return static_cast<GdkDragAction>(0);
    }
}

void runPendingLeave()
{
    if (!s_uPendingLeave)
        return;
    // The idle source is removed and its id cleared before the manager is called, so the same
    // leave cannot be delivered a second time, even if the handler gets back here.
    g_source_remove(s_uPendingLeave);
    s_uPendingLeave = 0;
    DragDropLeavedEventData left;
    DragDropManager::handleDragLeavedEvent(&left);
}

// Discards the leave without telling the manager. GTK emits drag-leave before drag-drop as well,
// and a drop must not look to the manager like a drag that went away.
void cancelPendingLeave()
{
    if (s_uPendingLeave)
        g_source_remove(s_uPendingLeave);
    s_uPendingLeave = 0;
}

gboolean onDragMotion(GtkWidget* pView, GdkDragContext* pContext, gint x, gint y, guint uTime,
                      gpointer)
{
    WindowBase* pWindow = windowOf(pView);
    if (!pWindow)
    {
        gdk_drag_status(pContext, static_cast<GdkDragAction>(0), uTime);
        return TRUE;
    }
    // A leave still waiting belongs to an earlier visit, here or over another view: it goes
    // first.
    runPendingLeave();
    // There is no selection during motion, so targets can be tested, but contents are available
    // only for a drag of this process.
    const DropExchangeData data(pContext, nullptr);
    DragDropRequestEventData request;
    request.position = {x, y};
    request.pDragData = &data;
    const bool bAccepted = DragDropManager::handleDragRequestEvent(pWindow, &request, pWindow);
    gdk_drag_status(pContext,
                    bAccepted ? actionOfEffect(request.uDropEffect) : static_cast<GdkDragAction>(0),
                    uTime);
    // TRUE tells GTK that this handler has answered with gdk_drag_status itself; a refusal is
    // expressed by action 0, not by the return value.
    return TRUE;
}

gboolean runLeave(gpointer)
{
    // The id is cleared first because GLib removes this source on return; a later g_source_remove
    // with the old id would name a source that no longer exists.
    s_uPendingLeave = 0;
    DragDropLeavedEventData left;
    DragDropManager::handleDragLeavedEvent(&left);
    return G_SOURCE_REMOVE;
}

void onDragLeave(GtkWidget*, GdkDragContext*, guint, gpointer)
{
    // Delivery waits for the idle so that a drop following at once can still cancel it. Further
    // leaves before then share the one already waiting.
    if (!s_uPendingLeave)
        s_uPendingLeave = g_idle_add(&runLeave, nullptr);
}

/// The target to fetch: in-process data, else a file list, else text.
GdkAtom targetToFetch(GdkDragContext* pContext)
{
    const DropExchangeData data(pContext, nullptr);
    if (data.containsFormat(s_InternalClipboardFormat_UIA))
        return targetAtomOfFormat(s_InternalClipboardFormat_UIA);
    GList* pTargets = gdk_drag_context_list_targets(pContext);
    // All targets are searched for a file list before any is tried as text. A source listing
    // text/plain before text/uri-list therefore still delivers its files.
    for (GList* pItem = pTargets; pItem; pItem = pItem->next)
    {
        GdkAtom atom = GDK_POINTER_TO_ATOM(pItem->data);
        if (gtk_targets_include_uri(&atom, 1))
            return atom;
    }
    for (GList* pItem = pTargets; pItem; pItem = pItem->next)
    {
        GdkAtom atom = GDK_POINTER_TO_ATOM(pItem->data);
        if (gtk_targets_include_text(&atom, 1))
            return atom;
    }
    return GDK_NONE;
}

gboolean onDragDrop(GtkWidget* pView, GdkDragContext* pContext, gint x, gint y, guint uTime,
                    gpointer)
{
    tDropState* pState = dropStateOf(pView);
    // This must precede the checks below: the failure branch reports the leave itself, and one
    // still waiting would report it twice.
    cancelPendingLeave();
    const GdkAtom target = targetToFetch(pContext);
    if (!pState || !windowOf(pView) || target == GDK_NONE)
    {
        DragDropLeavedEventData left;
        DragDropManager::handleDragLeavedEvent(&left);
        // The source waits for an answer to its drop, so a drop that cannot be read is finished as
        // failed.
        gtk_drag_finish(pContext, FALSE, FALSE, uTime);
        return TRUE;
    }
    // Stored before the request, because the data comes back through drag-data-received, whose
    // handler ignores its own coordinates and reads the position from here.
    pState->dropPosition = {x, y};
    gtk_drag_get_data(pView, pContext, target, uTime);
    return TRUE;
}

void onDragDataReceived(GtkWidget* pView, GdkDragContext* pContext, gint, gint,
                        GtkSelectionData* pSelection, guint, guint uTime, gpointer)
{
    tDropState* pState = dropStateOf(pView);
    const DropExchangeData data(pContext, pSelection);
    DragDropReceiveEventData drop;
    drop.position = pState ? pState->dropPosition : GP::Point{};
    drop.pDragData = &data;
    const bool bDropped = DragDropManager::handleDragReceiveEvent(&drop);
    // The third argument asks the source to delete its data, so it is true only when the drop was
    // accepted and its effect is move.
    gtk_drag_finish(pContext, bDropped,
                    bDropped && drop.uDropEffect == DragDropSupport::eDropEffectMove, uTime);
}

// Destroy notifier for the state stored on the view; GObject calls it when the view is finalized
// or the key is set again.
void dropState(gpointer pData)
{
    delete static_cast<tDropState*>(pData);
}

} // namespace

void attach(GtkWidget* pView)
{
    // The view owns the state from here on. Without it onDragDrop refuses every drop.
    g_object_set_data_full(G_OBJECT(pView), kDropStateKey, new tDropState, &dropState);
    const UniqueTargetList upTargets(gtk_target_list_new(nullptr, 0));
    // GTK_TARGET_SAME_APP limits this target to drags from this application; file lists and text
    // are taken from other programs too.
    gtk_target_list_add(upTargets.get(), targetAtomOfFormat(s_InternalClipboardFormat_UIA),
                        GTK_TARGET_SAME_APP, eTargetInfoRaw);
    gtk_target_list_add_uri_targets(upTargets.get(), eTargetInfoURIs);
    gtk_target_list_add_text_targets(upTargets.get(), eTargetInfoText);
    // No default behaviour: every motion, drop and highlight decision is the manager's.
    gtk_drag_dest_set(
        pView, static_cast<GtkDestDefaults>(0), nullptr, 0,
        static_cast<GdkDragAction>(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
    // Must follow gtk_drag_dest_set, which sets up the drop site without targets. The site takes
    // its own reference, so the local list may be released on return.
    gtk_drag_dest_set_target_list(pView, upTargets.get());
    g_signal_connect(pView, "drag-motion", G_CALLBACK(&onDragMotion), nullptr);
    g_signal_connect(pView, "drag-leave", G_CALLBACK(&onDragLeave), nullptr);
    g_signal_connect(pView, "drag-drop", G_CALLBACK(&onDragDrop), nullptr);
    g_signal_connect(pView, "drag-data-received", G_CALLBACK(&onDragDataReceived), nullptr);
}

} // namespace Vel::UIA::GTK::DropTarget
