// Making selectors and their parent links.
#include "vwl/Selector.h"

#include <utility>

namespace Vel::VWL
{

Selector::tParentSelector::tParentSelector(const std::string& strType, const std::string& strStyle,
                                           const std::string& strId, bool bDirect)
    : bDirectParent(bDirect)
{
    ClassSelector parts;
    parts.set(strType, strStyle, strId);
    symType = parts.m_symType;
    symStyle = parts.m_symStyle;
    symId = parts.m_symId;
}

Selector::Selector(int iLine, std::string strSourceName)
    : m_symSourceName(strSourceName.empty() ? emptyStdString : vel::symbol(strSourceName))
    , m_iLine(iLine)
{
}

} // namespace Vel::VWL
