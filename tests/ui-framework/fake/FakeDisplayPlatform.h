// The tests' display list.
#pragma once

namespace Vel::UIA::Fake
{

class DisplayPlatform
{
public:
    /// What the platform does one second after a display change.
    static void refresh();

    static inline int s_iInits = 0;
    static inline int s_iDeInits = 0;
};

} // namespace Vel::UIA::Fake
