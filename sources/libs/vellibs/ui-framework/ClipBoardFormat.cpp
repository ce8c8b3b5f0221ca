// The format base and its reading rule.
#include "ui-framework/ClipBoardFormat.h"

namespace Vel::UIA
{

void ClipBoardFormat::reserveItems(std::size_t)
{
}

bool ClipBoardFormat::addItemsFromBlocks(const std::vector<Block>& collBlocks)
{
    if (!canAddItemsFromDataBytes())
        return false;
    reserveItems(collBlocks.size());
    bool bAdded = false;
    for (const Block& block : collBlocks)
    {
        if (block.empty())
            continue;
        // A refused block does not end the reading. With an empty, a refused and a good block, a
        // single-item format takes the third and stops there.
        if (addItemFromDataBytes(block.data(), block.size()))
            bAdded = true;
        if (bAdded && !supportsMultipleItems())
            break;
    }
    return bAdded;
}

} // namespace Vel::UIA
