// The system clipboard.
#include "ui-framework/ClipBoard.h"

#include "ui-framework/ClipBoardOSImpl.h"

namespace Vel::UIA
{

namespace
{
bool s_bReading = false;
} // namespace

bool ClipBoard::setFormat(const ClipBoardFormat& format)
{
    return DETAIL::setClipBoardFormat(format);
}

bool ClipBoard::getFormat(ClipBoardFormat& format)
{
    // A handler run by the platform's nested wait would read into the middle of this read.
    if (s_bReading)
        return false;
    s_bReading = true;
    const bool bFound = DETAIL::getClipBoardFormat(format);
    s_bReading = false;
    return bFound;
}

} // namespace Vel::UIA
