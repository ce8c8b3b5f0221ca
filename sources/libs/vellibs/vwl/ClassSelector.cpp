// Setting the class parts of a selector.
#include "vwl/ClassSelector.h"

#include <string_view>

namespace Vel::VWL
{

namespace
{
// Interns a selector's three texts, mapping an empty one to the free symbol, and matches a type
// against a class id by symbol first, comparing text only when that fails.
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

bool ClassSelector::doesTypeApply(vel::symbol symType, vel::symbol symClassId) noexcept
{
    if (symType == emptyStdString || symType == symClassId)
        return true;
    const std::string_view classText = symClassId.std_string_view();
    // Without a "<", find gives npos and substr keeps the whole text.
    return classText.substr(0, classText.find('<')) == symType.std_string_view();
}

} // namespace Vel::VWL
