// Whether the process runs elevated, recorded once at library start.
#pragma once

#include <cstdint>

namespace Vel::GP
{

class Authentication
{
public:
    /// Records `s_bProcessElevated`; always answers true.
    static bool init();
    static void deInit() {}

    /// True when both the effective and the real user id are 0. Nothing reads it.
    static std::int32_t s_bProcessElevated;
};

namespace DETAIL
{
/// The elevation rule on the user ids of a process.
constexpr bool isProcessElevated(std::uint32_t uEffectiveUserId, std::uint32_t uRealUserId)
{
    return uEffectiveUserId == 0 && uRealUserId == 0;
}

/// The platform half: the calling process's effective and real user ids.
struct AuthenticationOSImpl
{
    static std::uint32_t effectiveUserId();
    static std::uint32_t realUserId();
};
} // namespace DETAIL

} // namespace Vel::GP
