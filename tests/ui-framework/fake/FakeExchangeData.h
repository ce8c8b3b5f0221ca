// The tests' dragged data and clipboard contents: byte blocks under format names.
#pragma once

#include "ui-framework/ClipBoardFormat.h"
#include "ui-framework/ExchangeData.h"

#include <map>
#include <string>
#include <vector>

namespace Vel::UIA::Fake
{

/// Offers blocks the way the platform does: every format under its name, read with the
/// platform's reading rule; formats of no known flavour are never read.
class ExchangeData : public UIA::ExchangeData
{
public:
    using Block = ClipBoardFormat::Block;

    ExchangeData() = default;
    /// The blocks the format writes, under its name.
    explicit ExchangeData(const ClipBoardFormat& format);

    /// Replaces every offer with the format's blocks.
    void setFrom(const ClipBoardFormat& format);
    void clear() { m_mapOffers.clear(); }
    void offer(const std::string& strName, std::vector<Block> collBlocks);
    /// Text bytes, for offers of another program.
    void offerText(const std::string& strName, const std::string& strBytes);

    bool containsFormat(const ClipBoardFormatHandle& handle) const override;
    bool getFormat(ClipBoardFormat& format) const override;
    void* getOSHandle() const override;

    const std::map<std::string, std::vector<Block>>& getOffers() const { return m_mapOffers; }

private:
    std::map<std::string, std::vector<Block>> m_mapOffers;
};

} // namespace Vel::UIA::Fake
