/*
 * Checks where trace messages end up: in the system log when no stream is set, or in the
 * destination stream selected by the report level. The fixture swaps the library's system log
 * function for recordSystemLog, which appends to g_collSystemLog, and puts the streams, function
 * and report level back after each test.
 */
#include "usb-devices/Logging.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <syslog.h>
#include <vector>

namespace Logging = Vel::VHL2::Logging;

namespace
{

struct SystemLogRecord
{
    int iPriority;
    std::string strText;
};

std::vector<SystemLogRecord> g_collSystemLog;

void recordSystemLog(int iPriority, const char* pszFormat, va_list args)
{
    char szText[4096];
    // Formatted at once, because the va_list cannot be used after the call returns. The text is
    // cut at 4095 characters plus the terminator.
    std::vsnprintf(szText, sizeof szText, pszFormat, args);
    g_collSystemLog.push_back({iPriority, szText});
}

// Routes the system log into a recorder and restores the process-wide log state afterwards.
class LoggingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_collSystemLog.clear();
        m_savedStreams = Logging::destinationStream;
        m_pfnSavedSystemLog = Logging::detail::s_pfnSystemLog;
        Logging::detail::s_pfnSystemLog = &recordSystemLog;
    }
    void TearDown() override
    {
        Logging::destinationStream = m_savedStreams;
        Logging::detail::s_pfnSystemLog = m_pfnSavedSystemLog;
        // Level 2 is what the first two tests run with; the detail test lowers it to 1.
        Logging::detail::__reportLevelAsUInt = 2;
    }

private:
    std::array<std::ostream*, 4> m_savedStreams{};
    Logging::detail::SystemLogFunction m_pfnSavedSystemLog = nullptr;
};

} // namespace

TEST_F(LoggingTest, WithoutStreamLevelsGoToSystemLogByPriority)
{
    VHL2_TRACE(Logging::eError, "%s: failed with status 0x%x\n", "DFUDevice", 0xE0004051u);
    VHL2_TRACE(Logging::eWarning, "%s: Unsupported wTransferSize (%d)\n", "DFUDevice", 0);
    VHL2_TRACE(Logging::eDetail, "dropped %d\n", 1);
    // The function checks the level by itself, so bypassing the macro does not let a detail
    // message through.
    Logging::detail::__trace__msg(Logging::eDetail, "dropped even when called directly\n");

    ASSERT_EQ(g_collSystemLog.size(), 2u);
    EXPECT_EQ(g_collSystemLog[0].iPriority, LOG_CRIT);
    EXPECT_EQ(g_collSystemLog[0].strText, "DFUDevice: failed with status 0xe0004051\n");
    EXPECT_EQ(g_collSystemLog[1].iPriority, LOG_ERR);
    EXPECT_EQ(g_collSystemLog[1].strText, "DFUDevice: Unsupported wTransferSize (0)\n");
}

TEST_F(LoggingTest, StreamOfReportLevelGetsWholeMessagesCutAt1024)
{
    std::ostringstream out;
    // The index is the report level, not the message's level: the warning and the error below both
    // arrive in stream 2.
    Logging::destinationStream[2] = &out;

    VHL2_TRACE(Logging::eWarning, "short %d\n", 7);
    EXPECT_EQ(out.str(), "short 7\n");

    out.str("");
    const std::string strLong(3000, 'x');
    VHL2_TRACE(Logging::eError, "%s", strLong.c_str());
    // One place in the buffer goes to the terminator, so 3000 characters come out as 1023.
    EXPECT_EQ(out.str(), std::string(Logging::kMessageBufferSize - 1, 'x'));
    EXPECT_TRUE(g_collSystemLog.empty());
}

TEST_F(LoggingTest, DetailMessagesNeedLevelAndCategory)
{
    std::ostringstream out;
    Logging::destinationStream[1] = &out;
    Logging::detail::__reportLevelAsUInt = 1;

    VHL2_TRACE_DETAIL("FX2Device", "not allowed\n");
    EXPECT_EQ(out.str(), "");

    Logging::allowedCategories.insert("FX2Device");
    VHL2_TRACE_DETAIL("FX2Device", "allowed %s\n", "now");
    // TearDown does not reset the categories, so they are emptied here before the next test.
    Logging::allowedCategories.clear();
    EXPECT_EQ(out.str(), "allowed now\n");
}
