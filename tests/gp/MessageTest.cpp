#include "gp/Message.h"
#include "gp/Application.h"
#include "gp/GetTextDomain.h"
#include "gp/MemoryStream.h"

#include "ScopedApplicationIdentity.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

// GTK, fontconfig and the X libraries keep process-lifetime allocations that the leak
// checker of the sanitizer build would otherwise report at exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n"
           "leak:libfontconfig.so\nleak:libpango\nleak:libX11.so\nleak:libcairo.so\n"
           "leak:libgio-2.0.so\nleak:libharfbuzz.so\n";
}

using Vel::GP::Message;

namespace
{
// "Cancel" → "Abbrechen", "No" → "Nein" (msgfmt output).
const unsigned char kGerman[] = {
    0xDE, 0x12, 0x04, 0x95, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x1C, 0x00, 0x00,
    0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3C, 0x00, 0x00, 0x00, 0x06, 0x00,
    0x00, 0x00, 0x3C, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x43, 0x00, 0x00, 0x00, 0x09,
    0x00, 0x00, 0x00, 0x46, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x50, 0x00, 0x00, 0x00,
    0x43, 0x61, 0x6E, 0x63, 0x65, 0x6C, 0x00, 0x4E, 0x6F, 0x00, 0x41, 0x62, 0x62, 0x72, 0x65,
    0x63, 0x68, 0x65, 0x6E, 0x00, 0x4E, 0x65, 0x69, 0x6E, 0x00,
};

/// Every message test sees the library domain with the German catalogue loaded, so the
/// titles do not depend on which test asked first.
struct MessageTest : ::testing::Test
{
    static void SetUpTestSuite()
    {
        static unsigned char s_copy[sizeof kGerman];
        std::copy(std::begin(kGerman), std::end(kGerman), s_copy);
        Vel::GP::MemoryStream stream;
        stream.init(Vel::GP::IStorage::eRead, s_copy, sizeof s_copy);
        ASSERT_TRUE(Vel::GP::GetLibraryTextDomain().getLoader().loadDomain(stream));
    }
    void TearDown() override { Message::s_showMessageFunctor = nullptr; }
};

} // namespace

TEST_F(MessageTest, ReplacementFunctionAnswers)
{
    std::string strSeen;
    Message::s_showMessageFunctor = [&](const Vel::GP::CharSequence<char>& text,
                                        Message::eType type, Message::eButton defaultButton,
                                        Message::eIcon icon, const char* title)
    {
        strSeen = text.str() + "|" + std::to_string(type) + "|" + std::to_string(defaultButton) +
                  "|" + std::to_string(icon) + "|" + (title ? title : "(null)");
        return Message::eButtonRetry;
    };
    EXPECT_EQ(Message::show("Quit now?", Message::eYesNo, Message::eButtonNo, Message::eIconWarning,
                            nullptr),
              Message::eButtonRetry);
    EXPECT_EQ(strSeen, "Quit now?|2|3|2|(null)");
    // Even a type outside the table goes to the replacement.
    EXPECT_EQ(Message::show("x", static_cast<Message::eType>(9)), Message::eButtonRetry);
}

TEST_F(MessageTest, ButtonSetsWithTranslatedTitles)
{
    struct tCase
    {
        Message::eType eType;
        Message::eButton eDefault;
        std::vector<std::pair<std::string, Message::eButton>> buttons;
        Message::eButton eExpectedDefault;
        Message::eButton eClose;
    };
    const tCase cases[] = {
        {Message::eOK,
         Message::eButtonNone,
         {{"OK", Message::eButtonOK}},
         Message::eButtonNone,
         Message::eButtonOK},
        {Message::eOKCancel,
         Message::eButtonOK,
         {{"OK", Message::eButtonOK}, {"Abbrechen", Message::eButtonCancel}},
         Message::eButtonOK,
         Message::eButtonCancel},
        {Message::eYesNo,
         Message::eButtonNo,
         {{"Yes", Message::eButtonYes}, {"Nein", Message::eButtonNo}},
         Message::eButtonNo,
         Message::eButtonNo},
        {Message::eYesNoCancel,
         Message::eButtonCancel,
         {{"Yes", Message::eButtonYes},
          {"Nein", Message::eButtonNo},
          {"Abbrechen", Message::eButtonCancel}},
         Message::eButtonCancel,
         Message::eButtonCancel},
        {Message::eRetryCancel,
         Message::eButtonOK, // not in the set: the platform's default stays
         {{"Retry", Message::eButtonRetry}, {"Abbrechen", Message::eButtonCancel}},
         Message::eButtonNone,
         Message::eButtonCancel},
        {Message::eAbortRetryIgnore,
         Message::eButtonIgnore,
         {{"Abort", Message::eButtonAbort},
          {"Retry", Message::eButtonRetry},
          {"Ignore", Message::eButtonIgnore}},
         Message::eButtonIgnore,
         Message::eButtonOK},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.eType);
        const auto alert =
            Vel::GP::DETAIL::makeAlert("text", c.eType, c.eDefault, Message::eIconNone, "Title");
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->collButtons, c.buttons);
        EXPECT_EQ(alert->eDefaultButton, c.eExpectedDefault);
        EXPECT_EQ(alert->eCloseButton, c.eClose);
    }
    EXPECT_FALSE(Vel::GP::DETAIL::makeAlert("text", static_cast<Message::eType>(6),
                                            Message::eButtonOK, Message::eIconNone, "Title"));
}

