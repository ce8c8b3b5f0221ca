// Non-owning view of text: the usual text parameter of the libraries.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Vel::GP
{

/// A pointer to the first character and a length in characters. No terminator is
/// required; the viewed characters must outlive the view.
template <typename CharT>
class CharSequence
{
public:
    using value_type = CharT;
    using size_type = std::size_t;

    constexpr CharSequence() noexcept = default;
    constexpr CharSequence(const CharT* pData, size_type uLength) noexcept
        : m_pData(pData)
        , m_uLength(uLength)
    {
    }
    constexpr CharSequence(std::basic_string_view<CharT> view) noexcept
        : m_pData(view.data())
        , m_uLength(view.size())
    {
    }
    CharSequence(const std::basic_string<CharT>& str) noexcept
        : m_pData(str.data())
        , m_uLength(str.size())
    {
    }
    /// From a zero-terminated text; null gives the empty view.
    constexpr CharSequence(const CharT* pszText) noexcept
        : m_pData(pszText)
        , m_uLength(pszText ? std::char_traits<CharT>::length(pszText) : 0)
    {
    }

    constexpr const CharT* data() const noexcept { return m_pData; }
    constexpr size_type size() const noexcept { return m_uLength; }
    constexpr size_type length() const noexcept { return m_uLength; }
    constexpr bool empty() const noexcept { return m_uLength == 0; }
    constexpr const CharT* begin() const noexcept { return m_pData; }
    constexpr const CharT* end() const noexcept { return m_pData + m_uLength; }
    constexpr CharT operator[](size_type uIndex) const noexcept { return m_pData[uIndex]; }

    constexpr std::basic_string_view<CharT> view() const noexcept
    {
        return m_pData ? std::basic_string_view<CharT>(m_pData, m_uLength)
                       : std::basic_string_view<CharT>();
    }
    std::basic_string<CharT> str() const { return std::basic_string<CharT>(view()); }

    friend constexpr bool operator==(const CharSequence& a, const CharSequence& b) noexcept
    {
        return a.view() == b.view();
    }

private:
    const CharT* m_pData = nullptr;
    size_type m_uLength = 0;
};

extern template class CharSequence<char>;
extern template class CharSequence<char16_t>;

} // namespace Vel::GP
