// The default style sheet and its built-in text.
#include "vwl/StyleSheetManager.h"

#include "vwl/Lib.h"
#include "vwl/ManagerContainer.h"

namespace Vel::VWL
{

// The blanks before each line feed belong to the text.
const char StyleSheetManager::s_szBuiltInSheet[] =
    " * { background-color:rgb(192, 192, 192); background-border-color:rgb(128, 128, 128);  "
    "foreground-color:rgb(0, 0, 0); } \n"
    "*:down { background-color:rgb(176, 176, 176); }                           \n"
    "*:over { background-color:rgb(208, 208, 208); }                           \n"
    "Bar { background-color:rgb(32, 32, 32); /*margin:2; spacing:2;*/ }        \n";
// sizeof counts the terminating zero, so an array of 347 bytes gives 346. The constant is the
// length handed to the parser, so an edit of the text has to change it too.
static_assert(sizeof(StyleSheetManager::s_szBuiltInSheet) - 1 ==
              StyleSheetManager::kBuiltInSheetSize);

StyleSheetManager::StyleSheetManager(ManagerContainer& resourceManager)
    : m_pResourceManager(&resourceManager)
{
    // getDefaultSheet reads the front of the list, so this entry must exist before the next line
    // parses into it.
    m_collSheets.emplace_back(std::string(), StyleSheet(resourceManager));
    getDefaultSheet().createDirect(GP::CharSequence<char>(s_szBuiltInSheet, kBuiltInSheetSize));
}

StyleSheetManager* StyleSheetManager::get()
{
    ManagerContainer* pContainer = Lib::getManagerContainer();
    return pContainer ? &pContainer->getStyleSheetManager() : nullptr;
}

void StyleSheetManager::loadDefault(const std::string& strName)
{
    std::pair<std::string, StyleSheet>& entry = m_collSheets.front();
    // The entry starts with an empty name, so a first call with an empty string leaves the
    // built-in rules in place.
    if (entry.first == strName)
        return;
    // Stored before the load and whatever its outcome: repeating a name that could not be read
    // does not try it again.
    entry.first = strName;
    entry.second.load(GP::CharSequence<char>(strName.data(), strName.size()));
}

DrawingCache& StyleSheetManager::getDrawingCache(const Widget& widget)
{
    // try_emplace builds a DrawingCache only if the address has no entry yet. References into a
    // std::map stay valid while other entries come and go.
    return m_mapDrawingCaches.try_emplace(&widget, widget, *m_pResourceManager).first->second;
}

const DrawingCache* StyleSheetManager::findDrawingCache(const Widget& widget) const
{
    const auto it = m_mapDrawingCaches.find(&widget);
    return it != m_mapDrawingCaches.end() ? &it->second : nullptr;
}

void StyleSheetManager::removeDrawingCache(const Widget& widget) noexcept
{
    m_mapDrawingCaches.erase(&widget);
}

} // namespace Vel::VWL
