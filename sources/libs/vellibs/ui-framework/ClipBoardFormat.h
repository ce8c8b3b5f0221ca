// A typed format of the clipboard and of drag and drop: how its data becomes byte blocks.
#pragma once

#include "ui-framework/ClipBoardFormatHandle.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vel::UIA
{

/// One format's data, which writes itself as byte blocks (one per item) and reads items
/// back from the blocks the platform offers. The handle is not owned and must outlive it.
class ClipBoardFormat
{
public:
    using Block = std::vector<std::uint8_t>;

    /// Where a format writes its items: a list of blocks owned by the caller; without a list
    /// nothing can be written.
    class IOContext
    {
    public:
        IOContext() = default;
        explicit IOContext(std::vector<Block>* pBlocks)
            : m_pBlocks(pBlocks)
        {
        }
        std::vector<Block>* getBlocks() const noexcept { return m_pBlocks; }

    private:
        std::vector<Block>* m_pBlocks = nullptr;
    };

    explicit ClipBoardFormat(const ClipBoardFormatHandle& handle)
        : m_pHandle(&handle)
    {
    }
    ClipBoardFormat(const ClipBoardFormat&) = default;
    ClipBoardFormat& operator=(const ClipBoardFormat&) = default;
    virtual ~ClipBoardFormat() = default;

    virtual bool readFromContext(IOContext& context) = 0;
    /// Appends one block per item; false when there is no list or nothing to write.
    virtual bool writeToContext(IOContext& context) const = 0;
    virtual bool canAddItemsFromDataBytes() const = 0;
    /// Reads one item from the bytes of one offered block; bytes may be anything.
    virtual bool addItemFromDataBytes(const void* pBytes, std::size_t uLength) = 0;
    /// False: reading stops after the first item.
    virtual bool supportsMultipleItems() const { return false; }
    /// Nothing.
    virtual void reserveItems(std::size_t uCount);

    const ClipBoardFormatHandle& getHandle() const noexcept { return *m_pHandle; }

    /// The reading rule every platform follows: room for all items, then each non-empty
    /// block in order, stopping after the first item taken unless the format holds several.
    /// Answers whether an item was taken.
    bool addItemsFromBlocks(const std::vector<Block>& collBlocks);

private:
    const ClipBoardFormatHandle* m_pHandle;
};

} // namespace Vel::UIA
