// The key tables of a test, built afresh from a chosen layout.
#pragma once

#include "support/VirtualDisplay.h"
#include "ui-framework/linux/Keys.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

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

/// Table cases over the key tables built from the X display's keymap, the one of Xvfb (US,
/// pc105, evdev).
template <typename T>
class KeyTablesOnDisplay : public ::testing::TestWithParam<T>
{
protected:
    void SetUp() override
    {
        if (!Vel::Test::VirtualDisplay::isAvailable())
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
        ASSERT_TRUE(Vel::Test::VirtualDisplay::startGtk()) << Vel::Test::VirtualDisplay::getError();
        m_pTables = std::make_unique<ScopedKeyTables>(nullptr);
    }

    std::unique_ptr<ScopedKeyTables> m_pTables;
};

/// Names parameterised cases after their table rows.
template <typename T>
std::string caseName(const ::testing::TestParamInfo<T>& testInfo)
{
    return testInfo.param.pszName;
}

} // namespace Vel::UIA::Test
