// UTF-8 and UTF-16 conversions at the platform boundary. Malformed input is dropped, never
// replaced: a broken sequence vanishes together with the bytes the decoder read for it.
#pragma once

#include "gp/CharSequence.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace Vel::GP
{

namespace details
{

/// Decodes `InT` text one code point at a time and encodes it as `OutT`. Overlong forms,
/// surrogate code points and values above U+10FFFF are malformed. `bFilter` must be true:
/// invalid input is skipped.
template <typename OutT, typename InT, bool bFilter>
struct utf_to_utf
{
    static_assert(bFilter, "only the filtering conversion exists");
    static std::basic_string<OutT> apply(const std::basic_string<InT>& strIn)
    {
        return apply(strIn.data(), strIn.size());
    }
    static std::basic_string<OutT> apply(const InT* pIn, std::size_t uCount);
};

extern template struct utf_to_utf<char16_t, char, true>;
extern template struct utf_to_utf<char, char, true>;
extern template struct utf_to_utf<char, char16_t, true>;
extern template struct utf_to_utf<char32_t, char, true>;

} // namespace details

/// A converted text that owns its units.
template <typename UnitT>
class CharSequenceRef
{
public:
    CharSequenceRef() = default;
    explicit CharSequenceRef(std::vector<UnitT> collUnits)
        : m_bOwned(true)
        , m_bConverted(true)
        , m_collUnits(std::move(collUnits))
    {
    }

    bool isOwned() const noexcept { return m_bOwned; }
    bool isConverted() const noexcept { return m_bConverted; }
    const UnitT* data() const noexcept { return m_collUnits.data(); }
    std::size_t size() const noexcept { return m_collUnits.size(); }
    CharSequence<UnitT> sequence() const noexcept { return {data(), size()}; }

private:
    bool m_bOwned = false;
    bool m_bConverted = false;
    std::vector<UnitT> m_collUnits;
};

/// UTF-8 to an owning holder of 16-bit units (invalid sequences dropped).
template <typename UnitT, typename InT>
CharSequenceRef<UnitT> utf_to_utf_chseqref(const std::basic_string<InT>& strIn);

template <>
CharSequenceRef<unsigned short> utf_to_utf_chseqref<unsigned short, char>(const std::string& strIn);

} // namespace Vel::GP
