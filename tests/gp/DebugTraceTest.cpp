/*
 * Pins which trace groups are printed and what a printed line looks like. The fixture points
 * s_fErr at a memory stream, and output() returns what has been written so far. Mode, group filter
 * and s_fErr are shared by the whole process, so TearDown resets the first two and closes the
 * stream.
 */
#include "gp/DebugTrace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using Vel::GP::CharSequence;
using Vel::GP::DebugTrace;

namespace
{

/// Sends the trace into a memory stream and restores the default filter afterwards.
class DebugTraceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pFile = ::open_memstream(&m_pBuffer, &m_uSize);
        ASSERT_NE(m_pFile, nullptr);
        Vel::GP::s_fErr = m_pFile;
    }
    void TearDown() override
    {
        // The stream has to be closed before its buffer is freed, since closing still flushes into
        // it. With open_memstream the caller owns the buffer.
        Vel::GP::fcloseall();
        std::free(m_pBuffer);
        DebugTrace::s_theMode = DebugTrace::eModeNone;
        DebugTrace::clearGroupFilter();
    }
    std::string output() const
    {
        // m_pBuffer and m_uSize are only brought up to date by a flush or a close.
        std::fflush(m_pFile);
        return std::string(m_pBuffer, m_uSize);
    }

    std::FILE* m_pFile = nullptr;
    char* m_pBuffer = nullptr;
    std::size_t m_uSize = 0;
};

} // namespace

TEST_F(DebugTraceTest, DefaultModePrintsOnlyUnnamedAndPlusGroups)
{
    DebugTrace::printLine("decodeURI", "hidden");
    DebugTrace::printLine(nullptr, "null group");
    DebugTrace::printLine("", "empty group");
    DebugTrace::printLine("+x", "plus group");
    DebugTrace::printLine("-x", "minus group");
    // The sign is not printed as part of the group name, and an unnamed group gets no "name: "
    // prefix.
    EXPECT_EQ(output(), "null group\nempty group\nx: plus group\n");
}

TEST_F(DebugTraceTest, ModesMatchWholeDottedPrefixes)
{
    Vel::GP::s_setDebugTraceGroups = {"", "a.b", "usb"};
    struct Case
    {
        std::int32_t iMode;
        const char* pszGroup;
        bool bEnabled;
    };
    // Mode 1 enables listed groups and their dotted children, so "a.b" covers "a.b.c" but not
    // "a.bc"; "+" groups pass unlisted. Mode 2 enables all but "-" groups, which still have to be
    // listed. The empty entry in the set matches nothing, as "-" shows.
    const Case cases[] = {
        {1, "a.b", true},    {1, "a.b.c", true},  {1, "a.bc", false},   {1, "a", false},
        {1, "-a.b", true},   {1, "-a.bc", false}, {1, "usb.dfu", true}, {1, "x", false},
        {1, "+x", true},     {2, "x", true},      {2, "a.bc", true},    {2, "-a.b.c", true},
        {2, "-a.bc", false}, {2, "-", false},     {0, "a.b", false},    {7, "a.b", false},
    };
    for (const Case& c : cases)
    {
        DebugTrace::s_theMode = c.iMode;
        EXPECT_EQ(DebugTrace::isGroupEnabled(c.pszGroup), c.bEnabled)
            << "mode " << c.iMode << " group " << c.pszGroup;
    }

    DebugTrace::s_theMode = DebugTrace::eModeEnabled;
    DebugTrace::clearGroupFilter();
    EXPECT_FALSE(DebugTrace::isGroupEnabled("a.b"));
    EXPECT_EQ(DebugTrace::s_theMode, DebugTrace::eModeEnabled);
}

TEST_F(DebugTraceTest, PrintLineWritesExactlyTheView)
{
    DebugTrace::s_theMode = DebugTrace::eModeEnabled;
    Vel::GP::s_setDebugTraceGroups = {"usb"};
    // No terminator after the viewed characters: a reader past the view would run into 'X'.
    const char text[] = {'a', 'b', 'c', 'X', 'X', 'X'};
    DebugTrace::printLine("-usb.dfu", CharSequence<char>(text, 3));
    // "+" leaves an empty name and the view is empty, so just the newline is written.
    DebugTrace::printLine("+", CharSequence<char>(text, 0));
    EXPECT_EQ(output(), "usb.dfu: abc\n\n");
}

TEST_F(DebugTraceTest, FcloseallClosesTheTraceFile)
{
    Vel::GP::fcloseall();
    EXPECT_EQ(Vel::GP::s_fErr, nullptr);
    Vel::GP::fcloseall(); // nothing left to close
    EXPECT_EQ(Vel::GP::s_fErr, nullptr);
    // The stream is already closed, so the stale pointer is dropped; TearDown still frees the
    // buffer.
    m_pFile = nullptr;
}
