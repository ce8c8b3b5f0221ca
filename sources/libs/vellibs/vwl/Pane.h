// The host of one widget tree: the root, overlays, interaction state, timers and the align loop.
#pragma once

#include "gp/Point.h"
#include "gp/Rect.h"
#include "gp/Region.h"
#include "ui-framework/EventData.h"

#include <boost/filesystem/path.hpp>
#include <boost/signals2/signal.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vel::UIA
{
class TextInputBase;
class WindowBase;
} // namespace Vel::UIA

namespace Vel::VWL
{

class Canvas;
class ManagerContainer;
class StyleSheet;
class Widget;
enum eStdCursor : std::int32_t;

/// Shows help for the hover widget: entries by help id; the pane calls `show`, then `hide`.
class HoverHelpProvider
{
public:
    virtual ~HoverHelpProvider() = default;
    virtual void show(const Widget& hoverWidget, const std::string& strEntry) = 0;
    virtual void hide() = 0;

    std::map<std::uint32_t, std::string> m_mapEntries;
};

/// Owns the root and the overlays; keeps raw pointers to the hover, pressed, focus and input
/// widgets, which every widget leaving the pane clears through `onWidgetRemoved`. The window
/// operations do nothing here; the windowing pane fills them. Main thread only, except the
/// flag word.
class Pane
{
public:
    /// The flag word.
    enum eFlag : std::uint32_t
    {
        eFlagInvalid = 1,
        eFlagAlign = 2,
    };
    enum eCommonTimeIntervals : std::int32_t
    {
        eHoldRepeatDelay = 0,
        eHoldRepeatInterval = 1,
        eCommonTimeInterval2 = 2,
        eCommonTimeInterval3 = 3,
        eCommonTimeInterval4 = 4,
    };
    enum ePaintMode : std::uint32_t
    {
        ePaintRoot = 1,
        ePaintOverlays = 2,
        ePaintAll = 3,
    };
    /// A hit test's answer: whether a widget's filter claimed the event, and the widget.
    using tTarget = std::pair<bool, std::shared_ptr<Widget>>;
    /// Called while no widget is pressed; true handles the event as the pointer leaving.
    using MouseFilter = std::function<bool(Widget*, std::uint32_t, UIA::MouseEventData*)>;

    /// At most this many align passes per update; the last one's requests are dropped.
    static constexpr int kMaxAlignPasses = 5;

    Pane();
    Pane(const Pane&) = delete;
    Pane& operator=(const Pane&) = delete;
    virtual ~Pane();

    virtual GP::Rect getOverlayArea() const;
    virtual void invalidateOverlayArea();
    virtual void setCursor(eStdCursor eCursor);
    virtual void setCursorPos(const GP::Point& screenPoint);
    virtual void setCursor(void* pCursor);
    virtual void resetCursor();
    virtual GP::Point translateToScreen(GP::Point point) const;
    virtual GP::Point translateToWindow(GP::Point point) const;
    /// Immediate passes against (0, 0, 100, 100), then a request on the root so that the next
    /// `update` lays the tree out against the real area.
    virtual void forceAlign();
    virtual UIA::WindowBase* getWindow();
    virtual void startRelativeMouseMove();
    virtual void stopRelativeMouseMove();
    virtual std::u16string getTextFromClipboard();
    virtual void copyToClipboard(const std::string& strText);
    virtual void textInputStart(UIA::TextInputBase* pClient);
    virtual void textInputEnd();
    virtual void textInputResetMarkedRange();
    virtual void openFileDialog(bool bSave, const std::string& strCaption,
                                const boost::filesystem::path& initialFile,
                                std::function<void(boost::filesystem::path)> fnChosen);
    virtual void addOverlayWidget(std::shared_ptr<Widget> spWidget);
    virtual void removeOverlayWidget(Widget& widget);
    /// The input chain, then (while focus keys are enabled) the focus chain.
    virtual bool onKey(std::uint32_t uId, UIA::KeyEventData* pData);
    virtual bool onEvent(std::uint32_t uId, UIA::EventData* pData);
    virtual void setModalKeyInput(bool bModal);
    virtual void setKeyFocus();
    virtual void killFocus();

