// The request log and the text form of its records.
#include "RequestLog.h"

#include <cstdio>

namespace Vel::Q7R3Sim
{

// Stores request records behind one mutex and renders a record as a line with padded columns.
// Writers append under the lock and readers leave with their own copy, so a list being examined
// does not change while further requests arrive.
std::string_view resultName(eRequestResult eResult)
{
    switch (eResult)
    {
    case eRequestResult::eOK:
        return "ok";
    case eRequestResult::eStall:
        return "stall";
    case eRequestResult::eNoAnswer:
        return "no-answer";
    case eRequestResult::eGone:
        return "gone";
    }
    return "?";
}

std::string formatRecord(const tRequestRecord& record)
{
    char szLine[160];
    // Padding keeps the columns aligned, and text beyond 159 characters would be cut. A status
    // request in application mode starts like "app a1 03 0000 0000 0006 -> ok".
    std::snprintf(szLine, sizeof szLine, "%-3s %02x %02x %04x %04x %04x -> %-9s %5u  %-14s %s",
                  record.bDFUMode ? "dfu" : "app", record.bmRequestType, record.bRequest,
                  record.wValue, record.wIndex, record.wLength,
                  std::string(resultName(record.eResult)).c_str(), record.uActual,
                  std::string(requestKindName(record.eKind)).c_str(),
                  std::string(stateName(record.eStateAfter)).c_str());
    return szLine;
}

void RequestLog::append(const tRequestRecord& record)
{
    std::lock_guard lock(m_mtx);
    m_collRecords.push_back(record);
}

// Returns a copy because a reference would be read after the lock is released.
std::vector<tRequestRecord> RequestLog::records() const
{
    std::lock_guard lock(m_mtx);
    return m_collRecords;
}

std::vector<tRequestRecord> RequestLog::records(eRequestKind eKind) const
{
    std::lock_guard lock(m_mtx);
    std::vector<tRequestRecord> coll;
    for (const tRequestRecord& record : m_collRecords)
        if (record.eKind == eKind)
            coll.push_back(record);
    return coll;
}

void RequestLog::clear()
{
    std::lock_guard lock(m_mtx);
    m_collRecords.clear();
}

} // namespace Vel::Q7R3Sim
