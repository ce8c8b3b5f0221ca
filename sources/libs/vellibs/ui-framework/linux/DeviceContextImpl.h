// The drawing context of a paint event on GTK: puts a window's back buffer on the screen.
#pragma once

#include "ui-framework/DeviceContext.h"
#include "ui-framework/linux/CairoRef.h"

namespace Vel::UIA
{

/// One per window implementation, attached to the cairo context of one paint request at a
/// time (the view's "draw" handler) and detached before the request ends; while detached
/// `updateFromPicture` draws nothing. Main thread only.
class DeviceContextImpl : public DeviceContext
{
public:
    /// Both values are kept and not read.
    DeviceContextImpl(int iReserved1, int iReserved2);
    ~DeviceContextImpl() override;

    /// Takes the context for one paint request: saves its state, switches antialiasing off
    /// and sets the normal blend mode and a line width of 0.1.
    void attachOSHandle(cairo_t* pCairo);
    /// Restores the state saved by `attachOSHandle` and forgets the context.
    void detachOSHandle();
    cairo_t* getOSHandle() const { return m_pCairo; }

    /// Paints the whole picture, scaled to its logical size (pixels / backing scale factor,
    /// rounded to nearest, halves away from zero) with the nearest pixel, under the current
    /// clip. Without alpha the pixels are shown as they are, read in place; with alpha they
    /// are premultiplied into a surface kept for the next paint and blended over.
    void updateFromPicture(const Picture& picture, bool bHasAlpha) override;
    float getBackingScaleFactor() const override { return m_fBackingScaleFactor; }
    /// Written by the view before every paint.
    void setBackingScaleFactor(float fFactor) { m_fBackingScaleFactor = fFactor; }

private:
    cairo_t* m_pCairo = nullptr;
    /// Cleared by every attach and detach; nothing sets it.
    void* m_pOSHandle2 = nullptr;
    int m_iReserved1;
    int m_iReserved2;
    float m_fBackingScaleFactor = 1.0f;
    /// Not read.
    float m_fReserved = 1.0f;
    /// The premultiplied copy of the last picture painted with alpha.
    GTK::UniqueCairoSurface m_pAlphaSurface;
};

} // namespace Vel::UIA