    /// Detaches the old root (kept alive until that is done) and hosts `spRoot` under `strId`.
    void setRoot(std::shared_ptr<Widget> spRoot, const std::string& strId);
    const std::shared_ptr<Widget>& getRoot() const noexcept { return m_spRoot; }
    void setSize(const GP::Point& size);
    const GP::Point& getSize() const noexcept { return m_size; }
    void eraseAllOverlayWidgets();
    const std::vector<std::shared_ptr<Widget>>& getOverlays() const noexcept
    {
        return m_collOverlays;
    }
    /// True when the first overlay arrives, false when the last one goes.
    boost::signals2::signal<void(bool)>& overlaySignal() noexcept { return m_sigOverlay; }

    /// The pane's own sheet, else the style-sheet manager's default one; null when neither
    /// exists (outside the library's start and stop).
    const StyleSheet* getStyleSheet() const noexcept;
    /// The library's resource manager.
    static ManagerContainer* getManagerContainer();

    void setInput(std::shared_ptr<Widget> spWidget);
    void setOver(std::shared_ptr<Widget> spWidget);
    void setDown(std::shared_ptr<Widget> spWidget);
    void resetOverAndDown();
    Widget* getOverWidget() const noexcept { return m_pOverWidget; }
    Widget* getEnteredWidget() const noexcept { return m_pEnteredWidget; }
    Widget* getDownWidget() const noexcept { return m_pDownWidget; }
    Widget* getFocusWidget() const noexcept { return m_pFocusWidget; }
    Widget* getPreviousFocusWidget() const noexcept { return m_pPreviousFocusWidget; }
    Widget* getInputWidget() const noexcept { return m_pInputWidget; }
    bool isButtonHeld(std::uint32_t uButton) const noexcept
    {
        return uButton < m_abButtonsHeld.size() && m_abButtonsHeld[uButton];
    }

    /// Called by `Widget::setPane` while a widget leaves this pane.
    void onWidgetRemoved(Widget& widget);

    /// Window mouse events (1000 to 1099) into widget events. Every receiver is held by a
    /// shared pointer while it is called, and the pressed widget is looked up again after
    /// each call: a handler may take any widget out of the tree. False without a root.
    bool onMouse(std::uint32_t uId, UIA::MouseEventData* pData);
    /// The overlays from the last added to the first, then the root.
    tTarget filterMouseEventAndLocateTarget(std::uint32_t uId, UIA::MouseEventData* pData) const;
    tTarget filterDragDropRequestEventAndLocateTarget(std::uint32_t uId,
                                                      UIA::DragDropRequestEventData* pData) const;
    /// The filter goes when `pOwner` leaves the pane.
    void setMouseFilter(MouseFilter fnFilter, Widget* pOwner);
    void setHoverCallback(std::function<void(const Widget*)> fnCallback);
    /// Not owned; null removes it.
    void setHoverHelpProvider(HoverHelpProvider* pProvider) noexcept
    {
        m_pHoverHelpProvider = pProvider;
    }
    const GP::Point& getPointerPosition() const noexcept { return m_pointerPosition; }

    /// Paints `region` (window coordinates; empty means the whole root), then the root's
    /// post-paint align.
    void paint(Canvas& canvas, const GP::Region& region, ePaintMode eMode);
    /// Clears the region inside the root to transparent unless only the overlays are painted,
    /// then paints the widgets that meet it.
    void paintRegion(ePaintMode eMode, const GP::Region& region, Canvas& canvas);

    /// One tick of the widget timers; before `update`.
    void executeTimers();
    /// The align loop against the overlay area, then the region to repaint (window
    /// coordinates) added to `region`.
    void update(GP::Region& region);
    /// Ticks left of a widget's timer entry; nothing without one.
    std::optional<std::int32_t> getTimerTicks(const Widget* pWidget) const;
    void setTimerTicks(Widget* pWidget, std::int32_t iTicks);
    void zeroTimer(const Widget* pWidget);

    std::int32_t getCommonTimeInterval(eCommonTimeIntervals eInterval) const;
    float getBackingScaleFactor() const noexcept { return m_fBackingScaleFactor; }

