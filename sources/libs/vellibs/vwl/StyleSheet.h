// The parsed rules of one style sheet, ordered per property name, and the answer to the one
// question widgets ask: which value has property P for widget W now.
#pragma once

#include "gp/CharSequence.h"
#include "gp/Symbol.h"
#include "vwl/Property.h"
#include "vwl/Selector.h"
#include "vwl/StyleParser2.h"
#include "vwl/SymbolIdentityOrder.h"

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Vel::VWL
{

class ManagerContainer;
class Widget;

/// Main thread only. Every live sheet is known to the widget side, which drops a widget's cache
/// entries from all of them whenever its matching may change and when it dies: the cache is
/// keyed by address and a new widget at that address must not inherit anything.
class StyleSheet
{
public:
    using tRule = std::pair<Selector, Property>;
    using tRuleList = std::vector<tRule>;
    using tRules = std::map<vel::symbol, tRuleList, tSymbolIdentityOrder>;
    struct tDescendingSpecificity
    {
        bool operator()(const Selector& a, const Selector& b) const noexcept
        {
            return a.getSpecifity() > b.getSpecifity();
        }
    };
    using tTemporaryRules = std::multimap<Selector, Property, tDescendingSpecificity>;
    using tTemporary = std::map<vel::symbol, tTemporaryRules, tSymbolIdentityOrder>;
    using tMessages = std::map<std::string, StyleParser2::tFileMessages>;
    /// Per name, the rules that may apply to the widget, in the rule lists' order.
    using tCachedRules = std::vector<const tRule*>;
    using tWidgetCache = std::map<vel::symbol, tCachedRules, tSymbolIdentityOrder>;
    using tPropertyCache = std::unordered_map<const Widget*, tWidgetCache>;

    static constexpr std::size_t kCacheBuckets = 2048;

    explicit StyleSheet(ManagerContainer& resourceManager);
    /// The resource manager and the rules; temporary map, messages and cache start empty.
    StyleSheet(const StyleSheet& other);
    StyleSheet& operator=(const StyleSheet& other);
    ~StyleSheet();

    /// Parses the text; on success its rules replace this sheet's. The parser's messages are
    /// not kept. The cache is emptied in every case.
    void createDirect(const GP::CharSequence<char>& text);
    /// Reads the style-sheet resource `name`; on success its rules and messages replace this
    /// sheet's. A missing resource or a UTF-16 or UTF-32 text keeps the rules. The cache is
    /// emptied in every case.
    void load(const GP::CharSequence<char>& name);
    /// Replaces the rules by the parser's, folding font, picture and displacement
    /// declarations into derived properties rule by rule.
    void transferParsedRules(const StyleParser2& parser);
    /// Files (selector, property) for each selector under the property's name, after every
    /// entry of equal specificity.
    void insertRulesIntoTemporary(const std::vector<Selector>& collSelectors, Property property);

    /// The widget's cached rules for the name, made on first use.
    const tCachedRules& getPropertyCache(const Widget& widget, const vel::symbol& symName) const;
    /// The property of the first rule that applies to the widget now, states included; null
    /// when none does.
    const Property* findProperty(const Widget& widget, const vel::symbol& symName) const;
    /// The rules for the name whose selectors apply to the widget with its attributes, most
    /// specific first; states are not tested.
    std::vector<const tRule*> collectPropertyRules(const Widget& widget,
                                                   const vel::symbol& symName) const;

    /// Erases the widget's cache entry (only its own).
    void removeFromCache(const Widget* pWidget) const;
    /// Erases the widget's entry from every live sheet; with `bSubtree` its descendants' too.
    static void removeFromEveryCache(const Widget& widget, bool bSubtree);

    ManagerContainer& getResourceManager() const noexcept { return *m_pResourceManager; }
    const tRules& getRules() const noexcept { return m_mapRules; }
    const tTemporary& getTemporary() const noexcept { return m_mapTemporary; }
    const tMessages& getMessages() const noexcept { return m_mapMessages; }
    const tPropertyCache& getPropertyCacheMap() const noexcept { return m_mapPropertyCache; }

private:
    void clearCache() const;
    void linkLive() noexcept;
    void unlinkLive() noexcept;

    ManagerContainer* m_pResourceManager;
    tRules m_mapRules;
    tTemporary m_mapTemporary;
    tMessages m_mapMessages;
    mutable tPropertyCache m_mapPropertyCache;

    /// The live sheets, linked through themselves: no allocation, and nothing to destroy at
    /// exit while widgets may still die in static destructors.
    StyleSheet* m_pPreviousLive = nullptr;
    StyleSheet* m_pNextLive = nullptr;
    static constinit StyleSheet* s_pFirstLive;
};

} // namespace Vel::VWL