TEST_F(MessageTest, TextsAreCleanedAndTheTitleDefaultsToTheApplicationName)
{
    const Vel::GP::Test::ScopedApplicationIdentity identity;
    Vel::GP::Application::setName("Test Updater");
    const char szBroken[] = "caf\xC3\xA9 \xFF ok";
    const auto alert = Vel::GP::DETAIL::makeAlert(szBroken, Message::eOK, Message::eButtonNone,
                                                  Message::eIconNone, nullptr);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->strTitle, "Test Updater");
    EXPECT_EQ(alert->strText, "caf\xC3\xA9  ok");
}

TEST_F(MessageTest, WithoutADisplayTheMessageGoesToStandardError)
{
    // GTK has not found a display in this process (the real dialogs run in a child of
    // their own), and without these it finds none.
    const Vel::GP::Test::ScopedEnvironment environment(
        {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}});
    struct tCase
    {
        Message::eType eType;
        Message::eButton eDefault;
        Message::eButton eExpected;
        const char* pszPrinted;
    };
    const tCase cases[] = {
        {Message::eYesNo, Message::eButtonNo, Message::eButtonNo, "Quit: Stop the update?\n"},
        {Message::eYesNoCancel, Message::eButtonNone, Message::eButtonYes,
         "Quit: Stop the update?\n"},
        {static_cast<Message::eType>(6), Message::eButtonAbort, Message::eButtonAbort, ""},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.eType);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(
            Message::show("Stop the update?", c.eType, c.eDefault, Message::eIconWarning, "Quit"),
            c.eExpected);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.pszPrinted);
    }
}

TEST_F(MessageTest, OffTheMainThreadTheMessageGoesToStandardError)
{
    Message::eButton ePressed = Message::eButtonNone;
    ::testing::internal::CaptureStderr();
    std::thread(
        [&]
        {
            ePressed = Message::show("Checked", Message::eRetryCancel, Message::eButtonRetry,
                                     Message::eIconCritical, "Assertion");
        })
        .join();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Assertion: Checked\n");
    EXPECT_EQ(ePressed, Message::eButtonRetry);
}

