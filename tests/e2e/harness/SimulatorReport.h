// What q7r3-sim's report says about a run: the requests, the received image, the final state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Vel::Test
{

/// One parsed report. Reads the line formats that q7r3-sim documents for tests.
class SimulatorReport
{
public:
    struct tRequest
    {
        bool bDFUMode = false;
        std::uint16_t uValue = 0;
        std::uint16_t uLength = 0;
        std::string strResult;
        std::string strKind;
    };

    /// None when the text is no complete report.
    static std::optional<SimulatorReport> parse(const std::string& strText);

    const std::vector<tRequest>& getRequests() const { return m_collRequests; }
    /// Requests of strKind ("DFU_DNLOAD", "DFU_DETACH", "RESETINTODFU" ...).
    std::size_t countRequests(const std::string& strKind) const;
    /// Requests of the DFU class and the vendor's DFU requests (0xF2, 0xF3).
    std::size_t countDFURequests() const;
    /// Downloads begun: DFU_DNLOAD of block 0 with data.
    std::size_t countDownloads() const;

    /// Whether the received image is the one the controller accepts, whole.
    bool isImageAsExpected() const;
    std::size_t getImageLength() const { return m_uImageLength; }
    /// "application", "dfu" or "unplugged".
    const std::string& getFinalMode() const { return m_strFinalMode; }
    /// "2e4a:4b60" and the like.
    const std::string& getFinalIds() const { return m_strFinalIds; }
    std::uint16_t getFinalRelease() const { return m_uFinalRelease; }

private:
    std::vector<tRequest> m_collRequests;
    std::size_t m_uImageLength = 0;
    std::string m_strImageCrc;
    std::size_t m_uExpectedLength = 0;
    std::string m_strExpectedCrc;
    std::string m_strFinalMode;
    std::string m_strFinalIds;
    std::uint16_t m_uFinalRelease = 0;
};

} // namespace Vel::Test
