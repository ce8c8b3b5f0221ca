// The skin's sheet as the program loads it: read without a message, every file it names
// readable, and the wizard laid out on it without a layout contradiction.
#include "SkinFixture.h"

#include "gp/Bundle.h"
#include "ui-framework/Font.h"
#include "ui-framework/PictureProperties.h"
#include "vwl/LazyPicture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace Vel;
using namespace Vel::SkinTest;

namespace
{

/// (declaration name, file name) of every url() of the sheet's text.
std::vector<std::pair<std::string, std::string>> sheetUrls()
{
    std::ifstream file(std::string(kResourcesDir) + "/skin/stylesheets/FirmwareUpdaterStyles.txt");
    std::stringstream text;
    text << file.rdbuf();
    const std::string strText = text.str();
    const std::regex declaration(R"(([A-Za-z_][A-Za-z0-9_-]*)\s*:\s*url\s*\(\s*'([^']*)'\s*\))",
                                 std::regex::icase);
    std::vector<std::pair<std::string, std::string>> collUrls;
    for (auto it = std::sregex_iterator(strText.begin(), strText.end(), declaration);
         it != std::sregex_iterator(); ++it)
        collUrls.emplace_back((*it)[1].str(), (*it)[2].str());
    return collUrls;
}

using SkinSheet = SkinLibrary;

TEST_F(SkinSheet, IsBuiltWhereTheProgramLooks)
{
    namespace fs = boost::filesystem;
    EXPECT_EQ(fs::canonical(vel::system::get_current_bundle_resources_path()),
              fs::canonical(kResourcesDir));
}

TEST_F(SkinSheet, LoadsWithoutAMessage)
{
    // A sheet that is missing is reported here too, as a resource not found.
    EXPECT_EQ(m_collTexts, std::vector<std::string>());
    EXPECT_TRUE(VWL::StyleSheetManager::get()->getDefaultSheet().getMessages().empty());
}

TEST_F(SkinSheet, LaysOutTheWizardWithoutAContradiction)
{
    SkinWizard& wizard = showWizard(ePage::UpdateAvailable);
    wizard.wizard().showAbout();
    wizard.update();
    EXPECT_EQ(m_collTexts, std::vector<std::string>());
}

TEST_F(SkinSheet, EveryUrlDecodes)
{
    const auto collUrls = sheetUrls();
    ASSERT_FALSE(collUrls.empty());
    VWL::ManagerContainer& container = *VWL::ManagerContainer::get();
    for (const auto& [strDeclaration, strFile] : collUrls)
    {
        SCOPED_TRACE(strDeclaration + ": " + strFile);
        if (strDeclaration == "font-name")
        {
            UIA::Font::CreateData data;
            data.strName = strFile;
            data.iPixelSize = 12;
            EXPECT_NE(container.getFont(data), nullptr);
        }
        else
        {
            ASSERT_TRUE(strDeclaration == "image" || strDeclaration == "dye-mask");
            const VWL::LazyPicture picture = container.getImage(strFile, UIA::PictureProperties());
            const UIA::Picture* pPicture = picture.resolve(1.0f);
            ASSERT_NE(pPicture, nullptr);
            EXPECT_GT(pPicture->getWidth(), 0);
            EXPECT_GT(pPicture->getHeight(), 0);
        }
    }
    EXPECT_EQ(m_collTexts, std::vector<std::string>());
}

} // namespace
