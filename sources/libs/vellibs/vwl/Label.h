// The plain one-line label.
#pragma once

#include "vwl/TextPanel.h"

#include <string>

namespace Vel::VWL
{

class Label : public TextPanel<Label>
{
public:
    Label() = default;

    static vel::symbol getClassStatic();
    vel::symbol getClass() const override;

    /// The text goes in before the style, so a styled size can follow it.
    virtual Label& style(const std::string& strText, const char* pszStyleName);
};

} // namespace Vel::VWL
