// The GTK implementation of the platform window interface: a GtkWindow and its view.
#pragma once

#include "gp/linux/GLibRef.h"
#include "ui-framework/EventData.h"
#include "ui-framework/WindowImpl.h"

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace Vel::UIA
{
class DeviceContextImpl;
} // namespace Vel::UIA

namespace Vel::UIA::GTK
{

/// The slots of `DETAIL::WindowImpl` on a GtkWindow (null for a view-only implementation)
/// and its view, one GtkDrawingArea (`View.h`). Coordinates are X root coordinates in GDK's
/// logical units. Every operation that needs the window or the view does nothing (or answers
/// false, 0 or null) without it. Main thread only.
class WindowImplBase : public DETAIL::WindowImpl
{
public:
    enum eWindowClass : std::int32_t
    {
        eWindowClassStandard = 0,
        eWindowClassPanel = 1,
        /// Simpler style rules; never the main window.
        eWindowClassSimple = 2,
        eWindowClassOverlayPanel = 3,
    };

    /// Style bits of `WindowCreateData::uStyle`.
    static constexpr std::uint32_t kStyleFixedSize = 0x0001;
    static constexpr std::uint32_t kStyleResizable = 0x0002;
    static constexpr std::uint32_t kStyleNoTitleBar = 0x0008;
    static constexpr std::uint32_t kStyleClosable = 0x0010;
    static constexpr std::uint32_t kStyleNoCloseButton = 0x0020;
    static constexpr std::uint32_t kStyleNoBorder = 0x0080;
    static constexpr std::uint32_t kStyleFloating = 0x0100;
    static constexpr std::uint32_t kStyleNonActivating = 0x0200;
    static constexpr std::uint32_t kStylePopUpLevel = 0x0800;
    static constexpr std::uint32_t kStyleTransparent = 0x1000;
    static constexpr std::uint32_t kStyleScreenSaverLevel = 0x2000;

    /// Bits of the style mask the style word gives; each maps to a GtkWindow property.
    enum eStyleMask : std::uint32_t
    {
        eStyleMaskTitled = 1,   ///< decorated
        eStyleMaskClosable = 2, ///< deletable
        eStyleMaskMiniaturizable = 4,
        eStyleMaskResizable = 8,       ///< resizable
        eStyleMaskUtility = 16,        ///< the utility type hint
        eStyleMaskNonActivating = 128, ///< takes no focus
    };

    /// Window levels; any level above normal keeps the window above the others.
    static constexpr int kLevelNormal = 0;
    static constexpr int kLevelFloating = 3;
    static constexpr int kLevelPopUpMenu = 101;
    static constexpr int kLevelScreenSaver = 1000;

    static std::uint32_t styleMaskFor(std::uint32_t uStyle, int iWindowClass);
    static int windowLevelFor(std::uint32_t uStyle, int iWindowClass);
    /// A proposed content size within the limits of a 1000010 answer.
    static GP::Point constrainSize(const GP::Point& proposed, const SizeLimitsEventData& limits);

    explicit WindowImplBase(WindowBase& window);
    /// Detaches the view; a native window still there goes too, without events.
    ~WindowImplBase() override;

    bool updateOffscreenPicture(const Picture& picture) override;
    bool isVisible() const override;
    void setTitle(const char* pszTitle) override;
    /// Packs the menu bar into the menu slot (`getMenuSlot`) in place of the one there,
    /// taking it from where it was, and gives the window the menus' accelerators; the
    /// content keeps its size.
    void setMenu(const HMenuBar& menuBar) override;
    /// A PNG of the module's resources of kind "ICON" at that index; else nothing.
    void setWindowIcon(AppModule* pModule, int iId) override;
    /// `pCursor` is a GdkCursor*, kept referenced; it is the view's cursor from now on.
    void setCursor(void* pCursor) override;
    void resetCursor() override;
    void show(bool bVisible) override;
    void activate() override;
    void destroy() override;
    void minimize() override;
    void normalSize() override;
    void idealSize() override;
    bool isMaximized() const override;
    bool isMinimized() const override;
    bool isNormalSize() const override;
    bool isIdealSize() const override;
    void invalidate() override;
    void invalidateRect(const GP::Rect& rect) override;
    void update() override;
    void setOSSizePhysical(const GP::Point& size, bool bOption) override;
    float getBackingScaleFactor() const override;
    float devicePixelRatio() const override;
    void getState(WindowState& state) override;
    void restoreState(const WindowState& state) override;
    void toScreen(GP::Point& point) const override;
    void toScreen(GP::Rect& rect) const override;
    void fromScreen(GP::Point& point) const override;
    void setKeyFocus() override;
    bool releaseKeyFocus() override;
    void setTrackMouseGlobal(bool bTrack) override;
    void startRelativeMouseMove() override;
    void stopRelativeMouseMove() override;
    void setViewMovedToWindowListener(std::function<void()> listener) override;
    bool hasViewMovedToWindowListener() const override;
    void textInputResetMarkedRange() override;
    void setModified(bool bModified) override;
    void* getOSHandle() const override;
    /// The view's `GtkWidget`.
    void* getNativeView() const override;
    void getRect(GP::Rect& rect, CoordOptions options) const override;
    void setRect(const GP::Rect& rect, CoordOptions options) override;
    /// Moves the frame, or with `bOption` the content, to `position`; the size stays.
    void setPosition(const GP::Point& position, bool bOption) override;
    /// Resizes the frame, or with `bOption` the content, keeping the position.
    void setSize(const GP::Point& size, bool bOption) override;

