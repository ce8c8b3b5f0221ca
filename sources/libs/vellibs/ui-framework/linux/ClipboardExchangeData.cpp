// The system clipboard read as exchange data.
#include "ui-framework/linux/ClipboardExchangeData.h"

#include "gp/linux/GLibRef.h"
#include "ui-framework/ClipBoardFormat.h"
#include "ui-framework/linux/FormatTargets.h"

#include <cstring>

namespace Vel::UIA::GTK
{

namespace
{
using UniqueStrv = GP::DETAIL::UniqueRef<gchar*, &g_strfreev>;
using UniqueSelection = GP::DETAIL::UniqueRef<GtkSelectionData, &gtk_selection_data_free>;
} // namespace

// Fetches the owner's target list and tests it by flavor. This waits in a nested main loop, so
// other events may be dispatched before it returns.
bool ClipboardExchangeData::containsFormat(const ClipBoardFormatHandle& handle) const
{
    if (!m_pClipboard)
        return false;
    // Asked afresh every time: GTK's cached target list outlives an owner change whose
    // notice has not arrived.
    const UniqueSelection upTargets(
        gtk_clipboard_wait_for_contents(m_pClipboard, gdk_atom_intern_static_string("TARGETS")));
    // Null when the owner did not deliver a target list, for instance because the clipboard is
    // empty.
    if (!upTargets)
        return false;
    switch (flavorFromFormatHandle(handle))
    {
    case eClipBoardFlavorText:
        return gtk_selection_data_targets_include_text(upTargets.get());
    case eClipBoardFlavorFileList:
        return gtk_selection_data_targets_include_uri(upTargets.get());
    // In-process and other formats are both looked up by target name. A format of the other flavor
    // can therefore be reported as present here although getFormat refuses to read it.
    default:
    {
        GdkAtom* pAtoms = nullptr;
        gint iCount = 0;
        if (!gtk_selection_data_get_targets(upTargets.get(), &pAtoms, &iCount))
            return false;
        // Atoms are interned, so equal names give equal atoms and comparing the values is enough.
        const GdkAtom wanted = targetAtomOfFormat(handle);
        bool bFound = false;
        for (gint i = 0; i < iCount && !bFound; ++i)
            bFound = pAtoms[i] == wanted;
        // The atom array is a copy that belongs to the caller, so it is freed on the found and not
        // found paths alike.
        g_free(pAtoms);
        return bFound;
    }
    }
}

bool ClipboardExchangeData::getFormat(ClipBoardFormat& format) const
{
    if (!m_pClipboard)
        return false;
    std::vector<ClipBoardFormat::Block> collBlocks;
    switch (flavorFromFormatHandle(format.getHandle()))
    {
    case eClipBoardFlavorText:
    {
        const GP::DETAIL::UniqueGMemory<gchar> upText(gtk_clipboard_wait_for_text(m_pClipboard));
        // Without text no block is added, and the empty list goes on to addItemsFromBlocks.
        if (upText)
            collBlocks.push_back(blockOfUTF8Text(upText.get()));
        break;
    }
    case eClipBoardFlavorFileList:
    {
        const UniqueStrv upURIs(gtk_clipboard_wait_for_uris(m_pClipboard));
        for (gchar** ppURI = upURIs.get(); ppURI && *ppURI; ++ppURI)
            collBlocks.emplace_back(*ppURI, *ppURI + std::strlen(*ppURI));
        break;
    }
    case eClipBoardFlavorInProcess:
    {
        const UniqueSelection upSelection(
            gtk_clipboard_wait_for_contents(m_pClipboard, targetAtomOfFormat(format.getHandle())));
        collBlocks = blocksFromSelection(upSelection.get(), eClipBoardFlavorInProcess);
        break;
    }
    case eClipBoardFlavorOther:
        return false;
    }
    // The format has the last word: it parses the blocks, and its answer is the result, also when
    // nothing was read.
    return format.addItemsFromBlocks(collBlocks);
}

} // namespace Vel::UIA::GTK
