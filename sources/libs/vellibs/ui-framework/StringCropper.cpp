// Text cropping measured with a font.
#include "ui-framework/StringCropper.h"

#include "ui-framework/Font.h"

#include <stdexcept>

namespace Vel::UIA
{

StringCropper::StringCropper() = default;

StringCropper::StringCropper(Vel::GP::StringCropper::eCropMode eMode,
                             const Vel::GP::CharSequence<char>& ellipsis)
    : m_cropper(eMode, ellipsis)
{
}

std::string StringCropper::cropString(const Vel::GP::CharSequence<char>& text, const Font& font,
                                      int iWidth) const
{
    // The measuring functions take terminated texts; the sequence may have no terminator.
    const std::string strText(text.data(), text.size());
    try
    {
        return m_cropper.cropString(
            strText, iWidth,
            [&font](const char* pszText) { return font.getStringWidth(pszText, -1); },
            [&font](const char* pszText, int iPosition)
            { return font.getCharPos(pszText, iPosition, Font::eRoundBefore); });
    }
    catch (const std::out_of_range&)
    {
        return strText;
    }
}

} // namespace Vel::UIA
