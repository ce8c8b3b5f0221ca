/*
 * Checks how GetTextLoader reads compiled gettext catalogues, turns down damaged ones and finds
 * the file for a language, and how GetTextDomain caches the translations it hands out. Catalogues
 * come from the two byte arrays or from makeCatalogue and mostly reach the loader through load,
 * which wraps them in a memory stream. The tests that need files or the chosen locale touch state
 * outside themselves, namely the program's resources folder, the environment and
 * GetTextLoader::s_Locale. They do so through scope objects that put it back at the end.
 */
#include "gp/GetTextLoader.h"
#include "gp/Bundle.h"
#include "gp/GetTextDomain.h"
#include "gp/MemoryStream.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using Vel::GP::GetTextDomain;
using Vel::GP::GetTextLoader;
using Vel::GP::IStorage;
using Vel::GP::MemoryStorage;
using Vel::GP::Stream;

namespace
{
// A German catalogue with its header entry, a plural entry ("%d file" / "%d files" →
// "%d Datei" / "%d Dateien"), "Cancel" → "Abbrechen" and "No" → "Nein".
// msgfmt --no-hash output, little-endian
const unsigned char kLittleEndian[] = {
    0xDE, 0x12, 0x04, 0x95, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x1C, 0x00, 0x00, 0x00,
    0x3C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x5C, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x5D, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00,
    0x6E, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x75, 0x00, 0x00, 0x00, 0x53, 0x00, 0x00, 0x00,
    0x78, 0x00, 0x00, 0x00, 0x13, 0x00, 0x00, 0x00, 0xCC, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00,
    0xE0, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0xEA, 0x00, 0x00, 0x00, 0x00, 0x25, 0x64, 0x20,
    0x66, 0x69, 0x6C, 0x65, 0x00, 0x25, 0x64, 0x20, 0x66, 0x69, 0x6C, 0x65, 0x73, 0x00, 0x43, 0x61,
    0x6E, 0x63, 0x65, 0x6C, 0x00, 0x4E, 0x6F, 0x00, 0x43, 0x6F, 0x6E, 0x74, 0x65, 0x6E, 0x74, 0x2D,
    0x54, 0x79, 0x70, 0x65, 0x3A, 0x20, 0x74, 0x65, 0x78, 0x74, 0x2F, 0x70, 0x6C, 0x61, 0x69, 0x6E,
    0x3B, 0x20, 0x63, 0x68, 0x61, 0x72, 0x73, 0x65, 0x74, 0x3D, 0x55, 0x54, 0x46, 0x2D, 0x38, 0x0A,
    0x50, 0x6C, 0x75, 0x72, 0x61, 0x6C, 0x2D, 0x46, 0x6F, 0x72, 0x6D, 0x73, 0x3A, 0x20, 0x6E, 0x70,
    0x6C, 0x75, 0x72, 0x61, 0x6C, 0x73, 0x3D, 0x32, 0x3B, 0x20, 0x70, 0x6C, 0x75, 0x72, 0x61, 0x6C,
    0x3D, 0x28, 0x6E, 0x20, 0x21, 0x3D, 0x20, 0x31, 0x29, 0x3B, 0x0A, 0x00, 0x25, 0x64, 0x20, 0x44,
    0x61, 0x74, 0x65, 0x69, 0x00, 0x25, 0x64, 0x20, 0x44, 0x61, 0x74, 0x65, 0x69, 0x65, 0x6E, 0x00,
    0x41, 0x62, 0x62, 0x72, 0x65, 0x63, 0x68, 0x65, 0x6E, 0x00, 0x4E, 0x65, 0x69, 0x6E, 0x00,
};
// the same with --endianness=big
const unsigned char kBigEndian[] = {
    0x95, 0x04, 0x12, 0xDE, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x1C,
    0x00, 0x00, 0x00, 0x3C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5C, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x5C, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x5D, 0x00, 0x00, 0x00, 0x06,
    0x00, 0x00, 0x00, 0x6E, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x75, 0x00, 0x00, 0x00, 0x53,
    0x00, 0x00, 0x00, 0x78, 0x00, 0x00, 0x00, 0x13, 0x00, 0x00, 0x00, 0xCC, 0x00, 0x00, 0x00, 0x09,
    0x00, 0x00, 0x00, 0xE0, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0xEA, 0x00, 0x25, 0x64, 0x20,
    0x66, 0x69, 0x6C, 0x65, 0x00, 0x25, 0x64, 0x20, 0x66, 0x69, 0x6C, 0x65, 0x73, 0x00, 0x43, 0x61,
    0x6E, 0x63, 0x65, 0x6C, 0x00, 0x4E, 0x6F, 0x00, 0x43, 0x6F, 0x6E, 0x74, 0x65, 0x6E, 0x74, 0x2D,
    0x54, 0x79, 0x70, 0x65, 0x3A, 0x20, 0x74, 0x65, 0x78, 0x74, 0x2F, 0x70, 0x6C, 0x61, 0x69, 0x6E,
    0x3B, 0x20, 0x63, 0x68, 0x61, 0x72, 0x73, 0x65, 0x74, 0x3D, 0x55, 0x54, 0x46, 0x2D, 0x38, 0x0A,
    0x50, 0x6C, 0x75, 0x72, 0x61, 0x6C, 0x2D, 0x46, 0x6F, 0x72, 0x6D, 0x73, 0x3A, 0x20, 0x6E, 0x70,
    0x6C, 0x75, 0x72, 0x61, 0x6C, 0x73, 0x3D, 0x32, 0x3B, 0x20, 0x70, 0x6C, 0x75, 0x72, 0x61, 0x6C,
    0x3D, 0x28, 0x6E, 0x20, 0x21, 0x3D, 0x20, 0x31, 0x29, 0x3B, 0x0A, 0x00, 0x25, 0x64, 0x20, 0x44,
    0x61, 0x74, 0x65, 0x69, 0x00, 0x25, 0x64, 0x20, 0x44, 0x61, 0x74, 0x65, 0x69, 0x65, 0x6E, 0x00,
    0x41, 0x62, 0x62, 0x72, 0x65, 0x63, 0x68, 0x65, 0x6E, 0x00, 0x4E, 0x65, 0x69, 0x6E, 0x00,
};

/// A memory storage that remembers the largest read it was asked for, so a test can tell
/// that the reader never asked for more than the data holds.
class WatchedStorage : public MemoryStorage
{
public:
    // Notes the requested size before passing the call on, so a request larger than the data
    // counts even if the read then delivers less.
    std::size_t read(void* pBuffer, std::size_t count) override
    {
        m_uLargestRead = std::max(m_uLargestRead, count);
        return MemoryStorage::read(pBuffer, count);
    }
    std::size_t largestRead() const { return m_uLargestRead; }

private:
    std::size_t m_uLargestRead = 0;
};

/// Loads `bytes` into `loader` through a watched memory stream.
bool load(GetTextLoader& loader, std::vector<unsigned char> bytes,
          std::size_t* pLargestRead = nullptr)
{
    WatchedStorage storage;
    // The storage works on the vector of this call, which is declared as a parameter and so lives
    // longer than both the storage and the stream.
    storage.init(IStorage::eRead, bytes.data(), bytes.size());
    Stream stream(&storage);
    const bool bLoaded = loader.loadDomain(stream);
    // Reported whether the load succeeded or not, as the damaged catalogues are the ones it is
    // wanted for.
    if (pLargestRead)
        *pLargestRead = storage.largestRead();
    return bLoaded;
}

// A fresh copy for each call, which the caller may patch or cut.
std::vector<unsigned char> littleEndian()
{
    return std::vector<unsigned char>(std::begin(kLittleEndian), std::end(kLittleEndian));
}

// Overwrites four bytes in place. The caller makes sure that offset + 4 is within the vector, as
// nothing is checked here. The value 0x950412DE is stored as DE 12 04 95, or as 95 04 12 DE when
// bBigEndian is set.
void putU32(std::vector<unsigned char>& bytes, std::size_t offset, std::uint32_t uValue,
            bool bBigEndian = false)
{
    for (std::size_t i = 0; i < 4; ++i)
        bytes[offset + (bBigEndian ? 3 - i : i)] = static_cast<unsigned char>(uValue >> (8 * i));
}

/// A catalogue of the given pairs in their order, laid out as msgfmt lays it out.
std::vector<unsigned char>
makeCatalogue(const std::vector<std::pair<std::string, std::string>>& pairs, bool bBigEndian)
{
    const std::size_t uCount = pairs.size();
    // The header is seven fields of four bytes. Those not written below, the revision and the two
    // for the hash table, stay 0 from the vector's initialisation.
    const std::size_t uSources = 28;
    // Each table entry takes 8 bytes, a length and an offset. With 3 pairs the source table starts
    // at 28, the translation table at 28 + 24 = 52 and the texts at 52 + 24 = 76.
    const std::size_t uTranslations = uSources + 8 * uCount;
    std::vector<unsigned char> bytes(uTranslations + 8 * uCount);
    putU32(bytes, 0, 0x950412DE, bBigEndian);
    putU32(bytes, 8, static_cast<std::uint32_t>(uCount), bBigEndian);
    putU32(bytes, 12, static_cast<std::uint32_t>(uSources), bBigEndian);
    putU32(bytes, 16, static_cast<std::uint32_t>(uTranslations), bBigEndian);
    // Fills one table entry and appends its text. The offset is the present end of the data, so it
    // has to be written before the text is added. The length leaves out the closing zero byte.
    auto addText = [&](std::size_t uEntry, const std::string& strText)
    {
        putU32(bytes, uEntry, static_cast<std::uint32_t>(strText.size()), bBigEndian);
        putU32(bytes, uEntry + 4, static_cast<std::uint32_t>(bytes.size()), bBigEndian);
        bytes.insert(bytes.end(), strText.begin(), strText.end());
        bytes.push_back(0);
    };
    // All sources come first, then all translations. The pairs are neither sorted nor checked for
    // duplicates, which lets a test store the same key twice.
    for (std::size_t i = 0; i < uCount; ++i)
        addText(uSources + 8 * i, pairs[i].first);
    for (std::size_t i = 0; i < uCount; ++i)
        addText(uTranslations + 8 * i, pairs[i].second);
    return bytes;
}

std::string text(const GetTextLoader& loader, const char* pszText)
{
    return loader.getLoadedText(pszText).str();
}
} // namespace

