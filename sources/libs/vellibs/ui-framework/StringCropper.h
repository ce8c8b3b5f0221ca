// Text cropping measured with a font.
#pragma once

#include "gp/CharSequence.h"
#include "gp/StringCropper.h"

#include <string>

namespace Vel::UIA
{

class Font;

/// The base library's cropper with a font's widths and positions in pixels.
class StringCropper
{
public:
    StringCropper();
    StringCropper(Vel::GP::StringCropper::eCropMode eMode,
                  const Vel::GP::CharSequence<char>& ellipsis);

    /// The text cropped to `iWidth` pixels; invalid UTF-8 gives the text as it is, since a
    /// throw out of a paint would end the program.
    std::string cropString(const Vel::GP::CharSequence<char>& text, const Font& font,
                           int iWidth) const;

private:
    Vel::GP::StringCropper m_cropper;
};

} // namespace Vel::UIA