namespace
{
/// Finds `pszProgram` on PATH.
bool onPath(const char* pszProgram)
{
    const char* pszPath = std::getenv("PATH");
    std::string strPath = pszPath ? pszPath : "/usr/bin:/bin";
    std::size_t uStart = 0;
    while (uStart <= strPath.size())
    {
        const std::size_t uEnd = std::min(strPath.find(':', uStart), strPath.size());
        const std::string strCandidate = strPath.substr(uStart, uEnd - uStart) + "/" + pszProgram;
        if (::access(strCandidate.c_str(), X_OK) == 0)
            return true;
        uStart = uEnd + 1;
    }
    return false;
}

/// An X server of our own on a free display, for this process's GTK.
class VirtualDisplay
{
public:
    /// Starts Xvfb and points DISPLAY at it; false when it did not start.
    bool start()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        const std::string strFd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",    "-displayfd", strFd.c_str(), "-nolisten", "tcp",
                              "-screen", "0",          "640x480x24",  nullptr};
        const int iSpawned =
            ::posix_spawnp(&m_pid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ);
        ::close(fds[1]);
        // Xvfb writes the display's number once it listens; 30 s without it is a failure.
        std::string strDisplay;
        pollfd ready = {fds[0], POLLIN, 0};
        char c;
        while (iSpawned == 0 && ::poll(&ready, 1, 30000) == 1 && ::read(fds[0], &c, 1) == 1 &&
               c != '\n')
            strDisplay += c;
        ::close(fds[0]);
        if (iSpawned != 0 || strDisplay.empty())
            return false;
        ::setenv("DISPLAY", (":" + strDisplay).c_str(), 1);
        ::setenv("NO_AT_BRIDGE", "1", 1);
        ::setenv("GDK_BACKEND", "x11", 1);
        ::unsetenv("WAYLAND_DISPLAY");
        return true;
    }
    void stop()
    {
        if (m_pid > 0)
        {
            // A server that does not end within 10 s is killed (and leaves its socket).
            ::kill(m_pid, SIGTERM);
            bool bEnded = false;
            for (int i = 0; i < 1000 && !bEnded; ++i)
            {
                bEnded = ::waitpid(m_pid, nullptr, WNOHANG) != 0;
                if (!bEnded)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (!bEnded)
            {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
            }
            m_pid = -1;
        }
    }
    ~VirtualDisplay() { stop(); }

    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

/// Presses `pszKey` in the window titled `strTitle` once it is shown: the pointer goes
/// into the window first, as there is no window manager to give it the focus.
std::thread pressKeyIn(const std::string& strTitle, const char* pszKey)
{
    // `key` runs on its own: chained after `search` it would go to the found window as a
    // synthetic event, which GTK ignores.
    const std::string strCommand =
        "W=$(timeout 60 xdotool search --sync --onlyvisible --name '^" + strTitle +
        "$' | head -n 1) && xdotool mousemove 600 400 mousemove --window \"$W\" 20 20 && "
        "xdotool key " +
        pszKey;
    return std::thread([strCommand] { (void)!std::system(strCommand.c_str()); });
}

/// Shows the real dialogs on a display of their own and presses a key in each; answers how
/// many cases went wrong, each told on standard error.
int runRealDialogs()
{
    VirtualDisplay display;
    if (!display.start())
    {
        std::fputs("Xvfb did not start\n", stderr);
        return 1;
    }

    // Should a dialog never close, taking the display away ends the run instead of hanging.
    std::mutex mtxDone;
    std::condition_variable cvDone;
    bool bDone = false;
    std::thread watchdog(
        [&]
        {
            std::unique_lock<std::mutex> lock(mtxDone);
            if (!cvDone.wait_for(lock, std::chrono::minutes(2), [&] { return bDone; }))
                ::kill(display.pid(), SIGKILL);
        });

    struct tCase
    {
        Message::eType eType;
        Message::eButton eDefault;
        const char* pszKey;
        Message::eButton eExpected;
    };
    const tCase cases[] = {
        {Message::eYesNo, Message::eButtonNo, "Return", Message::eButtonNo},
        {Message::eYesNoCancel, Message::eButtonYes, "Escape", Message::eButtonCancel},
        {Message::eYesNo, Message::eButtonYes, "Escape", Message::eButtonNo},
        {Message::eOKCancel, Message::eButtonCancel, "Return", Message::eButtonCancel},
    };
    int iCase = 0;
    int iFailures = 0;
    for (const tCase& c : cases)
    {
        const std::string strTitle =
            "Message test " + std::to_string(::getpid()) + "-" + std::to_string(iCase++);
        std::thread presser = pressKeyIn(strTitle, c.pszKey);
        const Message::eButton ePressed = Message::show(
            "Stop the update? %s%n", c.eType, c.eDefault, Message::eIconWarning, strTitle.c_str());
        presser.join();
        if (ePressed != c.eExpected)
        {
            std::fprintf(stderr, "case %d (%s): button %d, expected %d\n", iCase - 1, c.pszKey,
                         static_cast<int>(ePressed), static_cast<int>(c.eExpected));
            ++iFailures;
        }
    }

    {
        std::lock_guard<std::mutex> lock(mtxDone);
        bDone = true;
    }
    cvDone.notify_one();
    watchdog.join();
    return iFailures;
}
} // namespace

// GTK stays bound to the display it first opened for the rest of the process, and that
// display goes away with the test: the dialogs run in a child process of their own
// (re-executed, as the parent has threads), so the other tests still see no display.
TEST_F(MessageTest, RealDialogAnswersTheKeyPressed)
{
    if (!onPath("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(onPath("xdotool"));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(runRealDialogs()), ::testing::ExitedWithCode(0), "");
}
