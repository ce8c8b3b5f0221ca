// The framework library's start-up and shut-down of its process-wide services, and its
// settings.
#pragma once

namespace Vel::UIA
{

/// Main thread only, during launch and termination: after the base library has started and
/// before the widget library does, and the other way round at the end.
class Lib
{
public:
    /// Starts the keyboard tables, the menu globals, the window system, the cursors and the
    /// asynchronous dispatcher in this order. When a step fails, all five stop steps run
    /// and the answer is false.
    static bool init();
    /// Stops the five in the reverse order; each is harmless when its start never ran.
    static void deInit();

    /// The framework library is started.
    static inline bool s_bInitialized = false;
    /// The native view paints the union of the dirty rectangles in one pass.
    static inline bool s_bCocoaDrawRectUnion = true;
    /// Factors for horizontal and vertical scroll-wheel deltas.
    static inline double s_iCocoaScrollSensX = 0.33333;
    static inline double s_iCocoaScrollSensY = 0.8;
};

namespace DETAIL
{
/// The steps of the framework library, in start order.
enum class eLibStep
{
    eKeys,
    eMenus,
    eWindows,
    eCursors,
    eAsyncEvents,
};
/// Tests only: when set, called before each start step (`bStart` true; an answer of false
/// fails the step without running it) and before each stop step (`bStart` false; the
/// answer is not used).
extern bool (*s_pfnLibStepHook)(eLibStep eStep, bool bStart);
} // namespace DETAIL

} // namespace Vel::UIA
