// The registry of live panes.
#include "vwl/DesignWidget.h"

#include <algorithm>

namespace Vel::VWL
{

std::vector<Pane*> DesignWidget::s_ActivePanes;

void DesignWidget::paneCreated(Pane* pPane)
{
    s_ActivePanes.push_back(pPane);
}

void DesignWidget::paneDestroyed(Pane* pPane)
{
    std::erase(s_ActivePanes, pPane);
}

} // namespace Vel::VWL