TEST(GetTextLoader, LoadsCataloguesOfEitherByteOrder)
{
    for (const auto& bytes :
         {littleEndian(), std::vector<unsigned char>(std::begin(kBigEndian), std::end(kBigEndian))})
    {
        GetTextLoader loader;
        ASSERT_TRUE(load(loader, bytes));
        // The catalogue has four entries, and the header entry is not counted.
        EXPECT_EQ(loader.size(), 3u);
        EXPECT_EQ(text(loader, "Cancel"), "Abbrechen");
        EXPECT_EQ(text(loader, "No"), "Nein");
        // Plural entries take part with their singular key and first form only.
        EXPECT_EQ(text(loader, "%d file"), "%d Datei");
        EXPECT_EQ(text(loader, "%d files"), "%d files");
        // The header entry is skipped.
        EXPECT_EQ(text(loader, ""), "");
        // A text without a translation comes back as it is.
        EXPECT_EQ(text(loader, "Retry"), "Retry");
    }
}

// The last entry for a key wins, both within a catalogue and across two loads into the same
// loader. The second load adds to the first instead of replacing it: "Yes" is not in the second
// catalogue and keeps its translation.
TEST(GetTextLoader, LaterEntryReplacesAnEarlierOne)
{
    GetTextLoader loader;
    ASSERT_TRUE(
        load(loader, makeCatalogue({{"Yes", "Ja"}, {"No", "Nein"}, {"Yes", "Jawohl"}}, true)));
    EXPECT_EQ(text(loader, "Yes"), "Jawohl");
    ASSERT_TRUE(load(loader, makeCatalogue({{"No", "Nee"}}, false)));
    EXPECT_EQ(text(loader, "No"), "Nee");
    EXPECT_EQ(text(loader, "Yes"), "Jawohl");
}

