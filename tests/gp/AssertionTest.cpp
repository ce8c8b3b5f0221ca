/*
 * Pins how a failed assertion is screened, worded and reported, and how the process then ends. The
 * plain tests call the helpers directly or let DoFail throw; the fixture's tests let DoFail end a
 * child process and match what it wrote to standard error. The handlers, the alert functor and the
 * throw flag are statics shared by the whole process, so a test that sets one puts it back.
 */
#include "gp/Assertion.h"
#include "gp/Message.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>

using namespace Vel::GP;
using ::testing::AllOf;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using ::testing::Not;

namespace
{
/// Writes the alert to standard error instead of showing it, as "ALERT[<text>]".
void printAlerts()
{
    Message::s_showMessageFunctor = [](const CharSequence<char>& text, Message::eType,
                                       Message::eButton, Message::eIcon, const char*)
    {
        std::fprintf(stderr, "ALERT[%s]\n", text.str().c_str());
        return Message::eButtonOK;
    };
}

class AssertionDeathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The threadsafe style starts the test program anew for the child, which runs this test
        // from its beginning up to the death statement. The functor and any handlers set before
        // EXPECT_EXIT are therefore in place there too.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        printAlerts();
    }
    void TearDown() override { Message::s_showMessageFunctor = nullptr; }
};
} // namespace

TEST(Assertion, ScreensUnsafeTexts)
{
    const std::string str1023(1023, 'a');
    const std::string str1024(1024, 'a');
    const char* const pszNull = nullptr;
    EXPECT_EQ(DETAIL::screenAssertionText(pszNull), nullptr);
    // A kept text comes back as the same pointer, which is what EXPECT_EQ compares for const
    // char*. The longest one has 1,023 characters, so that its terminator is the 1,024th byte.
    for (const char* pszKept : {"", "plain 7-bit text\n", str1023.c_str()})
        EXPECT_EQ(DETAIL::screenAssertionText(pszKept), pszKept) << pszKept;
    for (const char* pszDropped : {str1024.c_str(), "caf\xC3\xA9", "\x80"})
        EXPECT_EQ(DETAIL::screenAssertionText(pszDropped), nullptr) << pszDropped;

    // Not terminated within 1,024 bytes: nothing beyond them is read.
    char buffer[1024];
    std::fill(std::begin(buffer), std::end(buffer), 'x');
    EXPECT_EQ(DETAIL::screenAssertionText(buffer), nullptr);
}

TEST(Assertion, FormatsTheAlert)
{
    EXPECT_EQ(DETAIL::formatAssertionAlert("a/b.cpp", 12, "went wrong"),
              "Error a/b.cpp:12\n\nwent wrong");
    // An empty text still gets the blank line; a null one leaves it out.
    EXPECT_EQ(DETAIL::formatAssertionAlert("a/b.cpp", 12, ""), "Error a/b.cpp:12\n\n");
    EXPECT_EQ(DETAIL::formatAssertionAlert("a/b.cpp", 12, nullptr), "Error a/b.cpp:12");
    EXPECT_EQ(DETAIL::formatAssertionAlert(nullptr, 7, nullptr), "Error :7");
    // "Error f:1" and two newlines take 11 characters, so 1,020 more would make 1,031; the alert
    // is cut to 1,023 and keeps 1,012 of the z's.
    const std::string strLong(1020, 'z');
    const std::string strAlert = DETAIL::formatAssertionAlert("f", 1, strLong.c_str());
    EXPECT_EQ(strAlert.size(), 1023u);
    EXPECT_TRUE(strAlert.starts_with("Error f:1\n\nzzz"));
}

TEST(Assertion, EachExceptionKeepsItsOwnText)
{
    const Assertion::exception first("one.cpp", 1, "first");
    const Assertion::exception second("two.cpp", 2, nullptr);
    EXPECT_STREQ(first.what(), "Assertion in one.cpp:1 first");
    EXPECT_STREQ(second.what(), "Assertion in two.cpp:2");
    // The copy must carry the text as well, since a thrown exception may be copied on its way to
    // the handler.
    const Assertion::exception copy = first;
    EXPECT_STREQ(copy.what(), "Assertion in one.cpp:1 first");
}

