// The type, style and id that a selector (or one of its parent links) asks of a widget.
#pragma once

#include "gp/Symbol.h"

#include <string>

namespace Vel::VWL
{

/// The interned empty text: a part holding it does not constrain the widget.
inline const vel::symbol emptyStdString{};

class ClassSelector
{
public:
    /// Interns the three texts; an empty text gives the empty symbol.
    void set(const std::string& strType, const std::string& strStyle, const std::string& strId);

    vel::symbol m_symType;
    vel::symbol m_symStyle;
    vel::symbol m_symId;
};

} // namespace Vel::VWL
