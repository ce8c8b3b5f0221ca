// The wizard's widget tree and its about overlay. The ids, style names and attribute values
// are what the skin's style sheet selects on.
#include "UpdateWizardMainWidget.h"

#include "ControlWithLabel.h"
#include "SpinningProgressWheel.h"
#include "UpdaterSymbols.h"
#include "gp/Format.h"
#include "vwl/Button.h"
#include "vwl/Label.h"
#include "vwl/MultilineLabel.h"

#include <utility>

namespace Vel
{

// The texts are stored before the tree is built, because the create functions read the members and
// not the parameters. The update result starts at 0 and is a shared object, so a flashing thread
// can hold it longer than this widget lives.
UpdateWizardMainWidget::UpdateWizardMainWidget(
    const std::string& productName, std::string productCode, std::string secondProductCode,
    std::string updaterName, std::string applicationTitle, std::string rightsNotice,
    std::string version, std::string credit1, std::string credit2, std::string credit3,
    std::string credit4, std::string empty)
    : m_strProductName(productName)
    , m_strProductCode(std::move(productCode))
    , m_strSecondProductCode(std::move(secondProductCode))
    , m_strUpdaterName(std::move(updaterName))
    , m_strApplicationTitle(std::move(applicationTitle))
    , m_strRightsNotice(std::move(rightsNotice))
    , m_strVersion(std::move(version))
    , m_strCredit1(std::move(credit1))
    , m_strCredit2(std::move(credit2))
    , m_strCredit3(std::move(credit3))
    , m_strCredit4(std::move(credit4))
    , m_strEmpty(std::move(empty))
    , m_pUpdateResult(std::make_shared<FirmwareUpdaterConfig::tUpdateResult>(0))
{
    style(VWL::eWidgetAlignmentBottom, "FirmwareUpdaterMainWidget");
    createTitle();
    createBody();
    createAboutOverlay();
}

UpdateWizardMainWidget::~UpdateWizardMainWidget() = default;

// Builds the headline and the About button, then hangs the finished panel into the wizard. The
// headline needs no member because its text is set once here.
void UpdateWizardMainWidget::createTitle()
{
    m_pTitlePanel = std::make_shared<VWL::Bar>();
    m_pTitlePanel->style(VWL::eWidgetAlignmentLeft, "FirmwareUpdaterTitlePanel");

    auto pHeadline = std::make_shared<VWL::Label>();
    pHeadline->style(m_strApplicationTitle, nullptr);
    m_pTitlePanel->insertChildWidget(pHeadline, "FirmwareUpdaterTitlePanelHeadline");

    m_pAboutButton = std::make_shared<VWL::Button>();
    m_pAboutButton->style("About", "FirmwareUpdaterTitlePanelAbout");
    // The handler captures this widget by raw pointer. The connection is kept with the others in
    // one collection that belongs to the widget.
    m_collConnections.emplace_back(m_pAboutButton->m_sigClick.connect(
        [this](const VWL::Button::tSignalData*) { showAbout(); }));
    m_pTitlePanel->insertChildWidget(m_pAboutButton, "FirmwareUpdaterTitlePanelAbout");

    insertChildWidget(m_pTitlePanel, "FirmwareUpdaterTitlePanel");
}

void UpdateWizardMainWidget::createBody()
{
    m_pBodyPanel = std::make_shared<VWL::Bar>();
    m_pBodyPanel->style(VWL::eWidgetAlignmentBottom, "FirmwareUpdaterBodyPanel");
    // The three functions below insert their panels into the body panel, so it must exist before
    // they run. Their order is the order of the children.
    insertChildWidget(m_pBodyPanel, "FirmwareUpdaterBodyPanel");
    createFirmwarePanel();
    createInfoPanel();
    createButtonPanel();
}

// Puts the three revision rows and the device picture side by side in an inner bar. Each container
// is filled first and inserted into its parent afterwards.
void UpdateWizardMainWidget::createFirmwarePanel()
{
    m_pFirmwarePanel = std::make_shared<VWL::Bar>();
    m_pFirmwarePanel->style(VWL::eWidgetAlignmentBottom, "FirmwareUpdaterFirmwarePanel");

    auto pPanelBody = std::make_shared<VWL::Bar>();
    pPanelBody->style(VWL::eWidgetAlignmentRight, "FirmwareUpdaterFirmwarePanelBody");

    auto pRevisions = std::make_shared<VWL::Bar>();
    pRevisions->style(VWL::eWidgetAlignmentBottom, "FirmwareUpdaterFirmwarePanelRevisions");
    // One id for the three rows: the skin tells them apart by their labels' style names.
    pRevisions->insertChildWidget(
        GUI::createControlWithLabel<VWL::Label>(
            m_pNewestFirmwareValue, "FirmwareUpdaterNewestFirmwareRevisionValue",
            "FirmwareUpdaterNewestFirmwareRevisionLabel", "Updater Firmware"),
        "FirmwareUpdaterFirmwarePanelRevisionsRow");
    // Only the caption is given a text here. The value label is a member, so that its text can be
    // set once a controller has been read.
    pRevisions->insertChildWidget(
        GUI::createControlWithLabel<VWL::Label>(
            m_pInstalledFirmwareValue, "FirmwareUpdaterInstalledFirmwareRevisionValue",
            "FirmwareUpdaterInstalledFirmwareRevisionLabel", "Installed Firmware"),
        "FirmwareUpdaterFirmwarePanelRevisionsRow");
    pRevisions->insertChildWidget(GUI::createControlWithLabel<VWL::Label>(
                                      m_pSerialNumberValue, "FirmwareUpdaterSerialNumberValue",
                                      "FirmwareUpdaterSerialNumberLabel", "Serial Number"),
                                  "FirmwareUpdaterFirmwarePanelRevisionsRow");
    pPanelBody->insertChildWidget(pRevisions, "FirmwareUpdaterFirmwarePanelRevisions");

    m_pDeviceImage = std::make_shared<VWL::Bar>();
    m_pDeviceImage->style(VWL::eWidgetAlignmentBottom, "FirmwareUpdaterFirmwarePanelDeviceImage");
    // The product code becomes an attribute value, which lets the style sheet choose the picture
    // without a change to this code.
    m_pDeviceImage->setAttribute(s_symProduct, m_strProductCode);
    m_pDeviceImageOverlay = std::make_shared<VWL::Label>();
    m_pDeviceImageOverlay->style("", nullptr);
    // The overlay label is active from the start although its text is empty, so giving it a text
    // or a style needs no separate step to show it.
    m_pDeviceImageOverlay->setActive(true);
    m_pDeviceImage->insertChildWidget(m_pDeviceImageOverlay,
                                      "FirmwareUpdaterFirmwarePanelDeviceImageOverlay");
    pPanelBody->insertChildWidget(m_pDeviceImage, "FirmwareUpdaterFirmwarePanelDeviceImage");

    m_pFirmwarePanel->insertChildWidget(pPanelBody, "FirmwareUpdaterFirmwarePanelBody");
    m_pBodyPanel->insertChildWidget(m_pFirmwarePanel, "FirmwareUpdaterFirmwarePanel");
}

// Icon, progress wheel and message share one row. The message sits in a bar of its own, which lets
// onChildsAligned move the label without moving its neighbours.
void UpdateWizardMainWidget::createInfoPanel()
{
    m_pInfoPanel = std::make_shared<VWL::Bar>();
    m_pInfoPanel->style(VWL::eWidgetAlignmentRight, "Panel");

    m_pInfoIcon = std::make_shared<VWL::Label>();
    m_pInfoIcon->style("", nullptr);
    m_pInfoIcon->setActive(true);
    m_pInfoPanel->insertChildWidget(m_pInfoIcon, "FirmwareUpdaterInfoPanelIcon");

    m_pProgressWheel = std::make_shared<SpinningProgressWheel>();
    // The icon starts active and the wheel inactive, so the wizard opens without a busy indicator.
    m_pProgressWheel->setActive(false);
    m_pProgressWheel->style(VWL::eWidgetAlignmentRight, "Panel");
    m_pInfoPanel->insertChildWidget(m_pProgressWheel, "FirmwareUpdaterSpinningProgressWheel");

    auto pLabelBar = std::make_shared<VWL::Bar>();
    pLabelBar->setBreadthMax();
    pLabelBar->setActive(true);
    m_pMessageLabel = std::make_shared<VWL::MultilineLabel>();
    // onChildsAligned relies on this: it centres the label by its own height, which must follow
    // the text and not the space available.
    m_pMessageLabel->setAutoResize(true);
    pLabelBar->insertChildWidget(m_pMessageLabel, "FirmwareUpdaterInfoPanelLabel");
    m_pInfoPanel->insertChildWidget(pLabelBar, "FirmwareUpdaterInfoPanelLabelBar");

    m_pBodyPanel->insertChildWidget(m_pInfoPanel, "FirmwareUpdaterInfoPanel");
}

void UpdateWizardMainWidget::createButtonPanel()
{
    m_pButtonPanel = std::make_shared<VWL::Bar>();
    // Right to left: ACTION sits at the right end.
    m_pButtonPanel->style(VWL::eWidgetAlignmentLeft, "Panel");

    m_pActionButton = std::make_shared<VWL::Button>();
    // A placeholder caption, unlike the fixed one of the quit button: the button's meaning is not
    // settled while the tree is built.
    m_pActionButton->style("?ACTION?", nullptr);
    m_collConnections.emplace_back(m_pActionButton->m_sigClick.connect(
        [this](const VWL::Button::tSignalData*) { onAction(); }));
    m_pButtonPanel->insertChildWidget(m_pActionButton, "FirmwareUpdaterButtonAction");

    // Inserted second, so it lands to the left of ACTION.
    m_pQuitButton = std::make_shared<VWL::Button>();
    m_pQuitButton->style("QUIT", nullptr);
    m_collConnections.emplace_back(
        m_pQuitButton->m_sigClick.connect([this](const VWL::Button::tSignalData*) { onQuit(); }));
    m_pButtonPanel->insertChildWidget(m_pQuitButton, "FirmwareUpdaterButtonQuit");

    m_pBodyPanel->insertChildWidget(m_pButtonPanel, "FirmwareUpdaterButtonPanel");
}

// Builds the about page once, hidden; showAbout and hideAbout only switch it. The overlay itself
// is a button, so that its whole area takes the closing click.
void UpdateWizardMainWidget::createAboutOverlay()
{
    m_pAboutOverlay = std::make_shared<VWL::Button>();
    m_pAboutOverlay->style("", nullptr);
    // Keeps the overlay out of the wizard's own layout. The panels beneath leave no room for it,
    // and showAbout has to give it its position and size.
    m_pAboutOverlay->setNoAlign(true);
    m_pAboutOverlay->setActive(false);
    m_collConnections.emplace_back(m_pAboutOverlay->m_sigClick.connect(
        [this](const VWL::Button::tSignalData*) { hideAbout(); }));

    // Everything inside is disabled, so the hit test never stops at an inner widget and a
    // click anywhere on the overlay closes it.
    m_pOverlayPanel = std::make_shared<VWL::Bar>();
    m_pOverlayPanel->style(VWL::eWidgetAlignmentBottom, "Panel");
    m_pOverlayPanel->setEnabled(false);

    m_pAboutTitle = std::make_shared<VWL::Label>();
    m_pAboutTitle->style(m_strApplicationTitle, nullptr);
    m_pAboutTitle->setEnabled(false);
    // The comparison is strict, so a title of exactly the limit keeps the normal look. size()
    // counts bytes, so a letter outside ASCII counts more than once in UTF-8.
    if (m_strApplicationTitle.size() > kAboutTitleLengthMax)
        m_pAboutTitle->setAttribute(s_symTitleLength, "large");
    m_pOverlayPanel->insertChildWidget(m_pAboutTitle, "FirmwareUpdaterAboutTitle");

    m_pAboutInfos = std::make_shared<VWL::Bar>();
    m_pAboutInfos->style(VWL::eWidgetAlignmentRight, "Panel");
    m_pAboutInfos->setEnabled(false);
    m_pAboutVersion = std::make_shared<VWL::Label>();
    // The name "PQ7R3 Updater" and the version "3.16.0" give "PQ7R3 Updater 3.16.0".
    m_pAboutVersion->style(GP::formatText("%1% %2%", m_strUpdaterName, m_strVersion), nullptr);
    m_pAboutVersion->setEnabled(false);
    m_pAboutInfos->insertChildWidget(m_pAboutVersion, "FirmwareUpdaterAboutVersion");
    m_pAboutRights = std::make_shared<VWL::Label>();
    m_pAboutRights->style(m_strRightsNotice, nullptr);
    m_pAboutRights->setEnabled(false);
    m_pAboutInfos->insertChildWidget(m_pAboutRights, "FirmwareUpdaterAboutCopyright");
    m_pOverlayPanel->insertChildWidget(m_pAboutInfos, "FirmwareUpdaterAboutInfos");

    m_pAboutFirmwareRevision = std::make_shared<VWL::Label>();
    // Starts without text and is kept as a member, so the revision can be filled in later.
    m_pAboutFirmwareRevision->style("", nullptr);
    m_pAboutFirmwareRevision->setEnabled(false);
    m_pOverlayPanel->insertChildWidget(m_pAboutFirmwareRevision,
                                       "FirmwareUpdaterAboutFirmwareRevision");

    auto pContributors = std::make_shared<VWL::Bar>();
    pContributors->style(VWL::eWidgetAlignmentBottom, "Panel");
    // The list holds pointers to the members, so no string is copied. Each of the five texts gets
    // a line in this order, with no test for an empty one.
    for (const std::string* pstrLine :
         {&m_strCredit1, &m_strCredit2, &m_strCredit3, &m_strCredit4, &m_strEmpty})
        addContributorLine(pContributors, *pstrLine);
    m_pOverlayPanel->insertChildWidget(pContributors, "FirmwareUpdaterAboutContributors");

    m_pAboutOverlay->insertChildWidget(m_pOverlayPanel, "FirmwareUpdaterOverlayPanel");
    // A child of the wizard and not of the body panel, so it can cover the title as well.
    insertChildWidget(m_pAboutOverlay, "FirmwareUpdaterOverlay");
}

// All lines share one id and so one look in the skin. Each is disabled like the rest of the
// overlay's content; an enabled line would catch the click meant to close the page.
void UpdateWizardMainWidget::addContributorLine(std::shared_ptr<VWL::Bar> bar,
                                                const std::string& text)
{
    auto pLine = std::make_shared<VWL::Label>();
    pLine->style(text, nullptr);
    pLine->setEnabled(false);
    bar->insertChildWidget(pLine, "FirmwareUpdaterAboutContributorsLine");
}

// Lays the overlay over the whole wizard and centres the about panel in it through margins. This
// is worked out at each opening, so a size changed since the last one is taken into account.
void UpdateWizardMainWidget::showAbout()
{
    m_pAboutOverlay->setPos(getPos());
    m_pAboutOverlay->setSize(getSize());
    // Read after setSize, so the margins are computed from the overlay's new size.
    const GP::Point& size = m_pAboutOverlay->getSize();
    const std::int32_t iDx = size.x - kAboutWidth;
    const std::int32_t iDy = size.y - kAboutHeight;
    VWL::Margin margin;
    // The right and bottom margins take the remainder, so an odd difference loses no pixel: 101
    // gives 50 and 51, and the panel keeps exactly its intended width. A wizard 5 too narrow gives
    // -2 and -3.
    margin.left = iDx / 2;
    margin.top = iDy / 2;
    margin.right = iDx - margin.left;
    margin.bottom = iDy - margin.top;
    m_pAboutOverlay->setMargin(margin);
    // Needs the margin set just before. The overlay is activated only after this, so it appears
    // with its content already in place.
    m_pAboutOverlay->arrangeChilds(VWL::eWidgetAlignmentRight, 0);
    m_pAboutOverlay->setActive(true);
}

// The widgets and the last margins stay; the next showAbout computes the layout again.
void UpdateWizardMainWidget::hideAbout()
{
    m_pAboutOverlay->setActive(false);
}

// Runs after a layout pass and corrects one position, the height of the message within the info
// panel.
void UpdateWizardMainWidget::onChildsAligned()
{
    // The base class goes first, so that its work cannot undo the position set below.
    VWL::Bar::onChildsAligned();
    // Centred by the inner top margin: with auto resize the label's height holds no margins.
    const std::int32_t iHeight = m_pMessageLabel->getSize().y;
    // A label of height 0 has nothing to centre and stays where it is. Otherwise, with a panel of
    // 100, a label of 40 and a top margin of 10, the position is 30 - 10 = 20; the margin brings
    // the text to 30, which leaves 30 below it.
    if (iHeight != 0)
        m_pMessageLabel->setPos(
            {0, ((m_pInfoPanel->getSize().y - iHeight) >> 1) - m_pMessageLabel->getMargin().top});
}

} // namespace Vel
