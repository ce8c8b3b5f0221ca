// Plain text format.
#include "ui-framework/TextClipBoardFormat.h"

#include "gp/StringUtil.h"

#include <algorithm>
#include <cstring>

namespace Vel::UIA
{

// Keeps text as UTF-16 units and converts it at two edges: raw bytes for the platform, UTF-8 for
// the program. Reading replaces the text and then normalizes it, while writing copies the units
// unchanged, so a caller asks for the raw size first and supplies a buffer at least that big.
TextClipBoardFormat::TextClipBoardFormat()
    : RawDataClipBoardFormat(s_TextClipboardFormat_UIA)
{
}

TextClipBoardFormat::TextClipBoardFormat(std::u16string strText)
    : RawDataClipBoardFormat(s_TextClipboardFormat_UIA)
    , m_strText(std::move(strText))
{
}

bool TextClipBoardFormat::readRawData(const void* pBytes, std::size_t uLength)
{
    m_strText.clear();
    const auto* pByte = static_cast<const unsigned char*>(pBytes);
    // A null block counts as empty, yet the old text is already cleared. Five bytes give two
    // units.
    const std::size_t uUnits = pBytes ? uLength / 2 : 0;
    for (std::size_t u = 0; u < uUnits; ++u)
    {
        // Byte by byte: a platform's block need not be aligned for char16_t.
        char16_t unit;
        std::memcpy(&unit, pByte + 2 * u, sizeof unit);
        if (unit == 0)
            break;
        m_strText.push_back(unit);
    }
    fixupReadData();
    return true;
}

bool TextClipBoardFormat::writeRawData(void* pBytes) const
{
    const std::size_t uSize = getRawDataSize();
    // With no text the buffer is not touched.
    if (uSize == 0)
        return true;
    std::memset(pBytes, 0, uSize);
    std::memcpy(pBytes, m_strText.data(), std::min(uSize, m_strText.size() * 2));
    return true;
}

std::size_t TextClipBoardFormat::getRawDataSize() const
{
    return m_strText.size() * 2;
}

std::string TextClipBoardFormat::getValue() const
{
    return GP::StringUtil::fromUTF_filter(m_strText);
}

void TextClipBoardFormat::setValue(const std::string& strText)
{
    m_strText = GP::StringUtil::toUTF16(strText);
}

void TextClipBoardFormat::fixupReadData()
{
    std::u16string strFixed;
    strFixed.reserve(m_strText.size());
    for (std::size_t u = 0; u < m_strText.size(); ++u)
    {
        strFixed.push_back(m_strText[u]);
        // The CR is already copied, so skipping the LF turns "a\r\nb" into "a\rb". A lone LF stays
        // as it is.
        if (m_strText[u] == u'\r' && u + 1 < m_strText.size() && m_strText[u + 1] == u'\n')
            ++u;
    }
    // Only one mark at the very front goes; a later U+FEFF remains part of the text.
    if (!strFixed.empty() && strFixed.front() == u'\uFEFF')
        strFixed.erase(0, 1);
    m_strText = std::move(strFixed);
}

} // namespace Vel::UIA
