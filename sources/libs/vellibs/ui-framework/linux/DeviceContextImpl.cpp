// The drawing context of a paint event on GTK.
#include "ui-framework/linux/DeviceContextImpl.h"

#include "ui-framework/Picture.h"
#include "ui-framework/linux/PictureSurface.h"

#include <cmath>

namespace Vel::UIA
{

// Paints back-buffer pictures through a cairo context that is borrowed for one paint request.
// Attaching saves the context's state and detaching restores it, so each attach must be balanced
// on the same context while that is still alive; no reference is taken. In between, a picture
// becomes a cairo surface, either wrapped in place or premultiplied into a cached copy, and is
// painted at its logical size inside a save and restore of its own. The cached copy outlives the
// attachment and serves later paints of the same size.
DeviceContextImpl::DeviceContextImpl(int iReserved1, int iReserved2)
    : m_iReserved1(iReserved1)
    , m_iReserved2(iReserved2)
{
    (void)m_iReserved1;
    (void)m_iReserved2;
    (void)m_fReserved;
}

DeviceContextImpl::~DeviceContextImpl()
{
    // A context still attached gets its restore here, so it must not have been destroyed before
    // this object.
    detachOSHandle();
}

void DeviceContextImpl::attachOSHandle(cairo_t* pCairo)
{
    // The previous context gets its matching cairo_restore before its pointer is overwritten;
    // otherwise its saved state would stay on its stack.
    detachOSHandle();
    m_pCairo = pCairo;
    m_pOSHandle2 = nullptr;
    if (!m_pCairo)
        return;
    cairo_save(m_pCairo);
    cairo_set_antialias(m_pCairo, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(m_pCairo, CAIRO_OPERATOR_OVER);
    cairo_set_line_width(m_pCairo, static_cast<double>(0.1f));
}

void DeviceContextImpl::detachOSHandle()
{
    if (m_pCairo)
        cairo_restore(m_pCairo);
    m_pCairo = nullptr;
    m_pOSHandle2 = nullptr;
}

void DeviceContextImpl::updateFromPicture(const Picture& picture, bool bHasAlpha)
{
    if (!m_pCairo || picture.getWidth() <= 0 || picture.getHeight() <= 0 || !picture.getData())
        return;
    const int iWidth = picture.getWidth();
    const int iHeight = picture.getHeight();

    GTK::UniqueCairoSurface pOpaque;
    cairo_surface_t* pSource = nullptr;
    if (bHasAlpha)
    {
        // Reuse needs the exact pixel size. No clearing is needed, because the loop below writes
        // every row again.
        const bool bKeep = m_pAlphaSurface &&
                           cairo_image_surface_get_width(m_pAlphaSurface.get()) == iWidth &&
                           cairo_image_surface_get_height(m_pAlphaSurface.get()) == iHeight;
        if (!bKeep)
        {
            m_pAlphaSurface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, iWidth, iHeight));
            // Cairo reports a failed creation through the status of a non-null surface. Dropping
            // that surface makes the next paint try again.
            if (cairo_surface_status(m_pAlphaSurface.get()) != CAIRO_STATUS_SUCCESS)
            {
                m_pAlphaSurface.reset();
                return;
            }
        }
        // Cairo requires a flush before its pixels are written directly and a mark_dirty
        // afterwards, or it may work with stale contents.
        cairo_surface_flush(m_pAlphaSurface.get());
        unsigned char* pBytes = cairo_image_surface_get_data(m_pAlphaSurface.get());
        const int iStride = cairo_image_surface_get_stride(m_pAlphaSurface.get());
        for (int y = 0; y < iHeight; ++y)
            DETAIL::premultiplyPixels(
                picture.rawPixelAt(0, y),
                reinterpret_cast<std::uint32_t*>(pBytes + static_cast<std::ptrdiff_t>(y) * iStride),
                static_cast<std::size_t>(iWidth));
        cairo_surface_mark_dirty(m_pAlphaSurface.get());
        pSource = m_pAlphaSurface.get();
    }
    else
    {
        pOpaque = DETAIL::wrapPictureAsOpaqueSurface(picture);
        if (!pOpaque)
            return;
        pSource = pOpaque.get();
    }

    // The logical size in single precision, halves away from zero: 201 pixels at scale 2
    // are 101 units.
    const float fScale = m_fBackingScaleFactor > 0.0f ? m_fBackingScaleFactor : 1.0f;
    const float fInverse = 1.0f / fScale;
    const float fLogicalWidth = std::round(static_cast<float>(iWidth) * fInverse);
    const float fLogicalHeight = std::round(static_cast<float>(iHeight) * fInverse);
    // One pixel at scale 3 rounds from 0.33 to 0 units. A zero scale cannot be inverted and would
    // put the context into an error state.
    if (fLogicalWidth <= 0.0f || fLogicalHeight <= 0.0f)
        return;

    cairo_save(m_pCairo);
    // The factor comes from the rounded size, not from 1 / scale: 201 pixels on 101 units give
    // about 0.5025, so the picture ends exactly on a whole unit.
    cairo_scale(m_pCairo, static_cast<double>(fLogicalWidth) / iWidth,
                static_cast<double>(fLogicalHeight) / iHeight);
    cairo_set_source_surface(m_pCairo, pSource, 0.0, 0.0);
    // The filter belongs to the pattern that cairo_set_source_surface has just created, so it has
    // to be set after that call on every paint.
    cairo_pattern_set_filter(cairo_get_source(m_pCairo), CAIRO_FILTER_NEAREST);
    cairo_paint(m_pCairo);
    cairo_restore(m_pCairo);
    if (pOpaque)
    {
        // The pixels stay the picture's: nothing may read them after this paint.
        cairo_surface_finish(pOpaque.get());
    }
}

} // namespace Vel::UIA
