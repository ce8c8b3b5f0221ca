// The drawing target of a paint event: the platform's surface for one window.
#pragma once

namespace Vel::UIA
{

class Picture;

/// Handed to a window in its paint event, already clipped to the area being painted. The
/// platform half makes one per window; it is usable only while the paint event is delivered.
class DeviceContext
{
public:
    DeviceContext() = default;
    virtual ~DeviceContext() = default;
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    /// Draws the whole picture, scaled by 1 / backing scale factor, under the current clip;
    /// `bHasAlpha` blends its alpha channel instead of treating it as opaque.
    virtual void updateFromPicture(const Picture& picture, bool bHasAlpha) = 0;
    /// Physical pixels per logical unit of the window being painted.
    virtual float getBackingScaleFactor() const = 0;
};

} // namespace Vel::UIA
