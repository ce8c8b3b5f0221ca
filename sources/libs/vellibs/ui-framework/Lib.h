// The framework library's process-wide state and settings.
#pragma once

namespace Vel::UIA
{

class Lib
{
public:
    /// The framework library is started.
    static inline bool s_bInitialized = false;
    /// The native view paints the union of the dirty rectangles in one pass.
    static inline bool s_bCocoaDrawRectUnion = true;
    /// Factors for horizontal and vertical scroll-wheel deltas.
    static inline double s_iCocoaScrollSensX = 0.33333;
    static inline double s_iCocoaScrollSensY = 0.8;
};

} // namespace Vel::UIA
