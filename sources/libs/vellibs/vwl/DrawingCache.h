// The per-widget drawing cache: every style value a painter reads, as (states, value) lists
// collected once per style change, so that a paint only walks short lists.
#pragma once

#include "gp/Point.h"
#include "gp/Symbol.h"
#include "vwl/LazyPicture.h"
#include "vwl/Property.h"
#include "vwl/StateSelector.h"
#include "vwl/WidgetAlignment.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace Vel::UIA
{
class Font;
} // namespace Vel::UIA

namespace Vel::VWL
{

class ManagerContainer;
class Widget;

/// The colour role: the index of a colour list and of a palette list.
enum eRole : std::int32_t
{
    eRoleBackground = 0,
    eRoleSelectionBackground = 1,
    eRoleForeground = 2,
    eRoleSelectionForeground = 3,
    eRoleDye = 4,
    eRoleBackgroundBorder = 5,
    eRoleForegroundBorder = 6,
    eRoleCount = 7,
};

/// Owned by the style-sheet manager, one per widget, until the widget dies. The lists keep
/// the order of the rules that filled them (most specific first); a reader answers the value
/// of the first pair whose states hold for the widget now. Main thread only.
class DrawingCache
{
public:
    template <typename T>
    using tList = std::vector<std::pair<StateSelector, T>>;

    /// One colour property and the role it fills.
    struct tColorTag
    {
        vel::symbol symName;
        std::int32_t iRole;
    };

    /// "background-color" 0, "foreground-color" 2, "selection-background-color" 1,
    /// "selection-foreground-color" 3, "dye-color" 4, "background-border-color" 5,
    /// "foreground-border-color" 6.
    static const std::array<tColorTag, 7> s_ColorTags;
    /// The same names with "-palette" appended, the same roles.
    static const std::array<tColorTag, 7> s_ColorPaletteTags;

    /// Adds (states, value) for a rule of the list's unit; a "no" adds the default value.
    template <typename T>
    struct tTestUnitCacheFunctor
    {
        tList<T>& list;
        Property::eUnit eUnit;
        T defaultValue;

        void operator()(const StateSelector& states, const Property& property) const;
    };
    /// Adds (states, alignment) for every text rule.
    struct tGetAlignmentFunctor
    {
        tList<eWidgetAlignment>& list;
        bool bHorizontal;

        void operator()(const StateSelector& states, const Property& property) const;
    };
    /// Adds (states, flag) for every rule that reads as a flag.
    struct tGetBoolFunctor
    {
        tList<bool>& list;

        void operator()(const StateSelector& states, const Property& property) const;
    };

    /// Empty lists; the default font is the resource manager's.
    DrawingCache(const Widget& widget, ManagerContainer& resourceManager);

    /// Refills every list from the widget's pane's sheet; outside a pane they end up empty.
    void rebuildCache();
    /// Refills the functor's list from the rules for `symProperty`.
    template <typename Functor>
    void rebuildRules(vel::symbol symProperty, const Functor& functor);

    /// 0xAARRGGBB. With `bBorder` the background border list for the background role and the
    /// foreground border list for every other. A palette number other than 0 reads the pane
    /// root's "palette<p>-color<i>" with the widget's own colour as its default.
    std::uint32_t getColor(eRole eWhich, bool bBorder, unsigned long ulColorIndex) const;

    /// The default font for no pair and for a pair without a font; null only without one.
    const UIA::Font* getFont() const;
    const UIA::Font* getDefaultFont() const noexcept { return m_pDefaultFont; }
    eWidgetAlignment getHorizontalAlignment() const
    {
        return read(m_collHorizontalAlignments, eWidgetAlignmentLeft);
    }
    eWidgetAlignment getVerticalAlignment() const
    {
        return read(m_collVerticalAlignments, eWidgetAlignmentCenter);
    }
    const LazyPicture& getPicture() const { return readRef(m_collPictures); }
    const LazyPicture& getDyeMaskPicture() const { return readRef(m_collDyeMaskPictures); }
    std::int32_t getAnimationIndex() const { return read(m_collAnimationIndices, 0); }
    std::int32_t getDyeMaskAnimationIndex() const { return read(m_collDyeMaskAnimationIndices, 0); }
    GP::Point getPictureDisplacement() const { return read(m_collPictureDisplacements, {}); }
    GP::Point getTextDisplacement() const { return read(m_collTextDisplacements, {}); }
    bool getPictureIncludesMargin() const { return read(m_collPictureIncludesMargin, false); }

    const Widget& getWidget() const noexcept { return *m_pWidget; }
    const tList<std::uint32_t>& getColorList(eRole eWhich) const
    {
        return m_aColorLists.at(static_cast<std::size_t>(eWhich));
    }
    const tList<std::int32_t>& getPaletteList(eRole eWhich) const
    {
        return m_aPaletteLists.at(static_cast<std::size_t>(eWhich));
    }

private:
    template <typename T>
    T read(const tList<T>& list, const T& defaultValue) const
    {
        for (const auto& [states, value] : list)
            if (states.doesApply(*m_pWidget))
                return value;
        return defaultValue;
    }
    const LazyPicture& readRef(const tList<LazyPicture>& list) const
    {
        for (const auto& [states, value] : list)
            if (states.doesApply(*m_pWidget))
                return value;
        return LazyPicture::gEmptyPicture;
    }

    const Widget* m_pWidget;
    std::array<tList<std::uint32_t>, eRoleCount> m_aColorLists;
    std::array<tList<std::int32_t>, eRoleCount> m_aPaletteLists;
    tList<const UIA::Font*> m_collFonts;
    const UIA::Font* m_pDefaultFont;
    tList<eWidgetAlignment> m_collHorizontalAlignments;
    tList<eWidgetAlignment> m_collVerticalAlignments;
    tList<LazyPicture> m_collPictures;
    tList<LazyPicture> m_collDyeMaskPictures;
    tList<std::int32_t> m_collAnimationIndices;
    tList<std::int32_t> m_collDyeMaskAnimationIndices;
    tList<GP::Point> m_collPictureDisplacements;
    tList<GP::Point> m_collTextDisplacements;
    tList<bool> m_collPictureIncludesMargin;
};

} // namespace Vel::VWL