    /// ORs the flag bits in; any thread.
    void raiseFlags(std::uint32_t uFlags) noexcept { m_uFlags.fetch_or(uFlags); }
    std::uint32_t getFlags() const noexcept { return m_uFlags.load(); }

protected:
    /// For a windowing pane's `killFocus`, which drops the key focus.
    void forgetFocusWidget() noexcept { m_pFocusWidget = nullptr; }
    /// For a windowing pane's drag requests, which move the pointer as mouse events do.
    void setPointerPosition(const GP::Point& position) noexcept { m_pointerPosition = position; }
    /// For the mouse routing: which buttons are held.
    void setButtonHeld(std::uint32_t uButton, bool bHeld) noexcept
    {
        if (uButton < m_abButtonsHeld.size())
            m_abButtonsHeld[uButton] = bHeld;
    }

private:
    friend class Widget;

    /// Passes while the align bit is raised, at most kMaxAlignPasses; answers every flag bit
    /// taken on the way.
    std::uint32_t runAlignLoop(const GP::Rect& available, GP::Region& updateRegion);
    void collectInvalidRegions(Widget& widget, GP::Region& region);
    void resetInvalidRegions(Widget& widget);
    void changeOver(Widget* pWidget);
    /// The hit test of one subtree; `fnFilter(widget, inside)` true claims the event.
    template <typename FnFilter>
    static tTarget locateTarget(const std::shared_ptr<Widget>& spWidget, const GP::Point& point,
                                const FnFilter& fnFilter);
    /// The hit test of the overlays, newest first, then of the root.
    template <typename FnFilter>
    tTarget locateInLayers(const GP::Point& point, const FnFilter& fnFilter) const;
    void onMouseButtonPressedEvent(UIA::MouseButtonEventData* pData,
                                   const std::shared_ptr<Widget>& spTarget,
                                   const GP::Point& localPosition);
    void onMouseButtonReleasedEvent(const std::shared_ptr<Widget>& spTarget,
                                    UIA::MouseButtonEventData* pData);
    void onMouseDragged(const std::shared_ptr<Widget>& spTarget, UIA::MouseEventData* pData,
                        const GP::Point& localPosition);
    void onMouseMoved(const std::shared_ptr<Widget>& spTarget, UIA::MouseEventData* pData,
                      const GP::Point& localPosition);
    void onMouseWheel(const std::shared_ptr<Widget>& spTarget, UIA::MouseWheelEventData* pData,
                      const GP::Point& localPosition);
    void checkMouseLeaveEnter(const std::shared_ptr<Widget>& spTarget, const GP::Point& pointer,
                              std::uint32_t uModifiers);
    /// The drag-source handling first; `onMouse` only when that passes the event on.
    void sendWidgetMouse(const std::shared_ptr<Widget>& spWidget, std::uint32_t uWidgetId,
                         UIA::MouseEventData* pData);

    GP::Point m_size;
    const StyleSheet* m_pStyleSheet = nullptr;
    std::shared_ptr<Widget> m_spRoot;
    std::vector<std::shared_ptr<Widget>> m_collOverlays;
    Widget* m_pOverWidget = nullptr;
    Widget* m_pEnteredWidget = nullptr;
    Widget* m_pDownWidget = nullptr;
    bool m_bDoublePressSeen = false;
    Widget* m_pFocusWidget = nullptr;
    Widget* m_pPreviousFocusWidget = nullptr;
    Widget* m_pInputWidget = nullptr;
    bool m_bFocusKeysEnabled = true;
    std::atomic<std::uint32_t> m_uFlags{0};
    std::array<bool, 5> m_abButtonsHeld{};
    GP::Point m_pointerPosition;
    std::array<double, 2> m_adWheelRemainder{};
    std::map<Widget*, std::int32_t> m_mapTimers;
    std::int32_t m_iTimerNesting = 0;
    std::function<bool(Widget*, std::uint32_t, UIA::MouseEventData*)> m_fnMouseFilter;
    Widget* m_pMouseFilterOwner = nullptr;
    std::function<void(const Widget*)> m_fnHoverCallback;
    /// Not owned; nothing in this program installs one.
    HoverHelpProvider* m_pHoverHelpProvider = nullptr;
    boost::signals2::signal<void(bool)> m_sigOverlay;
    float m_fBackingScaleFactor = 1.0f;
    std::array<std::int32_t, 5> m_aiCommonTimeIntervals{5, 1, 5, 10, 5};
};

} // namespace Vel::VWL
