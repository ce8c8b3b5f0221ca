// The benchmarks' 627 x 335 tree of the wizard's shape: a header bar with a title, a body with
// a wrapped text, a footer bar with three buttons, on the built-in sheet.
#pragma once

#include "gp/Region.h"
#include "vwl/Bar.h"
#include "vwl/Button.h"
#include "vwl/Label.h"
#include "vwl/Lib.h"
#include "vwl/MultilineLabel.h"
#include "vwl/Pane.h"

#include <memory>
#include <vector>

namespace Vel::VWL::Bench
{

// The heights of the three strips must add up to this one: 60 for the header, 215 for the body and
// 60 for the footer make 335. Changing one strip means adjusting another.
constexpr GP::Point kSize{627, 335};

/// The library and the tree; the library ends with it.
struct tWizardTree
{
    // The default member initialisers have already made the bars and labels when this body runs.
    // Lib::init therefore comes after their construction, but before the first style, size or
    // insert call on them.
    tWizardTree()
    {
        Lib::init();
        spRoot->style(eWidgetAlignmentBottom, "");
        spRoot->setSize(kSize);
        spHeader->style(eWidgetAlignmentRight, "");
        spHeader->setSize({kSize.x, 60});
        spTitle->style("Update the device firmware", "");
        spTitle->setSize({400, 40});
        spHeader->insertChildWidget(spTitle, "title");
        spBody->setText("The update takes a few minutes. Keep the device connected and do not "
                        "switch it off until the wizard says it has finished.");
        spBody->setSize({kSize.x, 215});
        spFooter->style(eWidgetAlignmentLeft, "footer");
        spFooter->setSize({kSize.x, 60});
        const char* const apszButtons[] = {"Cancel", "Back", "Next"};
        for (const char* psz : apszButtons)
        {
            auto spButton = std::make_shared<Button>();
            spButton->style(psz, "");
            spButton->setSize({90, 30});
            // The caption doubles as the name the button is inserted under, so the captions in the
            // array should stay distinct.
            spFooter->insertChildWidget(spButton, psz);
            collButtons.push_back(spButton);
        }
        spRoot->insertChildWidget(spHeader, "header");
        spRoot->insertChildWidget(spBody, "body");
        spRoot->insertChildWidget(spFooter, "footer");
    }
    // Members are destroyed after the destructor's body, which would be after Lib::deInit.
    // Dropping the references by hand gives them up while the library is still up, so a new widget
    // member needs its own reset here.
    ~tWizardTree()
    {
        collButtons.clear();
        spRoot.reset();
        spHeader.reset();
        spTitle.reset();
        spBody.reset();
        spFooter.reset();
        Lib::deInit();
    }
    // A copy would share the widgets and run Lib::deInit a second time.
    tWizardTree(const tWizardTree&) = delete;
    tWizardTree& operator=(const tWizardTree&) = delete;

    std::shared_ptr<Bar> spRoot = std::make_shared<Bar>();
    std::shared_ptr<Bar> spHeader = std::make_shared<Bar>();
    std::shared_ptr<Label> spTitle = std::make_shared<Label>();
    std::shared_ptr<MultilineLabel> spBody = std::make_shared<MultilineLabel>();
    std::shared_ptr<Bar> spFooter = std::make_shared<Bar>();
    std::vector<std::shared_ptr<Button>> collButtons;
};

} // namespace Vel::VWL::Bench
