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

    /// True when the type is free or the class id itself, or when the class id's text cut
    /// before its first "<" is the type's text: Window takes Window<Pane>, not the reverse.
    bool doesClassIDapply(vel::symbol symClassId) const noexcept
    {
        return doesTypeApply(m_symType, symClassId);
    }
    /// The same test for the type of a parent link.
    static bool doesTypeApply(vel::symbol symType, vel::symbol symClassId) noexcept;

    vel::symbol m_symType;
    vel::symbol m_symStyle;
    vel::symbol m_symId;
};

} // namespace Vel::VWL
