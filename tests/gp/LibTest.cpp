/*
 * Starts and stops the library in one process and checks what its services leave behind in their
 * static members. Those members outlive a test, so each test ends with the library stopped. A
 * start that fails part way has to leave the same picture as an ordinary stop, and expectStopped()
 * holds both against one list. The second start is tried in a death test because it ends the
 * process.
 */
#include "gp/Lib.h"

#include "gp/Application.h"
#include "gp/Assertion.h"
#include "gp/DebugTrace.h"
#include "gp/DeviceNotification.h"
#include "gp/FileTypeManager.h"
#include "gp/Message.h"
#include "gp/Registry.h"
#include "gp/SystemInfo.h"
#include "gp/VolumeManager.h"

#include "ScopedApplicationIdentity.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

using namespace Vel::GP;
using DETAIL::eLibStartStep;

namespace
{
/// A settings back end that notes being finished.
class NotingRegistry : public IRegistryImpl
{
public:
    explicit NotingRegistry(bool& rbFinished)
        : m_rbFinished(rbFinished)
    {
    }
    std::int32_t get(const char*, std::vector<std::string>&, std::int32_t) override { return 0; }
    void finish() override { m_rbFinished = true; }

private:
    // Written by finish(), so the flag has to outlive the time this back end stays installed.
    bool& m_rbFinished;
};

// Kept at namespace scope so that the hook, a lambda without captures, can read which step is to
// throw.
eLibStartStep s_eFailingStep;

// Checks the resting state shared by a normal stop, a failed start and a stop without a start.
// Assertions are silent in that state and turn audible with a successful start.
void expectStopped()
{
    EXPECT_FALSE(Lib::s_bInitialized);
    EXPECT_EQ(FileTypeManager::getStdType(0), nullptr);
    EXPECT_FALSE(DeviceNotification::m_bInit);
    EXPECT_FALSE(VolumeManager::s_bInit);
    EXPECT_TRUE(VolumeManager::s_collVolumeInfos.empty());
    EXPECT_TRUE(Assertion::s_bSilent);
    EXPECT_TRUE(s_setDebugTraceGroups.empty());
    EXPECT_EQ(Registry::s_pImpl, nullptr);
}
} // namespace

// The start sets the application's identity, also when a later step fails.
TEST(Lib, StartsAndStopsTheServices)
{
    const Vel::GP::Test::ScopedApplicationIdentity identity;
    ASSERT_TRUE(Lib::init("Q7R3", "PELMAR Q7 R3 UPDATER"));
    EXPECT_TRUE(Lib::s_bInitialized);
    EXPECT_STREQ(Application::getName(), "PELMAR Q7 R3 UPDATER");
    EXPECT_EQ(Application::getSignature(), FileTypeMacMagic("Q7R3"));
    EXPECT_FALSE(Assertion::s_bSilent);
    EXPECT_EQ(SystemInfo::s_eOSType, SystemInfo::eOSTypeDesktop);
    EXPECT_NE(FileTypeManager::getStdType(0), nullptr);
    EXPECT_TRUE(DeviceNotification::m_bInit);
    EXPECT_TRUE(VolumeManager::s_bInit);

    bool bFinished = false;
    Registry::install(new NotingRegistry(bFinished));
    // Puts something into the set first; otherwise finding it empty after the stop would prove
    // nothing.
    s_setDebugTraceGroups.insert("volumes");
    Lib::deInit();
    EXPECT_TRUE(bFinished);
    expectStopped();

    // A null name keeps the current one; the library starts again after a stop.
    ASSERT_TRUE(Lib::init("ABCD", nullptr));
    EXPECT_STREQ(Application::getName(), "PELMAR Q7 R3 UPDATER");
    Lib::deInit();
}

TEST(Lib, AFailingStepStopsEverythingStarted)
{
    const Vel::GP::Test::ScopedApplicationIdentity identity;
    for (eLibStartStep eStep : {eLibStartStep::eSystemInfo, eLibStartStep::eFileTypeManager,
                                eLibStartStep::eDeviceNotification, eLibStartStep::eVolumeManager})
    {
        s_eFailingStep = eStep;
        // Runs before the start steps and throws at the chosen one, so the steps ahead of it have
        // already happened. init() has to turn the exception into a false result.
        DETAIL::s_pfnBeforeLibStartStep = [](eLibStartStep eNow)
        {
            if (eNow == s_eFailingStep)
                throw std::runtime_error("step failed");
        };
        bool bFinished = false;
        // Installed before the start, which shows that a failed start also finishes a registry it
        // did not install itself.
        Registry::install(new NotingRegistry(bFinished));
        s_setDebugTraceGroups.insert("volumes");
        EXPECT_FALSE(Lib::init("Q7R3", "PELMAR Q7 R3 UPDATER")) << static_cast<int>(eStep);
        EXPECT_TRUE(bFinished) << static_cast<int>(eStep);
        expectStopped();
        EXPECT_TRUE(DeviceNotification::m_collListeners.empty());
    }
    // Without this reset a later start in the same process would still throw at the last step
    // tried.
    DETAIL::s_pfnBeforeLibStartStep = nullptr;
}

TEST(Lib, StopWithoutStartIsHarmless)
{
    Lib::deInit();
    Lib::deInit();
    expectStopped();
}

TEST(LibDeathTest, ASecondStartIsAFailedCheck)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The alert goes to standard error because that is the stream a death test matches its text
    // against.
    Message::s_showMessageFunctor = [](const CharSequence<char>& text, Message::eType,
                                       Message::eButton, Message::eIcon, const char*)
    {
        std::fprintf(stderr, "ALERT[%s]\n", text.str().c_str());
        return Message::eButtonOK;
    };
    EXPECT_EXIT(
        {
            Lib::init("Q7R3", "PELMAR Q7 R3 UPDATER");
            Lib::init("Q7R3", "PELMAR Q7 R3 UPDATER");
        },
        ::testing::ExitedWithCode(1),
        ::testing::HasSubstr("ALERT[Error sources/libs/vellibs/gp/src/Common/Init_GP:55]"));
    Message::s_showMessageFunctor = nullptr;
}
