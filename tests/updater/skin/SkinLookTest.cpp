// Every attribute value the wizard sets gets a look of its own from the skin, buttons show
// their states, and every page fits the window.
#include "SkinFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Vel;
using namespace Vel::SkinTest;

namespace
{

std::string caseName(const char* pszName)
{
    return pszName;
}

/// (what the attribute sits on, its name, the values the program sets, what else the page
/// has set on the tree first).
struct tAttributeCase
{
    const char* pszName;
    std::function<VWL::Widget&(SkinContractTree&)> fnWidget;
    const char* pszAttribute;
    std::vector<std::string> collValues;
    std::function<void(SkinContractTree&)> fnContext;
};

class AttributeLook : public SkinLibrary, public ::testing::WithParamInterface<tAttributeCase>
{
};

TEST_P(AttributeLook, EachValueDrawsDifferently)
{
    const tAttributeCase& c = GetParam();
    SkinContractTree& tree = showTree();
    if (c.fnContext)
        c.fnContext(tree);
    VWL::Widget& widget = c.fnWidget(tree);
    std::vector<tLook> collLooks;
    for (const std::string& strValue : c.collValues)
    {
        SkinContractTree::setAttribute(widget, c.pszAttribute, strValue);
        update();
        collLooks.push_back(lookOf(widget));
    }
    for (std::size_t i = 0; i < collLooks.size(); ++i)
        for (std::size_t j = i + 1; j < collLooks.size(); ++j)
            EXPECT_FALSE(collLooks[i] == collLooks[j])
                << c.collValues[i] << " and " << c.collValues[j] << " look the same";
}

std::vector<std::string> wheelSteps()
{
    std::vector<std::string> coll;
    for (int i = 0; i < 12; ++i)
        coll.push_back("S" + std::to_string(i));
    return coll;
}

void onCard(SkinContractTree& tree, const char* pszBackground)
{
    SkinContractTree::setAttribute(*tree.spInfoPanel, kAttrBackground, pszBackground);
}

const tAttributeCase s_attributeCases[] = {
    // Another product than the one the skin knows stands for "not this controller".
    {"Product",
     [](SkinContractTree& t) -> VWL::Widget& { return *t.spDeviceImage; },
     kAttrProduct,
     {"PQ7R3", "Q7R2"},
     nullptr},
    {"WheelStep", [](SkinContractTree& t) -> VWL::Widget& { return *t.spWheel; }, kAttrStep,
     wheelSteps(), [](SkinContractTree& t) { t.spWheel->setActive(true); }},
    {"IconOnTheErrorCard",
     [](SkinContractTree& t) -> VWL::Widget& { return *t.spInfoIcon; },
     kAttrIcon,
     {"info", "ok", "error"},
     [](SkinContractTree& t) { onCard(t, "error"); }},
    {"IconOnTheOkCard",
     [](SkinContractTree& t) -> VWL::Widget& { return *t.spInfoIcon; },
     kAttrIcon,
     {"info", "ok", "error"},
     [](SkinContractTree& t) { onCard(t, "ok"); }},
    {"Background",
     [](SkinContractTree& t) -> VWL::Widget& { return *t.spInfoPanel; },
     kAttrBackground,
     {"info", "ok", "error"},
     nullptr},
    {"InstalledState",
     [](SkinContractTree& t) -> VWL::Widget& { return *t.spInstalledValue; },
     kAttrState,
     {"success", "fail", "neutral"},
     nullptr},
    {"ActionFocus",
     [](SkinContractTree& t) -> VWL::Widget& { return *t.spAction; },
     kAttrHasFocus,
     {"true", "false"},
     nullptr},
    {"QuitFocus",
     [](SkinContractTree& t) -> VWL::Widget& { return *t.spQuit; },
     kAttrHasFocus,
     {"true", "false"},
     nullptr},
    // Titles of up to 36 bytes leave the attribute unset.
    {"TitleLength",
     [](SkinContractTree& t) -> VWL::Widget& { return *t.spAboutTitle; },
     kAttrTitleLength,
     {"large", ""},
     [](SkinContractTree& t) { t.spOverlay->setActive(true); }},
};

INSTANTIATE_TEST_SUITE_P(Skin, AttributeLook, ::testing::ValuesIn(s_attributeCases),
                         [](const ::testing::TestParamInfo<tAttributeCase>& testInfo)
                         { return caseName(testInfo.param.pszName); });

using SkinLook = SkinLibrary;

// The pages that only inform set the icon "error" on the "info" card.
TEST_F(SkinLook, InformingPagesShowTheNeutralSign)
{
    SkinContractTree& tree = showTree();
    const auto iconOn = [&](const char* pszBackground, const char* pszIcon)
    {
        onCard(tree, pszBackground);
        SkinContractTree::setAttribute(*tree.spInfoIcon, kAttrIcon, pszIcon);
        update();
        return lookOf(*tree.spInfoIcon);
    };
    const tLook errorOnInfo = iconOn("info", "error");
    EXPECT_NE(errorOnInfo.pPicture, nullptr);
    EXPECT_EQ(errorOnInfo, iconOn("info", "info"));
    EXPECT_FALSE(errorOnInfo == iconOn("error", "error"));
}

// Normal, under the pointer, pressed and disabled, with and without the focus look.
TEST_F(SkinLook, ButtonsShowTheirStates)
{
    SkinContractTree& tree = showTree();
    const std::shared_ptr<VWL::Button>& spButton = tree.spQuit;
    for (const char* pszFocus : {"true", "false"})
    {
        SCOPED_TRACE(std::string("hasFocus=") + pszFocus);
        SkinContractTree::setAttribute(*spButton, kAttrHasFocus, pszFocus);
        update();
        const tLook normal = lookOf(*spButton);
        m_upPane->setOver(spButton);
        const tLook over = lookOf(*spButton);
        m_upPane->setDown(spButton);
        m_upPane->holdLeftButton(true);
        const tLook down = lookOf(*spButton);
        m_upPane->holdLeftButton(false);
        m_upPane->resetOverAndDown();
        spButton->setEnabled(false);
        update();
        const tLook disabled = lookOf(*spButton);
        spButton->setEnabled(true);
        update();
        const std::vector<tLook> collLooks{normal, over, down, disabled};
        for (std::size_t i = 0; i < collLooks.size(); ++i)
        {
            EXPECT_NE(collLooks[i].pPicture, nullptr) << i;
            for (std::size_t j = i + 1; j < collLooks.size(); ++j)
                EXPECT_FALSE(collLooks[i] == collLooks[j]) << i << " and " << j;
        }
    }
}

/// A page: its message and whether the action button shows.
struct tPageCase
{
    const char* pszName;
    const char* pszMessage;
    bool bAction;
};

class PageFit : public SkinLibrary, public ::testing::WithParamInterface<tPageCase>
{
protected:
    /// Every active widget with an area lies wholly inside its ancestors, so nothing is cut.
    void expectWhollyVisible(const VWL::Widget& widget)
    {
        if (!widget.isActive())
            return;
        const GP::Point pos = widget.getAbsolutePos();
        const GP::Point size = widget.getSize();
        if (size.x > 0 && size.y > 0)
        {
            EXPECT_EQ(widget.getClipRect(),
                      (GP::Rect{pos.x, pos.y, pos.x + size.x, pos.y + size.y}))
                << widget.getId().std_string_view();
        }
        for (const auto& spChild : widget.getChildren())
            expectWhollyVisible(*spChild);
    }
};

TEST_P(PageFit, MessageFitsTheInfoPanelAndNothingIsCut)
{
    SkinContractTree& tree = showTree();
    tree.spMessage->setText(GetParam().pszMessage);
    tree.spAction->setActive(GetParam().bAction);
    update();
    const GP::Point panel = tree.spInfoPanel->getSize();
    const GP::Point label = tree.spMessage->getSize();
    EXPECT_GT(label.y, 0);
    EXPECT_LE(label.y, panel.y);
    EXPECT_LE(tree.spMessage->getAbsolutePos().x + label.x,
              tree.spInfoPanel->getAbsolutePos().x + panel.x);
    expectWhollyVisible(*tree.spRoot);
    EXPECT_EQ(tree.spRoot->getSize(), kContentSize);
}

// The messages with "Pelmar Q7 R3" for the product, "PQ7R3 Updater" for the updater and
// the longest error code.
const tPageCase s_pageCases[] = {
    {"NoDevice", "Please connect your Pelmar Q7 R3 and click RESCAN.", true},
    {"NoUpdate", "Currently there is no newer firmware for your Pelmar Q7 R3.", false},
    {"UpdateAvailable",
     "A firmware update is available for your Pelmar Q7 R3. To update the firmware now, close "
     "all internet browser software and click UPDATE. To update the firmware later, click QUIT.",
     true},
    {"Updating",
     "Please stand by while your Pelmar Q7 R3 is being updated and do not disconnect it from "
     "USB.",
     false},
    {"NoUpdateMode",
     "Your Pelmar Q7 R3 failed to boot into firmware update mode and could not be properly "
     "updated. To boot your Pelmar Q7 R3 into firmware update mode, please power-cycle it and "
     "click RETRY.",
     true},
    {"Successful", "The firmware of your Pelmar Q7 R3 was successfully updated.", false},
    {"Failed",
     "An error occurred while updating your Pelmar Q7 R3 (error -2). Please disconnect the "
     "Pelmar Q7 R3, unpower it and quit the PQ7R3 Updater. Then reconnect the Pelmar Q7 R3, "
     "restart PQ7R3 Updater and try performing the update again. Alternatively contact the Vel "
     "Technical Support.",
     false},
    {"Waiting", "Update successful, waiting for reboot...", false},
};

INSTANTIATE_TEST_SUITE_P(Skin, PageFit, ::testing::ValuesIn(s_pageCases),
                         [](const ::testing::TestParamInfo<tPageCase>& testInfo)
                         { return caseName(testInfo.param.pszName); });

} // namespace
