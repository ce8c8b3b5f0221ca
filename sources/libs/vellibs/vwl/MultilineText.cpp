// Line breaking and positions of the multi-line text.
#include "vwl/MultilineText.h"

#include "gp/StringUtil.h"
#include "gp/UTF8Iterator.h"
#include "ui-framework/Font.h"
#include "vwl/StyleProperties.h"

#include <cmath>

namespace Vel::VWL::DETAIL
{

namespace
{

// These are all one-byte characters in UTF-8. `canLineBreakAt` applies the test to a character and
// its successor to find the end of a run.
bool isBreakCharacter(char32_t c) noexcept
{
    return c == U' ' || c == U'-' || c == U'/' || c == U'\\' || c == U'\t';
}

/// Bytes of the UTF-8 sequence starting with `c`.
std::size_t sequenceLength(unsigned char c) noexcept
{
    // Expects the first byte of a character: 0xC3 gives 2 and 0xE2 gives 3. A continuation byte
    // would fall through to 4, so callers must pass character starts only.
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0)
        return 2;
    if ((c & 0xF0) == 0xE0)
        return 3;
    return 4;
}

} // namespace

void MultilineText::setText(const std::string& strText)
{
    // Compares the new text with the filtered one. A text that lost bytes, such as "a\rb" stored
    // as "ab", never matches and is processed again each time it is set.
    if (strText == m_strText)
        return;
    std::string strValid = GP::StringUtil::fromUTF_filter<char>(strText);
    // Bytes below 32 occur in valid UTF-8 only as whole characters, so erasing them cannot split a
    // sequence. The cast matters where `char` is signed: bytes from 0x80 up would be negative and
    // be dropped too.
    std::erase_if(strValid,
                  [](char c)
                  {
                      const auto u = static_cast<unsigned char>(c);
                      return u < 32 && u != '\n';
                  });
    m_strText = std::move(strValid);
    // Without a pane this changes nothing and the line starts still belong to the earlier text;
    // the readers therefore limit them to the text's size.
    updateLineBreaks();
}

// In "a  b" position 1 is refused, because another space follows, and position 2 is accepted. The
// last character never allows a break, since nothing follows it.
bool MultilineText::canLineBreakAt(std::size_t uPosition) const
{
    if (uPosition >= m_strText.size())
        return false;
    vel::string::utf8_iterator it(m_strText.c_str() + uPosition);
    const char32_t c = *it;
    ++it;
    if (static_cast<std::size_t>(it.position() - m_strText.c_str()) >= m_strText.size())
        return false;
    return isBreakCharacter(c) && !isBreakCharacter(*it);
}

std::int32_t MultilineText::availableWidth() const noexcept
{
    // Not limited at 0: margins wider than the widget give a negative width, which any measured
    // text exceeds.
    return getSize().x - getMargin().left - getMargin().right;
}

const UIA::Font* MultilineText::font() const
{
    return m_panelDrawer.getFont(*this);
}

std::int32_t MultilineText::widthOf(std::size_t uFrom, std::size_t uTo) const
{
    const UIA::Font* pFont = font();
    if (!pFont || uFrom >= uTo)
        return 0;
    const int iPixels =
        pFont->getStringWidth(m_strText.c_str() + uFrom, static_cast<int>(uTo - uFrom));
    // The font measures in device pixels: 31 pixels at a backing scale of 2 are 15.5 and round to
    // 16 logical units.
    return static_cast<std::int32_t>(
        std::lroundf(static_cast<float>(iPixels) / getBackingScaleFactor()));
}

std::int32_t MultilineText::getPitch() const
{
    const UIA::Font* pFont = font();
    // Only the font's height is divided by the scale; the spacing is already in logical units. A
    // height of 27 at scale 2 rounds to 14, and a spacing of 2 makes the pitch 16.
    const std::int32_t iHeight =
        pFont ? static_cast<std::int32_t>(std::lroundf(static_cast<float>(pFont->getCharHeight()) /
                                                       getBackingScaleFactor()))
              : 0;
    return iHeight + m_iLineSpacing;
}

