// The widget library started on a skin folder of the test's own, for the resource and style tests.
#pragma once

#include "ResourceTestSupport.h"

#include "gp/Bundle.h"
#include "vwl/Lib.h"
#include "vwl/ManagerContainer.h"
#include "vwl/StyleSheet.h"
#include "vwl/StyleSheetManager.h"
#include "vwl/Widget.h"

#include <boost/filesystem/operations.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace Vel::VWL::TestSupport
{

/// A folder "skin" in the current folder, the test's own, is where resources come from; a
/// sink collects the library's texts.
class StyleLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skin beside the executables would win over ours.
        const boost::filesystem::path besideProgram =
            boost::filesystem::path(vel::system::get_current_bundle_path()).parent_path() / "skin";
        ASSERT_FALSE(boost::filesystem::exists(boost::filesystem::symlink_status(besideProgram)))
            << besideProgram << " must not exist";
        m_tree.makeFolder("skin/stylesheets");
        m_tree.makeFolder("skin/pictures");
        m_tree.makeFolder("skin/fonts");
        m_upCurrent = std::make_unique<ScopedCurrentFolder>(m_tree.path());
        Lib::setSearchSkinDirectory(true);
        ASSERT_TRUE(Lib::init());
        m_pContainer = ManagerContainer::get();
        ASSERT_NE(m_pContainer, nullptr);
    }
    void TearDown() override
    {
        Lib::deInit();
        Lib::setSearchSkinDirectory(false);
        m_upCurrent.reset();
    }

    void writeSheet(const std::string& strName, const std::string& strText) const
    {
        m_tree.writeFile("skin/stylesheets/" + strName, strText);
    }
    std::string sheetPath(const std::string& strName) const
    {
        return (m_tree.path() / "skin/stylesheets" / strName).string();
    }
    StyleSheet& defaultSheet() const
    {
        return m_pContainer->getStyleSheetManager().getDefaultSheet();
    }

    TemporaryTree m_tree;
    std::unique_ptr<ScopedCurrentFolder> m_upCurrent;
    ManagerContainer* m_pContainer = nullptr;
    TextSink m_sink;
};

/// The unsigned value (a colour) the sheet gives the widget for the name.
inline std::optional<std::uint32_t> unsignedOf(const StyleSheet& sheet, const Widget& widget,
                                               const char* pszName)
{
    const Property* pProperty = sheet.findProperty(widget, vel::symbol(std::string(pszName)));
    if (!pProperty)
        return std::nullopt;
    if (const std::uint32_t* pValue = std::get_if<std::uint32_t>(&pProperty->getValue()))
        return *pValue;
    return std::nullopt;
}

/// The signed value the sheet gives the widget for the name.
inline std::optional<std::int32_t> intOf(const StyleSheet& sheet, const Widget& widget,
                                         const char* pszName)
{
    const Property* pProperty = sheet.findProperty(widget, vel::symbol(std::string(pszName)));
    if (!pProperty)
        return std::nullopt;
    if (const std::int32_t* pValue = std::get_if<std::int32_t>(&pProperty->getValue()))
        return *pValue;
    return std::nullopt;
}

} // namespace Vel::VWL::TestSupport
