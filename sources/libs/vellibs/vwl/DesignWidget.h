// The registry of the panes alive now.
#pragma once

#include <vector>

namespace Vel::VWL
{

class Pane;

/// Every pane registers itself from its constructor and leaves from its destructor. Main
/// thread only.
class DesignWidget
{
public:
    static void paneCreated(Pane* pPane);
    /// Removes every occurrence; an unknown pane changes nothing.
    static void paneDestroyed(Pane* pPane);

    /// In construction order.
    static std::vector<Pane*> s_ActivePanes;
};

} // namespace Vel::VWL
