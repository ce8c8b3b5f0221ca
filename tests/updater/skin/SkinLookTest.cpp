// Every attribute value the wizard sets gets a look of its own from the skin, buttons show
// their states, and every page fits the window.
#include "SkinFixture.h"

#include "vwl/Button.h"
#include "vwl/MultilineLabel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Vel;
using namespace Vel::SkinTest;

namespace
{

/// The widget the attribute sits on, its name, the values the program sets, and the page
/// (with what else it has set) the values are tried on.
struct tAttributeCase
{
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* pszName;
    // A function and not a widget, because the table exists before any wizard does. It is called
    // once the page is shown.
    std::function<VWL::Widget&(SkinWizard&)> fnWidget;
    const char* pszAttribute;
    // Every two of these must look different, so a value that is meant to look like another one
    // does not belong in the same list.
    std::vector<std::string> collValues;
    ePage ePageShown;
    // May be null when the page needs nothing more. It runs before the widget is looked up.
    std::function<void(SkinWizard&)> fnContext;
};

class AttributeLook : public SkinLibrary, public ::testing::WithParamInterface<tAttributeCase>
{
};

// Sets the values one after another on the same widget, records the look after each, and compares
// the looks afterwards. Nothing else changes between two readings, so a difference comes from the
// attribute.
TEST_P(AttributeLook, EachValueDrawsDifferently)
{
    const tAttributeCase& c = GetParam();
    SkinWizard& wizard = showWizard(c.ePageShown);
    if (c.fnContext)
        c.fnContext(wizard);
    VWL::Widget& widget = c.fnWidget(wizard);
    std::vector<tLook> collLooks;
    for (const std::string& strValue : c.collValues)
    {
        SkinWizard::setAttribute(widget, c.pszAttribute, strValue);
        // The update comes before the reading, so the look is taken after the wizard has worked
        // through the new value.
        wizard.update();
        collLooks.push_back(lookOf(widget));
    }
    // Starting j at i + 1 compares each pair once and never a look with itself. Three values give
    // the pairs 0-1, 0-2 and 1-2; the twelve wheel steps give 66.
    for (std::size_t i = 0; i < collLooks.size(); ++i)
        for (std::size_t j = i + 1; j < collLooks.size(); ++j)
            EXPECT_FALSE(collLooks[i] == collLooks[j])
                << c.collValues[i] << " and " << c.collValues[j] << " look the same";
}

// Yields "S0" to "S11", the values tried for the wheel's step attribute.
std::vector<std::string> wheelSteps()
{
    std::vector<std::string> coll;
    for (int i = 0; i < 12; ++i)
        coll.push_back("S" + std::to_string(i));
    return coll;
}

// The lambda copies only the pointers, so both texts must outlive it, as string literals do. The
// spelled-out return type keeps the result a reference to the widget in the tree. A null pszStyle
// matches on the id alone.
std::function<VWL::Widget&(SkinWizard&)> byId(const char* pszId, const char* pszStyle = nullptr)
{
    return [=](SkinWizard& wizard) -> VWL::Widget& { return wizard.find(pszId, pszStyle); };
}

// Changes only the attribute. The caller has to update the wizard before it reads a look.
void onCard(SkinWizard& wizard, const char* pszBackground)
{
    SkinWizard::setAttribute(wizard.find("FirmwareUpdaterInfoPanel"), kAttrBackground,
                             pszBackground);
}

// The icon is tried on the "error" and "ok" cards but not on the "info" card. There "error" has to
// look just like "info", as InformingPagesShowTheNeutralSign checks, so the pairwise comparison
// would fail.
const tAttributeCase s_attributeCases[] = {
    // Another product than the one the skin knows stands for "not this controller".
    {"Product",
     byId("FirmwareUpdaterFirmwarePanelDeviceImage"),
     kAttrProduct,
     {"PQ7R3", "Q7R2"},
     ePage::UpdateAvailable,
     nullptr},
    {"WheelStep", byId("FirmwareUpdaterSpinningProgressWheel"), kAttrStep, wheelSteps(),
     ePage::Updating, nullptr},
    {"IconOnTheErrorCard",
     byId("FirmwareUpdaterInfoPanelIcon"),
     kAttrIcon,
     {"info", "ok", "error"},
     ePage::UpdateAvailable,
     [](SkinWizard& wizard) { onCard(wizard, "error"); }},
    {"IconOnTheOkCard",
     byId("FirmwareUpdaterInfoPanelIcon"),
     kAttrIcon,
     {"info", "ok", "error"},
     ePage::UpdateAvailable,
     [](SkinWizard& wizard) { onCard(wizard, "ok"); }},
    {"Background",
     byId("FirmwareUpdaterInfoPanel"),
     kAttrBackground,
     {"info", "ok", "error"},
     ePage::UpdateAvailable,
     nullptr},
    {"InstalledState",
     byId("Value", "FirmwareUpdaterInstalledFirmwareRevisionValue"),
     kAttrState,
     {"success", "fail", "neutral"},
     ePage::UpdateAvailable,
     nullptr},
    {"ActionFocus",
     byId("FirmwareUpdaterButtonAction"),
     kAttrHasFocus,
     {"true", "false"},
     ePage::UpdateAvailable,
     nullptr},
    {"QuitFocus",
     byId("FirmwareUpdaterButtonQuit"),
     kAttrHasFocus,
     {"true", "false"},
     ePage::UpdateAvailable,
     nullptr},
    // Titles of up to 36 bytes leave the attribute unset.
    {"TitleLength",
     byId("FirmwareUpdaterAboutTitle"),
     kAttrTitleLength,
     {"large", ""},
     ePage::UpdateAvailable,
     [](SkinWizard& wizard) { wizard.wizard().showAbout(); }},
};

INSTANTIATE_TEST_SUITE_P(Skin, AttributeLook, ::testing::ValuesIn(s_attributeCases),
                         [](const ::testing::TestParamInfo<tAttributeCase>& testInfo)
                         { return std::string(testInfo.param.pszName); });

using SkinLook = SkinLibrary;

// The pages that only inform set the icon "error" on the "info" card.
TEST_F(SkinLook, InformingPagesShowTheNeutralSign)
{
    SkinWizard& wizard = showWizard(ePage::NoDevice);
    VWL::Widget& icon = wizard.find("FirmwareUpdaterInfoPanelIcon");
    const tLook errorOnInfo = lookOf(icon);
    // Without this check the equality below could also hold for two looks that have no picture at
    // all.
    EXPECT_NE(errorOnInfo.pPicture, nullptr);
    SkinWizard::setAttribute(icon, kAttrIcon, "info");
    wizard.update();
    EXPECT_EQ(errorOnInfo, lookOf(icon));
    // The icon goes back to "error" and only the card differs from the first reading. A changed
    // look therefore shows that the icon's picture or colours depend on the card as well as on its
    // own attribute.
    SkinWizard::setAttribute(icon, kAttrIcon, "error");
    onCard(wizard, "error");
    wizard.update();
    EXPECT_FALSE(errorOnInfo == lookOf(icon));
}

// Normal, under the pointer, pressed and disabled, with and without the focus look.
TEST_F(SkinLook, ButtonsShowTheirStates)
{
    SkinWizard& wizard = showWizard(ePage::UpdateAvailable);
    for (const char* pszId : {"FirmwareUpdaterButtonAction", "FirmwareUpdaterButtonQuit"})
    {
        SCOPED_TRACE(pszId);
        VWL::Widget& button = wizard.find(pszId);
        // The pane takes the widget as a shared pointer, while find returns a reference.
        const std::shared_ptr<VWL::Widget> spButton = button.shared_from_this();
        SkinPane& pane = wizard.pane();
        const tLook normal = lookOf(button);
        pane.setOver(spButton);
        const tLook over = lookOf(button);
        pane.setDown(spButton);
        pane.holdLeftButton(true);
        const tLook down = lookOf(button);
        pane.holdLeftButton(false);
        // Pointer and button state are cleared first, so the disabled look is not read on a button
        // that still counts as hovered or pressed.
        pane.resetOverAndDown();
        button.setEnabled(false);
        wizard.update();
        const tLook disabled = lookOf(button);
        // Both buttons are tested on the same wizard, so each is enabled again before the loop
        // moves on.
        button.setEnabled(true);
        wizard.update();
        // The order gives the numbers in a failure text their meaning: "0 and 2" says that normal
        // and pressed look the same.
        const std::vector<tLook> collLooks{normal, over, down, disabled};
        for (std::size_t i = 0; i < collLooks.size(); ++i)
        {
            EXPECT_NE(collLooks[i].pPicture, nullptr) << i;
            for (std::size_t j = i + 1; j < collLooks.size(); ++j)
                EXPECT_FALSE(collLooks[i] == collLooks[j]) << i << " and " << j;
        }
    }
}

struct tPageCase
{
    const char* pszName;
    ePage ePageShown;
    // The state the wizard must report on the page. It does not identify the page: the three
    // failure pages share one state, and waiting for the reboot still counts as updating.
    UpdateWizardMainWidget::eState eState;
};

class PageFit : public SkinLibrary, public ::testing::WithParamInterface<tPageCase>
{
protected:
    /// Every active widget with an area lies wholly inside its ancestors, so nothing is cut.
    void expectWhollyVisible(const VWL::Widget& widget)
    {
        // Returning here leaves out the whole branch, so children of an inactive widget are not
        // checked either.
        if (!widget.isActive())
            return;
        const GP::Point pos = widget.getAbsolutePos();
        const GP::Point size = widget.getSize();
        if (size.x > 0 && size.y > 0)
        {
            // The rectangle is left, top, right, bottom. A widget at (88, 30) of size 450 by 274
            // must have the clip rectangle {88, 30, 538, 304}; a smaller one means that an
            // ancestor cuts it.
            EXPECT_EQ(widget.getClipRect(),
                      (GP::Rect{pos.x, pos.y, pos.x + size.x, pos.y + size.y}))
                << widget.getId().std_string_view();
        }
        // Children are visited even if the widget itself has no area.
        for (const auto& spChild : widget.getChildren())
            expectWhollyVisible(*spChild);
    }
};

TEST_P(PageFit, MessageFitsTheInfoPanelAndNothingIsCut)
{
    SkinWizard& wizard = showWizard(GetParam().ePageShown);
    // Stops at once if the wizard is in another state, since the measurements below would then
    // describe the wrong page.
    ASSERT_EQ(wizard.wizard().getState(), GetParam().eState);
    const VWL::Widget& panel = wizard.find("FirmwareUpdaterInfoPanel");
    // The cast is unchecked and relies on this id belonging to a MultilineLabel.
    const auto& message =
        static_cast<const VWL::MultilineLabel&>(wizard.find("FirmwareUpdaterInfoPanelLabel"));
    // With no painted lines the loop below would check nothing.
    ASSERT_FALSE(message.getPaintedLines().empty());
    const GP::Point panelPos = panel.getAbsolutePos();
    const GP::Rect panelRect{panelPos.x, panelPos.y, panelPos.x + panel.getSize().x,
                             panelPos.y + panel.getSize().y};
    std::string strPainted;
    for (const auto& line : message.getPaintedLines())
    {
        strPainted += line.strText;
        // Line rectangles are relative to the label, so they are moved by its absolute position
        // before being compared with the panel.
        const GP::Point at = message.getAbsolutePos();
        const GP::Rect lineRect{at.x + line.rect.left, at.y + line.rect.top, at.x + line.rect.right,
                                at.y + line.rect.bottom};
        // A rectangle equals its intersection with the panel only if it lies wholly inside it.
        EXPECT_EQ(lineRect.intersection(panelRect), lineRect) << line.strText;
    }
    // Nothing cut, nothing ".." appended.
    EXPECT_EQ(strPainted, message.getText());
    expectWhollyVisible(wizard.wizard());
    EXPECT_EQ(wizard.wizard().getSize(), kContentSize);
}

// The overlay and the message's centring take the wizard's rectangle and the panel's top as
// they are: the skin keeps those margins at 0.
TEST_F(SkinLook, AboutPanelAndMessageAreCentred)
{
    SkinWizard& wizard = showWizard(ePage::UpdateAvailable);
    const VWL::Widget& panel = wizard.find("FirmwareUpdaterInfoPanel");
    const VWL::Widget& message = wizard.find("FirmwareUpdaterInfoPanelLabel");
    // Both middles are kept doubled to avoid losing a half in integer division: top 10 and height
    // 5 give 25, not 12. The allowed difference of 1 is thus half a pixel.
    const int iPanelMiddle = 2 * panel.getAbsolutePos().y + panel.getSize().y;
    const int iMessageMiddle = 2 * message.getAbsolutePos().y + message.getSize().y;
    EXPECT_LE(std::abs(iPanelMiddle - iMessageMiddle), 1);

    wizard.wizard().showAbout();
    wizard.update();
    const VWL::Widget& about = wizard.find("FirmwareUpdaterOverlayPanel");
    // With equal margins these figures belong to an area of 626 (88 + 450 + 88) by 334 (30 + 274 +
    // 30), so they have to be worked out again if the wizard's size changes.
    EXPECT_EQ(about.getAbsolutePos(), (GP::Point{88, 30}));
    EXPECT_EQ(about.getSize(), (GP::Point{450, 274}));
}

const tPageCase s_pageCases[] = {
    {"NoDevice", ePage::NoDevice, UpdateWizardMainWidget::eStateNoDeviceConnected},
    {"NoUpdate", ePage::NoUpdate, UpdateWizardMainWidget::eStateNoUpdateAvailable},
    {"UpdateAvailable", ePage::UpdateAvailable, UpdateWizardMainWidget::eStateUpdateAvailable},
    {"Updating", ePage::Updating, UpdateWizardMainWidget::eStateUpdating},
    {"NoUpdateMode", ePage::NoUpdateMode, UpdateWizardMainWidget::eStateNoUpdateMode},
    {"Successful", ePage::Successful, UpdateWizardMainWidget::eStateUpdateSuccessful},
    {"WaitingForReboot", ePage::WaitingForReboot, UpdateWizardMainWidget::eStateUpdating},
    {"FailedNotInDFUMode", ePage::FailedNotInDFUMode, UpdateWizardMainWidget::eStateUpdateFailed},
    {"FailedTransfer", ePage::FailedTransfer, UpdateWizardMainWidget::eStateUpdateFailed},
    {"FailedAfterReboot", ePage::FailedAfterReboot, UpdateWizardMainWidget::eStateUpdateFailed},
};

INSTANTIATE_TEST_SUITE_P(Skin, PageFit, ::testing::ValuesIn(s_pageCases),
                         [](const ::testing::TestParamInfo<tPageCase>& testInfo)
                         { return std::string(testInfo.param.pszName); });

} // namespace