TEST(Assertion, ThrowsTheScreenedFailureWhenAsked)
{
    Assertion::s_bThrowException = true;
    try
    {
        // The text has bytes above 0x7F, so screening turns it into null before the exception is
        // built; the file name passes and is kept.
        Assertion::DoFail("ok.cpp", 9, "caf\xC3\xA9");
        ADD_FAILURE() << "DoFail returned";
    }
    catch (const Assertion::exception& e)
    {
        EXPECT_STREQ(e.m_pszFile, "ok.cpp");
        EXPECT_EQ(e.m_iLine, 9);
        EXPECT_EQ(e.m_pszText, nullptr);
        EXPECT_STREQ(e.what(), "Assertion in ok.cpp:9");
    }
    Assertion::s_bThrowException = false;
}

TEST_F(AssertionDeathTest, ShowsTheAlertThenEndsWithStatusOne)
{
    Assertion::s_PreAssertionHandler = [](const char*, int, const char*)
    { std::fputs("PRE\n", stderr); };
    Assertion::s_TerminationHandler = [] { std::fputs("TERM\n", stderr); };
    // The one substring spans all three outputs, so it also fixes their order: pre-assertion
    // handler, alert, termination handler.
    EXPECT_EXIT(Assertion::DoFail("src/x.cpp", 12, "boom"), ExitedWithCode(1),
                HasSubstr("PRE\nALERT[Error src/x.cpp:12\n\nboom]\nTERM\n"));
    Assertion::s_PreAssertionHandler = nullptr;
    Assertion::s_TerminationHandler = nullptr;
}

TEST_F(AssertionDeathTest, LeavesUnsafeTextsOut)
{
    const std::string strLong(1024, 'L');
    // The closing bracket right after the line number shows that the text was dropped whole, not
    // shortened. File and text are screened separately: below, a bad file name vanishes while
    // "boom" stays.
    EXPECT_EXIT(Assertion::DoFail("src/x.cpp", 3, strLong.c_str()), ExitedWithCode(1),
                HasSubstr("ALERT[Error src/x.cpp:3]"));
    EXPECT_EXIT(Assertion::DoFail("src/\xFF.cpp", 4, "boom"), ExitedWithCode(1),
                HasSubstr("ALERT[Error :4\n\nboom]"));
    EXPECT_EXIT(Assertion::DoFail("src/x.cpp", 5, ""), ExitedWithCode(1),
                HasSubstr("ALERT[Error src/x.cpp:5\n\n]"));
}

TEST_F(AssertionDeathTest, AWorkerThreadReportsOnStandardError)
{
    // Off the main thread the message goes straight to standard error without the alert functor,
    // hence no "ALERT". Were DoFail to return, join would let the statement finish and the death
    // test would fail.
    EXPECT_EXIT(
        {
            std::thread worker([] { Assertion::DoFail("w.cpp", 3, "from a worker"); });
            worker.join();
        },
        ExitedWithCode(1),
        AllOf(HasSubstr("Error w.cpp:3\n\nfrom a worker"), Not(HasSubstr("ALERT"))));
}

TEST_F(AssertionDeathTest, EndsWithoutStaticDestructors)
{
    // An ordinary exit() would destroy s_witness, which is constructed inside the child just
    // before the failure, and its line would show up in the output.
    struct Witness
    {
        ~Witness() { std::fputs("static destructor ran\n", stderr); }
    };
    EXPECT_EXIT(
        {
            static Witness s_witness;
            Assertion::DoFail("s.cpp", 1, nullptr);
        },
        ExitedWithCode(1), AllOf(HasSubstr("ALERT[Error s.cpp:1]"), Not(HasSubstr("destructor"))));
}

TEST_F(AssertionDeathTest, AFailureInsideTheFailurePathStillEndsWithStatusOne)
{
    // No debugger is attached: the nested failure must not trap (which would end the
    // process by a signal).
    Assertion::s_PreAssertionHandler = [](const char*, int, const char*)
    {
        static bool s_bOnce = false;
        // exchange yields false on the first call only, so the handler fails once and can't
        // recurse without end if the nested failure calls it again.
        if (!std::exchange(s_bOnce, true))
            Assertion::DoFail("nested.cpp", 2, "again");
    };
    EXPECT_EXIT(Assertion::DoFail("outer.cpp", 1, "first"), ExitedWithCode(1),
                HasSubstr("ALERT[Error nested.cpp:2\n\nagain]"));
    Assertion::s_PreAssertionHandler = nullptr;
}
