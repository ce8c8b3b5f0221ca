// The catalogue reader and the choice of the user-interface language.
#include "gp/GetTextLoader.h"

#include "gp/Bundle.h"
#include "gp/FileStream.h"
#include "gp/Stream.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace Vel::GP
{

// Chooses the user-interface language code and reads MO catalogues into a map from source text to
// translation. initLocale stores the code in s_Locale, taken from an explicit name or from the
// environment's language names matched against the .lproj folders. Loading is a separate path:
// loadLocaleDomain builds the file name, loadDomain checks the data and merges it into m_mapTexts,
// and getLoadedText answers from that map. Nothing here reads s_Locale back, so the caller passes
// the locale to loadLocaleDomain itself. s_Locale is written without a lock, so set it before
// other threads read it.
char GetTextLoader::s_Locale[16] = {};

namespace
{
constexpr std::uint32_t kMagic = 0x950412DE;
// The same four bytes in reverse order: what a little-endian read yields for a big-endian
// catalogue.
constexpr std::uint32_t kSwappedMagic = 0xDE120495;
constexpr std::uint64_t kHeaderSize = 28;

/// Reads `length` bytes at `offset` and keeps them up to the first zero byte. The caller
/// has checked that the bytes lie inside the data.
bool readText(Stream& stream, std::uint64_t offset, std::uint32_t length, std::string& strText)
{
    IStorage* pStorage = stream.getStorage();
    pStorage->seek64(static_cast<std::int64_t>(offset), IStorage::eFromStart);
    if (pStorage->getState() == IStorage::eFailed)
        return false;
    strText.resize(length);
    if (pStorage->read(strText.data(), length) != length)
        return false;
    // Plural entries hold their forms one after another, divided by zero bytes, and only the first
    // form is kept: the ten bytes of "file", a zero and "files" become "file". Without a zero byte
    // the whole length stays.
    strText.resize(::strnlen(strText.data(), length));
    return true;
}

/// Reads the length and offset of entry `index` of the table at `tableOffset`.
bool readEntry(Stream& stream, std::uint64_t tableOffset, std::uint32_t index,
               std::uint32_t& uLength, std::uint32_t& uOffset)
{
    IStorage* pStorage = stream.getStorage();
    // An entry is two 32-bit words, length before offset, so entry 3 of a table at byte 28 starts
    // at 28 + 8 * 3 = 52.
    pStorage->seek64(static_cast<std::int64_t>(tableOffset + 8ull * index), IStorage::eFromStart);
    uLength = stream.readU32();
    uOffset = stream.readU32();
    return pStorage->getState() != IStorage::eFailed;
}

/// A single path component: catalogue names never lead out of the resources folder.
bool isPlainName(const char* pszName)
{
    return pszName && pszName[0] && std::strchr(pszName, '/') == nullptr &&
           std::strcmp(pszName, ".") != 0 && std::strcmp(pszName, "..") != 0;
}

/// The codes of the catalogue folders ("<CODE>.lproj") in the resources folder.
std::vector<std::string> bundleLocalisations(const std::string& strResources)
{
    std::vector<std::string> collCodes;
    boost::system::error_code error;
    // With the error code a missing or unreadable folder ends the loop and gives an empty or
    // partial list instead of an exception.
    boost::filesystem::directory_iterator it(strResources, error);
    for (; !error && it != boost::filesystem::directory_iterator(); it.increment(error))
    {
        const boost::filesystem::path& path = it->path();
        if (path.extension() == ".lproj" && boost::filesystem::is_directory(it->status()))
            collCodes.push_back(path.stem().string());
    }
    return collCodes;
}
} // namespace

namespace DETAIL
{
std::vector<std::string> preferredLanguages()
{
    std::vector<std::string> collLanguages;
    if (const char* pszList = std::getenv("LANGUAGE"))
    {
        std::string strList(pszList);
        std::size_t uStart = 0;
        while (uStart <= strList.size())
        {
            // Clamping npos to the size lets the last entry end at the end of the text. "de:fr"
            // gives 0 to 2, then 3 to 5, and the next start, 6, ends the loop. Empty entries, as
            // in "de::fr", are skipped.
            const std::size_t uEnd = std::min(strList.find(':', uStart), strList.size());
            if (uEnd > uStart)
                collLanguages.push_back(strList.substr(uStart, uEnd - uStart));
            uStart = uEnd + 1;
        }
    }
    for (const char* pszVariable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* pszValue = std::getenv(pszVariable);
        if (pszValue && pszValue[0])
        {
            // Only the first variable with a non-empty value counts; the later ones are not added
            // as further wishes.
            collLanguages.emplace_back(pszValue);
            break;
        }
    }
    return collLanguages;
}

std::string chooseLocalisation(const std::vector<std::string>& preferred,
                               const std::vector<std::string>& localisations)
{
    for (const std::string& strLanguage : preferred)
    {
        // Both sides go through languageIdentifier, so spelling and region do not matter. With
        // "de_AT", "fr" wanted and the folders ENG and FRA, "de_AT" becomes DEU and matches
        // nothing, then "fr" becomes FRA and is returned.
        const char* pszWanted = GetTextLoader::languageIdentifier(strLanguage.c_str());
        for (const std::string& strLocalisation : localisations)
        {
            if (std::strcmp(GetTextLoader::languageIdentifier(strLocalisation.c_str()),
                            pszWanted) == 0)
                return pszWanted;
        }
    }
    return "ENG";
}
} // namespace DETAIL

void GetTextLoader::initLocale(const char* locale)
{
    std::string strCode;
    if (vel::system::get_current_dso_handle())
    {
        if (locale && locale[0])
            strCode = languageIdentifier(locale);
        else
            strCode = DETAIL::chooseLocalisation(
                DETAIL::preferredLanguages(),
                bundleLocalisations(vel::system::get_current_bundle_resources_path()));
    }
    else if (locale)
    {
        strCode = languageIdentifier(locale);
    }
    else
    {
        s_Locale[0] = 0x01;
        s_Locale[1] = '\0';
        return;
    }
    // Keeps one byte for the terminator, so at most 15 characters are copied; the codes
    // languageIdentifier returns have three.
    const std::size_t uLength = std::min(strCode.size(), sizeof s_Locale - 1);
    std::memcpy(s_Locale, strCode.data(), uLength);
    s_Locale[uLength] = '\0';
}

void GetTextLoader::loadLocaleDomain(const char* domain, const char* locale)
{
    if (!isPlainName(domain) || !isPlainName(locale))
        return;
    const std::string& strResources = vel::system::get_current_bundle_resources_path();
    if (strResources.empty())
        return;
    const boost::filesystem::path path = boost::filesystem::path(strResources) /
                                         (std::string(locale) + ".lproj") /
                                         (std::string(domain) + ".mo");
    FileStream stream;
    if (stream.getFileStorage().open(path, IStorage::eRead))
        loadDomain(stream);
}

const char* GetTextLoader::languageIdentifier(const char* name)
{
    // Names shorter than two characters, such as the locale "C", have no prefix to compare; the
    // test also stops before reading past the terminator.
    if (!name || !name[0] || !name[1])
        return "ENG";
    // The cast to unsigned char is required: std::tolower is undefined for negative values, which
    // a plain char above 127 can have.
    const char szPrefix[3] = {static_cast<char>(std::tolower(static_cast<unsigned char>(name[0]))),
                              static_cast<char>(std::tolower(static_cast<unsigned char>(name[1]))),
                              '\0'};
    struct tMapping
    {
        const char* pszPrefix;
        const char* pszCode;
    };
    // "jp" and "sp" are needed because chooseLocalisation also passes folder names: JPN and SPA
    // must map to themselves, as FRA, DEU and ITA do through their language prefixes.
    static constexpr tMapping s_mappings[] = {
        {"ja", "JPN"}, {"jp", "JPN"}, {"fr", "FRA"}, {"de", "DEU"},
        {"it", "ITA"}, {"es", "SPA"}, {"sp", "SPA"},
    };
    for (const tMapping& mapping : s_mappings)
    {
        if (std::strcmp(szPrefix, mapping.pszPrefix) == 0)
            return mapping.pszCode;
    }
    return "ENG";
}

bool GetTextLoader::loadDomain(Stream& stream)
{
    IStorage* pStorage = stream.getStorage();
    if (!pStorage || !pStorage->isOpen())
        return false;

    // Every count, length and offset is checked against the size of the data, so a
    // damaged catalogue can neither read outside it nor make the loader allocate more
    // than the data holds.
    pStorage->seek64(0, IStorage::eFromEnd);
    const std::int64_t iSize = pStorage->getPos64();
    // The signed comparison comes before the cast below, so a position of -1 is rejected here and
    // cannot turn into a huge unsigned size.
    if (pStorage->getState() == IStorage::eFailed || iSize < static_cast<std::int64_t>(kHeaderSize))
        return false;
    const auto uSize = static_cast<std::uint64_t>(iSize);
    pStorage->seek64(0, IStorage::eFromStart);

    // The magic number is first read as little-endian; its reversed form switches the stream, and
    // the order then holds for all later words, including those readEntry reads.
    stream.setByteOrder(Endian::eLittleEndian);
    const std::uint32_t uMagic = stream.readU32();
    if (uMagic == kSwappedMagic)
        stream.setByteOrder(Endian::eBigEndian);
    else if (uMagic != kMagic)
        return false;
    if (stream.readU32() != 0)
        return false;
    const std::uint32_t uCount = stream.readU32();
    const std::uint64_t uSourceTable = stream.readU32();
    const std::uint64_t uTranslationTable = stream.readU32();
    if (pStorage->getState() == IStorage::eFailed)
        return false;
    if (uCount == 0)
        return true;
    // The sums are done in 64 bits, so a count or offset near the 32-bit limit cannot wrap round.
    // In 100 bytes of data, 10 entries at offset 28 would end at 108 and are refused.
    const std::uint64_t uTableBytes = 8ull * uCount;
    if (uSourceTable + uTableBytes > uSize || uTranslationTable + uTableBytes > uSize)
        return false;

    // Strings of a sound catalogue do not overlap, so together they fit in the data.
    std::uint64_t uTextBytes = 0;
    // Texts are collected here first, so a failure at a later entry leaves m_mapTexts as it was.
    std::map<std::string, std::string> mapLoaded;
    std::string strSource;
    std::string strTranslation;
    for (std::uint32_t i = 0; i < uCount; ++i)
    {
        std::uint32_t uLength = 0;
        std::uint32_t uOffset = 0;
        if (!readEntry(stream, uSourceTable, i, uLength, uOffset))
            return false;
        if (uLength == 0)
            continue; // the catalogue's header entry
        // The running total also limits entries that point at the same bytes: in 1000 bytes of
        // data, three texts of 400 bytes each pass the single range check, but the third raises
        // the total to 1200 and fails.
        uTextBytes += uLength;
        if (std::uint64_t{uOffset} + uLength > uSize || uTextBytes > uSize ||
            !readText(stream, uOffset, uLength, strSource))
            return false;
        if (!readEntry(stream, uTranslationTable, i, uLength, uOffset))
            return false;
        uTextBytes += uLength;
        if (std::uint64_t{uOffset} + uLength > uSize || uTextBytes > uSize ||
            !readText(stream, uOffset, uLength, strTranslation))
            return false;
        mapLoaded.insert_or_assign(strSource, strTranslation);
    }
    // A text that an earlier catalogue already supplied is replaced, so the catalogue loaded last
    // wins.
    for (auto& [strKey, strValue] : mapLoaded)
        m_mapTexts.insert_or_assign(strKey, std::move(strValue));
    return true;
}

CharSequence<char> GetTextLoader::getLoadedText(const char* text) const
{
    if (!text)
        return CharSequence<char>();
    // The lookup compares characters, not addresses, and builds a temporary std::string for the
    // key; GetTextDomain spares repeated requests this cost.
    const auto it = m_mapTexts.find(text);
    if (it == m_mapTexts.end())
        return CharSequence<char>(text);
    return CharSequence<char>(it->second);
}

} // namespace Vel::GP
