// Text helpers: conversions to UTF-8, case-insensitive search and printf-style formatting.
#include "gp/StringUtil.h"

#include <boost/locale/encoding_utf.hpp>
#include <utf8proc.h>

#include <cstdio>
#include <vector>

namespace Vel::GP
{

namespace StringUtil
{

// Turns 8-, 16- and 32-bit text into UTF-8, searches one text in another regardless of case, and
// builds strings from printf formats. The char and char16_t conversions go through the library's
// own utf_to_utf helper, the char32_t one through Boost.Locale. The search decodes both texts
// character by character with decodeUpper, which relies on toUpperCodePoint, so no upper-cased
// copy of either text is made. formatPrintf is a variadic front for vformatPrintf. No state is
// kept between calls.
template <>
std::string fromUTF<char16_t>(const char16_t* pText, std::size_t uCount)
{
    return details::utf_to_utf<char, char16_t, true>::apply(pText, uCount);
}

template <>
std::string fromUTF<char32_t>(const char32_t* pText, std::size_t uCount)
{
    // A null pointer or a zero count ends here, before any pointer arithmetic.
    if (!pText || uCount == 0)
        return {};
    return boost::locale::conv::utf_to_utf<char>(pText, pText + uCount, boost::locale::conv::skip);
}

template <>
std::string fromUTF_filter<char>(const std::string& strText)
{
    return details::utf_to_utf<char, char, true>::apply(strText);
}

template <>
std::string fromUTF_filter<char16_t>(const std::u16string& strText)
{
    return details::utf_to_utf<char, char16_t, true>::apply(strText);
}

namespace
{

/// Code points above Unicode stand for bytes that do not start a valid sequence: such a byte
/// is one character, equal only to the same byte.
constexpr char32_t kInvalidByteBase = 0x110000;

/// Decodes the character at byte `uPos` and answers its upper-cased code point
/// and byte count.
char32_t decodeUpper(const std::string& strText, std::size_t uPos, std::size_t& uBytes)
{
    utf8proc_int32_t cp = -1;
    const auto* pBytes = reinterpret_cast<const utf8proc_uint8_t*>(strText.data()) + uPos;
    const utf8proc_ssize_t iRead =
        utf8proc_iterate(pBytes, static_cast<utf8proc_ssize_t>(strText.size() - uPos), &cp);
    // An undecodable byte consumes exactly one byte, so the caller's loop still advances. Byte
    // 0x80 becomes 0x110080, which no decoded character can equal.
    if (iRead <= 0 || cp < 0)
    {
        uBytes = 1;
        return kInvalidByteBase + pBytes[0];
    }
    uBytes = static_cast<std::size_t>(iRead);
    return DETAIL::toUpperCodePoint(static_cast<char32_t>(cp));
}

} // namespace

std::size_t findPosOfSubStringNoCase(const std::string& strText, const std::string& strPattern,
                                     std::size_t uStart)
{
    const std::size_t uLength = strText.size();
    if (uStart >= uLength)
        return std::string::npos;
    if (strPattern.empty())
        return uStart;

    // The start moves by whole characters. With text "xÄb" and pattern "äB", the mismatch at "x"
    // moves the start to byte 1, where both characters match and 1 is returned.
    for (std::size_t uPos = uStart; uPos < uLength;)
    {
        std::size_t uText = uPos;
        std::size_t uPattern = 0;
        std::size_t uFirstBytes = 0;
        bool bMismatch = false;
        while (uPattern < strPattern.size())
        {
            if (uText >= uLength)
                return std::string::npos; // the text ends first: no later position can match
            std::size_t uTextBytes = 0;
            std::size_t uPatternBytes = 0;
            const char32_t cpText = decodeUpper(strText, uText, uTextBytes);
            const char32_t cpPattern = decodeUpper(strPattern, uPattern, uPatternBytes);
            if (uFirstBytes == 0)
                uFirstBytes = uTextBytes;
            if (cpText != cpPattern)
            {
                bMismatch = true;
                break;
            }
            // The two offsets advance separately because letters with the same upper case can
            // differ in length: "ı" takes two bytes and "i" one, yet both become "I".
            uText += uTextBytes;
            uPattern += uPatternBytes;
        }
        if (!bMismatch)
            return uPos;
        uPos += uFirstBytes;
    }
    return std::string::npos;
}

std::string vformatPrintf(const char* pszFormat, va_list args)
{
    if (!pszFormat)
        return {};
    // The first pass works on a copy, since vsnprintf uses up its argument list and a long result
    // needs the original for the second pass.
    va_list argsCopy;
    va_copy(argsCopy, args);
    char szBuffer[256];
    const int iLength = std::vsnprintf(szBuffer, sizeof szBuffer, pszFormat, argsCopy);
    va_end(argsCopy);
    if (iLength < 0)
        return {};
    // A result of up to 255 bytes fits beside the terminator; at 256 the buffer holds a truncated
    // text and the second pass runs.
    if (static_cast<std::size_t>(iLength) < sizeof szBuffer)
        return std::string(szBuffer, static_cast<std::size_t>(iLength));

    std::string strResult(static_cast<std::size_t>(iLength), '\0');
    // The size passed includes the terminator, which lands on the string's own closing zero.
    std::vsnprintf(strResult.data(), strResult.size() + 1, pszFormat, args);
    return strResult;
}

std::string formatPrintf(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    std::string strResult = vformatPrintf(pszFormat, args);
    va_end(args);
    return strResult;
}

} // namespace StringUtil

namespace DETAIL
{

char32_t toUpperCodePoint(char32_t cp)
{
    if (cp > 0x10FFFF)
        return cp;
    return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(cp)));
}

} // namespace DETAIL

} // namespace Vel::GP
