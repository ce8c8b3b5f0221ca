// The system clipboard on GTK's CLIPBOARD selection.
#include "ui-framework/ClipBoardOSImpl.h"

#include "ui-framework/linux/ClipboardExchangeData.h"
#include "ui-framework/linux/FormatTargets.h"

#include <gtk/gtk.h>

#include <memory>

namespace Vel::UIA
{

namespace
{

GtkClipboard* systemClipboard()
{
    // Null before GTK has a display.
    return gdk_display_get_default() ? gtk_clipboard_get(GDK_SELECTION_CLIPBOARD) : nullptr;
}

void serveOffer(GtkClipboard*, GtkSelectionData* pSelection, guint uInfo, gpointer pOffer)
{
    static_cast<const GTK::FormatOffer*>(pOffer)->serve(pSelection, uInfo);
}

void dropOffer(GtkClipboard*, gpointer pOffer)
{
    delete static_cast<GTK::FormatOffer*>(pOffer);
}

struct TargetTableFree
{
    gint iCount = 0;
    void operator()(GtkTargetEntry* pTable) const noexcept
    {
        gtk_target_table_free(pTable, iCount);
    }
};

} // namespace

bool DETAIL::setClipBoardFormat(const ClipBoardFormat& format)
{
    GtkClipboard* pClipboard = systemClipboard();
    if (!pClipboard)
        return false;
    auto upOffer = std::make_unique<GTK::FormatOffer>(format);
    if (upOffer->isEmpty())
        return false;
    const GTK::UniqueTargetList upTargets = GTK::targetListForFormat(format.getHandle());
    gint iCount = 0;
    GtkTargetEntry* pTable = gtk_target_table_new_from_list(upTargets.get(), &iCount);
    const std::unique_ptr<GtkTargetEntry, TargetTableFree> upTable(pTable, TargetTableFree{iCount});
    // On success GTK owns the offer until another owner takes the clipboard (dropOffer).
    if (!gtk_clipboard_set_with_data(pClipboard, pTable, static_cast<guint>(iCount), &serveOffer,
                                     &dropOffer, upOffer.get()))
        return false;
    upOffer.release();
    // A clipboard manager may keep the text once this program has ended.
    gtk_clipboard_set_can_store(pClipboard, nullptr, 0);
    return true;
}

bool DETAIL::getClipBoardFormat(ClipBoardFormat& format)
{
    return GTK::ClipboardExchangeData(systemClipboard()).getFormat(format);
}

} // namespace Vel::UIA
