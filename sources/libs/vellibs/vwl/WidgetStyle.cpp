// Widget style access: the typed readers of the pane's sheet and the default style update.
#include "vwl/Widget.h"

#include "ui-framework/Picture.h"
#include "vwl/Algorithm.h"
#include "vwl/DrawingCache.h"
#include "vwl/LazyPicture.h"
#include "vwl/ManagerContainer.h"
#include "vwl/Pane.h"
#include "vwl/Property.h"
#include "vwl/StyleProperties.h"
#include "vwl/StyleSheet.h"
#include "vwl/StyleSheetManager.h"

#include <string>
#include <type_traits>

namespace Vel::VWL
{

namespace
{
// Turns the rules of the pane's style sheet into typed values and, when a widget's style has
// changed, into margins, size limits, paint order, position and z-index. Reads go through
// getStyleProperty, which finds the rule, checks the stored type and otherwise returns the
// caller's fallback; isNo picks out the text that counts as a found zero value. The order in
// onStyleSheetChanged matters, because later steps override earlier ones, and it ends by
// requesting layout and clearing the flag that marks the style as stale.
bool isNo(const Property& property)
{
    const std::string* pText = std::get_if<std::string>(&property.getValue());
    return pText && property.getUnit() == Property::eUnitText && *pText == "no";
}
} // namespace

template <typename T>
T Widget::getStyleProperty(vel::symbol symName, const T& fallback, bool* pbFound) const
{
    // Cleared first so that the fallback returns need not touch it and a caller can reuse one flag
    // for several reads, as onStyleSheetChanged does.
    if (pbFound)
        *pbFound = false;
    const StyleSheet* pSheet = m_pPane ? m_pPane->getStyleSheet() : nullptr;
    const Property* pProperty = pSheet ? pSheet->findProperty(*this, symName) : nullptr;
    if (!pProperty)
        return fallback;
    if constexpr (std::is_same_v<T, bool>)
    {
        if (const bool* pValue = pProperty->getBoolValue())
        {
            if (pbFound)
                *pbFound = true;
            return *pValue;
        }
    }
    else
    {
        // The stored alternative must be exactly T; nothing is converted, so a std::uint32_t value
        // read as std::int32_t ends in the fallback.
        if (const T* pValue = std::get_if<T>(&pProperty->getValue()))
        {
            if (pbFound)
                *pbFound = true;
            return *pValue;
        }
        // For std::string the text has already matched above. For the other types, with a fallback
        // of 6, a number rule holding "no" gives 0 and found, while any other text gives 6 and not
        // found.
        if constexpr (!std::is_same_v<T, std::string>)
        {
            if (isNo(*pProperty))
            {
                if (pbFound)
                    *pbFound = true;
                return T{};
            }
        }
    }
    return fallback;
}

// The template body is visible only in this source file, so other sources can link just the types
// instantiated here; a new T needs its own line.
template std::uint32_t Widget::getStyleProperty<std::uint32_t>(vel::symbol, const std::uint32_t&,
                                                               bool*) const;
template std::int32_t Widget::getStyleProperty<std::int32_t>(vel::symbol, const std::int32_t&,
                                                             bool*) const;
template bool Widget::getStyleProperty<bool>(vel::symbol, const bool&, bool*) const;
template std::string Widget::getStyleProperty<std::string>(vel::symbol, const std::string&,
                                                           bool*) const;
template const UIA::Font*
Widget::getStyleProperty<const UIA::Font*>(vel::symbol, const UIA::Font* const&, bool*) const;
template LazyPicture Widget::getStyleProperty<LazyPicture>(vel::symbol, const LazyPicture&,
                                                           bool*) const;

std::string Widget::getStyleProperty(const char* pszName, const std::string& strFallback,
                                     bool* pbFound) const
{
    // A null name is read as an empty one, because building a std::string from a null pointer is
    // undefined.
    return getStyleProperty<std::string>(vel::symbol(std::string(pszName ? pszName : "")),
                                         strFallback, pbFound);
}

const UIA::Font* Widget::getFontProperty() const
{
    ManagerContainer* pContainer = Pane::getManagerContainer();
    // Fetched before the lookup because it serves twice: as the fallback when no rule exists and
    // as the replacement when the rule reads as null.
    const UIA::Font* pDefault =
        pContainer ? pContainer->getFont(pContainer->getDefaultFontData()) : nullptr;
    // "no" and a font the sheet could not make both read as null; every caller measures or
    // draws with the answer, so they get the default font instead.
    const UIA::Font* pFont = getStyleProperty<const UIA::Font*>(properties::font, pDefault);
    return pFont ? pFont : pDefault;
}

void Widget::onStyleSheetChanged()
{
    if (StyleSheetManager* pManager = StyleSheetManager::get())
        pManager->getDrawingCache(*this).rebuildCache();

    using Algorithm::getMarginPropertyName;
    for (const Algorithm::MarginType eType : {Algorithm::eMarginInner, Algorithm::eMarginOuter})
    {
        // Starting from the current margin keeps the sides for which the sheet has no rule.
        Margin margin = eType == Algorithm::eMarginInner ? m_margin : m_outerMargin;
        bool bFound = false;
        const std::int32_t iAll = getStyleProperty<std::int32_t>(
            getMarginPropertyName(eType, Algorithm::eMarginAll), 0, &bFound);
        // The common value replaces all four sides first and then acts as fallback for the single
        // ones: a common 4 with a left rule of 10 gives 10 on the left and 4 elsewhere.
        if (bFound)
            margin = {iAll, iAll, iAll, iAll};
        margin.left = getStyleProperty<std::int32_t>(
            getMarginPropertyName(eType, Algorithm::eMarginLeft), margin.left);
        margin.right = getStyleProperty<std::int32_t>(
            getMarginPropertyName(eType, Algorithm::eMarginRight), margin.right);
        margin.top = getStyleProperty<std::int32_t>(
            getMarginPropertyName(eType, Algorithm::eMarginTop), margin.top);
        margin.bottom = getStyleProperty<std::int32_t>(
            getMarginPropertyName(eType, Algorithm::eMarginBottom), margin.bottom);
        // The inner margin has to be in place before the picture step below, which adds it to the
        // picture's size.
        if (eType == Algorithm::eMarginInner)
            setMargin(margin);
        else
            setOuterMargin(margin);
    }

    m_minSize.x = getStyleProperty<std::int32_t>(properties::minWidth, m_minSize.x);
    m_maxSize.x = getStyleProperty<std::int32_t>(properties::maxWidth, m_maxSize.x);
    m_minSize.y = getStyleProperty<std::int32_t>(properties::minHeight, m_minSize.y);
    m_maxSize.y = getStyleProperty<std::int32_t>(properties::maxHeight, m_maxSize.y);
    bool bFound = false;
    const std::int32_t iWidth = getStyleProperty<std::int32_t>(properties::width, 0, &bFound);
    // A fixed width closes both limits and so beats the minimum and maximum just read: minimum 50
    // with width 80 gives 80 for both.
    if (bFound)
        m_minSize.x = m_maxSize.x = iWidth;
    const std::int32_t iHeight = getStyleProperty<std::int32_t>(properties::height, 0, &bFound);
    if (bFound)
        m_minSize.y = m_maxSize.y = iHeight;

    const bool bForeground = getStyleProperty<bool>(properties::drawForeground, false, &bFound);
    // With a rule exactly one of the two paint flags ends up set; without one, the flags the
    // widget already had stay.
    if (bFound)
    {
        setFlag(eFlagPaintBeforeChildren, !bForeground);
        setFlag(eFlagPaintAfterChildren, bForeground);
    }

    const LazyPicture picture =
        getStyleProperty<LazyPicture>(properties::picture, LazyPicture::gEmptyPicture, &bFound);
    if (const UIA::Picture* pPicture = bFound ? picture.resolve(1.0f) : nullptr)
    {
        const bool bIncludesMargin =
            getStyleProperty<bool>(properties::pictureIncludesMargin, false);
        // An axis on which the picture cannot stretch is pinned to the picture, overriding the
        // limits above. A height of 24 with margins of 3 and 3 gives 30, or 24 when the picture
        // already includes the margin.
        if (!pPicture->isVertResizable())
        {
            const std::int32_t iHeightFixed =
                pPicture->getAnimationHeight() +
                (bIncludesMargin ? 0 : m_margin.top + m_margin.bottom);
            m_minSize.y = m_maxSize.y = iHeightFixed;
        }
        if (!pPicture->isHorzResizable())
        {
            const std::int32_t iWidthFixed = pPicture->getAnimationWidth() +
                                             (bIncludesMargin ? 0 : m_margin.left + m_margin.right);
            m_minSize.x = m_maxSize.x = iWidthFixed;
        }
    }

    // Comes after the last change to the limits, so the setter works with their final values.
    setSize(m_size);

    bool bFoundX = false;
    bool bFoundY = false;
    const std::int32_t iX = getStyleProperty<std::int32_t>(properties::x, 0, &bFoundX);
    const std::int32_t iY = getStyleProperty<std::int32_t>(properties::y, 0, &bFoundY);
    // One coordinate is enough to fix the position, and the other then becomes 0. The flag makes
    // arrangeChilds pass over this widget, which would otherwise overwrite the position.
    if (bFoundX || bFoundY)
    {
        setPos({iX, iY});
        m_uFlags |= eFlagNoAlign;
    }

    const std::int32_t iZIndex = getStyleProperty<std::int32_t>(properties::zIndex, 0, &bFound);
    if (bFound && iZIndex != m_iZIndex)
    {
        m_iZIndex = iZIndex;
        setParentAlign();
        // The parent's sorted list is emptied so that it is rebuilt with the new order. The align
        // loop walks m_collChildren instead, so this does not disturb it.
        if (m_pParent)
            m_pParent->m_collChildrenByZIndex.clear();
    }

    // Read by align right after this hook returns, which makes onAlign run with the new values in
    // the same pass.
    m_uAlignWanted.store(1);
    m_uFlags &= ~eFlagStyleChanged;
}

} // namespace Vel::VWL
