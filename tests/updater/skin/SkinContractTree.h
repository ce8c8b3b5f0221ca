// The wizard's widget tree as the skin sees it: the ids, style names, widget types and
// parents its sheet addresses, built without the wizard's behaviour.
#pragma once

#include "vwl/Bar.h"
#include "vwl/Button.h"
#include "vwl/Label.h"
#include "vwl/MultilineLabel.h"

#include <memory>
#include <string>

namespace Vel::SkinTest
{

/// Attribute names the program sets, as the sheet's conditions read them.
inline const char* const kAttrIcon = "icon";
inline const char* const kAttrBackground = "background";
inline const char* const kAttrStep = "step";
inline const char* const kAttrProduct = "product";
inline const char* const kAttrTitleLength = "titleLength";
inline const char* const kAttrState = "state";
inline const char* const kAttrHasFocus = "hasFocus";

/// Every widget of the tree that the skin gives a look of its own; the root is what a pane
/// shows under the id "FirmwareUpdaterMainWidget".
struct SkinContractTree
{
    SkinContractTree();

    /// `strValue` empty removes nothing: the attribute is set to the empty text.
    static void setAttribute(VWL::Widget& widget, const char* pszName, const std::string& strValue);

    std::shared_ptr<VWL::Bar> spRoot;
    std::shared_ptr<VWL::Label> spHeadline;
    std::shared_ptr<VWL::Button> spAbout;
    std::shared_ptr<VWL::Bar> spDeviceImage;
    std::shared_ptr<VWL::Label> spDeviceImageOverlay;
    std::shared_ptr<VWL::Label> spNewestValue;
    std::shared_ptr<VWL::Label> spInstalledValue;
    std::shared_ptr<VWL::Label> spSerialValue;
    std::shared_ptr<VWL::Bar> spInfoPanel;
    std::shared_ptr<VWL::Label> spInfoIcon;
    std::shared_ptr<VWL::Bar> spWheel;
    std::shared_ptr<VWL::Bar> spLabelBar;
    std::shared_ptr<VWL::MultilineLabel> spMessage;
    std::shared_ptr<VWL::Bar> spButtonPanel;
    std::shared_ptr<VWL::Button> spAction;
    std::shared_ptr<VWL::Button> spQuit;
    std::shared_ptr<VWL::Button> spOverlay;
    std::shared_ptr<VWL::Bar> spOverlayPanel;
    std::shared_ptr<VWL::Label> spAboutTitle;
};

} // namespace Vel::SkinTest
