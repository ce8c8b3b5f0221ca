// Fuzz target: arbitrary bytes as the raw data of the three formats, as another program or
// another drag may offer them. The first byte splits the rest into blocks (one item each).
#include "ui-framework/FileListClipBoardFormat.h"
#include "ui-framework/InternalClipBoardFormat.h"
#include "ui-framework/TextClipBoardFormat.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

using Vel::UIA::ClipBoardFormat;

std::vector<ClipBoardFormat::Block> splitIntoBlocks(const std::uint8_t* pData, std::size_t uSize)
{
    std::vector<ClipBoardFormat::Block> collBlocks;
    if (uSize == 0)
        return collBlocks;
    const std::uint8_t uSeparator = pData[0];
    collBlocks.emplace_back();
    for (std::size_t u = 1; u < uSize; ++u)
    {
        if (pData[u] == uSeparator)
            collBlocks.emplace_back();
        else
            collBlocks.back().push_back(pData[u]);
    }
    return collBlocks;
}

void check(bool bHolds)
{
    if (!bHolds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t uSize)
{
    const std::vector<ClipBoardFormat::Block> collBlocks = splitIntoBlocks(pData, uSize);

    // Text: whatever it reads writes back as the same units.
    Vel::UIA::TextClipBoardFormat text;
    text.readRawData(pData, uSize);
    text.addItemsFromBlocks(collBlocks);
    (void)text.getValue();
    std::vector<ClipBoardFormat::Block> collWritten;
    ClipBoardFormat::IOContext textContext(&collWritten);
    check(text.writeToContext(textContext) && collWritten.size() == 1 &&
          collWritten[0].size() == text.getText().size() * 2);

    // File list: every entry reads; the paths taken go out and come back unchanged.
    Vel::UIA::FileListClipBoardFormat files;
    check(files.addItemFromDataBytes(pData, uSize));
    files.addItemsFromBlocks(collBlocks);
    collWritten.clear();
    ClipBoardFormat::IOContext filesContext(&collWritten);
    check(files.writeToContext(filesContext));
    Vel::UIA::FileListClipBoardFormat readBack;
    readBack.addItemsFromBlocks(collWritten);
    check(readBack.getFiles() == files.getFiles());

    // In-process data: no drag runs here, so no bytes may yield data.
    Vel::UIA::InternalClipBoardFormat internal;
    check(!internal.readRawData(pData, uSize) && !internal.getData());
    check(!internal.addItemsFromBlocks(collBlocks) && !internal.getSourceWindow());
    return 0;
}
