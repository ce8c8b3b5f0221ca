// The tests' platform window: records every pure operation and keeps rectangles per option.
#pragma once

#include "ui-framework/WindowCreateData.h"
#include "ui-framework/WindowImpl.h"
#include "ui-framework/WindowState.h"

#include <map>
#include <string>
#include <vector>

namespace Vel::UIA::Fake
{

/// What `DETAIL::createStandaloneWindowImpl` makes here. No native window: `destroy` ends
/// at once the way a closed native view would.
class WindowImpl : public DETAIL::WindowImpl
{
public:
    explicit WindowImpl(WindowBase& window);
    ~WindowImpl() override;

    bool updateOffscreenPicture(const Picture& picture) override;
    bool isVisible() const override { return m_bVisible; }
    void setTitle(const char* pszTitle) override;
    void setMenu(const HMenuBar& menuBar) override;
    void setWindowIcon(AppModule* pModule, int iId) override;
    void setCursor(void* pCursor) override;
    void resetCursor() override;
    void show(bool bVisible) override;
    void activate() override;
    void destroy() override;
    bool isMaximized() const override { return m_bMaximized; }
    bool isMinimized() const override { return m_bMinimized; }
    void invalidate() override;
    void invalidateRect(const GP::Rect& rect) override;
    void update() override;
    float getBackingScaleFactor() const override { return m_fScale; }
    void getState(WindowState& state) override;
    void restoreState(const WindowState& state) override;
    void toScreen(GP::Point& point) const override;
    void toScreen(GP::Rect& rect) const override;
    void fromScreen(GP::Point& point) const override;
    void setKeyFocus() override;
    bool releaseKeyFocus() override;
    void startRelativeMouseMove() override;
    void textInputResetMarkedRange() override;
    void setModified(bool bModified) override;
    void* getOSHandle() const override;
    bool isCocoa() const override { return m_bNative; }
    void* getNativeView() const override { return m_pNativeView; }
    void getRect(GP::Rect& rect, CoordOptions options) const override;
    void setRect(const GP::Rect& rect, CoordOptions options) override;
    void createWindowAndAttach(const WindowCreateData& createData, int iWindowClass) override;

    /// The calls so far, one line each, e.g. "show 1" or "setRect 0x101 1 2 3 4".
    const std::vector<std::string>& getCalls() const { return m_collCalls; }
    void clearCalls() { m_collCalls.clear(); }
    /// The rectangle `getRect` answers for these options; (0, 0, 0, 0) until set.
    void putRect(CoordOptions options, const GP::Rect& rect) { m_rects[options] = rect; }
    GP::Rect takeRect(CoordOptions options) const;

    bool m_bMaximized = false;
    bool m_bMinimized = false;
    bool m_bFocusHeld = true;
    float m_fScale = 2.0f;
    /// What `isCocoa` and `getNativeView` answer.
    bool m_bNative = true;
    void* m_pNativeView = nullptr;
    /// Where the window's content sits on the screen.
    GP::Point m_screenOffset{100, 50};
    WindowCreateData m_createData;
    int m_iWindowClass = -1;

    /// The implementation made last, while it lives; else null.
    static WindowImpl* getLatest() { return s_pLatest; }
    /// Implementations alive now.
    static int getLiveCount() { return s_iLive; }

private:
    void record(std::string call) const { m_collCalls.push_back(std::move(call)); }

    mutable std::vector<std::string> m_collCalls;
    std::map<CoordOptions, GP::Rect> m_rects;
    bool m_bVisible = false;

    static inline WindowImpl* s_pLatest = nullptr;
    static inline int s_iLive = 0;
};

} // namespace Vel::UIA::Fake
