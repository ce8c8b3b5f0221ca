// The failure path of the libraries' internal checks: an alert naming the source position,
// then the end of the process.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace Vel::GP
{

class Assertion
{
public:
    /// Called before the alert with the screened position and text; nothing installs one.
    using PreAssertionHandler = void (*)(const char* pszFile, int iLine, const char* pszText);
    /// Called after the alert; nothing installs one.
    using TerminationHandler = void (*)();

    /// A failed check when `s_bThrowException` is set. Copying it cannot throw.
    class exception : public std::exception
    {
    public:
        /// File and text may be null; they must outlive the exception.
        exception(const char* pszFile, int iLine, const char* pszText) noexcept;
        /// "Assertion in <file>:<line> <text>", or without the text when there is none. Made
        /// when the exception is, and kept in it.
        const char* what() const noexcept override { return m_szWhat; }

        const char* m_pszFile;
        std::int32_t m_iLine;
        const char* m_pszText;

    private:
        char m_szWhat[1024];
    };

    /// Fails an internal check. Thread-safe; never returns: throws `exception` when
    /// `s_bThrowException` is set, else shows the alert (on the main thread; on any other
    /// thread the text goes to standard error), flushes the output and ends the process with
    /// status 1 without running static destructors. Texts that are not 7-bit or have 1,024
    /// characters or more are left out.
    [[noreturn]] static void DoFail(const char* pszFile, int iLine, const char* pszText);

    static void setSilent(bool bSilent) { s_bSilent = bSilent; }

    static bool s_bThrowException;
    /// Written by the start-ups and shut-downs; nothing reads it.
    static bool s_bSilent;
    static PreAssertionHandler s_PreAssertionHandler;
    static TerminationHandler s_TerminationHandler;
};

/// Re-entry counter of the failure path: 1 while no failure is being handled.
extern std::atomic<std::int32_t> s_iAssertReenter;

namespace DETAIL
{
/// Longest alert and `what` text, terminator included.
constexpr std::size_t kAssertionTextSize = 1024;

/// `pszText` itself when it is null, or 7-bit text of fewer than 1,024 characters; null
/// otherwise. Reads at most 1,024 bytes.
const char* screenAssertionText(const char* pszText) noexcept;
/// "Error <file>:<line>\n\n<text>", or "Error <file>:<line>" for a null text, cut to 1,023
/// bytes. A null file counts as empty.
std::string formatAssertionAlert(const char* pszFile, int iLine, const char* pszText);

/// The platform half.
struct AssertionOSImpl
{
    static bool isMainThread() noexcept;
    static bool isDebuggerAttached() noexcept;
    /// Stops in the attached debugger.
    static void breakIntoDebugger() noexcept;
};
} // namespace DETAIL

} // namespace Vel::GP
