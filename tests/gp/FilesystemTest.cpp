/*
 * Checks the conversion between text and paths, and how the home, user and system folders are
 * worked out from environment variables, the password database and the XDG settings file. The
 * folder tests share a fixture that changes variables only through setVariable, which records the
 * old values so that TearDown can restore them. Most expectations therefore rest on values the
 * test sets itself; only the fallback for the home folder depends on the machine, and it is looked
 * up separately for comparison.
 */
#include "gp/Filesystem.h"

#include <boost/filesystem/exception.hpp>
#include <boost/filesystem/operations.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <locale>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include <pwd.h>
#include <unistd.h>

namespace
{

namespace fs = boost::filesystem;
using ::testing::HasSubstr;

TEST(Filesystem, PathTextIsKeptByteForByte)
{
    // Composed and decomposed "é" name different files here; neither may be rewritten.
    const std::string texts[] = {"/tmp/caf\xC3\xA9", "/tmp/cafe\xCC\x81", "relative/x y", ""};
    for (const std::string& strText : texts)
    {
        const fs::path path = vel::filesystem::from_utf8_string(strText);
        EXPECT_EQ(path.native(), strText);
        EXPECT_EQ(vel::filesystem::to_utf8_string(path), strText);
    }
    // Wide conversions go through UTF-8 whatever locale the environment names, as long as
    // the machine has that locale; the path library cannot start its conversions without it
    // (the narrow texts above need none). The test_gp_missing_locale run takes that branch.
    bool bEnvironmentLocale = true;
    try
    {
        // Throws when the environment names a locale that is not installed, which is what decides
        // between the two expectations below.
        std::locale("");
    }
    catch (const std::runtime_error&)
    {
        bEnvironmentLocale = false;
    }
    // The two UTF-8 bytes C3 A9 must become the single wide character U+00E9.
    if (bEnvironmentLocale)
        EXPECT_EQ(vel::filesystem::from_utf8_string("caf\xC3\xA9").wstring(), L"caf\u00E9");
    else
        EXPECT_THROW(vel::filesystem::from_utf8_string("caf\xC3\xA9").wstring(),
                     std::runtime_error);
}

/// Sets environment variables for one test and puts the old values back.
class FilesystemEnvironment : public ::testing::Test
{
protected:
    // Sets the variable, or removes it when given no value. The old value is saved on the first
    // change only, so a test may set a variable several times and still get the original back. It
    // is copied because a later setenv can invalidate the pointer from getenv.
    void setVariable(const char* pszName, const std::optional<std::string>& strValue)
    {
        if (!m_mapSaved.count(pszName))
        {
            const char* pszOld = std::getenv(pszName);
            m_mapSaved[pszName] = pszOld ? std::optional<std::string>(pszOld) : std::nullopt;
        }
        if (strValue)
            ::setenv(pszName, strValue->c_str(), 1);
        else
            ::unsetenv(pszName);
    }

    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / fs::unique_path("vel-fs-%%%%-%%%%");
        fs::create_directories(m_folder / "config");
    }

    void TearDown() override
    {
        // An unset variable is removed again rather than set to an empty text, since code can
        // treat the two differently.
        for (const auto& [strName, strValue] : m_mapSaved)
        {
            if (strValue)
                ::setenv(strName.c_str(), strValue->c_str(), 1);
            else
                ::unsetenv(strName.c_str());
        }
        fs::remove_all(m_folder);
    }

    // Replaces the settings file of an earlier call and points XDG_CONFIG_HOME at its folder, so
    // the user's real settings are not read.
    void writeUserDirs(const std::string& strContent)
    {
        std::ofstream(m_folder / "config" / "user-dirs.dirs") << strContent;
        setVariable("XDG_CONFIG_HOME", (m_folder / "config").string());
    }

    fs::path m_folder;

private:
    std::map<std::string, std::optional<std::string>> m_mapSaved;
};

// Looks up the effective user without the code under test. An empty result means there is no entry
// to fall back on, and the caller then expects an exception.
std::string passwordDatabaseHome()
{
    const passwd* pEntry = ::getpwuid(::geteuid());
    return pEntry && pEntry->pw_dir ? pEntry->pw_dir : "";
}