// Each case damages a good catalogue in one way. The load must fail as a whole, leaving no entries
// from the part that was still readable. No single read may ask for more than the size of the
// undamaged file, so a length has to be checked before it is used.
TEST(GetTextLoader, DamagedCataloguesLoadNothing)
{
    const std::size_t uSize = sizeof kLittleEndian;
    struct tCase
    {
        const char* pszWhat;
        std::size_t uKeep;                                          // bytes kept of the file
        std::vector<std::pair<std::size_t, std::uint32_t>> patches; // offset, value
    };
    // Offset 8 holds the count, 12 and 16 the places of the two tables. Source entry 1 lies at 28
    // + 8 = 0x24, and translation entry 3 at 28 + 32 + 24 = 0x54, with its text offset at 0x58.
    // Some values defeat 32-bit checks: 0x20000000 entries of 8 bytes wrap to 0, and so does
    // offset 0xFFFFFFF0 plus a length of 16. In the last case each text of 200 bytes fits the
    // file, but the three together claim 600.
    const tCase cases[] = {
        {"wrong magic", uSize, {{0, 0x950412DF}}},
        {"revision 1", uSize, {{4, 1}}},
        {"empty file", 0, {}},
        {"header cut", 27, {}},
        {"tables cut", 0x40, {}},
        {"last translation cut", uSize - 2, {}},
        {"count of all ones", uSize, {{8, 0xFFFFFFFF}}},
        {"count whose table size wraps at 32 bits", uSize, {{8, 0x20000000}}},
        {"source table past the end", uSize, {{12, 0xFFFFFFF8}}},
        {"translation table past the end", uSize, {{16, uSize}}},
        {"source length of all ones", uSize, {{0x24, 0xFFFFFFFF}}},
        {"source offset that wraps at 32 bits", uSize, {{0x28, 0xFFFFFFF0}}},
        {"huge translation length", uSize, {{0x54, 0x7FFFFFFF}}},
        {"last translation offset past the end", uSize, {{0x58, uSize}}},
        {"texts that overlap to more than the file",
         uSize,
         {{0x24, 200}, {0x28, 0}, {0x2C, 200}, {0x30, 0}, {0x34, 200}, {0x38, 0}}},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        std::vector<unsigned char> bytes = littleEndian();
        // Patches go in before the cut, while their offsets are still within the vector.
        for (const auto& [uOffset, uValue] : c.patches)
            putU32(bytes, uOffset, uValue);
        bytes.resize(c.uKeep);
        GetTextLoader loader;
        std::size_t uLargestRead = 0;
        EXPECT_FALSE(load(loader, bytes, &uLargestRead));
        EXPECT_EQ(loader.size(), 0u);
        // A loader left empty by a failed load still answers, with the source text.
        EXPECT_EQ(text(loader, "Cancel"), "Cancel");
        EXPECT_LE(uLargestRead, uSize);
    }
}

