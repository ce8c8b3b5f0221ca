// The drawing cache: its name tables, collecting the lists and resolving colours.
#include "vwl/DrawingCache.h"

#include "vwl/ManagerContainer.h"
#include "vwl/Pane.h"
#include "vwl/StyleProperties.h"
#include "vwl/StyleSheet.h"
#include "vwl/Widget.h"

#include <fmt/format.h>

#include <cstring>
#include <map>
#include <string>

namespace Vel::VWL
{

namespace
{
// Turns the style rules collected for a widget into short (states, value) lists, one per property,
// and reads the font and colours back from them. rebuildCache asks the pane's sheet for the rules
// of each property and passes them through a functor that checks and converts the value. Readers
// test the states at the time of the call, so a state change needs no refill, while a style change
// does.
vel::symbol persistent(const char* pszText)
{
    // The characters must outlive the symbol; the callers here pass string literals.
    return vel::symbol(pszText, std::strlen(pszText), vel::symbol::string_in_persistent_memory);
}

// True only for the string "no"; get_if gives null for a value of another kind, which then counts
// as an ordinary value.
bool isNo(const Property& property)
{
    const std::string* pText = std::get_if<std::string>(&property.getValue());
    return pText && *pText == "no";
}

/// The root-widget property holding colour `ulColorIndex` of palette `iPalette`; each name is
/// interned once and kept for the process.
vel::symbol getColorAttribute(int iPalette, unsigned long ulColorIndex)
{
    static std::map<std::pair<int, unsigned long>, vel::symbol> s_mapNames;
    // try_emplace adds an empty symbol only for a new pair, so a name is formatted on first use:
    // palette 2 with colour 5 gives "palette2-color5".
    const auto [it, bMade] = s_mapNames.try_emplace({iPalette, ulColorIndex});
    if (bMade)
        it->second = vel::symbol(fmt::format("palette{}-color{}", iPalette, ulColorIndex));
    return it->second;
}
} // namespace

// The list is picked by iRole and not by the position in this table: the second entry, the
// foreground, fills list 2.
const std::array<DrawingCache::tColorTag, 7> DrawingCache::s_ColorTags = {{
    {persistent("background-color"), 0},
    {persistent("foreground-color"), 2},
    {persistent("selection-background-color"), 1},
    {persistent("selection-foreground-color"), 3},
    {persistent("dye-color"), 4},
    {persistent("background-border-color"), 5},
    {persistent("foreground-border-color"), 6},
}};

// Needs as many entries as s_ColorTags, because rebuildCache walks both tables with one index.
const std::array<DrawingCache::tColorTag, 7> DrawingCache::s_ColorPaletteTags = {{
    {persistent("background-color-palette"), 0},
    {persistent("foreground-color-palette"), 2},
    {persistent("selection-background-color-palette"), 1},
    {persistent("selection-foreground-color-palette"), 3},
    {persistent("dye-color-palette"), 4},
    {persistent("background-border-color-palette"), 5},
    {persistent("foreground-border-color-palette"), 6},
}};

template <typename T>
void DrawingCache::tTestUnitCacheFunctor<T>::operator()(const StateSelector& states,
                                                        const Property& property) const
{
    if (isNo(property))
    {
        // Tested before the unit, so a "no" enters a list of any unit. As the more specific rule
        // it then hides the value of a later one behind the default.
        list.emplace_back(states, defaultValue);
        return;
    }
    // Skipping the rule lets a less specific one further down the list supply the value.
    if (property.getUnit() != eUnit)
        return;
    // A value of the right unit in another form (a decimal number for a frame index) does
    // not enter the list, as a wrong unit does not.
    if (const T* pValue = std::get_if<T>(&property.getValue()))
        list.emplace_back(states, *pValue);
}

// The functor's body is in this file, so the value types are instantiated here for use elsewhere.
template struct DrawingCache::tTestUnitCacheFunctor<std::uint32_t>;
template struct DrawingCache::tTestUnitCacheFunctor<std::int32_t>;
template struct DrawingCache::tTestUnitCacheFunctor<const UIA::Font*>;
template struct DrawingCache::tTestUnitCacheFunctor<LazyPicture>;
template struct DrawingCache::tTestUnitCacheFunctor<GP::Point>;

// The unit is not looked at: every text, "no" included, goes to the parser of the chosen axis.
void DrawingCache::tGetAlignmentFunctor::operator()(const StateSelector& states,
                                                    const Property& property) const
{
    if (const std::string* pText = std::get_if<std::string>(&property.getValue()))
        list.emplace_back(states, bHorizontal ? VWL::getHorizontalAlignment(*pText)
                                              : VWL::getVerticalAlignment(*pText));
}

// A property that does not read as a flag gives null and is left out, so a later rule or the
// reader's default decides.
void DrawingCache::tGetBoolFunctor::operator()(const StateSelector& states,
                                               const Property& property) const
{
    if (const bool* pValue = property.getBoolValue())
        list.emplace_back(states, *pValue);
}

DrawingCache::DrawingCache(const Widget& widget, ManagerContainer& resourceManager)
    : m_pWidget(&widget)
    , m_pDefaultFont(resourceManager.getFont(resourceManager.getDefaultFontData()))
{
}

template <typename Functor>
void DrawingCache::rebuildRules(vel::symbol symProperty, const Functor& functor)
{
    std::vector<const StyleSheet::tRule*> collRules;
    if (const Pane* pPane = m_pWidget->getPane())
        if (const StyleSheet* pSheet = pPane->getStyleSheet())
            collRules = pSheet->collectPropertyRules(*m_pWidget, symProperty);
    // Cleared even when there is no pane or sheet, so values from an earlier style do not linger.
    functor.list.clear();
    functor.list.reserve(collRules.size());
    // The order of the rules carries over to the list and with it their precedence, since a reader
    // stops at the first match.
    for (const StyleSheet::tRule* pRule : collRules)
        functor(pRule->first.getStates(), pRule->second);
}

void DrawingCache::rebuildCache()
{
    for (std::size_t u = 0; u < s_ColorTags.size(); ++u)
    {
        const auto uRole = static_cast<std::size_t>(s_ColorTags[u].iRole);
        rebuildRules(s_ColorTags[u].symName, tTestUnitCacheFunctor<std::uint32_t>{
                                                 m_aColorLists.at(uRole), Property::eUnitColor, 0});
        const auto uPaletteRole = static_cast<std::size_t>(s_ColorPaletteTags[u].iRole);
        // Palette numbers carry no unit. A "no" stores 0, which getColor takes as "use the direct
        // colour".
        rebuildRules(s_ColorPaletteTags[u].symName,
                     tTestUnitCacheFunctor<std::int32_t>{m_aPaletteLists.at(uPaletteRole),
                                                         Property::eUnitNone, 0});
    }
    rebuildRules(properties::font, tTestUnitCacheFunctor<const UIA::Font*>{
                                       m_collFonts, Property::eUnitFont, nullptr});
    rebuildRules(properties::horizontalAlignment,
                 tGetAlignmentFunctor{m_collHorizontalAlignments, true});
    rebuildRules(properties::verticalAlignment,
                 tGetAlignmentFunctor{m_collVerticalAlignments, false});
    rebuildRules(properties::picture,
                 tTestUnitCacheFunctor<LazyPicture>{m_collPictures, Property::eUnitPicture,
                                                    LazyPicture::gEmptyPicture});
    rebuildRules(properties::animationIndex, tTestUnitCacheFunctor<std::int32_t>{
                                                 m_collAnimationIndices, Property::eUnitNone, 0});
    rebuildRules(properties::dyeMaskPicture,
                 tTestUnitCacheFunctor<LazyPicture>{m_collDyeMaskPictures, Property::eUnitPicture,
                                                    LazyPicture::gEmptyPicture});
    rebuildRules(
        properties::dyeMaskAnimationIndex,
        tTestUnitCacheFunctor<std::int32_t>{m_collDyeMaskAnimationIndices, Property::eUnitNone, 0});
    rebuildRules(properties::pictureDisplacement,
                 tTestUnitCacheFunctor<GP::Point>{m_collPictureDisplacements, Property::eUnitPoint,
                                                  GP::Point{}});
    rebuildRules(properties::textDisplacement,
                 tTestUnitCacheFunctor<GP::Point>{m_collTextDisplacements, Property::eUnitPoint,
                                                  GP::Point{}});
    rebuildRules(properties::pictureIncludeMargin, tGetBoolFunctor{m_collPictureIncludesMargin});
}

const UIA::Font* DrawingCache::getFont() const
{
    // Null can also come from a matching "no" rule, which rebuildCache stores as nullptr.
    const UIA::Font* pFont = read(m_collFonts, static_cast<const UIA::Font*>(nullptr));
    return pFont ? pFont : m_pDefaultFont;
}

std::uint32_t DrawingCache::getColor(eRole eWhich, bool bBorder, unsigned long ulColorIndex) const
{
    std::size_t uList = static_cast<std::size_t>(eWhich);
    if (bBorder)
        uList = eWhich == eRoleBackground ? eRoleBackgroundBorder : eRoleForegroundBorder;
    // Colour and palette are read independently, so they may come from different rules: a specific
    // rule's colour does not switch off a palette number set by a more general one.
    const std::uint32_t uColor = read(m_aColorLists.at(uList), std::uint32_t{0});
    const std::int32_t iPalette = read(m_aPaletteLists.at(uList), std::int32_t{0});
    if (iPalette == 0)
        return uColor;
    const Pane* pPane = m_pWidget->getPane();
    const Widget* pRoot = pPane ? pPane->getRoot().get() : nullptr;
    // Without a root there is nowhere to look up palette colours, so the direct colour stands.
    if (!pRoot)
        return uColor;
    // The lookup is made on the root and not on the widget, so one palette entry there serves the
    // widgets of the pane that name it.
    return pRoot->getStyleProperty<std::uint32_t>(getColorAttribute(iPalette, ulColorIndex),
                                                  uColor);
}

} // namespace Vel::VWL
