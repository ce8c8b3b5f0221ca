// The label's class and look.
#include "vwl/Label.h"

#include <cstring>

namespace Vel::VWL
{

namespace
{

// A label is painted by this free function, which style installs: the panel is drawn first and the
// text after it, so the background cannot cover the text.
void paintLabel(const Label& label, PaintContext& context)
{
    PanelDrawer& drawer = label.getPanelDrawer();
    drawer.drawPanelItem(label, context);
    drawer.drawTextItem(label, label.getText(), context, label.getRotation());
}

} // namespace

vel::symbol Label::getClassStatic()
{
    // The static makes the symbol once, on the first call.
    static const vel::symbol s_symClass("Label", std::strlen("Label"),
                                        vel::symbol::string_in_persistent_memory);
    return s_symClass;
}

vel::symbol Label::getClass() const
{
    return getClassStatic();
}

Label& Label::style(const std::string& strText, const char* pszStyleName)
{
    setPaintFunction(&paintLabel);
    setInvalid(0);
    setText(strText);
    styleDefault(pszStyleName);
    return *this;
}

} // namespace Vel::VWL