// Only the language part counts: region, encoding and letter case make no difference, and a
// three-letter code is accepted as it is. Unsupported, too short, empty and null names all give
// "ENG".
TEST(GetTextLoader, LanguageIdentifiers)
{
    const std::pair<const char*, const char*> cases[] = {
        {"de-AT", "DEU"},       {"pt-BR", "ENG"}, {"JA", "JPN"},
        {"jp", "JPN"},          {"fr_CA", "FRA"}, {"it", "ITA"},
        {"es_ES.UTF-8", "SPA"}, {"SPA", "SPA"},   {"DEU", "DEU"},
        {"d", "ENG"},           {"", "ENG"},      {nullptr, "ENG"},
        {"C", "ENG"},           {"en_GB", "ENG"},
    };
    for (const auto& [pszName, pszCode] : cases)
        EXPECT_STREQ(GetTextLoader::languageIdentifier(pszName), pszCode)
            << (pszName ? pszName : "(null)");
}

TEST(GetTextDomain, CachesByTheTextsAddress)
{
    GetTextDomain<const char*, std::string> domain;
    ASSERT_TRUE(load(domain.getLoader(), littleEndian()));
    // Two arrays with equal text have different addresses, which two equal literals need not have.
    // Being static, they outlive the domain that uses their addresses as keys.
    static const char szFirst[] = "Cancel";
    static const char szSecond[] = "Cancel";
    const std::string& first = domain.get(szFirst);
    EXPECT_EQ(first, "Abbrechen");
    // The same address gives the same string object, so the second call was served from the cache.
    EXPECT_EQ(&domain.get(szFirst), &first);
    // Equal text at another address gets an entry of its own, with the same translation.
    EXPECT_NE(&domain.get(szSecond), &first);
    EXPECT_EQ(domain.get(szSecond), "Abbrechen");
    static const char szUntranslated[] = "Ignore";
    // Untranslated texts come back unchanged through the domain too.
    EXPECT_EQ(domain.get(szUntranslated), "Ignore");
}

