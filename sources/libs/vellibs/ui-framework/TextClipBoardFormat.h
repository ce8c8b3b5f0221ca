// Plain text on the clipboard and in drags.
#pragma once

#include "ui-framework/RawDataClipBoardFormat.h"

#include <string>

namespace Vel::UIA
{

/// UTF-16 text, one item; its raw form is the code units in this machine's byte order,
/// without terminator.
class TextClipBoardFormat : public RawDataClipBoardFormat
{
public:
    TextClipBoardFormat();
    explicit TextClipBoardFormat(std::u16string strText);

    /// Units up to the first zero unit or the end (an odd last byte is ignored), then
    /// `fixupReadData`. Always true.
    bool readRawData(const void* pBytes, std::size_t uLength) override;
    /// Zero-fills `getRawDataSize()` bytes and copies at most that many of the text.
    bool writeRawData(void* pBytes) const override;
    /// Two bytes per unit.
    std::size_t getRawDataSize() const override;

    /// UTF-8 of the text; invalid units are dropped.
    std::string getValue() const;
    /// From UTF-8; invalid sequences are dropped.
    void setValue(const std::string& strText);
    const std::u16string& getText() const noexcept { return m_strText; }
    void setText(std::u16string strText) { m_strText = std::move(strText); }

    /// Every CR LF becomes CR, then a leading U+FEFF goes.
    void fixupReadData();

private:
    std::u16string m_strText;
};

} // namespace Vel::UIA
