// Positional formatting of user-visible texts ("%1%", and printf directives such as "%d")
// over boost.format.
#pragma once

#include <boost/format.hpp>

#include <string>

namespace Vel::GP
{

namespace DETAIL
{

/// Feeds arguments one after the other into a ready format object and answers its text.
/// boost.format throws `boost::io::format_error` when the directives and the arguments do
/// not match.
template <typename CharT>
struct FormatApply
{
    template <typename... Args>
    static std::basic_string<CharT> apply(boost::basic_format<CharT> format, const Args&... args)
    {
        (format % ... % args);
        return format.str();
    }
};

/// One argument formatted into `pszFormat`.
template <typename CharT, typename T>
std::basic_string<CharT> BasicFormat(const CharT* pszFormat, const T& arg)
{
    boost::basic_format<CharT> format(pszFormat);
    format % arg;
    return format.str();
}

} // namespace DETAIL

/// `pszFormat` with `args` in place of its directives: `formatText("%1% %2%", name, version)`,
/// `formatText("%d.%d.%d", 0, 2, 7)`.
template <typename... Args>
std::string formatText(const char* pszFormat, const Args&... args)
{
    return DETAIL::FormatApply<char>::apply(boost::format(pszFormat), args...);
}

} // namespace Vel::GP