    /// Takes the view and the window (either may be null).
    void attach(GtkWidget* pView, GtkWindow* pWindow);
    void attachWindow(GtkWindow* pWindow);
    /// For the view once the native window is going away: forgets view and window.
    void forgetNative();
    /// The one drawing context, attached for one paint request.
    DeviceContextImpl* attachDCTo(cairo_t* pCairo);
    void detachDC();

    eMouseButton getLastMouseButtonDown() const { return m_eLastMouseButtonDown; }
    void setLastMouseButtonDown(eMouseButton eButton) { m_eLastMouseButtonDown = eButton; }
    GtkWidget* getView() const { return m_pView; }
    GtkWindow* getGtkWindow() const { return m_pWindow; }
    /// The empty box above the view that a menu bar goes into; null without a window.
    GtkBox* getMenuSlot() const { return m_pMenuSlot; }
    int getWindowClass() const { return m_iWindowClass; }
    bool isModal() const { return m_bModal; }
    bool isRelativeMouseMode() const { return m_bRelativeMouseMode; }
    bool getAllowResourceScaling() const { return m_bAllowResourceScaling; }
    int getWindowLevel() const { return m_iWindowLevel; }
    std::uint32_t getStyleMask() const { return m_uStyleMask; }
    bool isModified() const { return m_bModified; }
    /// The cursor set last; null after `resetCursor`.
    GdkCursor* getCursor() const { return m_pCursor.get(); }
    /// Class 0 and panels may become the main window; class 2 and overlay panels not.
    bool canBecomeMainWindow() const;
    /// Runs the stored view-moved listener once and forgets it.
    void runViewMovedListener();
    /// Asks the window for its size limits (1000010) and makes them the window's geometry
    /// hints; without an answer the window has none. False when the window's handler closed
    /// the window, which ended this implementation.
    bool updateSizeLimits();

protected:
    /// The room the menu slot takes above the view: part of the window, not of the content.
    int getMenuSlotHeight() const;
    /// What the frame adds to the content in width and height; `contentOffset` receives
    /// where the content starts inside the frame.
    GP::Point getFrameExtras(GP::Point& contentOffset) const;

    GtkWidget* m_pView = nullptr;
    GtkWindow* m_pWindow = nullptr;
    GtkBox* m_pMenuSlot = nullptr;
    GP::DETAIL::UniqueGObject<GdkCursor> m_pCursor;
    std::unique_ptr<DeviceContextImpl> m_pDeviceContext;
    bool m_bModal = false;
    eMouseButton m_eLastMouseButtonDown = static_cast<eMouseButton>(0);
    int m_iWindowClass = eWindowClassStandard;
    bool m_bRelativeMouseMode = false;
    std::function<void()> m_viewMovedListener;
    bool m_bAllowResourceScaling = false;
    int m_iWindowLevel = kLevelNormal;
    std::uint32_t m_uStyleMask = 0;
    bool m_bModified = false;
    bool m_bDestroying = false;
    /// The content rectangle asked for while the window is not realized yet.
    GP::Rect m_pendingContentRect;
    /// Expires with this implementation: an operation that sends an event and goes on
    /// afterwards watches it, as the window's handler may close the window.
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};

} // namespace Vel::UIA::GTK
