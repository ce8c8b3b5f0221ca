// The node of a widget tree: tree, state, geometry, style names and the layout pass.
#pragma once

#include "gp/CharSequence.h"
#include "gp/Point.h"
#include "gp/Rect.h"
#include "gp/Region.h"
#include "gp/Symbol.h"
#include "ui-framework/EventData.h"
#include "vwl/AttributesMap.h"
#include "vwl/DragDropEventTarget.h"
#include "vwl/DragDropSource.h"
#include "vwl/Margin.h"
#include "vwl/WidgetAlignment.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vel::UIA
{
class Font;
} // namespace Vel::UIA

namespace Vel::VWL
{

class Canvas;
class LazyPicture;
class Pane;
class PaintContext;

/// A widget lives in a shared pointer: its parent owns it, a pane owns the root. Setters only
/// record what changed and ask the pane for an align pass; the window tick lays out and
/// paints. Main thread only, except `setInvalid` and the request rule's atomic parts.
class Widget : public DragDropEventTarget,
               public DragDropSource,
               public std::enable_shared_from_this<Widget>
{
public:
    using Children = std::vector<std::shared_ptr<Widget>>;

    /// The flag word.
    enum eFlag : std::uint32_t
    {
        eFlagActive = 0x1,
        eFlagShown = 0x2,
        eFlagAncestorsActive = 0x4,
        eFlagDrawable = 0x8,
        eFlagEnabled = 0x10,
        eFlagAncestorsEnabled = 0x20,
        eFlagSelected = 0x40,
        eFlagCanOver = 0x80,
        eFlagCanFocus = 0x100,
        eFlagDragFollowsOver = 0x200,
        eFlagCanInput = 0x400,
        eFlagNoAlign = 0x800,
        eFlagAlignedByPass = 0x1000,
        eFlagPaintBeforeChildren = 0x2000,
        eFlagPaintAfterChildren = 0x4000,
        eFlagClipChanged = 0x8000,
        eFlagOpaque = 0x20000,
        eFlagOpaqueInsideMargin = 0x40000,
        eFlagStyleChanged = 0x80000,
        eFlagWantsPostPaintAlign = 0x100000,
        eFlagPostPaintAlignPending = 0x200000,
    };
    static constexpr std::uint32_t kDefaultFlags = 0x8303D;
    static constexpr std::uint32_t kPaintMask = 0xD;
    static constexpr std::uint32_t kHitTestMask = 0x3D;
    /// (flags & kBoxLayoutMask) == kBoxLayoutValue, and not excluded, takes part in box layout.
    static constexpr std::uint32_t kBoxLayoutMask = 0x805;
    static constexpr std::uint32_t kBoxLayoutValue = 0x5;
    static constexpr std::uint32_t kInputChainMask = 0x430;
    static constexpr std::uint32_t kFocusChainMask = 0x130;

    static constexpr std::uint32_t s_uDefaultInvalidAspects = 0xFFFFFFFF;

    Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;
    ~Widget() override;

    // Hooks and overridable operations.
    /// The widget type's name for type selectors.
    virtual vel::symbol getClass() const = 0;
    virtual bool isDormant() const { return false; }
    virtual void onCustomProcess(bool bShown);
    virtual void onAlign();
    virtual void onPostPaintAlign();
    virtual void onShow(bool bShown);
    virtual void onPaint(PaintContext& context);
    virtual bool filterMouseEvent(bool bHit, std::uint32_t uId, UIA::MouseEventData* pData);
    virtual bool filterDragDropRequestEvent(bool bHit, std::uint32_t uId,
                                            UIA::DragDropRequestEventData* pData);
    virtual void onMouse(std::uint32_t uId, UIA::MouseEventData* pData);
    /// Passes the event up to the parent; nothing for a root.
    virtual void onWheel(UIA::MouseWheelEventData* pData);
    virtual bool onKey(std::uint32_t uId, UIA::KeyEventData* pData);
    virtual void onTimer();
    virtual void onInput();
    /// Called by the align pass while the style-changed flag is set: rebuilds the drawing
    /// cache and re-reads margins, size limits, paint order, picture size, position and
    /// z-index. Subclasses call it first.
    virtual void onStyleSheetChanged();
    virtual void onChildsAligned();
    /// The cross size a box layout gives; subclasses may refuse or adapt it.
    virtual void setArrangedWidth(std::int32_t iWidth);
    virtual void setArrangedHeight(std::int32_t iHeight);
    /// The opaque part of the widget in window coordinates; false when there is none.
    virtual bool getOpaqueRegion(GP::Region& region) const;
    /// How the pane collects this widget's repaint: 0 by the aspects and the invalid region,
    /// 1 the whole widget, 2 `region` (relative to the widget), anything else nothing.
    virtual std::uint32_t getInvalidRegion(GP::Region& region, std::uint32_t uAspects);

    // Tree.
    /// Moves `spChild` here from any old parent and appends it. Refuses (false, nothing
    /// changed) null, this widget and its ancestors, which would own themselves.
    bool insertChildWidget(std::shared_ptr<Widget> spChild, const std::string& strId);
    /// False for the end position.
    bool eraseChild(Children::const_iterator it);
    /// Erases `child` when it is a child of this widget.
    bool eraseChild(const Widget& child);
    void clearChildren();
    /// Stores the pane in the subtree, children first; a widget whose pane changes gets
    /// `onShow(false)` and its old pane `onWidgetRemoved`.
    void setPane(Pane* pPane);
    /// Forgets the pane in the whole subtree without telling anybody.
    void paneDestroyed();

    Widget* getParent() const noexcept { return m_pParent; }
    const Children& getChildren() const noexcept { return m_collChildren; }
    Pane* getPane() const noexcept { return m_pPane; }
    vel::symbol getId() const noexcept { return m_symId; }
    /// The key of the pane's hover help; -1 for none.
    std::int32_t getHelpId() const noexcept { return m_iHelpId; }
    void setHelpId(std::int32_t iHelpId) noexcept { m_iHelpId = iHelpId; }
    /// A new id drops the cached style rules of the subtree, whose matching reads it.
    void setId(vel::symbol symId) noexcept;
    /// Whether this widget is `pOther` or one of its ancestors.
    bool isAncestorOf(const Widget* pOther) const noexcept;

    // State.
    std::uint32_t getFlags() const noexcept { return m_uFlags; }
    void setActive(bool bActive);
    void setEnabled(bool bEnabled);
    void setCanOver(bool bCanOver);
    void setNoAlign(bool bNoAlign);
    bool isActive() const noexcept { return m_uFlags & eFlagActive; }
    bool isOver() const;
    bool isDown() const;
    bool isFocus() const;
    bool isInput() const;
    bool isNoAlign() const noexcept { return (m_uFlags & eFlagNoAlign) || m_bExcluded; }
    bool isExcluded() const noexcept { return m_bExcluded; }
    /// Needs the widget owned by a shared pointer (throws std::bad_weak_ptr otherwise).
    void setFocus();
    /// `onTimer` after that many pane ticks during which the widget was active with active
    /// ancestors; 0 or less cancels.
    void setTimer(std::int32_t iTicks);
    std::int32_t getPendingTimer() const noexcept { return m_iPendingTimer; }
    float getBackingScaleFactor() const;

    // Geometry, in pixels.
    void setSize(const GP::Point& size);
    void setPos(const GP::Point& pos);
    void setMargin(const Margin& margin);
    void setOuterMargin(const Margin& margin);
    void setMinimumSize(const GP::Point& size);
    void setMaximumSize(const GP::Point& size);
    const GP::Point& getSize() const noexcept { return m_size; }
    const GP::Point& getPos() const noexcept { return m_pos; }
    const GP::Point& getAbsolutePos() const noexcept { return m_absPos; }
    const GP::Point& getContentOffset() const noexcept { return m_contentOffset; }
    const GP::Point& getMinimumSize() const noexcept { return m_minSize; }
    const GP::Point& getMaximumSize() const noexcept { return m_maxSize; }
    const Margin& getMargin() const noexcept { return m_margin; }
    const Margin& getOuterMargin() const noexcept { return m_outerMargin; }
    const GP::Rect& getClipRect() const noexcept { return m_clipRect; }
    std::int32_t getZIndex() const noexcept { return m_iZIndex; }
    /// The children by ascending z-index, stable; rebuilt when stale.
    const Children& getChildrenByZIndex();
    void setHitTestFunction(std::function<bool(const GP::Point&)> fn)
    {
        m_fnHitTest = std::move(fn);
    }

    // Style.
    void setStyle(const GP::CharSequence<char>& name);
    vel::symbol getStyle() const noexcept { return m_symStyle; }
    void styleDefault(const char* pszName);
    void setStyleSheetChanged();
    /// Drops the cached style rules of this widget and its subtree from every sheet.
    void removeFromCache() noexcept;
    /// The pane's sheet's value for this widget: for T std::uint32_t, std::int32_t,
    /// `const UIA::Font*` and `LazyPicture` a value of that type (numbers whatever their
    /// unit), or T's zero value for the text "no"; for bool `Property::getBoolValue`.
    /// Otherwise, and without a pane or a rule, `fallback` with `*pbFound` false.
    template <typename T>
    T getStyleProperty(vel::symbol symName, const T& fallback, bool* pbFound = nullptr) const;
    /// Any text value unchanged, "no" included.
    std::string getStyleProperty(const char* pszName, const std::string& strFallback,
                                 bool* pbFound = nullptr) const;
    /// The style's font; the default font where the style gives none or one that could not
    /// be made ("no", an unknown name). Null only while the library is stopped.
    const UIA::Font* getFontProperty() const;
    void setAttribute(vel::symbol key, const std::string& strValue);
    std::optional<std::string> getAttribute(vel::symbol key) const;

    // Requests.
    /// The request rule: the pane aligns and repaints this widget at its next update.
    void setAlign();
    void setParentAlign();
    /// Repaint only; `uAspects` 0 means all. Safe from any thread.
    void setInvalid(std::uint32_t uAspects = 0);
    std::uint32_t getInvalidAspects() const noexcept { return m_uInvalidAspects.load(); }
    bool isAlignWanted() const noexcept { return m_uAlignWanted.load() != 0; }
    /// Rectangles to repaint, relative to the absolute position.
    GP::Region& getInvalidRegionStore() noexcept { return m_invalidRegion; }
    const GP::Region& getOpaqueChildsRegion() const noexcept { return m_opaqueRegion; }
    std::int32_t getPostPaintCount() const noexcept { return m_iPostPaintCount; }

    /// Paints this widget and its subtree where they meet `region` (canvas coordinates):
    /// `onPaint` before the children with 0x2000, after them with 0x4000.
    void paint(Canvas& canvas, const GP::Region& region);

    // Layout pass.
    void align(Pane& pane, const GP::Rect& available, GP::Region& updateRegion);
    /// True when the clip changed; with `bAddToRegion` the new and old clips go into
    /// `updateRegion` (window coordinates).
    bool updateClipRect(const GP::Rect& available, GP::Region& updateRegion, bool bAddToRegion);
    void updateClipRectFromParent();
    void arrangeChilds(eWidgetAlignment eDirection, std::int32_t iSpacing);
    void postPaintAlign();
    void activate(Pane& pane, bool bShow, bool bFromParent);
    void updateOpaqueChildsRegion();

protected:
    /// For widget types: sets or clears flags the public setters do not reach.
    void setFlag(std::uint32_t uFlag, bool bOn) noexcept;

private:
    friend class Pane;

    /// The focus walk without locking the widget's own shared pointer. `setInput` walks from
    /// the widget it has just made the input widget, which clearing the input would undo.
    void runFocusWalk(bool bClearInput = true);
    /// The content rectangle in window coordinates (absolute position inside the inner
    /// margin), intersected with the clip; (0, 0, 0, 0) when that is empty.
    GP::Rect childAvailableRect() const noexcept;
    /// Adds the old rectangle to the parent's invalid region when both are drawable.
    void invalidateOldRectInParent();
    void addPostPaintCount(std::int32_t iDelta) noexcept;
    std::int32_t postPaintContribution() const noexcept { return m_iPostPaintCount; }
    /// Drops the cached style rules (of the subtree with `bChildren`) from every live sheet:
    /// the caches are keyed by address, so none may keep an entry once the answer could
    /// change or the widget is gone.
    void dropStyleCache(bool bChildren) noexcept;
    void detachChild(Widget& child);

    vel::symbol m_symId;
    std::int32_t m_iHelpId = -1;
    std::string m_strText;
    Widget* m_pParent = nullptr;
    Children m_collChildren;
    Pane* m_pPane = nullptr;
    GP::Point m_pos;
    GP::Point m_contentOffset;
    GP::Point m_absPos;
    std::int32_t m_iZIndex = 0;
    Children m_collChildrenByZIndex;
    GP::Point m_size;
    GP::Point m_minSize;
    GP::Point m_maxSize;
    Margin m_margin;
    Margin m_outerMargin;
    GP::Rect m_clipRect;
    vel::symbol m_symStyle;
    AttributesMap m_attributes;
    std::int32_t m_iPendingTimer = 0;
    std::uint32_t m_uFlags = kDefaultFlags;
    bool m_bExcluded = false;
    std::atomic<std::uint32_t> m_uInvalidAspects{0};
    std::atomic<std::uint8_t> m_uAlignWanted{0};
    GP::Region m_invalidRegion;
    GP::Region m_opaqueRegion;
    std::function<bool(const GP::Point&)> m_fnHitTest;
    std::int32_t m_iPostPaintCount = 0;
};

} // namespace Vel::VWL
