// Reading a style value as a flag.
#include "vwl/Property.h"

namespace Vel::VWL
{

namespace
{
// Constants of static lifetime, because `getBoolValue` returns a pointer that must outlast the
// call.
const bool s_bTrue = true;
const bool s_bFalse = false;

const bool* flagOf(bool bValue)
{
    return bValue ? &s_bTrue : &s_bFalse;
}
} // namespace

const bool* Property::getBoolValue() const
{
    // Points into this property, so it holds only while the property lives and keeps its value.
    if (const bool* pValue = std::get_if<bool>(&m_value))
        return pValue;
    // A number with a unit is no flag: 1 in pixels gives null, not true.
    if (m_eUnit == eUnitNone)
    {
        if (const std::uint32_t* pValue = std::get_if<std::uint32_t>(&m_value))
            return flagOf(*pValue != 0);
        if (const std::int32_t* pValue = std::get_if<std::int32_t>(&m_value))
            return flagOf(*pValue != 0);
    }
    if (m_eUnit == eUnitText)
    {
        if (const std::string* pValue = std::get_if<std::string>(&m_value))
        {
            if (*pValue == "yes" || *pValue == "true")
                return &s_bTrue;
            if (*pValue == "no" || *pValue == "false")
                return &s_bFalse;
        }
    }
    return nullptr;
}

} // namespace Vel::VWL
