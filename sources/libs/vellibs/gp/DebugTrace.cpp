// The diagnostic trace and its group filter.
#include "gp/DebugTrace.h"

#include <cstring>

namespace Vel::GP
{

// Decides for each message whether its group is enabled and writes it as one line if so. printLine
// asks isGroupEnabled, which looks at the group's first character, then at the mode, and searches
// the group set when the mode calls for it. The set, the mode and the file handle are shared by
// the whole process.
std::set<std::string> s_setDebugTraceGroups;
std::FILE* s_fErr = nullptr;
std::int32_t DebugTrace::s_theMode = DebugTrace::eModeNone;

namespace
{

/// A member matches when the group starts with all of it and continues with the end or '.'.
bool matchesGroupSet(const char* pszGroup)
{
    const std::size_t uGroupLength = std::strlen(pszGroup);
    for (const std::string& strMember : s_setDebugTraceGroups)
    {
        // The length test keeps the comparison and the read of the next character within the group
        // text, at most on its terminator. An empty member would otherwise match a group starting
        // with '.'.
        if (strMember.empty() || strMember.size() > uGroupLength)
            continue;
        if (std::memcmp(pszGroup, strMember.data(), strMember.size()) != 0)
            continue;
        const char cNext = pszGroup[strMember.size()];
        if (cNext == '\0' || cNext == '.')
            return true;
    }
    return false;
}

} // namespace

void fcloseall()
{
    if (s_fErr)
    {
        std::fclose(s_fErr);
        s_fErr = nullptr;
    }
}

bool DebugTrace::isGroupEnabled(const char* pszGroup)
{
    if (!pszGroup || pszGroup[0] == '\0' || pszGroup[0] == '+')
        return true;
    switch (s_theMode)
    {
    case eModeEnabled:
        if (pszGroup[0] == '-')
            ++pszGroup;
        return matchesGroupSet(pszGroup);
    // With "net" in the set, "-net.http" is enabled and "-disk" is not, while a plain "disk"
    // passes without a search.
    case eModeDisabled:
        if (pszGroup[0] != '-')
            return true;
        return matchesGroupSet(pszGroup + 1);
    default:
        return false;
    }
}

void DebugTrace::printLine(const char* pszGroup, const CharSequence<char>& text)
{
    if (!isGroupEnabled(pszGroup))
        return;
    // Removes one character only; a group of just "+" becomes empty and prints no prefix.
    if (pszGroup && (pszGroup[0] == '-' || pszGroup[0] == '+'))
        ++pszGroup;

    std::FILE* pFile = s_fErr ? s_fErr : stderr;
    // One lock around the pieces keeps the line whole between threads.
    ::flockfile(pFile);
    if (pszGroup && pszGroup[0] != '\0')
    {
        std::fputs(pszGroup, pFile);
        std::fputs(": ", pFile);
    }
    if (!text.empty())
        std::fwrite(text.data(), 1, text.size(), pFile);
    std::fputc('\n', pFile);
    ::funlockfile(pFile);
    if (s_fErr)
        std::fflush(s_fErr);
}

void DebugTrace::clearGroupFilter()
{
    s_setDebugTraceGroups.clear();
}

} // namespace Vel::GP
