// The USB device library's log: leveled printf-style messages to a stream or the system log.
#pragma once

#include <array>
#include <cstdarg>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <set>
#include <string>

namespace Vel::VHL2::Logging
{

/// Message levels; 3 is the most severe (transfer failures), 2 configuration problems,
/// 1 detail.
enum Level : std::uint32_t
{
    eDetail = 1,
    eWarning = 2,
    eError = 3,
};

namespace detail
{
/// A message is made only when this is at most its level.
extern std::uint32_t __reportLevelAsUInt;

/// Where messages without a destination stream go; vsyslog by default. Tests replace it
/// to observe the system log without reading the machine's log.
using SystemLogFunction = void (*)(int iPriority, const char* pszFormat, va_list args);
extern SystemLogFunction s_pfnSystemLog;

/// Formats and routes one message. Callers test the level first (see `isEnabled`); this
/// function does not filter by level.
void __trace__msg(Level level, const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
} // namespace detail

/// Output streams indexed by the report level (standard error, standard error, none, none).
extern std::array<std::ostream*, 4> destinationStream;
/// Orders whole messages written to a destination stream.
extern std::mutex mtxTrace;
/// Categories (class labels such as "FX2Device") whose level-1 messages may be made.
extern std::set<std::string> allowedCategories;
/// Provider name; nothing reads it.
extern std::string strProvider;

/// Longest message written to a stream, terminator included; longer ones are cut.
constexpr std::size_t kMessageBufferSize = 1024;

inline bool isEnabled(Level level)
{
    return detail::__reportLevelAsUInt <= static_cast<std::uint32_t>(level);
}

/// Level-1 messages also need their category to be allowed.
bool isDetailEnabled(const char* pszCategory);

} // namespace Vel::VHL2::Logging

/// Makes a message when the report level lets it through.
#define VHL2_TRACE(level, ...)                                                                     \
    do                                                                                             \
    {                                                                                              \
        if (::Vel::VHL2::Logging::isEnabled(level))                                                \
            ::Vel::VHL2::Logging::detail::__trace__msg(level, __VA_ARGS__);                        \
    } while (false)

/// Makes a level-1 detail message of a category when both the level and the category allow it.
#define VHL2_TRACE_DETAIL(category, ...)                                                           \
    do                                                                                             \
    {                                                                                              \
        if (::Vel::VHL2::Logging::isEnabled(::Vel::VHL2::Logging::eDetail) &&                      \
            ::Vel::VHL2::Logging::isDetailEnabled(category))                                       \
            ::Vel::VHL2::Logging::detail::__trace__msg(::Vel::VHL2::Logging::eDetail,              \
                                                       __VA_ARGS__);                               \
    } while (false)
