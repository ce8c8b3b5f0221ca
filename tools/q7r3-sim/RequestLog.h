// What the simulated controller saw: every request with its outcome, in arrival order.
#pragma once

#include "DFUProtocol.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Vel::Q7R3Sim
{

/// How the controller answered one request.
enum class eRequestResult : std::uint8_t
{
    eOK,       ///< completed; uActual bytes of data moved
    eStall,    ///< stalled
    eNoAnswer, ///< left unanswered (the host cancels it on its time-out)
    eGone,     ///< the controller left the bus instead of answering
};

/// One request as the controller received it.
struct tRequestRecord
{
    std::uint8_t bmRequestType = 0;
    std::uint8_t bRequest = 0;
    std::uint16_t wValue = 0;
    std::uint16_t wIndex = 0;
    std::uint16_t wLength = 0;
    eRequestKind eKind = eRequestKind::eOtherStandard;
    bool bDFUMode = false;
    eRequestResult eResult = eRequestResult::eOK;
    std::uint32_t uActual = 0;
    /// The DFU state after the request (appIDLE/appDETACH in application mode).
    eDFUState eStateAfter = eDFUState::eAppIdle;
};

std::string_view resultName(eRequestResult eResult);

/// One line of the report: mode, setup packet, outcome, kind and state after.
std::string formatRecord(const tRequestRecord& record);

/// The thread-safe list of records; the controller appends, tests and the report read copies.
class RequestLog
{
public:
    void append(const tRequestRecord& record);
    std::vector<tRequestRecord> records() const;
    /// Records of one kind, in order.
    std::vector<tRequestRecord> records(eRequestKind eKind) const;
    void clear();

private:
    mutable std::mutex m_mtx;
    std::vector<tRequestRecord> m_collRecords;
};

} // namespace Vel::Q7R3Sim