TEST_F(FilesystemEnvironment, HomeFromEnvironmentThenPasswordDatabase)
{
    setVariable("HOME", "/home/someone");
    EXPECT_EQ(vel::filesystem::home_dir(), "/home/someone");

    const std::string strDatabase = passwordDatabaseHome();
    // An empty HOME must behave like a missing one.
    for (const std::optional<std::string>& strHome :
         {std::optional<std::string>(""), std::optional<std::string>()})
    {
        setVariable("HOME", strHome);
        if (strDatabase.empty())
            EXPECT_THROW(vel::filesystem::home_dir(), fs::filesystem_error);
        else
            EXPECT_EQ(vel::filesystem::home_dir(), strDatabase);
    }
}

TEST_F(FilesystemEnvironment, OverlongHomeCannotBeInferred)
{
    // The slash and 1,022 letters make 1,023 bytes. One letter more, 1,024 bytes in all, is
    // refused with an exception and not cut short.
    setVariable("HOME", "/" + std::string(1022, 'h')); // 1,023 bytes still fit
    EXPECT_EQ(vel::filesystem::home_dir().size(), 1023u);

    setVariable("HOME", "/" + std::string(1023, 'h'));
    try
    {
        vel::filesystem::home_dir();
        // Reached only if nothing was thrown. The plain try block is there so that the text of the
        // exception can be checked as well.
        ADD_FAILURE() << "no exception";
    }
    catch (const fs::filesystem_error& e)
    {
        EXPECT_THAT(e.what(), HasSubstr("Home folder cannot be inferred"));
    }
}

TEST_F(FilesystemEnvironment, UserFoldersFromXdgSettingsElseHome)
{
    setVariable("HOME", "/home/someone");
    writeUserDirs("# written by xdg-user-dirs-update\n"
                  "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                  "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                  "  XDG_MUSIC_DIR=\"/srv/my \\\"music\\\"/\"\n"
                  "XDG_PICTURES_DIR=\"Pictures-relative\"\n");
    // $HOME inside an entry is replaced by the home folder.
    EXPECT_EQ(vel::filesystem::user_documents_dir(), "/home/someone/Dokumente");
    // The entry is found despite the blanks before it; its escaped quotes become plain ones and
    // the slash at the end is dropped.
    EXPECT_EQ(vel::filesystem::user_music_dir(), "/srv/my \"music\"");
    // A relative entry is invalid: the usual name under the home folder is used.
    EXPECT_EQ(vel::filesystem::user_pictures_dir(), "/home/someone/Pictures");

    // The last assignment wins, as when the file is sourced by a shell.
    writeUserDirs("XDG_MUSIC_DIR=\"$HOME/Old\"\nXDG_MUSIC_DIR=\"$HOME/New\"\n");
    EXPECT_EQ(vel::filesystem::user_music_dir(), "/home/someone/New");

    // No settings file at all.
    setVariable("XDG_CONFIG_HOME", (m_folder / "missing").string());
    // Without settings, the usual names under the home folder are used.
    EXPECT_EQ(vel::filesystem::user_documents_dir(), "/home/someone/Documents");
    EXPECT_EQ(vel::filesystem::user_music_dir(), "/home/someone/Music");
}

TEST_F(FilesystemEnvironment, SystemDataFolder)
{
    setVariable("XDG_DATA_DIRS", std::nullopt);
    EXPECT_EQ(vel::filesystem::system_data_dir(), "/usr/local/share");
    // The first absolute entry wins: the relative and the empty one are passed over,
    // "/opt/vel/share/" is taken without its last slash, and "/usr/share" is not reached.
    setVariable("XDG_DATA_DIRS", "relative/share::/opt/vel/share/:/usr/share");
    EXPECT_EQ(vel::filesystem::system_data_dir(), "/opt/vel/share");

    // A list without any absolute entry is an error; the default for an unset variable does not
    // step in.
    setVariable("XDG_DATA_DIRS", "only/relative:entries");
    try
    {
        vel::filesystem::system_data_dir();
        ADD_FAILURE() << "no exception";
    }
    catch (const fs::filesystem_error& e)
    {
        EXPECT_THAT(e.what(), HasSubstr("Error retrieving directory"));
    }
}

} // namespace
