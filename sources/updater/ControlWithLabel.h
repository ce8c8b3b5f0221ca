// One labelled row of the wizard: a value widget, then its caption, side by side.
#pragma once

#include "vwl/Bar.h"

#include <memory>
#include <string>

namespace Vel::GUI
{

/// A new bar (breadth following its largest child, left to right, no style name) holding a
/// `TValue` with id "Value", empty text and style valueStyle (handed back through `spValue`),
/// then a `TValue` with id "Label", text labelText and style labelStyle. The caller inserts
/// the bar.
template <typename TValue>
std::shared_ptr<VWL::Bar>
createControlWithLabel(std::shared_ptr<TValue>& spValue, const std::string& strValueStyle,
                       const std::string& strLabelStyle, const std::string& strLabelText)
{
    auto spBar = std::make_shared<VWL::Bar>();
    spBar->styleBreadthMax();
    spBar->style(VWL::eWidgetAlignmentRight, nullptr);
    spValue = std::make_shared<TValue>();
    spValue->style("", strValueStyle.c_str());
    spBar->insertChildWidget(spValue, "Value");
    auto spLabel = std::make_shared<TValue>();
    spLabel->style(strLabelText, strLabelStyle.c_str());
    spBar->insertChildWidget(spLabel, "Label");
    return spBar;
}

} // namespace Vel::GUI
