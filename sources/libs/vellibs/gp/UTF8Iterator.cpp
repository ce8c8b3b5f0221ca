// The code-point iterator over utf8proc.
#include "gp/UTF8Iterator.h"

#include <utf8proc.h>

#include <iterator>

namespace vel::string
{

namespace
{

constexpr char32_t kFirstCombiningMark = 0x0300;
constexpr char32_t kLastCombiningMark = 0x036F;
constexpr std::size_t kMaxMarks = 3;

/// Decodes one character at `p` without looking past a terminator within its four bytes.
/// Answers its byte count, or 0 when the bytes are not one valid character.
std::size_t decodeAt(const char* p, char32_t& cp)
{
    const auto cLead = static_cast<unsigned char>(*p);
    if (cLead < 0x80)
    {
        cp = cLead;
        return cLead != 0 ? 1 : 0;
    }
    std::size_t uAvailable = 1;
    while (uAvailable < 4 && p[uAvailable] != '\0')
        ++uAvailable;
    utf8proc_int32_t iCodepoint = -1;
    const utf8proc_ssize_t iRead =
        utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(p),
                         static_cast<utf8proc_ssize_t>(uAvailable), &iCodepoint);
    if (iRead <= 0 || iCodepoint < 0)
        return 0;
    cp = static_cast<char32_t>(iCodepoint);
    return static_cast<std::size_t>(iRead);
}

} // namespace

utf8_iterator::utf8_iterator(const char* pszText, std::int32_t iNormalisation)
    : m_pCurrent(pszText)
    , m_eNormalisation(iNormalisation)
{
    ++*this;
}

utf8_iterator& utf8_iterator::operator++()
{
    switch (m_eNormalisation)
    {
    case eComposed:
        import_next_nfc_codepoint();
        break;
    case eDecomposed:
        import_next_nfd_codepoint();
        break;
    default:
        import_next_codepoint();
        break;
    }
    return *this;
}

std::size_t utf8_iterator::decodeBase()
{
    m_uStep = 0;
    m_codepoints[0] = 0;
    m_codepoints[1] = 0;
    if (!m_pCurrent || *m_pCurrent == '\0')
        return 0;
    char32_t cp = 0;
    const std::size_t uBytes = decodeAt(m_pCurrent, cp);
    if (uBytes == 0)
    {
        // Standing still here would keep a loop up to the end from ever getting there.
        m_uStep = 1;
        ++m_pCurrent;
        return 0;
    }
    m_codepoints[0] = cp;
    return uBytes;
}

bool utf8_iterator::import_next_codepoint()
{
    const std::size_t uBytes = decodeBase();
    if (uBytes == 0)
        return false;
    m_uStep = uBytes;
    m_pCurrent += uBytes;
    return true;
}

bool utf8_iterator::import_next_nfd_codepoint()
{
    const std::size_t uBytes = decodeBase();
    if (uBytes == 0)
        return false;
    if (uBytes > 1)
    {
        const std::size_t uCount =
            detail::decomposeCharacter(m_pCurrent, uBytes, m_codepoints, kMaxCodepoints - 1);
        if (uCount == 0)
        {
            // Read as 0 like an invalid byte, and stepped over for the same reason.
            m_codepoints[0] = 0;
            m_codepoints[1] = 0;
            m_uStep = uBytes;
            m_pCurrent += uBytes;
            return false;
        }
        // Clear what a longer earlier decomposition left behind.
        for (std::size_t u = uCount; u < kMaxCodepoints; ++u)
            m_codepoints[u] = 0;
    }
    m_uStep = uBytes;
    m_pCurrent += uBytes;
    return true;
}

bool utf8_iterator::import_next_nfc_codepoint()
{
    std::size_t uStep = decodeBase();
    if (uStep == 0)
        return false;

    std::size_t uStored = 0;
    for (;;)
    {
        char32_t cpMark = 0;
        const std::size_t uMarkBytes = decodeAt(m_pCurrent + uStep, cpMark);
        if (uMarkBytes == 0 || cpMark < kFirstCombiningMark || cpMark > kLastCombiningMark)
            break;
        if (uStored < kMaxMarks)
            m_codepoints[1 + uStored++] = cpMark;
        uStep += uMarkBytes; // marks beyond the room are consumed and dropped
    }
    m_codepoints[1 + uStored] = 0;

    if (uStored > 0)
    {
        utf8proc_int32_t buffer[kMaxCodepoints];
        const std::size_t uCount = 1 + uStored;
        for (std::size_t u = 0; u < uCount; ++u)
            buffer[u] = static_cast<utf8proc_int32_t>(m_codepoints[u]);
        const utf8proc_ssize_t iCount = utf8proc_normalize_utf32(
            buffer, static_cast<utf8proc_ssize_t>(uCount),
            static_cast<utf8proc_option_t>(UTF8PROC_COMPOSE | UTF8PROC_STABLE));
        // Keep every code point the composition answers: a mark without a precomposed form
        // with its base stays after it.
        if (iCount > 0 && static_cast<std::size_t>(iCount) <= uCount)
        {
            const auto uComposed = static_cast<std::size_t>(iCount);
            for (std::size_t u = 0; u < uComposed; ++u)
                m_codepoints[u] = static_cast<char32_t>(buffer[u]);
            for (std::size_t u = uComposed; u < kMaxCodepoints; ++u)
                m_codepoints[u] = 0;
        }
    }
    m_uStep = uStep;
    m_pCurrent += uStep;
    return true;
}

namespace detail
{

std::size_t decomposeCharacter(const char* pBytes, std::size_t uBytes, char32_t* pOut,
                               std::size_t uRoom)
{
    utf8proc_int32_t decomposed[utf8_iterator::kMaxCodepoints];
    const std::size_t uLocalRoom = uRoom < std::size(decomposed) ? uRoom : std::size(decomposed);
    const utf8proc_ssize_t iCount = utf8proc_decompose(
        reinterpret_cast<const utf8proc_uint8_t*>(pBytes), static_cast<utf8proc_ssize_t>(uBytes),
        decomposed, static_cast<utf8proc_ssize_t>(uLocalRoom),
        static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_STABLE));
    // A count above the room is the room utf8proc would have needed: nothing usable was
    // written.
    if (iCount <= 0 || static_cast<std::size_t>(iCount) > uLocalRoom)
        return 0;
    const auto uCount = static_cast<std::size_t>(iCount);
    for (std::size_t u = 0; u < uCount; ++u)
        pOut[u] = static_cast<char32_t>(decomposed[u]);
    return uCount;
}

} // namespace detail

} // namespace vel::string
