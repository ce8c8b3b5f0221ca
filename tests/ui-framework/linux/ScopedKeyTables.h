// The key tables of a test, built afresh from a chosen layout.
#pragma once

#include "ui-framework/linux/Keys.h"

#include <array>
#include <cstdint>
#include <map>

namespace Vel::UIA::Test
{

/// Builds the key tables from `pfnLayout` (null: the keymap of the X display, which must be
/// open) and puts the previous tables back at the end.
class ScopedKeyTables
{
public:
    explicit ScopedKeyTables(DETAIL::Keys::LayoutFunction pfnLayout)
    {
        using DETAIL::Keys;
        Keys::s_pfnLayout = pfnLayout;
        Keys::s_bInit = false;
        Keys::s_UIAToVKey.clear();
        Keys::init();
    }
    ~ScopedKeyTables()
    {
        using DETAIL::Keys;
        Keys::s_VKeyToUIA = m_collCodes;
        Keys::s_VKeyToUIAScan = m_collScans;
        Keys::s_UIAToVKey = m_mapReverse;
        Keys::s_bInit = m_bInit;
        Keys::s_pfnLayout = m_pfnLayout;
    }
    ScopedKeyTables(const ScopedKeyTables&) = delete;
    ScopedKeyTables& operator=(const ScopedKeyTables&) = delete;

private:
    std::array<std::uint32_t, 256> m_collCodes = DETAIL::Keys::s_VKeyToUIA;
    std::array<std::uint32_t, 256> m_collScans = DETAIL::Keys::s_VKeyToUIAScan;
    std::map<std::uint32_t, std::uint32_t> m_mapReverse = DETAIL::Keys::s_UIAToVKey;
    bool m_bInit = DETAIL::Keys::s_bInit;
    DETAIL::Keys::LayoutFunction m_pfnLayout = DETAIL::Keys::s_pfnLayout;
};

} // namespace Vel::UIA::Test
