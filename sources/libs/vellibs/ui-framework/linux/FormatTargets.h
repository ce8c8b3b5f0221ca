// Formats as GTK selection targets: what a format is offered under and how its blocks are
// served and read back.
#pragma once

#include "ui-framework/ClipBoardFormat.h"

#include "gp/linux/UniqueRef.h"

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace Vel::UIA::GTK
{

using UniqueTargetList = GP::DETAIL::UniqueRef<GtkTargetList, &gtk_target_list_unref>;

/// The info numbers of our targets: how a request is served.
enum eTargetInfo : guint
{
    eTargetInfoText = 1,
    eTargetInfoURIs = 2,
    eTargetInfoRaw = 3,
};

/// Text: GTK's text targets (UTF8_STRING, text/plain and the older ones); a file list:
/// "text/uri-list"; in-process data: a target of its name for this program only; any other
/// format: a target of its name.
UniqueTargetList targetListForFormat(const ClipBoardFormatHandle& handle);

/// The atom of a format read as raw bytes: its name.
GdkAtom targetAtomOfFormat(const ClipBoardFormatHandle& handle);

/// A copy of a format's blocks, served on request for as long as the offer stands.
class FormatOffer
{
public:
    /// Null-free: an offer of what the format writes; `isEmpty` when it wrote nothing.
    explicit FormatOffer(const ClipBoardFormat& format);

    bool isEmpty() const noexcept { return m_collBlocks.empty(); }
    eClipBoardFlavor getFlavor() const noexcept { return m_eFlavor; }
    const std::vector<ClipBoardFormat::Block>& getBlocks() const noexcept { return m_collBlocks; }
    /// Text as UTF-8 from the first block, a file list as its URIs, anything else the first
    /// block's bytes.
    void serve(GtkSelectionData* pSelection, guint uInfo) const;

private:
    eClipBoardFlavor m_eFlavor;
    std::vector<ClipBoardFormat::Block> m_collBlocks;
};

/// The blocks a flavour reads from received selection data: text as one block of UTF-16
/// units, a URI list one block per URI, raw data its bytes. Empty when there is nothing.
std::vector<ClipBoardFormat::Block> blocksFromSelection(GtkSelectionData* pSelection,
                                                        eClipBoardFlavor eFlavor);

/// One block of the UTF-16 units of UTF-8 text.
ClipBoardFormat::Block blockOfUTF8Text(const char* pszText);

} // namespace Vel::UIA::GTK
