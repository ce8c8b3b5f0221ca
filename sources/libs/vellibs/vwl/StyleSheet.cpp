// Style sheets: parsing into rules, folding declarations into derived properties, the
// per-widget rule cache and the look-up.
#include "vwl/StyleSheet.h"

#include "gp/Stream.h"
#include "ui-framework/Font.h"
#include "ui-framework/PictureProperties.h"
#include "vwl/ManagerContainer.h"
#include "vwl/StyleProperties.h"
#include "vwl/Widget.h"

#include <cstring>
#include <optional>
#include <variant>

namespace Vel::VWL
{

namespace
{

// Holds the rules of a sheet and answers which property applies to a widget. Text goes through a
// StyleParser2; each parsed rule is then folded, so that related declarations such as font size
// and style become one derived property, and raw and derived properties are filed by name under
// every selector of the rule. Look-ups go through a cache per widget and name that points into
// those rules, so the cache has to be cleared before the rules change. Live sheets form a linked
// list, through which a widget can be dropped from every cache at once.
vel::symbol persistent(const char* pszText)
{
    return vel::symbol(pszText, std::strlen(pszText), vel::symbol::string_in_persistent_memory);
}

/// The declarations that take part in folding.
struct tFoldingNames
{
    vel::symbol fontSize = persistent("font-size");
    vel::symbol fontHinting = persistent("font-hinting");
    vel::symbol fontStyle = persistent("font-style");
    vel::symbol fontResId = persistent("font-resid");
    vel::symbol fontName = persistent("font-name");
    vel::symbol fontFamily = persistent("font-family");
    vel::symbol image = persistent("image");
    vel::symbol dyeMask = persistent("dye-mask");
    vel::symbol animations = persistent("animations");
    vel::symbol dyeMaskAnimations = persistent("dye-mask-animations");
    vel::symbol fixed = persistent("fixed");
    vel::symbol fixedTop = persistent("fixed-top");
    vel::symbol fixedBottom = persistent("fixed-bottom");
    vel::symbol fixedLeft = persistent("fixed-left");
    vel::symbol fixedRight = persistent("fixed-right");
    vel::symbol relativeLeft = persistent("relative-left");
    vel::symbol relativeTop = persistent("relative-top");
    vel::symbol foregroundRelativeLeft = persistent("foreground-relative-left");
    vel::symbol foregroundRelativeTop = persistent("foreground-relative-top");
};

const tFoldingNames& foldingNames()
{
    // Built on the first call rather than at start-up, so it does not depend on the initialisation
    // order of other units.
    static const tFoldingNames s_names;
    return s_names;
}

// Bits of CreateData::uOptions that combine by OR: bold and italic together give 0x03.
constexpr std::uint8_t kFontBold = 0x01;
constexpr std::uint8_t kFontItalic = 0x02;
constexpr std::uint8_t kFontUnderline = 0x04;
constexpr std::uint8_t kFontFamily = 0x08;
constexpr std::uint8_t kFontHinting = 0x10;

/// What the declarations of one rule fold into.
struct tFolding
{
    // Starts from the default font, so whatever a rule leaves out keeps its default value.
    explicit tFolding(const UIA::Font::CreateData& defaultFont)
        : font(defaultFont)
    {
    }

    UIA::Font::CreateData font;
    bool bFamily = false;
    std::string strPicture;
    // Separate from the text, because "image: no" is a declaration with an empty name and differs
    // from having no image declaration.
    bool bHasPicture = false;
    std::string strDyeMask;
    bool bHasDyeMask = false;
    UIA::PictureProperties pictureProperties;
    UIA::PictureProperties dyeMaskProperties;
    GP::Point pictureDisplacement;
    bool bHasPictureDisplacement = false;
    GP::Point textDisplacement;
    bool bHasTextDisplacement = false;

