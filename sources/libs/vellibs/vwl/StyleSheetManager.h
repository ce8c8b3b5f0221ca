// Owner of the default style sheet: the built-in rules until the application's sheet is read.
#pragma once

#include "vwl/DrawingCache.h"
#include "vwl/StyleSheet.h"

#include <list>
#include <map>
#include <string>
#include <utility>

namespace Vel::VWL
{

class ManagerContainer;

/// Owned by the resource manager; main thread only.
class StyleSheetManager
{
public:
    /// Four lines: every widget light grey with a grey border and black text, darker while
    /// pressed, lighter while hovered, bars dark.
    static const char s_szBuiltInSheet[];
    static constexpr std::size_t kBuiltInSheetSize = 346;

    /// One entry, empty name, holding the built-in rules.
    explicit StyleSheetManager(ManagerContainer& resourceManager);
    StyleSheetManager(const StyleSheetManager&) = delete;
    StyleSheetManager& operator=(const StyleSheetManager&) = delete;

    /// The library's manager; null outside `Lib::init` ... `Lib::deInit`.
    static StyleSheetManager* get();

    /// Nothing when `strName` is the name loaded last; otherwise remembers it and loads the
    /// default sheet from it (a missing or UTF-16 sheet keeps the rules).
    void loadDefault(const std::string& strName);

    StyleSheet& getDefaultSheet() noexcept { return m_collSheets.front().second; }
    const StyleSheet& getDefaultSheet() const noexcept { return m_collSheets.front().second; }
    const std::string& getDefaultName() const noexcept { return m_collSheets.front().first; }
    const std::list<std::pair<std::string, StyleSheet>>& getSheets() const noexcept
    {
        return m_collSheets;
    }

    /// The widget's drawing cache, made with empty lists when missing.
    DrawingCache& getDrawingCache(const Widget& widget);
    /// Null when the widget has none.
    const DrawingCache* findDrawingCache(const Widget& widget) const;
    /// Called by the widget's destructor: the map is keyed by address.
    void removeDrawingCache(const Widget& widget) noexcept;
    const std::map<const Widget*, DrawingCache>& getDrawingCaches() const noexcept
    {
        return m_mapDrawingCaches;
    }

private:
    ManagerContainer* m_pResourceManager;
    std::list<std::pair<std::string, StyleSheet>> m_collSheets;
    std::map<const Widget*, DrawingCache> m_mapDrawingCaches;
};

} // namespace Vel::VWL
