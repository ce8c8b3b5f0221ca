// The diagnostic trace: one line per message to a trace file or standard error, filtered by
// group name.
#pragma once

#include "gp/CharSequence.h"

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

namespace Vel::GP
{

/// Group names enabled by the filter (see `DebugTrace::isGroupEnabled`). Empty: the program
/// enables none.
extern std::set<std::string> s_setDebugTraceGroups;
/// Trace file; standard error while it is null. The trace does not own a file set here until
/// `fcloseall` closes it.
extern std::FILE* s_fErr;

/// Closes the trace file when one is set and clears the handle. Always call it qualified:
/// glibc declares a `::fcloseall` of its own.
void fcloseall();

/// Trace lines are written without a lock of their own: stdio keeps each line whole.
class DebugTrace
{
public:
    /// Group filter modes.
    enum eMode : std::int32_t
    {
        eModeNone = 0,     ///< only unnamed and '+' groups
        eModeEnabled = 1,  ///< groups in the set (a leading '-' is ignored)
        eModeDisabled = 2, ///< every group except '-' groups missing from the set
    };

    /// A null group, an empty group and a group starting with '+' are always enabled; others
    /// depend on the mode. A set member "a.b" matches the groups "a.b" and "a.b.c", not "a.bc".
    static bool isGroupEnabled(const char* pszGroup);

    /// Writes "group: text\n" (or "text\n" for a null or empty group) when the group is
    /// enabled, without the group's leading '-' or '+'. Exactly the view's characters are
    /// written; no terminator is needed after them. A trace file is flushed.
    static void printLine(const char* pszGroup, const CharSequence<char>& text);

    /// Empties the set of enabled groups; the mode stays.
    static void clearGroupFilter();

    /// 0 in this program: nothing changes it outside the tests.
    static std::int32_t s_theMode;
};

} // namespace Vel::GP
