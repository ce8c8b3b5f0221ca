// Raw-data formats: one block per item.
#include "ui-framework/RawDataClipBoardFormat.h"

namespace Vel::UIA
{

// Moves an item as one raw block: writing has `writeRawData` fill a block sized beforehand and
// appends it only on success, while reading goes past the context, through `addItemFromDataBytes`
// to `readRawData`.
bool RawDataClipBoardFormat::readFromContext(IOContext&)
{
    return true;
}

bool RawDataClipBoardFormat::writeToContext(IOContext& context) const
{
    std::vector<Block>* pBlocks = context.getBlocks();
    if (!pBlocks)
        return false;
    Block block(getRawDataSize());
    if (!writeRawData(block.data()))
        return false;
    pBlocks->push_back(std::move(block));
    return true;
}

bool RawDataClipBoardFormat::addItemFromDataBytes(const void* pBytes, std::size_t uLength)
{
    return readRawData(pBytes, uLength);
}

} // namespace Vel::UIA
