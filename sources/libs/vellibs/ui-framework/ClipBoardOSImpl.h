// The platform's clipboard, defined by the one platform half linked into the program.
#pragma once

namespace Vel::UIA
{
class ClipBoardFormat;
} // namespace Vel::UIA

namespace Vel::UIA::DETAIL
{

/// Puts a copy of the format's items on the system clipboard; true when it was taken.
bool setClipBoardFormat(const ClipBoardFormat& format);
/// Reads the format from the system clipboard; may run a nested main loop while another
/// program answers.
bool getClipBoardFormat(ClipBoardFormat& format);

} // namespace Vel::UIA::DETAIL
