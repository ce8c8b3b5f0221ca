// UTF conversions over boost.locale's decoder and encoder.
#include "gp/UTFConversion.h"

#include <boost/locale/utf.hpp>

namespace Vel::GP
{

namespace details
{

namespace
{

/// Most output units one input unit can give: a UTF-8 byte gives at most one unit of any
/// form; a UTF-16 unit gives at most three UTF-8 bytes (a surrogate pair gives four).
template <typename OutT, typename InT>
constexpr std::size_t kMaxUnitsPerInput = sizeof(InT) == 1 ? 1
                                          : sizeof(InT) == 2 && sizeof(OutT) == 1
                                              ? 3
                                              : boost::locale::utf::utf_traits<OutT>::max_width;

} // namespace

template <typename OutT, typename InT, bool bFilter>
std::basic_string<OutT> utf_to_utf<OutT, InT, bFilter>::apply(const InT* pIn, std::size_t uCount)
{
    namespace utf = boost::locale::utf;
    std::basic_string<OutT> strOut;
    if (!pIn || uCount == 0)
        return strOut;
    // Sized once to the bound, written through a pointer, cut to what was written.
    strOut.resize(uCount * kMaxUnitsPerInput<OutT, InT>);
    OutT* const pFirst = strOut.data();
    OutT* pOut = pFirst;
    const InT* pCur = pIn;
    const InT* const pEnd = pIn + uCount;
    while (pCur != pEnd)
    {
        if constexpr (sizeof(InT) == 1)
        {
            // ASCII needs no decoding.
            if (static_cast<unsigned char>(*pCur) < 0x80)
            {
                *pOut++ = static_cast<OutT>(*pCur++);
                continue;
            }
        }
        // The decoder consumes the bytes of a broken sequence up to and including the byte
        // that broke it, so bad input vanishes without taking the following characters.
        const utf::code_point cp = utf::utf_traits<InT>::decode(pCur, pEnd);
        if (cp == utf::illegal || cp == utf::incomplete)
            continue;
        pOut = utf::utf_traits<OutT>::encode(cp, pOut);
    }
    strOut.resize(static_cast<std::size_t>(pOut - pFirst));
    return strOut;
}

template struct utf_to_utf<char16_t, char, true>;
template struct utf_to_utf<char, char, true>;
template struct utf_to_utf<char, char16_t, true>;
template struct utf_to_utf<char32_t, char, true>;

} // namespace details

template <>
CharSequenceRef<unsigned short> utf_to_utf_chseqref<unsigned short, char>(const std::string& strIn)
{
    const std::u16string strUnits = details::utf_to_utf<char16_t, char, true>::apply(strIn);
    return CharSequenceRef<unsigned short>(
        std::vector<unsigned short>(strUnits.begin(), strUnits.end()));
}

} // namespace Vel::GP
