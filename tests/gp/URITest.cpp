/*
 * Checks percent-decoding of URIs and the warning for malformed ones. One bad escape makes the
 * whole result empty, so the return value alone cannot tell failure from empty input.
 */
#include "gp/URI.h"

#include "gp/DebugTrace.h"

#include <gtest/gtest.h>

#include <cstdlib>

using Vel::GP::util::decodeURI;

TEST(URI, DecodesPercentEscapesAndPlus)
{
    struct Case
    {
        std::string strIn;
        std::string strOut;
    };
    const Case cases[] = {
        {"a%20b+c", "a b c"},
        {"file:///tmp/%C3%A4%2f%2F", "file:///tmp/\xC3\xA4//"},
        {"%00x", std::string("\0x", 2)},
        {"", ""},
        {"x%", ""},
        {"x%4", ""},
        {"x%4g", ""},
        {"x%g4", ""},
        {"%%41", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeURI(c.strIn), c.strOut) << c.strIn;
}

TEST(URI, MalformedEscapeIsTracedOnlyWhenEnabled)
{
    char* pBuffer = nullptr;
    std::size_t uSize = 0;
    Vel::GP::s_fErr = ::open_memstream(&pBuffer, &uSize);
    ASSERT_NE(Vel::GP::s_fErr, nullptr);

    // Tracing is still off, so this failure must leave nothing in the stream; the exact match
    // below would show it.
    EXPECT_EQ(decodeURI("x%4"), "");
    Vel::GP::DebugTrace::s_theMode = Vel::GP::DebugTrace::eModeEnabled;
    Vel::GP::s_setDebugTraceGroups = {"decodeURI"};
    EXPECT_EQ(decodeURI("y%"), "");

    // open_memstream brings pBuffer and uSize up to date only on a flush or close, so this must
    // precede reading them.
    Vel::GP::fcloseall();
    EXPECT_EQ(std::string(pBuffer, uSize), "decodeURI: Warning: could not decode URI y%\n");
    std::free(pBuffer);
    Vel::GP::DebugTrace::s_theMode = Vel::GP::DebugTrace::eModeNone;
    Vel::GP::DebugTrace::clearGroupFilter();
}
