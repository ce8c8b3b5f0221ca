// The wizard's widget tree as the skin sees it.
#include "SkinContractTree.h"

#include "gp/Symbol.h"

namespace Vel::SkinTest
{

namespace
{

using VWL::Bar;
using VWL::Button;
using VWL::Label;

// The bar comes back without a parent or an id. The id is given later by insertChildWidget, whose
// second argument names the child, so style name and id are set in two separate places.
std::shared_ptr<Bar> makeBar(VWL::eWidgetAlignment eDirection, const char* pszStyle)
{
    auto sp = std::make_shared<Bar>();
    sp->style(eDirection, pszStyle);
    return sp;
}

// A null pszStyle is handed on unchanged. The constructor passes null for labels that are told
// apart by the id they are inserted under.
std::shared_ptr<Label> makeLabel(const std::string& strText, const char* pszStyle)
{
    auto sp = std::make_shared<Label>();
    sp->style(strText, pszStyle);
    return sp;
}

// Takes text and style name as makeLabel does, and a null style name is passed on in the same way.
std::shared_ptr<Button> makeButton(const std::string& strText, const char* pszStyle)
{
    auto sp = std::make_shared<Button>();
    sp->style(strText, pszStyle);
    return sp;
}

/// One revision row: the value first, then its caption.
std::shared_ptr<Bar> makeRow(std::shared_ptr<Label>& rspValue, const char* pszValueStyle,
                             const char* pszLabelStyle, const char* pszCaption)
{
    // Every row gives its children the same two ids, "Value" and "Label". Only the style names
    // tell one row's value from another's, so a lookup by id alone cannot pick out a particular
    // row.
    auto spRow = std::make_shared<Bar>();
    spRow->styleBreadthMax();
    spRow->style(VWL::eWidgetAlignmentRight, nullptr);
    // The caller's pointer is replaced here and shares the label with the row, so a test can
    // change the text later without searching the tree.
    rspValue = makeLabel("", pszValueStyle);
    spRow->insertChildWidget(rspValue, "Value");
    spRow->insertChildWidget(makeLabel(pszCaption, pszLabelStyle), "Label");
    return spRow;
}

} // namespace

// Builds the tree branch by branch, and each branch is hung on its parent once it is filled.
// Widgets a test has to reach go into the sp fields; those held only in locals can be reached
// afterwards only through their parents. Ids, style names and nesting have to match what the sheet
// addresses, so renaming or moving a widget here changes which rules apply to it.
SkinContractTree::SkinContractTree()
{
    using VWL::eWidgetAlignmentBottom;
    using VWL::eWidgetAlignmentLeft;
    using VWL::eWidgetAlignmentRight;

    spRoot = makeBar(eWidgetAlignmentBottom, "FirmwareUpdaterMainWidget");

    auto spTitle = makeBar(eWidgetAlignmentLeft, "FirmwareUpdaterTitlePanel");
    spHeadline = makeLabel("PELMAR Q7 R3 UPDATER", nullptr);
    spTitle->insertChildWidget(spHeadline, "FirmwareUpdaterTitlePanelHeadline");
    spAbout = makeButton("About", "FirmwareUpdaterTitlePanelAbout");
    spTitle->insertChildWidget(spAbout, "FirmwareUpdaterTitlePanelAbout");
    spRoot->insertChildWidget(spTitle, "FirmwareUpdaterTitlePanel");

    auto spBody = makeBar(eWidgetAlignmentBottom, "FirmwareUpdaterBodyPanel");
    auto spFirmware = makeBar(eWidgetAlignmentBottom, "FirmwareUpdaterFirmwarePanel");
    auto spFirmwareBody = makeBar(eWidgetAlignmentRight, "FirmwareUpdaterFirmwarePanelBody");
    auto spRevisions = makeBar(eWidgetAlignmentBottom, "FirmwareUpdaterFirmwarePanelRevisions");
    // The three rows go in under one shared id, in the order newest, installed, serial number.
    // Their value and caption style names are what sets them apart.
    spRevisions->insertChildWidget(
        makeRow(spNewestValue, "FirmwareUpdaterNewestFirmwareRevisionValue",
                "FirmwareUpdaterNewestFirmwareRevisionLabel", "Updater Firmware"),
        "FirmwareUpdaterFirmwarePanelRevisionsRow");
    spRevisions->insertChildWidget(
        makeRow(spInstalledValue, "FirmwareUpdaterInstalledFirmwareRevisionValue",
                "FirmwareUpdaterInstalledFirmwareRevisionLabel", "Installed Firmware"),
        "FirmwareUpdaterFirmwarePanelRevisionsRow");
    spRevisions->insertChildWidget(makeRow(spSerialValue, "FirmwareUpdaterSerialNumberValue",
                                           "FirmwareUpdaterSerialNumberLabel", "Serial Number"),
                                   "FirmwareUpdaterFirmwarePanelRevisionsRow");
    spFirmwareBody->insertChildWidget(spRevisions, "FirmwareUpdaterFirmwarePanelRevisions");
    spDeviceImage = makeBar(eWidgetAlignmentBottom, "FirmwareUpdaterFirmwarePanelDeviceImage");
    // The product is set from the start, so the image bar is first seen with a product value and
    // not with the attribute missing.
    setAttribute(*spDeviceImage, kAttrProduct, "PQ7R3");
    spDeviceImageOverlay = makeLabel("", nullptr);
    spDeviceImage->insertChildWidget(spDeviceImageOverlay,
                                     "FirmwareUpdaterFirmwarePanelDeviceImageOverlay");
    spFirmwareBody->insertChildWidget(spDeviceImage, "FirmwareUpdaterFirmwarePanelDeviceImage");
    spFirmware->insertChildWidget(spFirmwareBody, "FirmwareUpdaterFirmwarePanelBody");
    spBody->insertChildWidget(spFirmware, "FirmwareUpdaterFirmwarePanel");

    spInfoPanel = makeBar(eWidgetAlignmentRight, "Panel");
    spInfoIcon = makeLabel("", nullptr);
    spInfoPanel->insertChildWidget(spInfoIcon, "FirmwareUpdaterInfoPanelIcon");
    spWheel = makeBar(eWidgetAlignmentRight, "Panel");
    // The wheel sits in the panel beside the icon but starts inactive. A caller that wants to see
    // it has to activate it through spWheel.
    spWheel->setActive(false);
    spInfoPanel->insertChildWidget(spWheel, "FirmwareUpdaterSpinningProgressWheel");
    // The message gets a bar of its own that takes the full breadth, and the label inside it
    // resizes itself to its text.
    spLabelBar = std::make_shared<Bar>();
    spLabelBar->styleBreadthMax();
    spMessage = std::make_shared<VWL::MultilineLabel>();
    spMessage->setAutoResize(true);
    spLabelBar->insertChildWidget(spMessage, "FirmwareUpdaterInfoPanelLabel");
    spInfoPanel->insertChildWidget(spLabelBar, "FirmwareUpdaterInfoPanelLabelBar");
    spBody->insertChildWidget(spInfoPanel, "FirmwareUpdaterInfoPanel");

    spButtonPanel = makeBar(eWidgetAlignmentLeft, "Panel");
    spAction = makeButton("?ACTION?", nullptr);
    spButtonPanel->insertChildWidget(spAction, "FirmwareUpdaterButtonAction");
    spQuit = makeButton("QUIT", nullptr);
    spButtonPanel->insertChildWidget(spQuit, "FirmwareUpdaterButtonQuit");
    spBody->insertChildWidget(spButtonPanel, "FirmwareUpdaterButtonPanel");
    spRoot->insertChildWidget(spBody, "FirmwareUpdaterBodyPanel");

    // The overlay is a button that serves as a container. It is a direct child of the root,
    // inserted after title and body, exempt from alignment and inactive until a caller activates
    // it.
    spOverlay = makeButton("", nullptr);
    spOverlay->setNoAlign(true);
    spOverlay->setActive(false);
    spOverlayPanel = makeBar(eWidgetAlignmentBottom, "Panel");
    // The panel, its title and the info bar are disabled, while the overlay button around them
    // stays enabled.
    spOverlayPanel->setEnabled(false);
    spAboutTitle = makeLabel("PELMAR Q7 R3 UPDATER", nullptr);
    spAboutTitle->setEnabled(false);
    spOverlayPanel->insertChildWidget(spAboutTitle, "FirmwareUpdaterAboutTitle");
    auto spInfos = makeBar(eWidgetAlignmentRight, "Panel");
    spInfos->setEnabled(false);
    spInfos->insertChildWidget(makeLabel("PQ7R3 Updater 3.16.0", nullptr),
                               "FirmwareUpdaterAboutVersion");
    spInfos->insertChildWidget(makeLabel("\xC2\xA9 2026", nullptr),
                               "FirmwareUpdaterAboutCopyright");
    spOverlayPanel->insertChildWidget(spInfos, "FirmwareUpdaterAboutInfos");
    // The label is inserted although its text is empty, so the id exists in the tree.
    spOverlayPanel->insertChildWidget(makeLabel("", nullptr),
                                      "FirmwareUpdaterAboutFirmwareRevision");
    auto spContributors = makeBar(eWidgetAlignmentBottom, "Panel");
    // All five lines share one id, and the last has no text, so the panel also holds an empty
    // line.
    for (const char* pszLine :
         {"Credit line one", "Credit line two", "Credit line three", "Credit line four", ""})
        spContributors->insertChildWidget(makeLabel(pszLine, nullptr),
                                          "FirmwareUpdaterAboutContributorsLine");
    spOverlayPanel->insertChildWidget(spContributors, "FirmwareUpdaterAboutContributors");
    spOverlay->insertChildWidget(spOverlayPanel, "FirmwareUpdaterOverlayPanel");
    spRoot->insertChildWidget(spOverlay, "FirmwareUpdaterOverlay");
}

void SkinContractTree::setAttribute(VWL::Widget& widget, const char* pszName,
                                    const std::string& strValue)
{
    // pszName must not be null, since a std::string cannot be built from a null pointer.
    widget.setAttribute(vel::symbol(std::string(pszName)), strValue);
}

} // namespace Vel::SkinTest
