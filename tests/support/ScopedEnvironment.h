// Environment variables changed for one test and put back when it ends.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace Vel::GP::Test
{

/// Sets (or, for a null value, removes) the given variables and restores every one of them,
/// set or not, on destruction: the tests of an executable share one environment.
class ScopedEnvironment
{
public:
    ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> collValues)
    {
        for (const auto& [pszName, pszValue] : collValues)
            set(pszName, pszValue);
    }
    ~ScopedEnvironment()
    {
        // Backwards, so a variable given twice ends with its first saved value.
        for (auto it = m_collSaved.rbegin(); it != m_collSaved.rend(); ++it)
        {
            if (it->bWasSet)
                ::setenv(it->strName.c_str(), it->strValue.c_str(), 1);
            else
                ::unsetenv(it->strName.c_str());
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    /// Sets one more variable (null removes it) until the destruction.
    void set(const char* pszName, const char* pszValue)
    {
        const char* pszOld = std::getenv(pszName);
        m_collSaved.push_back({pszName, pszOld != nullptr, pszOld ? pszOld : ""});
        if (pszValue)
            ::setenv(pszName, pszValue, 1);
        else
            ::unsetenv(pszName);
    }

private:
    struct tSaved
    {
        std::string strName;
        bool bWasSet;
        std::string strValue;
    };
    std::vector<tSaved> m_collSaved;
};

} // namespace Vel::GP::Test
