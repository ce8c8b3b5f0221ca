// The tests' dragged data.
#include "fake/FakeExchangeData.h"

namespace Vel::UIA::Fake
{

// Stores byte blocks in a map under format names and answers format queries from it. setFrom lets
// a format write itself into a block list, and getFormat hands stored blocks back to a format to
// parse. Tests can also place blocks directly with offer and offerText.
ExchangeData::ExchangeData(const ClipBoardFormat& format)
{
    setFrom(format);
}

void ExchangeData::setFrom(const ClipBoardFormat& format)
{
    m_mapOffers.clear();
    std::vector<Block> collBlocks;
    ClipBoardFormat::IOContext context(&collBlocks);
    // The map is already empty here, so a format that fails to write leaves no offers.
    if (format.writeToContext(context))
        offer(format.getHandle().getName(), std::move(collBlocks));
}

void ExchangeData::offer(const std::string& strName, std::vector<Block> collBlocks)
{
    m_mapOffers[strName] = std::move(collBlocks);
}

void ExchangeData::offerText(const std::string& strName, const std::string& strBytes)
{
    // Appends a block, creating the entry if needed: two calls with one name give two blocks,
    // whereas offer replaces them.
    m_mapOffers[strName].emplace_back(strBytes.begin(), strBytes.end());
}

bool ExchangeData::containsFormat(const ClipBoardFormatHandle& handle) const
{
    return m_mapOffers.contains(handle.getName());
}

bool ExchangeData::getFormat(ClipBoardFormat& format) const
{
    // Checked before the lookup, so containsFormat can answer true for a name that getFormat
    // refuses.
    if (flavorFromFormatHandle(format.getHandle()) == eClipBoardFlavorOther)
        return false;
    const auto it = m_mapOffers.find(format.getHandle().getName());
    return it != m_mapOffers.end() && format.addItemsFromBlocks(it->second);
}

void* ExchangeData::getOSHandle() const
{
    return const_cast<ExchangeData*>(this);
}

} // namespace Vel::UIA::Fake
