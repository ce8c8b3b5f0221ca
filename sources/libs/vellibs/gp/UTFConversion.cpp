// UTF conversions over boost.locale's decoder and encoder.
#include "gp/UTFConversion.h"

#include <boost/locale/utf.hpp>

namespace Vel::GP
{

namespace details
{

template <typename OutT, typename InT, bool bFilter>
std::basic_string<OutT> utf_to_utf<OutT, InT, bFilter>::apply(const InT* pIn, std::size_t uCount)
{
    namespace utf = boost::locale::utf;
    std::basic_string<OutT> strOut;
    if (uCount == 0)
        return strOut;
    strOut.reserve(uCount);
    auto outIt = std::back_inserter(strOut);
    const InT* pCur = pIn;
    const InT* const pEnd = pIn + uCount;
    while (pCur != pEnd)
    {
        // The decoder consumes the bytes of a broken sequence up to and including the byte
        // that broke it, so bad input vanishes without taking the following characters.
        const utf::code_point cp = utf::utf_traits<InT>::decode(pCur, pEnd);
        if (cp == utf::illegal || cp == utf::incomplete)
            continue;
        outIt = utf::utf_traits<OutT>::encode(cp, outIt);
    }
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
