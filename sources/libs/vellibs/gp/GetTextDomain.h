// A text domain: a catalogue's translations cached per caller text.
#pragma once

#include "gp/GetTextLoader.h"

#include <map>
#include <string>

namespace Vel::GP
{

template <typename KeyT, typename ValueT>
class GetTextDomain;

/// Translations of one domain cached by the address of the caller's text, not by its
/// characters: callers pass texts that live for the whole run (literals). Not locked:
/// one thread at a time.
template <>
class GetTextDomain<const char*, std::string>
{
public:
    /// The translation (or the text itself), copied into the cache on the first request
    /// for this address; the reference stays valid as long as the domain.
    const std::string& get(const char* const& text)
    {
        auto it = m_mapCache.find(text);
        if (it == m_mapCache.end())
            it = m_mapCache.emplace(text, m_loader.getLoadedText(text).str()).first;
        return it->second;
    }

    GetTextLoader& getLoader() { return m_loader; }

private:
    std::map<const char*, std::string> m_mapCache;
    GetTextLoader m_loader;
};

/// The library's own domain "lib", made on first use (thread-safe) and loaded for the
/// language chosen by then; later changes of the language do not reload it.
GetTextDomain<const char*, std::string>& GetLibraryTextDomain();

} // namespace Vel::GP
