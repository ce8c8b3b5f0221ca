// Percent-decoding of URI texts.
#include "gp/URI.h"

#include "gp/DebugTrace.h"

#include <fmt/format.h>

namespace Vel::GP::util
{

namespace
{

// Decodes in one pass from left to right, with hexValue giving a digit's value or -1 for anything
// else. Decoded bytes are not scanned again, so "%2B" yields a plus sign, not a space, and "%2541"
// yields "%41".
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string decodeURI(const std::string& strText)
{
    std::string strResult;
    strResult.reserve(strText.size());
    const std::size_t uLength = strText.size();
    for (std::size_t u = 0; u < uLength; ++u)
    {
        const char c = strText[u];
        if (c == '+')
        {
            strResult += ' ';
        }
        else if (c == '%')
        {
            // Both digits must lie inside the text; a cut escape such as "%4" takes the same -1
            // path as a bad digit.
            const int iHigh = u + 2 < uLength ? hexValue(strText[u + 1]) : -1;
            const int iLow = u + 2 < uLength ? hexValue(strText[u + 2]) : -1;
            if (iHigh < 0 || iLow < 0)
            {
                if (DebugTrace::isGroupEnabled("decodeURI"))
                {
                    const std::string strWarning =
                        fmt::format("Warning: could not decode URI {}", strText);
                    DebugTrace::printLine("decodeURI", strWarning);
                }
                return {};
            }
            // For "%4A", 4 << 4 | 10 is 0x4A, "J".
            strResult += static_cast<char>(iHigh << 4 | iLow);
            // Skips the two digits; the loop's own increment passes the percent sign.
            u += 2;
        }
        else
        {
            strResult += c;
        }
    }
    return strResult;
}

} // namespace Vel::GP::util
