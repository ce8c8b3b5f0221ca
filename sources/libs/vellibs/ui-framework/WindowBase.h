// The portable side of a framework window: its state, forwarding to the platform half.
#pragma once

#include "gp/Point.h"
#include "ui-framework/EventTarget.h"
#include "ui-framework/WindowCreateData.h"
#include "ui-framework/WindowState.h"

namespace Vel::GP
{
class Region;
} // namespace Vel::GP

namespace Vel::UIA
{

class AppModule;
class Picture;
class TextInputBase;

namespace DETAIL
{
class WindowImpl;
} // namespace DETAIL

/// An event target that stands for one native window. The platform half (`DETAIL::WindowImpl`)
/// is owned here; every operation forwards to it and, without one (before `create`, after
/// the native window went away), does nothing and answers false, null or (0, 0). Main
/// thread only.
class WindowBase : public EventTarget
{
public:
    using CreateData = WindowCreateData;

    WindowBase();
    /// Deletes the implementation when there is one.
    ~WindowBase() override;
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    virtual void setCursor(void* pCursor);
    virtual void resetCursor();
    /// The client data of timer responses. Null.
    virtual void* timerResponseClientData();

    void* getOSHandle() const;
    /// The platform half's native view when the half is the native one (`isCocoa`); else
    /// null, as without an implementation.
    void* getNSView() const;
    /// The window object deletes itself when its native view is destroyed.
    void setAutoDelete(bool bAutoDelete);
    bool getAutoDelete() const { return m_bAutoDelete; }
    /// Closes the native window; the implementation goes away with its view.
    void destroy();
    /// For the implementation as it goes away: forgets it without deleting it.
    void onImplDestroyed();

    bool isVisible() const;
    void setWindowIcon(AppModule* pModule, int iId);
    /// Before the first showing (no implementation yet, or not visible) sends itself
    /// 1000013, then shows or hides the native window.
    void show(bool bVisible);
    void invalidate();
    void invalidateRegion(const GP::Region& region);
    GP::Point getSize(bool bOption) const;
    /// 1.0 without an implementation.
    float getBackingScaleFactor() const;
    /// Converts in place; unchanged without an implementation.
    void toScreen(GP::Point& point) const;
    void setKeyFocus();
    bool releaseKeyFocus();
    void startRelativeMouseMove();
    void stopRelativeMouseMove();
    /// Forwarded only when the window shows off-screen pictures; else false.
    bool updateOffscreenPicture(const Picture& picture);
    bool useOffscreenPictureInsteadOfPaintEvent() const { return m_bUseOffscreenPicture; }
    bool hasAlphaBlending() const { return m_bAlphaBlending; }
    /// Nothing without an implementation.
    void textInputResetMarkedRange();

    /// The state, moved to (0, 0) when its position lies outside the rectangle of all
    /// displays (edges included); everything else unchanged.
    static WindowState fixupWindowState(WindowState state);

    DETAIL::WindowImpl* getImpl() const { return m_pImpl; }
    /// For the window class that makes the platform half and for the platform half.
    void setUseOffscreenPicture(bool bUse) { m_bUseOffscreenPicture = bUse; }
    void setAlphaBlending(bool bAlphaBlending) { m_bAlphaBlending = bAlphaBlending; }
    TextInputBase* getTextInputClient() const { return m_pTextInputClient; }
    void setTextInputClient(TextInputBase* pClient) { m_pTextInputClient = pClient; }

protected:
    /// Takes ownership; the create operation of a window class stores its new half here.
    void setImpl(DETAIL::WindowImpl* pImpl);

private:
    DETAIL::WindowImpl* m_pImpl = nullptr;
    bool m_bAutoDelete = false;
    bool m_bUseOffscreenPicture = false;
    bool m_bAlphaBlending = false;
    TextInputBase* m_pTextInputClient = nullptr;
};

} // namespace Vel::UIA