    void fold(const Property& declaration);

private:
    // Picture and dye mask share their fixed borders, so one declaration sets both records through
    // the same setter.
    void forBoth(void (UIA::PictureProperties::*pfnSet)(int), int iValue)
    {
        (pictureProperties.*pfnSet)(iValue);
        (dyeMaskProperties.*pfnSet)(iValue);
    }
    // Only switches resizing on; a false argument leaves that direction as it was.
    void resizable(bool bVertical, bool bHorizontal)
    {
        for (UIA::PictureProperties* pProperties : {&pictureProperties, &dyeMaskProperties})
        {
            if (bVertical)
                pProperties->setVertResizable(true);
            if (bHorizontal)
                pProperties->setHorzResizable(true);
        }
    }
};

// Applies one declaration to the record. Calls run in the order of the rule, so a later value
// replaces an earlier one. A known name with the wrong type or unit is ignored without a message.
void tFolding::fold(const Property& declaration)
{
    const tFoldingNames& names = foldingNames();
    const vel::symbol sym = declaration.getName();
    const Property::eUnit eUnit = declaration.getUnit();
    // get_if gives null when the value holds another type, so each row below tests its pointer
    // before use.
    const std::int32_t* pInt = std::get_if<std::int32_t>(&declaration.getValue());
    const std::string* pText = std::get_if<std::string>(&declaration.getValue());
    const bool* pBool = std::get_if<bool>(&declaration.getValue());
    const bool bNoUnitOrPixels = eUnit == Property::eUnitNone || eUnit == Property::eUnitPixels;

    if (sym == names.fontSize)
    {
        if (bNoUnitOrPixels && pInt)
            font.iPixelSize = *pInt;
    }
    else if (sym == names.fontHinting)
    {
        // The one option that can also be switched off: false turns 0x11 into 0x01 and leaves bold
        // alone.
        if (eUnit == Property::eUnitBool && pBool)
            font.uOptions =
                *pBool ? (font.uOptions | kFontHinting) : (font.uOptions & ~kFontHinting);
    }
    else if (sym == names.fontStyle)
    {
        if (eUnit == Property::eUnitText && pText)
        {
            // Styles add up over several declarations: bold, then italic, gives both. No word
            // removes a style, and unknown words change nothing.
            if (*pText == "bold")
                font.uOptions |= kFontBold;
            else if (*pText == "italic")
                font.uOptions |= kFontItalic;
            else if (*pText == "underline")
                font.uOptions |= kFontUnderline;
        }
    }
    else if (sym == names.fontResId)
    {
        if (eUnit == Property::eUnitNone && pInt)
            font.iResourceId = *pInt;
    }
    else if (sym == names.fontName)
    {
        if (eUnit == Property::eUnitURL && pText)
            font.strName = *pText;
    }
    else if (sym == names.fontFamily)
    {
        if ((eUnit == Property::eUnitText || eUnit == Property::eUnitNone) && pText)
        {
            font.strName = *pText;
            bFamily = true;
        }
    }
    else if (sym == names.image || sym == names.dyeMask)
    {
        const bool bURL = eUnit == Property::eUnitURL;
        // Accepts a url or the bare word "no". A url whose text happens to be "no" is still taken
        // as a picture name.
        if (pText && (bURL || (eUnit == Property::eUnitText && *pText == "no")))
        {
            const bool bImage = sym == names.image;
            (bImage ? strPicture : strDyeMask) = bURL ? *pText : std::string();
            (bImage ? bHasPicture : bHasDyeMask) = true;
        }
    }
    else if (sym == names.animations || sym == names.dyeMaskAnimations)
    {
        if (eUnit == Property::eUnitNone && pInt)
        {
            UIA::PictureProperties& properties =
                sym == names.animations ? pictureProperties : dyeMaskProperties;
            properties.setNumAnimations(static_cast<unsigned>(*pInt));
        }
    }
    else if (!bNoUnitOrPixels || !pInt)
    {
        // Every remaining row needs a whole number without unit or in pixels.
    }
    else if (sym == names.fixed)
    {
        // The branch above has caught a null pInt, so from here on it is dereferenced without a
        // test. A row that takes another type or unit must stand before that branch. "fixed: 4"
        // followed by "fixed-left: 8" gives 8 on the left and 4 on the other sides.
        forBoth(&UIA::PictureProperties::setFixedTop, *pInt);
        forBoth(&UIA::PictureProperties::setFixedBottom, *pInt);
        forBoth(&UIA::PictureProperties::setFixedLeft, *pInt);
        forBoth(&UIA::PictureProperties::setFixedRight, *pInt);
        resizable(true, true);
    }
    else if (sym == names.fixedTop || sym == names.fixedBottom)
    {
        // Top and bottom borders leave a middle part that stretches in height, so only vertical
        // resizing is switched on.
        forBoth(sym == names.fixedTop ? &UIA::PictureProperties::setFixedTop
                                      : &UIA::PictureProperties::setFixedBottom,
                *pInt);
        resizable(true, false);
    }
    else if (sym == names.fixedLeft || sym == names.fixedRight)
    {
        forBoth(sym == names.fixedLeft ? &UIA::PictureProperties::setFixedLeft
                                       : &UIA::PictureProperties::setFixedRight,
                *pInt);
        resizable(false, true);
    }
    else if (sym == names.relativeLeft)
    {
        // Sets one coordinate only; the other keeps the point's initial value unless the rule
        // declares it as well. The flag makes a declared 0 count too.
        pictureDisplacement.x = *pInt;
        bHasPictureDisplacement = true;
    }
    else if (sym == names.relativeTop)
    {
        pictureDisplacement.y = *pInt;
        bHasPictureDisplacement = true;
    }
    else if (sym == names.foregroundRelativeLeft)
    {
        textDisplacement.x = *pInt;
        bHasTextDisplacement = true;
    }
    else if (sym == names.foregroundRelativeTop)
    {
        textDisplacement.y = *pInt;
        bHasTextDisplacement = true;
    }
}

} // namespace

// constinit guarantees the head is null before any dynamic initialisation, so a sheet built as a
// static object in another unit can link itself at once.
constinit StyleSheet* StyleSheet::s_pFirstLive = nullptr;

StyleSheet::StyleSheet(ManagerContainer& resourceManager)
    : m_pResourceManager(&resourceManager)
    , m_mapPropertyCache(kCacheBuckets)
{
    m_mapPropertyCache.max_load_factor(1.0f);
    linkLive();
}

// Copies the rules but starts with an empty cache: the other sheet's cache points into its own
// rules. Messages and temporary rules are not taken over, and the copy joins the live list by
// itself.
StyleSheet::StyleSheet(const StyleSheet& other)
    : m_pResourceManager(other.m_pResourceManager)
    , m_mapRules(other.m_mapRules)
    , m_mapPropertyCache(kCacheBuckets)
{
    m_mapPropertyCache.max_load_factor(1.0f);
    linkLive();
}

StyleSheet& StyleSheet::operator=(const StyleSheet& other)
{
    // Self-assignment must stop here, or the clearing below would lose this sheet's own messages
    // and temporary rules.
    if (this == &other)
        return *this;
    m_pResourceManager = other.m_pResourceManager;
    // Cached pointers refer to the old rules, so they go before the rules are replaced. The place
    // in the live list belongs to the object and does not change.
    clearCache();
    m_mapRules = other.m_mapRules;
    m_mapTemporary.clear();
    m_mapMessages.clear();
    return *this;
}

StyleSheet::~StyleSheet()
{
    // Has to happen before the memory goes, or removeFromEveryCache would walk into a destroyed
    // sheet.
    unlinkLive();
}

void StyleSheet::linkLive() noexcept
{
    // Puts the sheet at the front in constant time; the former head needs its back link set before
    // the head moves.
    m_pNextLive = s_pFirstLive;
    if (s_pFirstLive)
        s_pFirstLive->m_pPreviousLive = this;
    s_pFirstLive = this;
}

void StyleSheet::unlinkLive() noexcept
{
    // Without a predecessor this sheet is the head, so the head moves on instead of a neighbour's
    // link.
    if (m_pPreviousLive)
        m_pPreviousLive->m_pNextLive = m_pNextLive;
    else
        s_pFirstLive = m_pNextLive;
    if (m_pNextLive)
        m_pNextLive->m_pPreviousLive = m_pPreviousLive;
    m_pPreviousLive = m_pNextLive = nullptr;
}

void StyleSheet::clearCache() const
{
    // clear() keeps the buckets.
    m_mapPropertyCache.clear();
}

void StyleSheet::createDirect(const GP::CharSequence<char>& text)
{
    // The parser gets this sheet as owner, so imports inside the text are read through its
    // resource manager.
    StyleParser2 parser(this);
    if (parser.processString(text))
        transferParsedRules(parser);
    // Also runs when parsing fails; the old rules then stay and the cache fills again on demand.
    clearCache();
}

void StyleSheet::load(const GP::CharSequence<char>& name)
{
    // The cache refers into the rules: it goes before they change, and in every case.
    clearCache();
    const std::shared_ptr<GP::Stream> spStream =
        m_pResourceManager->getResourceStream(name, ManagerContainer::eStyleSheet, true);
    // A sheet that is not found leaves the previous rules and messages in place.
    if (!spStream)
        return;
    StyleParser2 parser(this);
    if (!parser.processStream(*spStream, name.str()))
        return;
    // Rules are replaced only after the parse has succeeded, so a failed load keeps the old ones.
    transferParsedRules(parser);
    m_mapMessages = parser.getMessages();
}

// Files a copy of the property under each selector: a rule with 2 selectors and 3 declarations
// makes 6 entries, before any derived ones.
void StyleSheet::insertRulesIntoTemporary(const std::vector<Selector>& collSelectors,
                                          Property property)
{
    tTemporaryRules& rules = m_mapTemporary[property.getName()];
    // A multimap inserts at the end of the equal range: equals keep their order.
    for (const Selector& selector : collSelectors)
        rules.emplace(selector, property);
}

void StyleSheet::transferParsedRules(const StyleParser2& parser)
{
    // Comes first because the cache holds addresses of entries in m_mapRules, which the next line
    // destroys.
    clearCache();
    m_mapRules.clear();
    m_mapTemporary.clear();

    const UIA::Font::CreateData& defaultFont = m_pResourceManager->getDefaultFontData();
    for (const StyleParser2::tRule& rule : parser.getRules())
    {
        // A new record for each rule: nothing folded in one rule carries over into the next.
        tFolding folding(defaultFont);
        for (const Property& declaration : rule.collDeclarations)
        {
            folding.fold(declaration);
            // The raw declaration is kept beside the derived property, so "font-size" can still be
            // looked up by its own name.
            insertRulesIntoTemporary(rule.collSelectors, declaration);
        }

        const auto picture = [&](const std::string& strName,
                                 const UIA::PictureProperties& properties) {
            return strName.empty() ? LazyPicture()
                                   : m_pResourceManager->getImage(strName, properties);
        };
        // Derived properties wait until the whole rule is folded, so "fixed" written after "image"
        // still shapes the picture. An "image: no" passes here too and files an empty LazyPicture.
        if (folding.bHasPicture)
            insertRulesIntoTemporary(
                rule.collSelectors, Property(properties::picture,
                                             picture(folding.strPicture, folding.pictureProperties),
                                             Property::eUnitPicture));
        if (folding.bHasDyeMask)
            insertRulesIntoTemporary(
                rule.collSelectors, Property(properties::dyeMaskPicture,
                                             picture(folding.strDyeMask, folding.dyeMaskProperties),
                                             Property::eUnitPicture));
        if (folding.bHasPictureDisplacement)
            insertRulesIntoTemporary(rule.collSelectors,
                                     Property(properties::pictureDisplacement,
                                              folding.pictureDisplacement, Property::eUnitPoint));
        if (folding.bHasTextDisplacement)
            insertRulesIntoTemporary(rule.collSelectors,
                                     Property(properties::textDisplacement,
                                              folding.textDisplacement, Property::eUnitPoint));

        std::optional<UIA::Font::CreateData> record;
        if (!folding.font.strName.empty())
        {
            record = folding.font;
            // A name takes precedence over a resource id, even when the rule declares both.
            record->iResourceId = 0;
            if (folding.bFamily)
                record->uOptions |= kFontFamily;
        }
        else if (folding.font.iResourceId != defaultFont.iResourceId ||
                 folding.font.iPixelSize != defaultFont.iPixelSize ||
                 folding.font.uOptions != defaultFont.uOptions)
        {
            // Reached only when something differs from the default: with a default size of 12, a
            // lone "font-size: 12" makes no font property.
            record = folding.font;
        }
        if (record)
        {
            // The property stores this raw pointer and nothing here frees it, so the font must
            // outlive the rules.
            const UIA::Font* pFont = m_pResourceManager->getFont(*record);
            insertRulesIntoTemporary(rule.collSelectors,
                                     Property(properties::font, pFont, Property::eUnitFont));
        }
    }

    // Flattens the sorted multimaps into plain lists. Look-ups walk these in order and the cache
    // can hold addresses into them, since they stay put until the next transfer or assignment.
    for (const auto& [symName, rules] : m_mapTemporary)
    {
        tRuleList& list = m_mapRules[symName];
        list.reserve(list.size() + rules.size());
        for (const auto& [selector, property] : rules)
            list.emplace_back(selector, property);
    }
}

const StyleSheet::tCachedRules& StyleSheet::getPropertyCache(const Widget& widget,
                                                             const vel::symbol& symName) const
{
    // Keyed by address: a destroyed widget must be removed from the cache, or a new one at the
    // same address would inherit its lists.
    tWidgetCache& widgetCache = m_mapPropertyCache[&widget];
    // try_emplace stores an empty list straight away, so a name without any rule is remembered as
    // well and not searched for again.
    const auto [it, bMade] = widgetCache.try_emplace(symName);
    if (!bMade)
        return it->second;
    const auto itRules = m_mapRules.find(symName);
    if (itRules != m_mapRules.end())
    {
        // Every rule that attribute values could make apply, not only those that do now:
        // the look-up tests each in full, so the cache may only save work.
        for (const tRule& rule : itRules->second)
            if (rule.first.mayApply(widget))
                it->second.push_back(&rule);
    }
    return it->second;
}

// The first rule in list order that passes both the widget test and the state test wins; null when
// none does. The result points into the rules and is valid until they change.
const Property* StyleSheet::findProperty(const Widget& widget, const vel::symbol& symName) const
{
    for (const tRule* pRule : getPropertyCache(widget, symName))
    {
        if (pRule->first.doesWidgetApply(widget, true) &&
            pRule->first.getStates().doesApply(widget))
            return &pRule->second;
    }
    return nullptr;
}

// Returns every rule that fits the widget, in list order, without testing states as findProperty
// does; a caller who cares about states has to check them. The pointers last as long as the rules.
std::vector<const StyleSheet::tRule*>
StyleSheet::collectPropertyRules(const Widget& widget, const vel::symbol& symName) const
{
    std::vector<const tRule*> coll;
    for (const tRule* pRule : getPropertyCache(widget, symName))
        if (pRule->first.doesWidgetApply(widget, true))
            coll.push_back(pRule);
    return coll;
}

void StyleSheet::removeFromCache(const Widget* pWidget) const
{
    // Uses the pointer only as a key and never follows it; an unknown widget is no error.
    m_mapPropertyCache.erase(pWidget);
}

void StyleSheet::removeFromEveryCache(const Widget& widget, bool bSubtree)
{
    // Without a live sheet there is nothing to forget, which spares walking the subtree.
    if (!s_pFirstLive)
        return;
    // Goes through all live sheets, because any of them may have been asked about this widget.
    for (const StyleSheet* pSheet = s_pFirstLive; pSheet; pSheet = pSheet->m_pNextLive)
        pSheet->removeFromCache(&widget);
    // Each child repeats the walk for its own children, so the whole subtree is covered; the
    // recursion goes as deep as the widget tree.
    if (bSubtree)
        for (const auto& spChild : widget.getChildren())
            removeFromEveryCache(*spChild, true);
}

} // namespace Vel::VWL
