// Text report of one simulator run.
#include "Report.h"

#include <zlib.h>

#include <cstdio>

namespace Vel::Q7R3Sim
{

// Writes a controller's request history, image checksums and final state as lines of text, using
// zlib for the CRC. The records and the received image are copied once each, and lines are
// formatted into one fixed buffer that snprintf never overruns. An empty image reports crc32
// 00000000, zlib's start value.
std::uint32_t crc32Of(const std::vector<std::uint8_t>& coll)
{
    const uLong uStart = crc32(0L, Z_NULL, 0);
    return static_cast<std::uint32_t>(crc32(uStart, coll.data(), static_cast<uInt>(coll.size())));
}

void writeReport(std::ostream& out, const Controller& controller)
{
    const auto collRecords = controller.requestLog().records();
    out << "q7r3-sim report\n";
    out << "requests " << collRecords.size() << "\n";
    char szLine[200];
    for (std::size_t i = 0; i < collRecords.size(); ++i)
    {
        // Numbering starts at 1. formatRecord returns at most 159 characters, so the prefix, the
        // number and the newline still fit into 200 bytes.
        std::snprintf(szLine, sizeof szLine, "request %zu %s\n", i + 1,
                      formatRecord(collRecords[i]).c_str());
        out << szLine;
    }
    const auto collImage = controller.receivedImage();
    std::snprintf(szLine, sizeof szLine, "image %zu bytes crc32 %08x\n", collImage.size(),
                  crc32Of(collImage));
    out << szLine;
    const auto& collExpected = controller.config().collExpectedImage;
    std::snprintf(szLine, sizeof szLine, "expected %zu bytes crc32 %08x\n", collExpected.size(),
                  crc32Of(collExpected));
    out << szLine;
    const char* pszMode = !controller.isPlugged()  ? "unplugged"
                          : controller.isDFUMode() ? "dfu"
                                                   : "application";
    // A string_view need not end in a null character, which %s requires, so the names pass through
    // std::string temporaries that live until the call ends.
    std::snprintf(szLine, sizeof szLine, "final %s %04x:%04x release %04x state %s status %s\n",
                  pszMode, controller.config().uVendorId, controller.productId(),
                  controller.release(), std::string(stateName(controller.state())).c_str(),
                  std::string(statusName(controller.status())).c_str());
    out << szLine;
    out.flush();
}

} // namespace Vel::Q7R3Sim
