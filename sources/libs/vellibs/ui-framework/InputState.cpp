// Process-wide input state.
#include "ui-framework/InputState.h"

namespace Vel::UIA::InputState
{

bool g_bModalKeyInput = false;

void setModalKeyInput(bool bModal)
{
    g_bModalKeyInput = bModal;
}

} // namespace Vel::UIA::InputState
