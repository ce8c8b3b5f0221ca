// Formats whose one item is a single block of raw bytes.
#pragma once

#include "ui-framework/ClipBoardFormat.h"

namespace Vel::UIA
{

/// A format of one item that is its raw bytes: writing makes one block of `getRawDataSize`
/// bytes filled by `writeRawData`, reading hands a block to `readRawData`.
class RawDataClipBoardFormat : public ClipBoardFormat
{
public:
    using ClipBoardFormat::ClipBoardFormat;

    /// True; the items arrive through `addItemFromDataBytes`.
    bool readFromContext(IOContext& context) override;
    bool writeToContext(IOContext& context) const override;
    bool canAddItemsFromDataBytes() const override { return true; }
    /// `readRawData`.
    bool addItemFromDataBytes(const void* pBytes, std::size_t uLength) override;

    /// Takes the item from `uLength` bytes of any content; false when they hold none.
    virtual bool readRawData(const void* pBytes, std::size_t uLength) = 0;
    /// Fills exactly `getRawDataSize()` bytes.
    virtual bool writeRawData(void* pBytes) const = 0;
    virtual std::size_t getRawDataSize() const = 0;
};

} // namespace Vel::UIA