namespace
{
/// A catalogue folder "<code>.lproj" in the program's resources folder, removed again when
/// this process made it and it is empty.
struct LocalisationFolder
{
    explicit LocalisationFolder(const char* pszCode)
        : path(boost::filesystem::path(vel::system::get_current_bundle_resources_path()) /
               (std::string(pszCode) + ".lproj"))
    {
        // The resource folder is the executable's, shared by the processes of it that CTest
        // runs side by side (each case alone, and the whole suite): the folder is made and
        // used under an exclusive lock of the resource folder, so no other process removes
        // it meanwhile. A lock not had within 10 s fails the test instead of waiting on.
        // A fresh build tree has no resource folder until something puts one there.
        boost::system::error_code errorMaking;
        // An error is not checked here; if the folder is still missing, the open below fails and
        // is reported.
        boost::filesystem::create_directories(path.parent_path(), errorMaking);
        // A folder can be locked through a read-only descriptor. O_CLOEXEC keeps a started program
        // from inheriting it and so prolonging the lock.
        iLock = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Tries without blocking, so that the deadline can be watched between attempts. Skipped if
        // the open failed.
        while (iLock >= 0 && ::flock(iLock, LOCK_EX | LOCK_NB) != 0)
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                ADD_FAILURE() << "the resource folder stayed locked by another process";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_GE(iLock, 0) << "cannot open " << path.parent_path();
        // True only if the folder was not there before; one that already existed is left in place
        // by the destructor.
        bMade = boost::filesystem::create_directories(path);
    }
    // The folder goes first and the lock last, so no other process can start using the folder
    // while it is being removed. Only an empty folder is removed: with files in it the call fails,
    // and the error is ignored.
    ~LocalisationFolder()
    {
        boost::system::error_code error;
        if (bMade)
            boost::filesystem::remove(path, error);
        if (iLock >= 0)
            ::close(iLock);
    }
    // A copy would remove the folder and close the descriptor a second time.
    LocalisationFolder(const LocalisationFolder&) = delete;
    LocalisationFolder& operator=(const LocalisationFolder&) = delete;

    boost::filesystem::path path;
    bool bMade = false;
    int iLock = -1;
};
} // namespace

TEST(GetTextLoader, LoadsTheCatalogueOfADomainFromTheResources)
{
    // Fatal, because the folder below would otherwise be made relative to an empty path.
    ASSERT_FALSE(vel::system::get_current_bundle_resources_path().empty());
    LocalisationFolder folder("DEU");
    // A domain name of this process alone, so parallel runs do not meet.
    const std::string strDomain = "test-" + std::to_string(::getpid());
    const boost::filesystem::path path = folder.path / (strDomain + ".mo");
    // The stream is a temporary and is closed at the end of the statement, so the file is complete
    // before it is loaded.
    std::ofstream(path.string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(kBigEndian), sizeof kBigEndian);

    GetTextLoader loader;
    // The catalogue exists for "DEU" only. Asking for another language loads nothing and reports
    // no error.
    loader.loadLocaleDomain(strDomain.c_str(), "FRA");
    EXPECT_EQ(loader.size(), 0u);
    // This name would lead to the very file just written, so an empty loader shows that names with
    // path parts are refused, not merely that nothing was found. The language is held to the same
    // rule in the next call.
    loader.loadLocaleDomain(("../DEU.lproj/" + strDomain).c_str(), "DEU");
    loader.loadLocaleDomain(strDomain.c_str(), "..");
    EXPECT_EQ(loader.size(), 0u);
    loader.loadLocaleDomain(strDomain.c_str(), "DEU");
    EXPECT_EQ(text(loader, "Cancel"), "Abbrechen");
    // Has to happen before the folder object is destroyed, since that removes the folder only when
    // it is empty.
    boost::filesystem::remove(path);
}

