// Drags started from code: a GTK drag from the view of the last mouse event.
#include "ui-framework/DragDropOSImpl.h"

#include "ui-framework/ClipBoardFormat.h"
#include "ui-framework/DragDropManager.h"
#include "ui-framework/linux/DragSource.h"
#include "ui-framework/linux/DragViewData.h"
#include "ui-framework/linux/FormatTargets.h"
#include "ui-framework/linux/PictureSurface.h"

#include <memory>

namespace Vel::UIA
{

namespace
{

using DragDropSupport::DragImage;
using DragDropSupport::DropEffect;

/// The running drag: its context and a copy of its blocks, served to drop targets.
struct tRunningDrag
{
    GdkDragContext* pContext = nullptr;
    std::unique_ptr<GTK::FormatOffer> upOffer;
    bool bFailed = false;
    bool bEnded = false;
};
tRunningDrag s_running;

/// The 16 x 8 frame with open corners that stands for a drag without a picture.
GTK::UniqueCairoSurface makeFrameSurface()
{
    GTK::UniqueCairoSurface upSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 8));
    GTK::UniqueCairo upCairo(cairo_create(upSurface.get()));
    cairo_set_source_rgba(upCairo.get(), 1, 1, 1, 1);
    cairo_rectangle(upCairo.get(), 1, 0, 14, 1);
    cairo_rectangle(upCairo.get(), 1, 7, 14, 1);
    cairo_rectangle(upCairo.get(), 0, 1, 1, 6);
    cairo_rectangle(upCairo.get(), 15, 1, 1, 6);
    cairo_fill(upCairo.get());
    return upSurface;
}

GdkDragAction actionsOf(DropEffect effects, unsigned& uCount)
{
    unsigned uActions = 0;
    uCount = 0;
    if (effects & DragDropSupport::eDropEffectCopy)
        uActions |= GDK_ACTION_COPY, ++uCount;
    if (effects & DragDropSupport::eDropEffectMove)
        uActions |= GDK_ACTION_MOVE, ++uCount;
    if (effects & DragDropSupport::eDropEffectLink)
        uActions |= GDK_ACTION_LINK, ++uCount;
    return static_cast<GdkDragAction>(uActions);
}

DragDropSupport::DropResult resultOf(GdkDragAction eAction)
{
    if (eAction == 0)
        return DragDropSupport::eDropResultNone;
    switch (eAction)
    {
    case GDK_ACTION_COPY:
        return DragDropSupport::eDropResultCopy;
    case GDK_ACTION_MOVE:
        return DragDropSupport::eDropResultMove;
    case GDK_ACTION_LINK:
        return DragDropSupport::eDropResultLink;
    case GDK_ACTION_DEFAULT:
    case GDK_ACTION_PRIVATE:
        return DragDropSupport::eDropResultGeneric;
    default:
        return DragDropSupport::eDropResultUnknown;
    }
}

/// A drag that cannot start ends at once, its finished callback and data with it.
void finishAtOnce()
{
    DragDropManager::handleDragFinishedEvent(DragDropSupport::eDropResultUnknown);
    DragDropManager::setDragInProgress(false);
}

} // namespace

namespace GTK::DragSource
{

const FormatOffer* runningOffer(GdkDragContext* pContext)
{
    if (!pContext || !s_running.pContext)
        return nullptr;
    // A drop target's context is another object than the source's; a source widget of this
    // process means the drag is ours, and one drag of ours runs at a time.
    const bool bOurs = pContext == s_running.pContext || gtk_drag_get_source_widget(pContext);
    return bOurs ? s_running.upOffer.get() : nullptr;
}

void onDragDataGet(GtkWidget*, GdkDragContext* pContext, GtkSelectionData* pSelection, guint uInfo,
                   guint, gpointer)
{
    if (pContext == s_running.pContext && s_running.upOffer)
        s_running.upOffer->serve(pSelection, uInfo);
}

gboolean onDragFailed(GtkWidget*, GdkDragContext* pContext, GtkDragResult, gpointer)
{
    if (pContext == s_running.pContext)
        s_running.bFailed = true;
    return FALSE;
}

void onDragEnd(GtkWidget*, GdkDragContext* pContext, gpointer)
{
    if (pContext != s_running.pContext || s_running.bEnded)
        return;
    // Reported once; a failed drag (dropped nowhere, refused, cancelled) is "none".
    s_running.bEnded = true;
    const DragDropSupport::DropResult eResult =
        s_running.bFailed ? DragDropSupport::eDropResultNone
                          : resultOf(gdk_drag_context_get_selected_action(pContext));
    DragDropManager::handleDragFinishedEvent(eResult);
    DragDropManager::setDragInProgress(false);
    g_object_unref(s_running.pContext);
    s_running.pContext = nullptr;
    s_running.upOffer.reset();
}

void attach(GtkWidget* pView)
{
    g_signal_connect(pView, "drag-data-get", G_CALLBACK(&onDragDataGet), nullptr);
    g_signal_connect(pView, "drag-failed", G_CALLBACK(&onDragFailed), nullptr);
    g_signal_connect(pView, "drag-end", G_CALLBACK(&onDragEnd), nullptr);
}

} // namespace GTK::DragSource

void DETAIL::performDragDropOperation(const ClipBoardFormat& format, DropEffect effects,
                                      std::shared_ptr<DragImage> spImage)
{
    auto upOffer = std::make_unique<GTK::FormatOffer>(format);
    GTK::View::tDragViewData* pViewData = nullptr;
    unsigned uCount = 0;
    const GdkDragAction eActions = actionsOf(effects, uCount);
    if (upOffer->isEmpty() || eActions == 0 || !GTK::View::getDragViewData(pViewData) ||
        !pViewData->pEvent)
    {
        finishAtOnce();
        return;
    }
    pViewData->eActions = eActions;
    pViewData->uActionCount = uCount;

    GTK::UniqueCairoSurface upIcon;
    GP::Point hotSpot;
    if (spImage)
    {
        upIcon = createSurfaceFromPicture(spImage->picture, false);
        hotSpot = spImage->hotSpot;
    }
    if (!upIcon)
        upIcon = makeFrameSurface();

    const GTK::UniqueTargetList upTargets = GTK::targetListForFormat(format.getHandle());
    DragDropManager::setDragInProgress(true);
    GdkDragContext* pContext = gtk_drag_begin_with_coordinates(
        pViewData->pView, upTargets.get(), eActions, 1, pViewData->pEvent,
        static_cast<gint>(pViewData->dX), static_cast<gint>(pViewData->dY));
    if (!pContext)
    {
        finishAtOnce();
        return;
    }
    // A drag still running from before is over as far as we are concerned.
    if (s_running.pContext)
        g_object_unref(s_running.pContext);
    s_running.pContext = GDK_DRAG_CONTEXT(g_object_ref(pContext));
    s_running.upOffer = std::move(upOffer);
    s_running.bFailed = false;
    s_running.bEnded = false;
    // The hot spot is the surface's device offset.
    cairo_surface_set_device_offset(upIcon.get(), -hotSpot.x, -hotSpot.y);
    gtk_drag_set_icon_surface(pContext, upIcon.get());
}

} // namespace Vel::UIA
