// The widget library started on the skin the build made, with its sheet loaded and the
// library's diagnostic texts collected.
#pragma once

#include "SkinContractTree.h"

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

/// The folder that holds the built "skin".
inline const char* const kResourcesDir = PQ7R3_SKIN_RESOURCES_DIR;

/// The window's content area.
inline constexpr GP::Point kContentSize{627, 335};

/// A pane that can hold the left button, so a widget reads as pressed.
class SkinPane : public VWL::Pane
{
public:
    void holdLeftButton(bool bHeld) { setButtonHeld(UIA::eMouseButtonLeft, bHeld); }
};

/// The skin is found as a folder "skin" in the current folder, the build's resources folder,
/// as the program finds a skin beside it.
class SkinLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = boost::filesystem::current_path();
        boost::filesystem::current_path(kResourcesDir);
        m_registration = VWL::StyleSheetErrorsLogSource::addSink(
            [this](std::string strText) { m_collTexts.push_back(std::move(strText)); });
        VWL::Lib::setSearchSkinDirectory(true);
        ASSERT_TRUE(VWL::Lib::init());
        VWL::StyleSheetManager::get()->loadDefault("FirmwareUpdaterStyles.txt");
    }
    void TearDown() override
    {
        m_upPane.reset();
        m_upTree.reset();
        VWL::Lib::deInit();
        VWL::Lib::setSearchSkinDirectory(false);
        m_registration.reset();
        boost::filesystem::current_path(m_previous);
    }

    /// The contract tree on a pane of the window's content size, laid out.
    SkinContractTree& showTree()
    {
        m_upTree = std::make_unique<SkinContractTree>();
        m_upPane = std::make_unique<SkinPane>();
        m_upPane->setSize(kContentSize);
        m_upPane->setRoot(m_upTree->spRoot, "FirmwareUpdaterMainWidget");
        update();
        return *m_upTree;
    }
    void update()
    {
        // Two passes: the first may change sizes that the breadth of a bar follows.
        for (int i = 0; i < 2; ++i)
        {
            GP::Region region;
            m_upPane->update(region);
        }
    }

    std::vector<std::string> m_collTexts;
    VWL::StyleSheetErrorsLogSource::Registration m_registration;
    std::unique_ptr<SkinContractTree> m_upTree;
    std::unique_ptr<SkinPane> m_upPane;

private:
    boost::filesystem::path m_previous;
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
