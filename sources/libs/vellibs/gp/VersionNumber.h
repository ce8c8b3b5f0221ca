// Version numbers: four unsigned components, and the system-information record built on them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vel::commons
{

struct VersionNumber
{
    std::uint32_t m_uMajor = 0;
    std::uint32_t m_uMinor = 0;
    std::uint32_t m_uMicro = 0;
    std::uint32_t m_uBuild = 0;
};

/// True when every component is 0.
bool isNull(const VersionNumber& version);

} // namespace vel::commons

namespace Vel::GP
{

/// A version with the texts it was read from: the four components, each component's text
/// and the display text.
struct VersionNumber : vel::commons::VersionNumber
{
    std::vector<std::string> m_collComponentTexts;
    std::string m_strDisplay;

    /// Back to 0.0.0.0 without texts.
    void clear() { *this = VersionNumber(); }
};

} // namespace Vel::GP
