// Routing of the USB device library's messages.
#include "usb-devices/Logging.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <syslog.h>

namespace Vel::VHL2::Logging
{

namespace detail
{
// At 2, isEnabled lets warnings (2) and errors (3) through and holds back detail (1).
std::uint32_t __reportLevelAsUInt = 2;
SystemLogFunction s_pfnSystemLog = &::vsyslog;

void __trace__msg(Level level, const char* pszFormat, ...)
{
    // The report level picks the stream, not the message's own level. Slot 2 is null at start, so
    // by default messages go to the system log; a report level of 4 or more also ends in null
    // instead of reading past the array.
    std::ostream* pStream = __reportLevelAsUInt < destinationStream.size()
                                ? destinationStream[__reportLevelAsUInt]
                                : nullptr;
    va_list args;
    va_start(args, pszFormat);
    if (pStream)
    {
        char szMessage[kMessageBufferSize];
        int iLength = std::vsnprintf(szMessage, sizeof szMessage, pszFormat, args);
        if (iLength > 0)
        {
            // vsnprintf returns the length the full text would have had, so 1500 is cut to the
            // 1023 characters really in the buffer.
            const std::size_t uWritten =
                std::min<std::size_t>(static_cast<std::size_t>(iLength), sizeof szMessage - 1);
            std::lock_guard<std::mutex> lock(mtxTrace);
            pStream->write(szMessage, static_cast<std::streamsize>(uWritten));
            pStream->flush();
        }
    }
    else if (level == eError || level == eWarning)
    {
        // Detail messages without a stream are dropped.
        s_pfnSystemLog(level == eError ? LOG_CRIT : LOG_ERR, pszFormat, args);
    }
    va_end(args);
}
} // namespace detail

std::array<std::ostream*, 4> destinationStream = {&std::cerr, &std::cerr, nullptr, nullptr};
std::mutex mtxTrace;
std::set<std::string> allowedCategories;
std::string strProvider;

bool isDetailEnabled(const char* pszCategory)
{
    return pszCategory && allowedCategories.count(pszCategory) != 0;
}

} // namespace Vel::VHL2::Logging
