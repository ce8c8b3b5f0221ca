// Text wrapped into lines that fit the widget's inner width.
#pragma once

#include "gp/Point.h"
#include "vwl/PanelDrawer.h"
#include "vwl/WidgetTemplate.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vel::UIA
{
class Font;
} // namespace Vel::UIA

namespace Vel::VWL::DETAIL
{

/// Lines are recomputed on every text, style and width change, and only in a pane; until then
/// the text is one line. Positions are byte offsets into the text. Main thread only.
class MultilineText : public WidgetTemplate<MultilineText>
{
public:
    struct LineColPosition
    {
        /// Code points from the line start; may be negative.
        std::int64_t column = 0;
        /// Index into the line starts.
        std::uint64_t line = 0;
    };

    MultilineText() = default;

    /// Invalid UTF-8 and every control byte but the line feed are dropped.
    virtual void setText(const std::string& strText);
    virtual void updateLineBreaks();

    const std::string& getText() const noexcept { return m_strText; }
    /// After the last of a run of spaces, hyphens, slashes, backslashes or tabs.
    bool canLineBreakAt(std::size_t uPosition) const;
    /// The line start moved by the column, kept within the text.
    std::size_t toIteratorInText(LineColPosition position) const;
    GP::Point toPositionInPixel(const LineColPosition& position) const;

    void onAlign() override;
    void onStyleSheetChanged() override;

    /// The start of each line, then the text end.
    const std::vector<std::size_t>& getLineStarts() const noexcept { return m_collLineStarts; }
    std::size_t getLineCount() const noexcept { return m_collLineStarts.size() - 1; }
    /// The bytes of the line, trailing spaces and line feed included.
    std::string getLineText(std::size_t uLine) const;
    /// Logical units from one line's top to the next; the line spacing alone without a font.
    std::int32_t getPitch() const;
    std::int32_t getLineSpacing() const noexcept { return m_iLineSpacing; }
    PanelDrawer& getPanelDrawer() const noexcept { return m_panelDrawer; }

protected:
    std::int32_t availableWidth() const noexcept;
    /// The drawer's font; null without one.
    const UIA::Font* font() const;
    /// Logical width of the bytes [uFrom, uTo); 0 without a font or for an empty range.
    std::int32_t widthOf(std::size_t uFrom, std::size_t uTo) const;
    void readLineSpacing();

private:
    /// Painting moves the drawer's cache and cropper, also from constant operations.
    mutable PanelDrawer m_panelDrawer;
    std::int32_t m_iLineSpacing = 0;
    std::string m_strText;
    std::vector<std::size_t> m_collLineStarts{0, 0};
    std::int32_t m_iAvailableWidth = 0;
};

} // namespace Vel::VWL::DETAIL
