// Four-character type and signature codes (file types, the application signature).
#pragma once

#include <cstdint>
#include <string>

namespace Vel::GP
{

/// A four-character code in a 32-bit value, first character in the most significant byte:
/// "Q7R3" is 0x51375233.
class FileTypeMacMagic
{
public:
    constexpr FileTypeMacMagic() noexcept = default;
    constexpr explicit FileTypeMacMagic(std::uint32_t uValue) noexcept
        : m_uValue(uValue)
    {
    }
    /// From exactly four characters and the literal's terminator.
    constexpr FileTypeMacMagic(const char (&szCode)[5]) noexcept
        : m_uValue(static_cast<std::uint32_t>(static_cast<unsigned char>(szCode[0])) << 24 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(szCode[1])) << 16 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(szCode[2])) << 8 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(szCode[3])))
    {
    }

    constexpr std::uint32_t value() const noexcept { return m_uValue; }
    /// The four characters, most significant byte first.
    std::string toString() const
    {
        return {static_cast<char>(m_uValue >> 24), static_cast<char>(m_uValue >> 16),
                static_cast<char>(m_uValue >> 8), static_cast<char>(m_uValue)};
    }

    friend constexpr bool operator==(FileTypeMacMagic a, FileTypeMacMagic b) noexcept = default;

private:
    std::uint32_t m_uValue = 0;
};

} // namespace Vel::GP
