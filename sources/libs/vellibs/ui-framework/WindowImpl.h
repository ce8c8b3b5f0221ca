// The platform window interface: one platform object behind each framework window.
#pragma once

#include "gp/Point.h"
#include "gp/Rect.h"

#include <cstdint>
#include <functional>

namespace Vel::GP
{
class Region;
} // namespace Vel::GP

namespace Vel::UIA
{

class AppModule;
class HMenuBar;
class Picture;
class WindowBase;
struct EventData;
struct WindowCreateData;
struct WindowState;

namespace DETAIL
{

/// The platform half of one framework window, owned by its `WindowBase`. All operations run
/// on the main thread. The pure operations are the platform's; the others have portable
/// defaults built on the pure ones, which a platform overrides where it can do better.
/// Coordinates are the framework's: top-left origin, logical units unless physical pixels
/// are asked for.
class WindowImpl
{
public:
    /// Bit 0x01 selects the content rectangle instead of the whole frame (the bool `bOption`
    /// of the position and size operations lands here); bit 0x100 asks for physical pixels.
    using CoordOptions = std::uint32_t;
    static constexpr CoordOptions kContent = 0x01;
    static constexpr CoordOptions kPhysical = 0x100;

    explicit WindowImpl(WindowBase& window);
    virtual ~WindowImpl();
    WindowImpl(const WindowImpl&) = delete;
    WindowImpl& operator=(const WindowImpl&) = delete;

    /// Shows a finished picture instead of painting; true when it was taken.
    virtual bool updateOffscreenPicture(const Picture& picture) = 0;
    virtual bool isVisible() const = 0;
    /// `pszTitle` is zero-terminated UTF-8.
    virtual void setTitle(const char* pszTitle) = 0;
    virtual void setMenu(const HMenuBar& menuBar) = 0;
    virtual void setWindowIcon(AppModule* pModule, int iId) = 0;
    /// `pCursor` is a platform cursor handle.
    virtual void setCursor(void* pCursor) = 0;
    virtual void resetCursor() = 0;
    virtual void show(bool bVisible) = 0;
    virtual void activate() = 0;
    /// Closes the native window the way the user would; the implementation goes away with
    /// its native view (`viewDestroyed`).
    virtual void destroy() = 0;

    /// Default: nothing.
    virtual void maximize();
    /// Default: nothing.
    virtual void minimize();
    /// Default: nothing.
    virtual void normalSize();
    /// In normal size only: asks the window for its ideal content size (1000011, not
    /// bubbled) and applies an answered one.
    virtual void idealSize();
    /// Default: false.
    virtual bool isMaximized() const;
    /// Default: false.
    virtual bool isMinimized() const;
    /// Default: neither minimized nor maximized.
    virtual bool isNormalSize() const;
    /// In normal size only: true when the window answers no ideal size or the one it
    /// answers is the content size now.
    virtual bool isIdealSize() const;

    virtual void invalidate() = 0;
    virtual void invalidateRect(const GP::Rect& rect) = 0;
    /// Default: `invalidateRect` for each rectangle of the region; nothing for an empty one.
    virtual void invalidateRegion(const GP::Region& region);
    /// Paints the invalid area now.
    virtual void update() = 0;
    /// Default: nothing.
    virtual void onSetParent(WindowBase* pParent);

    /// The position and size operations below default to `getRect` and `setRect` with the
    /// option (plus `kPhysical` for the physical ones); a set keeps the other half.
    virtual GP::Point getPosition(bool bOption) const;
    virtual void setPosition(const GP::Point& position, bool bOption);
    virtual GP::Point getPositionPhysical(bool bOption) const;
    virtual void setPositionPhysical(const GP::Point& position, bool bOption);
    virtual GP::Point getSize(bool bOption) const;
    virtual void setSize(const GP::Point& size, bool bOption);
    virtual GP::Point getSizePhysical(bool bOption) const;
    virtual void setSizePhysical(const GP::Point& size, bool bOption);
    /// Default: `setSizePhysical`.
    virtual void setOSSizePhysical(const GP::Point& size, bool bOption);
    /// The rectangle of normal size; defaults to the rectangle now.
    virtual void getNormalSizeRect(GP::Rect& rect, bool bOption) const;
    virtual void setNormalSizeRect(const GP::Rect& rect, bool bOption);
    virtual void getNormalSizeRectPhysical(GP::Rect& rect, bool bOption) const;
    virtual void setNormalSizeRectPhysical(const GP::Rect& rect, bool bOption);
    /// Physical pixels per logical unit. Default: 1.
    virtual float getBackingScaleFactor() const;
    /// Default: 1.
    virtual float devicePixelRatio() const;

