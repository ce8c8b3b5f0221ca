// The standard cursors on GDK and the pointer warp.
#include "ui-framework/Cursor.h"
#include "ui-framework/CursorManager.h"

#include "ui-framework/linux/CairoRef.h"

#include <cairo.h>
#include <gtk/gtk.h>

namespace Vel::UIA
{

namespace
{

struct tStdCursor
{
    /// The CSS name GDK looks up in the cursor theme.
    const char* pszName;
    /// The X core cursor when the theme has no such name.
    GdkCursorType eFallback;
};

constexpr std::size_t kInvisible = 12;

// By the widget library's standard cursor number; 12 is made from a picture instead.
constexpr tStdCursor kStdCursors[CursorManager::kStdCursorCount] = {
    {"default", GDK_LEFT_PTR},     {"crosshair", GDK_CROSSHAIR},
    {"grab", GDK_HAND1},           {"text", GDK_XTERM},
    {"not-allowed", GDK_X_CURSOR}, {"crosshair", GDK_CROSSHAIR},
    {"crosshair", GDK_CROSSHAIR},  {"ns-resize", GDK_SB_V_DOUBLE_ARROW},
    {"crosshair", GDK_CROSSHAIR},  {"ew-resize", GDK_SB_H_DOUBLE_ARROW},
    {"n-resize", GDK_TOP_SIDE},    {"default", GDK_LEFT_PTR},
    {nullptr, GDK_BLANK_CURSOR},   {"pointer", GDK_HAND2},
    {"grabbing", GDK_FLEUR},       {"copy", GDK_PLUS},
    {"alias", GDK_LEFT_PTR},
};

GdkCursor* makeInvisibleCursor(GdkDisplay* pDisplay)
{
    // A fresh image surface is cleared to transparent black.
    const GTK::UniqueCairoSurface upSurface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16));
    if (cairo_surface_status(upSurface.get()) != CAIRO_STATUS_SUCCESS)
        return gdk_cursor_new_for_display(pDisplay, GDK_BLANK_CURSOR);
    return gdk_cursor_new_from_surface(pDisplay, upSurface.get(), 0, 0);
}

GdkCursor* makeCursor(GdkDisplay* pDisplay, std::size_t uIndex)
{
    if (uIndex == kInvisible)
        return makeInvisibleCursor(pDisplay);
    const tStdCursor& entry = kStdCursors[uIndex];
    if (GdkCursor* pCursor = gdk_cursor_new_from_name(pDisplay, entry.pszName))
        return pCursor;
    return gdk_cursor_new_for_display(pDisplay, entry.eFallback);
}

GdkDevice* pointerDevice(GdkDisplay* pDisplay)
{
    GdkSeat* pSeat = pDisplay ? gdk_display_get_default_seat(pDisplay) : nullptr;
    return pSeat ? gdk_seat_get_pointer(pSeat) : nullptr;
}

} // namespace

void CursorManager::registerDefaultCursors()
{
    GdkDisplay* pDisplay = gdk_display_get_default();
    if (!pDisplay)
        return;
    // Each entry holds one reference, the shared ones as well: GDK hands out references.
    for (std::size_t u = 0; u < kStdCursorCount; ++u)
    {
        if (s_hStdCursors[u])
            g_object_unref(s_hStdCursors[u]);
        s_hStdCursors[u] = makeCursor(pDisplay, u);
    }
}

void CursorManager::destroyDefaultCursors()
{
    for (void*& pCursor : s_hStdCursors)
    {
        if (pCursor)
            g_object_unref(pCursor);
        pCursor = nullptr;
    }
}

void CursorManager::setSystemCursor(void* pCursor)
{
    GdkDisplay* pDisplay = gdk_display_get_default();
    GdkDevice* pPointer = pointerDevice(pDisplay);
    if (!pPointer)
        return;
    // GTK cursors belong to windows: ours goes on the window of this program under the
    // pointer, if there is one.
    GdkWindow* pWindow = gdk_device_get_window_at_position(pPointer, nullptr, nullptr);
    if (!pWindow)
        return;
    GdkCursor* pShown = static_cast<GdkCursor*>(pCursor ? pCursor : s_hStdCursors[0]);
    gdk_window_set_cursor(pWindow, pShown);
}

void CursorManager::resetSystemCursor()
{
    setSystemCursor(nullptr);
}

void Cursor::setCursorPos(const GP::Point& point)
{
    GdkDisplay* pDisplay = gdk_display_get_default();
    GdkDevice* pPointer = pointerDevice(pDisplay);
    if (!pPointer)
        return;
    gdk_device_warp(pPointer, gdk_display_get_default_screen(pDisplay), point.x, point.y);
    gdk_display_flush(pDisplay);
}

} // namespace Vel::UIA
