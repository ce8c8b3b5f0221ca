// Standard cursors and cursor registrations.
#include "ui-framework/CursorManager.h"

namespace Vel::UIA
{

bool CursorManager::init()
{
    if (s_bInit)
        return true;
    // When a registration is already open, the standard set joins it, keeps its start position and
    // leaves it open.
    const bool bOpenedHere = s_nCurrentRegistrationPos < 0;
    if (bOpenedHere)
        s_nCurrentRegistrationPos = static_cast<std::int32_t>(s_collCursors.size());
    const std::int32_t iIndex = s_nRegistrationCount++;
    // With three cursors in the list and one earlier registration, start 3 and index 1 pack into
    // 0x300000001.
    s_hStdRegistration =
        static_cast<std::int64_t>(static_cast<std::uint64_t>(s_nCurrentRegistrationPos) << 32 |
                                  static_cast<std::uint32_t>(iIndex));
    registerDefaultCursors();
    if (bOpenedHere && iIndex == s_nRegistrationCount - 1)
        s_nCurrentRegistrationPos = -1;
    s_bInit = true;
    return true;
}

void CursorManager::deInit()
{
    if (!s_bInit)
        return;
    destroyDefaultCursors();
    const auto uHandle = static_cast<std::uint64_t>(s_hStdRegistration);
    const auto iStart = static_cast<std::int32_t>(uHandle >> 32);
    const auto iIndex = static_cast<std::int32_t>(uHandle & 0xFFFFFFFFu);
    // Only the latest registration can be cut off the end of the list without taking a later one's
    // cursors along. The test for kNoRegistration matters because -1 unpacks to index -1, which
    // would match a count of 0.
    if (s_hStdRegistration != kNoRegistration && iIndex == s_nRegistrationCount - 1 &&
        s_nCurrentRegistrationPos < 0)
    {
        const auto uStart = static_cast<std::size_t>(iStart);
        for (std::size_t u = uStart; u < s_collCursors.size(); ++u)
            delete s_collCursors[u];
        s_collCursors.resize(uStart, nullptr);
        // Lowering the count frees the index for the next registration.
        --s_nRegistrationCount;
    }
    s_hStdRegistration = kNoRegistration;
    s_bInit = false;
}

} // namespace Vel::UIA
