// The system clipboard read as exchange data.
#pragma once

#include "ui-framework/ExchangeData.h"

#include <gtk/gtk.h>

namespace Vel::UIA::GTK
{

/// Reads formats from a GTK clipboard, waiting for its owner in GTK's nested main loop.
/// Main thread.
class ClipboardExchangeData : public ExchangeData
{
public:
    /// Not owned; GTK keeps its clipboards for the display's life.
    explicit ClipboardExchangeData(GtkClipboard* pClipboard)
        : m_pClipboard(pClipboard)
    {
    }

    /// Text: any text target; a file list: a URI list; others: the target of the name.
    bool containsFormat(const ClipBoardFormatHandle& handle) const override;
    /// Text through GTK's text conversion (one item), a file list through its URI list,
    /// in-process data as the raw bytes of its target; other formats are never read.
    bool getFormat(ClipBoardFormat& format) const override;
    void* getOSHandle() const override { return m_pClipboard; }

private:
    GtkClipboard* m_pClipboard;
};

} // namespace Vel::UIA::GTK
