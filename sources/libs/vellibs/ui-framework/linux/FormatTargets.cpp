// Formats as GTK selection targets.
#include "ui-framework/linux/FormatTargets.h"

#include "gp/StringUtil.h"
#include "gp/linux/GLibRef.h"

#include <cstring>

namespace Vel::UIA::GTK
{

namespace
{
using UniqueStrv = GP::DETAIL::UniqueRef<gchar*, &g_strfreev>;
} // namespace

UniqueTargetList targetListForFormat(const ClipBoardFormatHandle& handle)
{
    // The list starts empty, and the info number given with each target comes back as uInfo in
    // FormatOffer::serve, which chooses the conversion by it.
    UniqueTargetList upList(gtk_target_list_new(nullptr, 0));
    switch (flavorFromFormatHandle(handle))
    {
    case eClipBoardFlavorText:
        gtk_target_list_add_text_targets(upList.get(), eTargetInfoText);
        break;
    case eClipBoardFlavorFileList:
        gtk_target_list_add(upList.get(), gdk_atom_intern_static_string("text/uri-list"), 0,
                            eTargetInfoURIs);
        break;
    case eClipBoardFlavorInProcess:
        gtk_target_list_add(upList.get(), targetAtomOfFormat(handle), GTK_TARGET_SAME_APP,
                            eTargetInfoRaw);
        break;
    case eClipBoardFlavorOther:
        gtk_target_list_add(upList.get(), targetAtomOfFormat(handle), 0, eTargetInfoRaw);
        break;
    }
    return upList;
}

GdkAtom targetAtomOfFormat(const ClipBoardFormatHandle& handle)
{
    // FALSE creates the atom if it does not exist yet. Equal names give the same atom, so the
    // offering and the reading side agree by name alone.
    return gdk_atom_intern(handle.getName().c_str(), FALSE);
}

FormatOffer::FormatOffer(const ClipBoardFormat& format)
    : m_eFlavor(flavorFromFormatHandle(format.getHandle()))
{
    ClipBoardFormat::IOContext context(&m_collBlocks);
    // A failed write may have left some blocks behind; dropping them makes the offer empty instead
    // of partial.
    if (!format.writeToContext(context))
        m_collBlocks.clear();
}

void FormatOffer::serve(GtkSelectionData* pSelection, guint uInfo) const
{
    // Nothing is set, so the requester gets a negative length, which blocksFromSelection reads as
    // no data.
    if (m_collBlocks.empty())
        return;
    const ClipBoardFormat::Block& first = m_collBlocks.front();
    switch (uInfo)
    {
    case eTargetInfoText:
    {
        // A block is plain bytes with no promise of alignment, so the units are copied, not cast.
        // An odd last byte is dropped: 5 bytes give 2 units.
        std::u16string strUnits(first.size() / 2, u'\0');
        if (!strUnits.empty())
            std::memcpy(strUnits.data(), first.data(), strUnits.size() * 2);
        const std::string strText = GP::StringUtil::fromUTF_filter(strUnits);
        gtk_selection_data_set_text(pSelection, strText.c_str(), static_cast<gint>(strText.size()));
        break;
    }
    case eTargetInfoURIs:
    {
        // Blocks carry no terminating null, which GTK needs, so each is copied into a string
        // first.
        std::vector<std::string> collURIs;
        for (const ClipBoardFormat::Block& block : m_collBlocks)
            collURIs.emplace_back(block.begin(), block.end());
        // Pointers are taken only once collURIs has stopped growing: growth moves the strings, and
        // a short string's characters move with it.
        std::vector<gchar*> collPointers;
        for (std::string& strURI : collURIs)
            collPointers.push_back(strURI.data());
        collPointers.push_back(nullptr);
        gtk_selection_data_set_uris(pSelection, collPointers.data());
        break;
    }
    default:
        // The 8 is the size of a unit in bits, so the length counts bytes. Only the first block is
        // sent.
        gtk_selection_data_set(pSelection, gtk_selection_data_get_target(pSelection), 8,
                               first.data(), static_cast<gint>(first.size()));
        break;
    }
}

std::vector<ClipBoardFormat::Block> blocksFromSelection(GtkSelectionData* pSelection,
                                                        eClipBoardFlavor eFlavor)
{
    std::vector<ClipBoardFormat::Block> collBlocks;
    // A negative length means the request failed; a length of zero is a valid, empty answer.
    if (!pSelection || gtk_selection_data_get_length(pSelection) < 0)
        return collBlocks;
    switch (eFlavor)
    {
    case eClipBoardFlavorText:
    {
        const GP::DETAIL::UniqueGMemory<guchar> upText(gtk_selection_data_get_text(pSelection));
        // Null means the data could not be read as text. An empty string still gives one block, of
        // size zero.
        if (upText)
            collBlocks.push_back(blockOfUTF8Text(reinterpret_cast<const char*>(upText.get())));
        break;
    }
    case eClipBoardFlavorFileList:
    {
        const UniqueStrv upURIs(gtk_selection_data_get_uris(pSelection));
        // The list itself may be null, and otherwise ends with a null entry.
        for (gchar** ppURI = upURIs.get(); ppURI && *ppURI; ++ppURI)
            collBlocks.emplace_back(*ppURI, *ppURI + std::strlen(*ppURI));
        break;
    }
    default:
    {
        const guchar* pData = gtk_selection_data_get_data(pSelection);
        const gint iLength = gtk_selection_data_get_length(pSelection);
        if (pData && iLength > 0)
            collBlocks.emplace_back(pData, pData + iLength);
        break;
    }
    }
    return collBlocks;
}

ClipBoardFormat::Block blockOfUTF8Text(const char* pszText)
{
    // Units are in the machine's byte order without a terminator, as serve expects them: "a" gives
    // 2 bytes, a character beyond U+FFFF gives 4. Null is treated as empty text.
    const std::u16string strUnits = GP::StringUtil::toUTF16(pszText ? pszText : "");
    ClipBoardFormat::Block block(strUnits.size() * 2);
    // The data pointer of an empty block may be null, which memcpy does not allow even for zero
    // bytes.
    if (!block.empty())
        std::memcpy(block.data(), strUnits.data(), block.size());
    return block;
}

} // namespace Vel::UIA::GTK
