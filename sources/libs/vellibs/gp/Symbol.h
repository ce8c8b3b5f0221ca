// Interned text: each distinct text is stored once per process and a symbol is one pointer
// to its entry, so copying, comparing and hashing a symbol are pointer operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vel
{

/// CityHash64, version 1.1: the hash of every interned text.
std::uint64_t city_hash64(const char* pData, std::size_t uLength) noexcept;

/// An interned text. Entries live in a process-wide table and are never freed, so a symbol
/// stays valid for the whole run, also in static destructors. Any thread may make symbols;
/// reading one needs no lock.
class symbol
{
public:
    /// Selects the constructor that interns the caller's text without copying it.
    struct string_in_persistent_memory_t
    {
        explicit constexpr string_in_persistent_memory_t() = default;
    };
    static constexpr string_in_persistent_memory_t string_in_persistent_memory{};

    /// One table entry; defined in the symbol unit.
    struct symbol_data;

    /// The empty symbol; every default-constructed symbol shares one entry.
    symbol();
    /// Interns a copy of the text.
    symbol(const char* pText, std::size_t uLength);
    explicit symbol(const std::string& strText);
    /// Interns the text without copying: it must live for the whole run (string literals).
    /// When the text is already interned the existing entry is used.
    symbol(const char* pText, std::size_t uLength, string_in_persistent_memory_t);

    friend bool operator==(const symbol& a, const symbol& b) noexcept
    {
        return a.m_pData == b.m_pData;
    }
    /// Compares the text with a zero-terminated C text.
    bool operator==(const char* pszText) const noexcept;

    std::string_view std_string_view() const noexcept;
    /// The stored CityHash64 of the text.
    std::uint64_t hash() const noexcept;

private:
    const symbol_data* m_pData;
};

} // namespace vel

template <>
struct std::hash<vel::symbol>
{
    std::size_t operator()(const vel::symbol& s) const noexcept
    {
        return static_cast<std::size_t>(s.hash());
    }
};
