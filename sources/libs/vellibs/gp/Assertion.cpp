// The internal-check failure path.
#include "gp/Assertion.h"

#include "gp/DebugTrace.h"
#include "gp/Message.h"

#include <cstdio>
#include <iostream>

#include <unistd.h>

namespace Vel::GP
{

// Turns a failed internal check into an exception, or into an alert followed by the end of the
// process. DoFail screens both texts first, and only the screened pointers reach the exception,
// the handler and the formatter. The flags and handlers are plain variables without a lock; only
// the re-entry counter is atomic.
bool Assertion::s_bThrowException = false;
bool Assertion::s_bSilent = true;
Assertion::PreAssertionHandler Assertion::s_PreAssertionHandler = nullptr;
Assertion::TerminationHandler Assertion::s_TerminationHandler = nullptr;
std::atomic<std::int32_t> s_iAssertReenter{1};

namespace DETAIL
{

const char* screenAssertionText(const char* pszText) noexcept
{
    if (!pszText)
        return nullptr;
    for (std::size_t u = 0; u < kAssertionTextSize; ++u)
    {
        const unsigned char c = static_cast<unsigned char>(pszText[u]);
        if (c == 0)
            return pszText;
        // One byte with the top bit set rejects the whole text, so a path with an accented UTF-8
        // letter is dropped too.
        if (c & 0x80)
            return nullptr;
    }
    // No terminator within the limit: the text is dropped whole, not cut.
    return nullptr;
}

std::string formatAssertionAlert(const char* pszFile, int iLine, const char* pszText)
{
    char szBuffer[kAssertionTextSize];
    if (pszText)
        std::snprintf(szBuffer, sizeof szBuffer, "Error %s:%d\n\n%s", pszFile ? pszFile : "", iLine,
                      pszText);
    else
        std::snprintf(szBuffer, sizeof szBuffer, "Error %s:%d", pszFile ? pszFile : "", iLine);
    return szBuffer;
}

} // namespace DETAIL

Assertion::exception::exception(const char* pszFile, int iLine, const char* pszText) noexcept
    : m_pszFile(pszFile)
    , m_iLine(iLine)
    , m_pszText(pszText)
{
    if (pszText)
        std::snprintf(m_szWhat, sizeof m_szWhat, "Assertion in %s:%d %s", pszFile ? pszFile : "",
                      iLine, pszText);
    else
        std::snprintf(m_szWhat, sizeof m_szWhat, "Assertion in %s:%d", pszFile ? pszFile : "",
                      iLine);
}

void Assertion::DoFail(const char* pszFile, int iLine, const char* pszText)
{
    // The texts may come from anywhere: an unsafe one is left out rather than shown.
    pszFile = DETAIL::screenAssertionText(pszFile);
    pszText = DETAIL::screenAssertionText(pszText);

    // Thrown before the counter is touched, so a caught exception leaves the re-entry count as it
    // was.
    if (s_bThrowException)
        throw exception(pszFile, iLine, pszText);

    // fetch_sub answers the value before the subtraction: the first failure sees 1 and leaves 0,
    // while one arriving meanwhile sees 0, enters the branch and puts the count back.
    if (s_iAssertReenter.fetch_sub(1) <= 0)
    {
        // A failure while a failure is being reported.
        s_iAssertReenter.fetch_add(1);
        if (DETAIL::AssertionOSImpl::isDebuggerAttached())
            DETAIL::AssertionOSImpl::breakIntoDebugger();
    }

    if (s_PreAssertionHandler)
        s_PreAssertionHandler(pszFile, iLine, pszText);

    const std::string strAlert = DETAIL::formatAssertionAlert(pszFile, iLine, pszText);
    if (DETAIL::AssertionOSImpl::isMainThread())
        Message::show(strAlert, Message::eOK, Message::eButtonNone, Message::eIconNone, nullptr);
    else
        std::fprintf(stderr, "%s\n", strAlert.c_str());

    if (s_TerminationHandler)
        s_TerminationHandler();

    Vel::GP::fcloseall();
    // _exit runs no stream clean-up, so buffered output has to be pushed out by hand first.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // Other threads may still run: static destructors must not pull objects away from
    // under them.
    ::_exit(1);
}

} // namespace Vel::GP