    virtual void getState(WindowState& state) = 0;
    virtual void restoreState(const WindowState& state) = 0;
    /// Default: nothing.
    virtual void setFullScreenMode(const GP::Point& size);
    /// Default: false.
    virtual bool isFullScreenMode() const;
    /// Default: nothing.
    virtual void resetFullScreenMode();

    /// Content coordinates to screen coordinates, in place.
    virtual void toScreen(GP::Point& point) const = 0;
    virtual void toScreen(GP::Rect& rect) const = 0;
    /// Screen coordinates to content coordinates, in place.
    virtual void fromScreen(GP::Point& point) const = 0;
    virtual void setKeyFocus() = 0;
    /// True when the window had the key focus and gave it up.
    virtual bool releaseKeyFocus() = 0;
    /// Default: nothing.
    virtual void setTrackMouseGlobal(bool bTrack);
    /// Default: nothing.
    virtual void startRelativeMouseMove();
    /// Default: nothing.
    virtual void stopRelativeMouseMove();
    /// Default: nothing; the listener is never called.
    virtual void setViewMovedToWindowListener(std::function<void()> listener);
    /// Default: false.
    virtual bool hasViewMovedToWindowListener() const;
    /// Default: nothing.
    virtual void textInputResetMarkedRange();
    /// The document-modified mark of the window.
    virtual void setModified(bool bModified) = 0;
    /// Delivers an event to the window and answers its answer; one it leaves unhandled goes
    /// on to the application object when `bBubble` is set (false without one).
    virtual bool sendEvent(std::uint32_t uId, EventData* pData, bool bBubble);
    /// Default: true.
    virtual bool isCocoa() const;
    /// The native window handle. Default: null.
    virtual void* getOSHandle() const;
    /// The native view that fills the content area. Default: null.
    virtual void* getNativeView() const;
    virtual void getRect(GP::Rect& rect, CoordOptions options) const = 0;
    virtual void setRect(const GP::Rect& rect, CoordOptions options) = 0;

    /// Builds the native window from the create data and attaches it to this implementation;
    /// it sends 1000000 to the window once the native window exists. `iWindowClass` 0 is a
    /// standalone top-level window.
    virtual void createWindowAndAttach(const WindowCreateData& createData, int iWindowClass) = 0;

    /// For the platform half once the native view is gone: tells the window, deletes the
    /// window object when asked to, then deletes this implementation. Nothing of it may be
    /// used afterwards.
    void viewDestroyed();

    WindowBase& getWindow() const { return m_window; }
    bool getDeleteWindowObject() const { return m_bDeleteWindowObject; }
    void setDeleteWindowObject(bool bDelete) { m_bDeleteWindowObject = bDelete; }
    /// Raised while the main window hands a close query or a drag event to the application.
    std::int32_t getNestingCount() const { return m_iNestingCount; }
    void raiseNestingCount() { ++m_iNestingCount; }
    void lowerNestingCount() { --m_iNestingCount; }

private:
    WindowBase& m_window;
    bool m_bDeleteWindowObject = false;
    std::int32_t m_iNestingCount = 0;
};

/// The platform factory: a new implementation for a standalone top-level window, not yet
/// attached to a native window. Defined by the one platform half linked into the program.
WindowImpl* createStandaloneWindowImpl(WindowBase& window);

} // namespace DETAIL

} // namespace Vel::UIA
