/*
 * Checks how a message picks its buttons, texts and answer, and which way it takes to the user. A
 * replacement function, when set, receives the arguments and its answer is returned. Otherwise the
 * message becomes an alert with translated titles, shown as a dialog, or as a line on standard
 * error when there is no display or the caller is not on the main thread. makeAlert() lets the
 * button sets be tested without showing anything, while the real dialogs run in a child process
 * and are answered by key presses.
 */
#include "gp/Message.h"
#include "gp/Application.h"
#include "gp/GetTextDomain.h"
#include "gp/MemoryStream.h"

#include "ScopedApplicationIdentity.h"
#include "support/ScopedEnvironment.h"
#include "support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <unistd.h>

using Vel::GP::Message;
using Vel::Test::VirtualDisplay;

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
    // Runs once, before the first test of the suite, so the catalogue is in place whichever test
    // is picked to run.
    static void SetUpTestSuite()
    {
        // The catalogue above is const, so a writable copy is handed over. Being static, it stays
        // alive after this function returns.
        static unsigned char s_copy[sizeof kGerman];
        std::copy(std::begin(kGerman), std::end(kGerman), s_copy);
        Vel::GP::MemoryStream stream;
        stream.init(Vel::GP::IStorage::eRead, s_copy, sizeof s_copy);
        ASSERT_TRUE(Vel::GP::GetLibraryTextDomain().getLoader().loadDomain(stream));
    }
    // A replacement left behind would answer for the next test as well, and one that captures a
    // test's locals by reference would be called after they are gone.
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
        // Joins what arrived into one string, so a single comparison covers all five arguments. A
        // null title shows as "(null)": the application name is not filled in on this path.
        strSeen = text.str() + "|" + std::to_string(type) + "|" + std::to_string(defaultButton) +
                  "|" + std::to_string(icon) + "|" + (title ? title : "(null)");
        return Message::eButtonRetry;
    };
    // Retry is not among the buttons of a yes/no message, yet it comes back unchanged. The
    // replacement's answer is not checked against the set.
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
        // Differs from the default asked for when that button is not in the set; it is then
        // eButtonNone.
        Message::eButton eExpectedDefault;
        Message::eButton eClose;
    };
    // The catalogue holds just "Cancel" and "No", so the other titles stay English. Closing the
    // window counts as Cancel where the set has it, as No for a plain yes/no, and as OK for the
    // single button. Abort/Retry/Ignore has none of these and still answers OK, a button it does
    // not show.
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
        // The order of the buttons counts as well as their titles, since the vectors are compared
        // element by element.
        EXPECT_EQ(alert->collButtons, c.buttons);
        EXPECT_EQ(alert->eDefaultButton, c.eExpectedDefault);
        EXPECT_EQ(alert->eCloseButton, c.eClose);
    }
    // Type 6 is just past the last set, so no alert is made.
    EXPECT_FALSE(Vel::GP::DETAIL::makeAlert("text", static_cast<Message::eType>(6),
                                            Message::eButtonOK, Message::eIconNone, "Title"));
}

TEST_F(MessageTest, TextsAreCleanedAndTheTitleDefaultsToTheApplicationName)
{
    const Vel::GP::Test::ScopedApplicationIdentity identity;
    Vel::GP::Application::setName("Test Updater");
    // C3 A9 is a valid two-byte character and stays, while FF cannot occur in UTF-8 and is
    // dropped. The spaces on both sides of it remain, hence the two in the expected text.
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
    // Nobody can press a button here, so the default is the answer. With eButtonNone the first
    // button of the set stands in, Yes in the second case. A type outside the table prints nothing
    // but still returns the default it was given.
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
    // Starts as None so that the Retry found later must come from the call. Reading it needs no
    // lock, because join() has already waited for the thread.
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
/// Shows the real dialogs on a display of their own and presses a key in each; answers how
/// many cases went wrong, each told on standard error.
int runRealDialogs()
{
    // A display that does not start counts as one failure, so the child cannot exit with 0 without
    // having shown the dialogs.
    if (!VirtualDisplay::start())
    {
        std::fprintf(stderr, "%s\n", VirtualDisplay::getError().c_str());
        return 1;
    }
    // Should a dialog never close, the display goes and the run ends instead of hanging.
    const VirtualDisplay::Deadline deadline(std::chrono::minutes(2));

    struct tCase
    {
        Message::eType eType;
        Message::eButton eDefault;
        const char* pszKey;
        Message::eButton eExpected;
    };
    // Return must press the default button and Escape must give the close button. The cases keep
    // these apart from their neighbours: No as default is not the first button, and in the third
    // case Escape answers No although Yes is the default.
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
        // The process id and a counter make each title unique, so the key press can find its own
        // dialog and not one from an earlier case or a parallel run.
        const std::string strTitle =
            "Message test " + std::to_string(::getpid()) + "-" + std::to_string(iCase++);
        // Has to be started before the message is shown: show() does not return until the dialog
        // is answered, so the key must come from elsewhere meanwhile.
        std::future<bool> pressed = VirtualDisplay::pressKeyIn(strTitle, c.pszKey);
        // The percent sequences must be shown as they stand. Were the text used as a printf
        // format, %s and %n would reach for arguments nobody passed.
        const Message::eButton ePressed = Message::show(
            "Stop the update? %s%n", c.eType, c.eDefault, Message::eIconWarning, strTitle.c_str());
        // Collected after the dialog has closed. A key that was not sent is counted apart from a
        // wrong answer, so one case can add two failures.
        if (!pressed.get())
        {
            std::fprintf(stderr, "case %d (%s): the key did not go out\n", iCase - 1, c.pszKey);
            ++iFailures;
        }
        if (ePressed != c.eExpected)
        {
            std::fprintf(stderr, "case %d (%s): button %d, expected %d\n", iCase - 1, c.pszKey,
                         static_cast<int>(ePressed), static_cast<int>(c.eExpected));
            ++iFailures;
        }
    }
    // Becomes the child's exit code, so 0 means that each key went out and each answer matched.
    return iFailures;
}
} // namespace

// GTK stays on the display it first opened for the rest of the process, and the test of a
// message without a display needs a process where it found none: the dialogs run in a
// child process of their own (re-executed, as the parent has threads), on its display.
TEST_F(MessageTest, RealDialogAnswersTheKeyPressed)
{
    // Missing tools skip the test instead of failing it, since the dialogs could not be shown or
    // answered.
    if (!VirtualDisplay::isAvailable())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit() passes the failure count to the parent, which sees nothing else of the child's
    // variables. The empty pattern accepts whatever the child wrote to standard error.
    EXPECT_EXIT(std::exit(runRealDialogs()), ::testing::ExitedWithCode(0), "");
}
