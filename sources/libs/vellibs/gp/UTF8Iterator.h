// A code-point iterator over zero-terminated UTF-8 text, optionally normalising each
// character to its composed (NFC) or decomposed (NFD) form. It decodes in place and never
// allocates.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel::string
{

/// Reads one character per step. The current character is `codepoints()[0]`; further entries
/// (the marks NFC could not compose, or the rest of an NFD decomposition) follow, ended by a
/// zero. The text must stay alive and be zero-terminated; the iterator never reads past the
/// terminator. At the end of the text the current code point is 0 and nothing is consumed. A
/// byte that starts no valid character (a stray continuation byte, a sequence broken or cut
/// by the terminator, an overlong form, a surrogate) is read as 0 too, but stepped over, one
/// byte at a time, so that a loop up to the end iterator gets there; a character NFD cannot
/// decompose is read as 0 and stepped over whole.
class utf8_iterator
{
public:
    enum eNormalisation : std::int32_t
    {
        eNone = 0,
        eComposed = 1,   ///< NFC
        eDecomposed = 2, ///< NFD
    };

    /// Base character, three marks and the terminating zero.
    static constexpr std::size_t kMaxCodepoints = 5;

    /// The empty iterator.
    utf8_iterator() = default;
    /// Reads the first character of `pszText` (null gives the empty iterator).
    explicit utf8_iterator(const char* pszText, std::int32_t iNormalisation = eNone);

    char32_t operator*() const noexcept { return m_codepoints[0]; }
    const char32_t* codepoints() const noexcept { return m_codepoints; }
    /// Bytes the current character took; 0 when nothing was read.
    std::size_t step() const noexcept { return m_uStep; }
    /// Start of the current character (null for the empty iterator).
    const char* position() const noexcept { return m_pCurrent ? m_pCurrent - m_uStep : nullptr; }
    /// Next byte to read.
    const char* current() const noexcept { return m_pCurrent; }
    std::int32_t normalisation() const noexcept { return m_eNormalisation; }

    /// Reads the next character with the import of the iterator's normalisation.
    utf8_iterator& operator++();

    /// Each answers whether a character was read (false at the end and on what is stepped
    /// over as 0).
    bool import_next_codepoint();
    bool import_next_nfc_codepoint();
    bool import_next_nfd_codepoint();

    friend bool operator==(const utf8_iterator& a, const utf8_iterator& b) noexcept
    {
        return a.position() == b.position();
    }

private:
    /// Decodes the base character at `m_pCurrent` into the first entry and answers its bytes;
    /// 0 at the end, and after stepping over a byte that starts no valid character.
    std::size_t decodeBase();

    char32_t m_codepoints[kMaxCodepoints] = {};
    const char* m_pCurrent = nullptr;
    std::size_t m_uStep = 0;
    std::int32_t m_eNormalisation = eNone;
};

namespace detail
{
/// Canonical decomposition of the `uBytes` bytes of one character into at most `uRoom` code
/// points at `pOut`. Answers how many were written, or 0 when utf8proc fails or needs more room
/// (the room is left with nothing usable then).
std::size_t decomposeCharacter(const char* pBytes, std::size_t uBytes, char32_t* pOut,
                               std::size_t uRoom);
} // namespace detail

} // namespace vel::string