namespace
{
/// The chosen locale is process-wide (the library domain loads its catalogue for it): put
/// back what the test found.
class ScopedLocaleChoice
{
public:
    // Copies the whole array, including whatever follows the closing zero, so the old content
    // comes back byte for byte.
    ScopedLocaleChoice() { std::memcpy(m_szSaved, GetTextLoader::s_Locale, sizeof m_szSaved); }
    ~ScopedLocaleChoice() { std::memcpy(GetTextLoader::s_Locale, m_szSaved, sizeof m_szSaved); }
    ScopedLocaleChoice(const ScopedLocaleChoice&) = delete;
    ScopedLocaleChoice& operator=(const ScopedLocaleChoice&) = delete;

private:
    // Takes its size from the array it saves, so the copies stay in bounds if that size changes.
    char m_szSaved[sizeof GetTextLoader::s_Locale];
};
} // namespace

TEST(GetTextLoader, ChoosesTheLanguage)
{
    // Declared first and therefore destroyed last, after every later step that changes the locale.
    const ScopedLocaleChoice choice;
    GetTextLoader::initLocale("de-AT");
    EXPECT_STREQ(GetTextLoader::s_Locale, "DEU");
    GetTextLoader::initLocale("pt-BR");
    EXPECT_STREQ(GetTextLoader::s_Locale, "ENG");

    // Without a given locale: the first preferred language that a catalogue folder serves.
    using Vel::GP::DETAIL::chooseLocalisation;
    const std::vector<std::string> shipped = {"DEU", "ENG", "JPN"};
    // The order of the preferences decides, not the order of the shipped folders.
    EXPECT_EQ(chooseLocalisation({"JA", "de"}, shipped), "JPN");
    // French has no folder in this list, so the next preference is tried.
    EXPECT_EQ(chooseLocalisation({"fr_FR.UTF-8", "de_AT.UTF-8"}, shipped), "DEU");
    // An unsupported language counts as "ENG". That folder is shipped, so the search ends there
    // and does not go on to German.
    EXPECT_EQ(chooseLocalisation({"pt-BR", "de"}, shipped), "ENG");
    EXPECT_EQ(chooseLocalisation({"it"}, shipped), "ENG");
    EXPECT_EQ(chooseLocalisation({}, shipped), "ENG");
    // "ENG" is the answer even when no folder is shipped at all.
    EXPECT_EQ(chooseLocalisation({"de"}, {}), "ENG");

    Vel::GP::Test::ScopedEnvironment environment({{"LANGUAGE", "fr_CA::it"},
                                                  {"LC_ALL", ""},
                                                  {"LC_MESSAGES", "es_ES.UTF-8"},
                                                  {"LANG", "de_DE.UTF-8"}});
    // LANGUAGE is split at its colons and the empty part is dropped. The empty LC_ALL is passed
    // over, so LC_MESSAGES supplies the next entry, and LANG is then not consulted.
    EXPECT_EQ(Vel::GP::DETAIL::preferredLanguages(),
              (std::vector<std::string>{"fr_CA", "it", "es_ES.UTF-8"}));
    {
        LocalisationFolder folder("FRA");
        // A null and an empty name both mean a choice by the environment. Its first preference,
        // fr_CA, is served by the "FRA" folder that exists within this block.
        GetTextLoader::initLocale(nullptr);
        EXPECT_STREQ(GetTextLoader::s_Locale, "FRA");
        GetTextLoader::initLocale("");
        EXPECT_STREQ(GetTextLoader::s_Locale, "FRA");
    }
    for (const char* pszName : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        environment.set(pszName, nullptr);
    // No default is added here; for an empty list it is chooseLocalisation that falls back to
    // "ENG".
    EXPECT_TRUE(Vel::GP::DETAIL::preferredLanguages().empty());
}
