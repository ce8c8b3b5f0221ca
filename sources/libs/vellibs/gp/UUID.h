// Random identifiers (RFC 4122 version 4).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Vel::GP
{

/// 16 bytes in RFC 4122 byte order; all zeros until `generateRandom`.
class UUID
{
public:
    UUID() = default;

    /// Replaces the bytes with the system's random source, marked version 4, variant RFC 4122.
    void generateRandom();
    /// 36 lower-case characters, 8-4-4-4-12 hexadecimal digits with hyphens.
    std::string toString() const;

    const std::array<std::uint8_t, 16>& bytes() const noexcept { return m_bytes; }

    friend bool operator==(const UUID& a, const UUID& b) noexcept = default;

private:
    std::array<std::uint8_t, 16> m_bytes{};
};

} // namespace Vel::GP
