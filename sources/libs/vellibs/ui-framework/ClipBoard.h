// The system clipboard, one format at a time.
#pragma once

namespace Vel::UIA
{

class ClipBoardFormat;

/// Main thread only.
class ClipBoard
{
public:
    /// Replaces the clipboard's contents with the format's items.
    static bool setFormat(const ClipBoardFormat& format);
    /// Fills the format from the clipboard; true when it was there and an item was read.
    /// The platform may wait for another program in a nested main loop: a call from inside
    /// that loop answers false at once.
    static bool getFormat(ClipBoardFormat& format);
};

} // namespace Vel::UIA
