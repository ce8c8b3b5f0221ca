// Text helpers: conversions to UTF-8, case-insensitive search and printf-style formatting.
#pragma once

#include "gp/UTFConversion.h"

#include <cstdarg>
#include <cstddef>
#include <string>

namespace Vel::GP
{

namespace StringUtil
{

/// `uCount` units of `CharT` text to UTF-8; invalid units are skipped.
template <typename CharT>
std::string fromUTF(const CharT* pText, std::size_t uCount);

template <>
std::string fromUTF<char16_t>(const char16_t* pText, std::size_t uCount);
template <>
std::string fromUTF<char32_t>(const char32_t* pText, std::size_t uCount);

/// Valid UTF-8 from `CharT` text: invalid sequences are dropped. Every text handed to the
/// GUI toolkit passes through here first.
template <typename CharT>
std::string fromUTF_filter(const std::basic_string<CharT>& strText);

template <>
std::string fromUTF_filter<char>(const std::string& strText);
template <>
std::string fromUTF_filter<char16_t>(const std::u16string& strText);

/// UTF-8 to UTF-16; invalid sequences are dropped.
inline std::u16string toUTF16(const std::string& strText)
{
    return details::utf_to_utf<char16_t, char, true>::apply(strText);
}

/// Byte offset of the first case-insensitive occurrence of `strPattern` at or after byte
/// `uStart` of `strText`, or `std::string::npos`. Case is compared on upper-cased code
/// points; an invalid byte is a character of its own that only the same byte matches. A start
/// at or beyond the end answers npos; an empty pattern matches at `uStart`.
std::size_t findPosOfSubStringNoCase(const std::string& strText, const std::string& strPattern,
                                     std::size_t uStart = 0);

/// printf-style formatting into a standard string (C printf rules).
std::string formatPrintf(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
std::string vformatPrintf(const char* pszFormat, va_list args)
    __attribute__((format(printf, 1, 0)));

} // namespace StringUtil

namespace DETAIL
{
/// Simple upper-case mapping of one code point (Unicode data, independent of the locale).
char32_t toUpperCodePoint(char32_t cp);
} // namespace DETAIL

} // namespace Vel::GP
