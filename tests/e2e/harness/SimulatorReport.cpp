// Parsing q7r3-sim's report.
#include "e2e/harness/SimulatorReport.h"

#include <sstream>

namespace Vel::Test
{

// Goes line by line by the first word; lines with another first word are passed over. Request
// lines are kept in their order, while a repeated image, expected or final line replaces the
// earlier one. A number without hex digits makes std::stoul throw instead of giving none.
std::optional<SimulatorReport> SimulatorReport::parse(const std::string& strText)
{
    SimulatorReport report;
    bool bImage = false;
    bool bExpected = false;
    bool bFinal = false;
    std::istringstream lines(strText);
    std::string strLine;
    while (std::getline(lines, strLine))
    {
        std::istringstream words(strLine);
        std::string strFirst;
        words >> strFirst;
        if (strFirst == "request")
        {
            // request <n> <app|dfu> <type> <request> <value> <index> <length> -> <result>
            // <actual> <kind> <state>
            std::string strNumber, strMode, strType, strRequest, strValue, strIndex, strLength,
                strArrow, strActual;
            tRequest request;
            words >> strNumber >> strMode >> strType >> strRequest >> strValue >> strIndex >>
                strLength >> strArrow >> request.strResult >> strActual >> request.strKind;
            // A failed read leaves the stream failed, so one check after the chain covers a line
            // that is too short. The state at the end isn't read.
            if (!words || strArrow != "->")
                return std::nullopt;
            request.bDFUMode = strMode == "dfu";
            // The numbers are hexadecimal: "0028" is 40.
            request.uValue = static_cast<std::uint16_t>(std::stoul(strValue, nullptr, 16));
            request.uLength = static_cast<std::uint16_t>(std::stoul(strLength, nullptr, 16));
            report.m_collRequests.push_back(request);
        }
        else if (strFirst == "image" || strFirst == "expected")
        {
            // image <length> bytes crc32 <hex>
            std::size_t uLength = 0;
            std::string strBytes, strCrcWord, strCrc;
            // Unlike the request fields, this length is read as decimal.
            words >> uLength >> strBytes >> strCrcWord >> strCrc;
            if (!words)
                return std::nullopt;
            (strFirst == "image" ? report.m_uImageLength : report.m_uExpectedLength) = uLength;
            (strFirst == "image" ? report.m_strImageCrc : report.m_strExpectedCrc) = strCrc;
            (strFirst == "image" ? bImage : bExpected) = true;
        }
        else if (strFirst == "final")
        {
            // final <mode> <vid>:<pid> release <hex> state <name> status <name>
            std::string strReleaseWord, strRelease;
            // The state and status words that follow are left unread.
            words >> report.m_strFinalMode >> report.m_strFinalIds >> strReleaseWord >> strRelease;
            if (!words)
                return std::nullopt;
            report.m_uFinalRelease =
                static_cast<std::uint16_t>(std::stoul(strRelease, nullptr, 16));
            bFinal = true;
        }
    }
    // A run without requests is still a complete report, but these three lines must be there. This
    // tells a cut-off text from a finished one.
    if (!bImage || !bExpected || !bFinal)
        return std::nullopt;
    return report;
}

std::size_t SimulatorReport::countRequests(const std::string& strKind) const
{
    std::size_t uCount = 0;
    // The comparison adds 1 or 0.
    for (const tRequest& request : m_collRequests)
        uCount += request.strKind == strKind;
    return uCount;
}

std::size_t SimulatorReport::countDFURequests() const
{
    std::size_t uCount = 0;
    // The two vendor requests lack the DFU_ prefix and are named one by one.
    for (const tRequest& request : m_collRequests)
        uCount += request.strKind.starts_with("DFU_") || request.strKind == "RESETINTODFU" ||
                  request.strKind == "RESETFROMDFU";
    return uCount;
}

std::size_t SimulatorReport::countDownloads() const
{
    std::size_t uCount = 0;
    // For DFU_DNLOAD the value is the block number. Blocks 0, 1 and 2 and the empty request that
    // ends the transfer count as one download; a restart from block 0 adds another.
    for (const tRequest& request : m_collRequests)
        uCount += request.strKind == "DFU_DNLOAD" && request.uValue == 0 && request.uLength > 0;
    return uCount;
}

bool SimulatorReport::isImageAsExpected() const
{
    // The first test keeps two lengths of zero from passing as a match. The checksums are compared
    // as text, so both must be written alike.
    return m_uExpectedLength > 0 && m_uImageLength == m_uExpectedLength &&
           m_strImageCrc == m_strExpectedCrc;
}

} // namespace Vel::Test
