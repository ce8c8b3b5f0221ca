// Setting the class parts of a selector.
#include "vwl/ClassSelector.h"

namespace Vel::VWL
{

namespace
{
vel::symbol intern(const std::string& str)
{
    return str.empty() ? emptyStdString : vel::symbol(str);
}
} // namespace

void ClassSelector::set(const std::string& strType, const std::string& strStyle,
                        const std::string& strId)
{
    m_symType = intern(strType);
    m_symStyle = intern(strStyle);
    m_symId = intern(strId);
}

} // namespace Vel::VWL