void MultilineText::updateLineBreaks()
{
    if (!getPane())
        return;
    const std::int32_t iAvailable = availableWidth();
    // Built aside and moved into the member at the end, so the old line starts stay whole until
    // the new ones are complete.
    std::vector<std::size_t> collStarts{0};
    // The last break character seen in the current line; equal to the line's start while there is
    // none.
    std::size_t uCandidate = 0;
    // Without a font nothing can be measured, and only line feeds end a line.
    const bool bMeasured = font() != nullptr;
    std::size_t uPosition = 0;
    while (uPosition < m_strText.size())
    {
        vel::string::utf8_iterator it(m_strText.c_str() + uPosition);
        const char32_t c = *it;
        // At least one byte, so that the loop always advances.
        const std::size_t uNext = uPosition + std::max<std::size_t>(it.step(), 1);
        if (c == U'\n')
        {
            // The line feed stays with the line it ends; the next line starts after it.
            collStarts.push_back(uNext);
            uCandidate = uNext;
        }
        else if (bMeasured && iAvailable < widthOf(collStarts.back(), uNext))
        {
            if (uCandidate == collStarts.back())
            {
                // A character too wide on its own keeps its line; no empty line before it.
                if (uPosition != collStarts.back())
                    collStarts.push_back(uPosition);
                uCandidate = uPosition;
            }
            else
            {
                // The break character stays on the line it ends. With room for four equally wide
                // characters, "ab cd" overflows at "d" with the candidate at 2, so the new line
                // starts at 3 and the lines are "ab " and "cd".
                const std::size_t uAfter =
                    uCandidate + sequenceLength(static_cast<unsigned char>(m_strText[uCandidate]));
                collStarts.push_back(uAfter);
                uCandidate = uAfter;
            }
        }
        // Comes after the width test, so a break character that overflows cannot be the candidate
        // for its own line.
        if (canLineBreakAt(uPosition))
            uCandidate = uPosition;
        uPosition = uNext;
    }
    // The closing entry is the text's end, not a line. An empty text gives {0, 0}, one empty line;
    // "a" with a line feed gives {0, 2, 2}, whose second line is empty.
    collStarts.push_back(m_strText.size());
    m_collLineStarts = std::move(collStarts);
    setInvalid(0);
}

std::string MultilineText::getLineText(std::size_t uLine) const
{
    // The last entry only closes the line before it, so its index yields an empty string.
    if (uLine + 1 >= m_collLineStarts.size())
        return {};
    const std::size_t uStart = std::min(m_collLineStarts[uLine], m_strText.size());
    const std::size_t uEnd = std::min(m_collLineStarts[uLine + 1], m_strText.size());
    return uStart < uEnd ? m_strText.substr(uStart, uEnd - uStart) : std::string();
}

std::size_t MultilineText::toIteratorInText(LineColPosition position) const
{
    if (m_strText.empty())
        return 0;
    // A line beyond the last is limited to the closing entry, which is the text's end.
    const std::size_t uLine = std::min<std::uint64_t>(position.line, m_collLineStarts.size() - 1);
    std::size_t uPosition = std::min(m_collLineStarts[uLine], m_strText.size());
    // Stepping stops at the text's start and end.
    for (std::int64_t i = 0; i < position.column && uPosition < m_strText.size(); ++i)
        uPosition += sequenceLength(static_cast<unsigned char>(m_strText[uPosition]));
    for (std::int64_t i = 0; i > position.column && uPosition > 0; --i)
    {
        --uPosition;
        // Skips continuation bytes back to the first byte of the character; a negative column may
        // reach earlier lines.
        while (uPosition > 0 && (static_cast<unsigned char>(m_strText[uPosition]) & 0xC0) == 0x80)
            --uPosition;
    }
    return std::min(uPosition, m_strText.size());
}

GP::Point MultilineText::toPositionInPixel(const LineColPosition& position) const
{
    const std::int32_t iAvailable = availableWidth();
    const std::size_t uLine = std::min<std::uint64_t>(position.line, m_collLineStarts.size() - 1);
    const std::size_t uStart = std::min(m_collLineStarts[uLine], m_strText.size());
    // A negative column adds no width, because `widthOf` gives 0 when the end lies before the
    // start.
    const std::int32_t x =
        getMargin().left +
        m_panelDrawer.getHorizontalAlignmentOffset(*this, m_strText.c_str(), iAvailable) +
        widthOf(uStart, toIteratorInText(position));
    // Uses the line as given, not the limited one, so y keeps growing by one pitch per line beyond
    // the text.
    const std::int32_t y = getContentOffset().y + getMargin().top +
                           getPitch() * static_cast<std::int32_t>(position.line);
    return {x, y};
}

void MultilineText::onAlign()
{
    const std::int32_t iAvailable = availableWidth();
    // Only a changed inner width can move the breaks, so a change of height alone ends here.
    if (iAvailable == m_iAvailableWidth)
        return;
    m_iAvailableWidth = iAvailable;
    updateLineBreaks();
}

void MultilineText::readLineSpacing()
{
    m_iLineSpacing = getStyleProperty<std::int32_t>(properties::lineSpacing, 0);
}

void MultilineText::onStyleSheetChanged()
{
    // The spacing must be read before the lines are broken, because an automatic height is
    // computed from the pitch. That call is virtual and reaches `MultilineLabel`'s version for a
    // label.
    readLineSpacing();
    Widget::onStyleSheetChanged();
    updateLineBreaks();
    setInvalid(0);
}

} // namespace Vel::VWL::DETAIL
