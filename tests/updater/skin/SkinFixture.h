// The widget library started on the skin the build made, with its sheet loaded and the
// library's diagnostic texts collected.
#pragma once

#include "SkinWizard.h"

#include "gp/Region.h"
#include "ui-framework/Picture.h"
#include "vwl/DrawingCache.h"
#include "vwl/Lib.h"
#include "vwl/ManagerContainer.h"
#include "vwl/Pane.h"
#include "vwl/StyleSheetErrorsLogSource.h"
#include "vwl/StyleSheetManager.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vel::SkinTest
{

/// The folder that holds the built "skin": the build's resources folder.
inline const char* const kResourcesDir = PQ7R3_SKIN_RESOURCES_DIR;

/// The skin is found where the program finds it: in the resources folder beside the folder
/// of the executable. The current folder is an empty one, so no "skin" there takes over.
class SkinLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = boost::filesystem::current_path();
        m_empty = boost::filesystem::temp_directory_path() /
                  boost::filesystem::unique_path("skin-test-%%%%-%%%%-%%%%");
        boost::filesystem::create_directory(m_empty);
        boost::filesystem::current_path(m_empty);
        m_registration = VWL::StyleSheetErrorsLogSource::addSink(
            [this](std::string strText) { m_collTexts.push_back(std::move(strText)); });
        VWL::Lib::setSearchSkinDirectory(true);
        ASSERT_TRUE(VWL::Lib::init());
        VWL::StyleSheetManager::get()->loadDefault("FirmwareUpdaterStyles.txt");
    }
    void TearDown() override
    {
        m_upWizard.reset();
        VWL::Lib::deInit();
        VWL::Lib::setSearchSkinDirectory(false);
        m_registration.reset();
        boost::filesystem::current_path(m_previous);
        boost::system::error_code error;
        boost::filesystem::remove(m_empty, error);
    }

    /// The wizard on its pane, led to the page.
    SkinWizard& showWizard(ePage ePageWanted, int iWheelCalls = 0)
    {
        m_upWizard = std::make_unique<SkinWizard>();
        m_upWizard->reach(ePageWanted, iWheelCalls);
        return *m_upWizard;
    }

    std::vector<std::string> m_collTexts;
    VWL::StyleSheetErrorsLogSource::Registration m_registration;
    std::unique_ptr<SkinWizard> m_upWizard;

private:
    boost::filesystem::path m_previous;
    boost::filesystem::path m_empty;
};

/// What the painters draw a widget with, as its drawing cache resolves it now.
struct tLook
{
    const UIA::Picture* pPicture = nullptr;
    std::int32_t iFrame = 0;
    std::uint32_t uBackground = 0;
    std::uint32_t uForeground = 0;
    const UIA::Font* pFont = nullptr;

    bool operator==(const tLook&) const = default;
};

inline tLook lookOf(const VWL::Widget& widget)
{
    const VWL::DrawingCache& cache = VWL::StyleSheetManager::get()->getDrawingCache(widget);
    return {cache.getPicture().resolve(1.0f), cache.getAnimationIndex(),
            cache.getColor(VWL::eRoleBackground, false, 0),
            cache.getColor(VWL::eRoleForeground, false, 0), cache.getFont()};
}

} // namespace Vel::SkinTest
