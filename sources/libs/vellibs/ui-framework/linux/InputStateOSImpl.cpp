// The modifier keys held now, from the display's keyboard state.
#include "ui-framework/InputState.h"

#include "ui-framework/linux/KeyEventConversion.h"

#include <gdk/gdk.h>

namespace Vel::UIA
{

std::uint32_t InputState::getSyncModifierKeys()
{
    GdkDisplay* pDisplay = gdk_display_get_default();
    GdkKeymap* pKeymap = pDisplay ? gdk_keymap_get_for_display(pDisplay) : nullptr;
    if (!pKeymap)
        return 0;
    return GTK::View::modifiersFromState(gdk_keymap_get_modifier_state(pKeymap));
}

} // namespace Vel::UIA
