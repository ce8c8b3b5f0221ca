// The fixture of the end-to-end cases: one session per case, named after it.
#pragma once

#include "e2e/harness/UpdaterLayout.h"
#include "e2e/harness/UpdaterSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

/// A step of a case that the rest depends on; its failure says why.
#define ASSERT_STEP(call) ASSERT_TRUE(call) << session().getError()

namespace Vel::Test
{

class UpdaterFixture
{
protected:
    /// Starts the case's display; skips without Xvfb or xdotool.
    void startSession()
    {
        if (XvfbServer::findOnPath("Xvfb").empty() || XvfbServer::findOnPath("xdotool").empty())
            GTEST_SKIP() << "Xvfb and xdotool are needed";
        const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string strCase = std::string(pInfo->test_suite_name()) + "." + pInfo->name();
        for (char& c : strCase)
            if (c == '/')
                c = '-';
        // CTest runs each case alone and, at the same time, the whole suite in one process:
        // that one keeps its screenshots apart.
        if (GTEST_FLAG_GET(filter) == "*")
            strCase = "whole/" + strCase;
        m_pSession = std::make_unique<UpdaterSession>(strCase);
        ASSERT_STEP(m_pSession->startDisplay());
    }

    UpdaterSession& session() { return *m_pSession; }

    /// The page stays strPage after what was clicked: the about overlay opens and closes
    /// only once the program has handled every earlier click, and then strPage shows again.
    void expectPageStays(const std::string& strPage)
    {
        ASSERT_STEP(session().click(UpdaterLayout::kAbout));
        ASSERT_STEP(session().waitForPage("about"));
        ASSERT_STEP(session().click(UpdaterLayout::kOverlay));
        ASSERT_STEP(session().waitForPage(strPage));
    }

    /// The program ended with iStatus and its log shows no sanitizer report.
    void expectCleanExit(int iStatus = 0)
    {
        const std::optional<int> iExit = session().waitForExit();
        ASSERT_TRUE(iExit.has_value()) << "the program did not end";
        EXPECT_EQ(*iExit, iStatus) << session().getLog();
        const std::string strLog = session().getLog();
        EXPECT_EQ(strLog.find("AddressSanitizer"), std::string::npos) << strLog;
        EXPECT_EQ(strLog.find("LeakSanitizer"), std::string::npos) << strLog;
        EXPECT_EQ(strLog.find("runtime error:"), std::string::npos) << strLog;
    }

    /// The controller took the whole image and runs it: 2E4A:4B60 at release 0x0027.
    void expectUpdated(const SimulatorReport& report)
    {
        EXPECT_TRUE(report.isImageAsExpected()) << report.getImageLength() << " bytes received";
        EXPECT_EQ(report.getFinalMode(), "application");
        EXPECT_EQ(report.getFinalIds(), "2e4a:4b60");
        EXPECT_EQ(report.getFinalRelease(), 0x0027);
    }

private:
    std::unique_ptr<UpdaterSession> m_pSession;
};

/// For cases without parameters.
class UpdaterEndToEnd : public ::testing::Test, protected UpdaterFixture
{
protected:
    void SetUp() override { startSession(); }
};

} // namespace Vel::Test
