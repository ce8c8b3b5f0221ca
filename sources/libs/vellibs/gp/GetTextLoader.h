// Translations read from GNU gettext message catalogues (MO files).
#pragma once

#include "gp/CharSequence.h"

#include <map>
#include <string>
#include <vector>

namespace Vel::GP
{

class Stream;

/// The translations of one text domain: source text → translated text. Also holds the
/// process's user-interface language, chosen once at start-up.
class GetTextLoader
{
public:
    /// The chosen language code ("ENG", "DEU", "FRA", "SPA", "ITA", "JPN"); all zero
    /// before the choice, the single byte 0x01 when chosen but none applies.
    static char s_Locale[16];

    /// Chooses `s_Locale` from `locale` or, when it is null or empty, from the user's
    /// preferred languages (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) among the catalogue
    /// folders the program ships; "ENG" when nothing matches.
    static void initLocale(const char* locale);
    /// The language code for a language name such as "de-AT" or "ja_JP.UTF-8": only its
    /// first two letters count; "ENG" for anything unknown. Returns a static text.
    static const char* languageIdentifier(const char* name);

    /// Loads `<Resources>/<locale>.lproj/<domain>.mo` when it exists; a missing or damaged
    /// catalogue leaves the texts untranslated and is not reported.
    void loadLocaleDomain(const char* domain, const char* locale);
    /// Reads one catalogue from the stream's start. A catalogue whose header, counts,
    /// lengths or offsets do not fit in the data loads nothing. True when it was read.
    bool loadDomain(Stream& stream);
    /// The translation of `text`, or `text` itself when there is none. The view lives
    /// as long as the loader (or as `text`).
    CharSequence<char> getLoadedText(const char* text) const;

    std::size_t size() const { return m_mapTexts.size(); }

private:
    std::map<std::string, std::string> m_mapTexts;
};

namespace DETAIL
{
/// The user's preferred language names, most wanted first: the entries of LANGUAGE
/// (colon-separated), then the first set one of LC_ALL, LC_MESSAGES and LANG.
std::vector<std::string> preferredLanguages();
/// The code of the first preferred language that one of `localisations` (folder names
/// without ".lproj") serves, or "ENG".
std::string chooseLocalisation(const std::vector<std::string>& preferred,
                               const std::vector<std::string>& localisations);
} // namespace DETAIL

} // namespace Vel::GP
