// Linux half of the bundle, folder and file-lock functions: /proc/self/exe and the dynamic
// loader, the password database, the XDG base and user folders, flock(2).
#include "gp/FilesystemOSImpl.h"

#include <boost/filesystem/operations.hpp>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <dlfcn.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

namespace vel::detail
{

namespace
{

// Answers where the running program, the home folder and the standard folders are, and applies
// flock locks to descriptors. Folder lookups try the environment first, with empty variables
// counting as unset, then configuration files or the password database, and last a fixed default.
// A folder that cannot be determined comes back as an empty optional, and an unknown program path
// as an empty string. The lock functions report errno values instead of throwing.
std::optional<std::string> environment(const char* pszName)
{
    const char* pszValue = std::getenv(pszName);
    if (!pszValue || !*pszValue)
        return std::nullopt;
    return std::string(pszValue);
}

// Stops at one character, so "/" stays the root: "/home/ann//" becomes "/home/ann".
std::string withoutTrailingSlashes(std::string strPath)
{
    while (strPath.size() > 1 && strPath.back() == '/')
        strPath.pop_back();
    return strPath;
}

std::optional<std::string> passwordDatabaseHome()
{
    // sysconf answers -1 when the system names no limit; the buffer then starts at 16384 bytes.
    const long lSuggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(lSuggested > 0 ? static_cast<std::size_t>(lSuggested) : 16384);
    for (;;)
    {
        struct passwd entry;
        struct passwd* pResult = nullptr;
        const int iError =
            ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &pResult);
        // ERANGE means the entry did not fit, so the buffer doubles and the lookup runs again.
        // From 16384 bytes, six doublings reach the limit of 1048576, where ERANGE ends the
        // search.
        if (iError == ERANGE && buffer.size() < (1u << 20))
        {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // A user without an entry is reported as success with a null pResult, so the error code
        // alone is not enough.
        if (iError != 0 || !pResult || !pResult->pw_dir || !*pResult->pw_dir)
            return std::nullopt;
        // pw_dir points into buffer, so the text is copied before the buffer goes away.
        return std::string(pResult->pw_dir);
    }
}

// One value of user-dirs.dirs: a double-quoted shell word that is "$HOME", "$HOME/..." or an
// absolute path. Anything else is ignored, as the format asks.
std::optional<std::string> userDirValue(const std::string& strRaw,
                                        const std::optional<std::string>& strHome)
{
    if (strRaw.empty() || strRaw.front() != '"')
        return std::nullopt;
    std::string strValue;
    bool bClosed = false;
    for (std::size_t i = 1; i < strRaw.size(); ++i)
    {
        const char c = strRaw[i];
        // A backslash takes the next character literally, so an escaped quote does not end the
        // value.
        if (c == '\\' && i + 1 < strRaw.size())
            strValue += strRaw[++i];
        else if (c == '"')
        {
            bClosed = true;
            break;
        }
        else
            strValue += c;
    }
    if (!bClosed)
        return std::nullopt;

    static constexpr std::string_view kHomePrefix = "$HOME";
    // The slash check keeps longer names apart: with home "/home/ann", "$HOME/Music" gives
    // "/home/ann/Music", while "$HOMES/Music" is no match and, not starting with a slash, is
    // ignored.
    if (strValue.compare(0, kHomePrefix.size(), kHomePrefix) == 0 &&
        (strValue.size() == kHomePrefix.size() || strValue[kHomePrefix.size()] == '/'))
    {
        if (!strHome)
            return std::nullopt;
        return withoutTrailingSlashes(*strHome + strValue.substr(kHomePrefix.size()));
    }
    if (!strValue.empty() && strValue.front() == '/')
        return withoutTrailingSlashes(strValue);
    return std::nullopt;
}

// Looks the folder up in user-dirs.dirs and falls back to pszFallback inside the home folder.
std::optional<std::string> userDir(const char* pszKey, const char* pszFallback)
{
    const std::optional<std::string> strHome = home_folder();

    std::optional<std::string> strConfig = environment("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is treated as unset. front() needs no empty check, as environment
    // never returns an empty string.
    if (!strConfig || strConfig->front() != '/')
        strConfig = strHome ? std::optional(*strHome + "/.config") : std::nullopt;

    std::optional<std::string> strFound;
    if (strConfig)
    {
        // If the file cannot be opened, the first getline fails and the fallback below applies.
        std::ifstream file(*strConfig + "/user-dirs.dirs");
        const std::string strKey = std::string("XDG_") + pszKey + "_DIR=";
        std::string strLine;
        while (std::getline(file, strLine))
        {
            const std::size_t uStart = strLine.find_first_not_of(" \t");
            // The key includes the equals sign and must follow the leading blanks directly, so
            // lines starting with "#" never match. A matching line with an unusable value leaves
            // an earlier good one in place.
            if (uStart == std::string::npos || strLine.compare(uStart, strKey.size(), strKey) != 0)
                continue;
            // The file is a shell fragment: the last assignment wins.
            if (auto strValue = userDirValue(strLine.substr(uStart + strKey.size()), strHome))
                strFound = std::move(strValue);
        }
    }
    if (strFound)
        return strFound;
    if (strHome)
        return withoutTrailingSlashes(*strHome) + "/" + pszFallback;
    return std::nullopt;
}

std::optional<std::string> systemDataDir()
{
    const std::string strDirs =
        environment("XDG_DATA_DIRS").value_or("/usr/local/share/:/usr/share/");
    std::size_t uStart = 0;
    // uStart ends at size + 1, which stops the loop after the last entry. For
    // "share::/opt/share/", "share" and the empty entry are skipped and the result is
    // "/opt/share".
    while (uStart <= strDirs.size())
    {
        std::size_t uEnd = strDirs.find(':', uStart);
        if (uEnd == std::string::npos)
            uEnd = strDirs.size();
        const std::string strEntry = strDirs.substr(uStart, uEnd - uStart);
        // Relative entries are invalid and skipped.
        if (!strEntry.empty() && strEntry.front() == '/')
            return withoutTrailingSlashes(strEntry);
        uStart = uEnd + 1;
    }
    return std::nullopt;
}

} // namespace

std::string current_image_path()
{
    boost::system::error_code ec;
    // /proc/self/exe is a symbolic link to the running executable; canonical resolves it to the
    // real path.
    boost::filesystem::path image = boost::filesystem::canonical("/proc/self/exe", ec);
    if (!ec)
        return image.native();

    // Without /proc: the loader's name of the image holding this function, which may be
    // relative to the current folder.
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&current_image_path), &info) == 0 || !info.dli_fname ||
        !*info.dli_fname)
        return std::string();
    image = boost::filesystem::canonical(info.dli_fname, ec);
    return ec ? std::string() : image.native();
}

// HOME wins over the password database, which is asked for the effective user.
std::optional<std::string> home_folder()
{
    if (auto strHome = environment("HOME"))
        return strHome;
    return passwordDatabaseHome();
}

std::optional<std::string> standard_folder_path(standard_folder eFolder)
{
    switch (eFolder)
    {
    case standard_folder::system_data:
        return systemDataDir();
    case standard_folder::documents:
        return userDir("DOCUMENTS", "Documents");
    case standard_folder::music:
        return userDir("MUSIC", "Music");
    case standard_folder::pictures:
        return userDir("PICTURES", "Pictures");
    }
    return std::nullopt;
}

// A null stream gives -1, which flock rejects with EBADF.
int descriptor_of(std::FILE* pFile) noexcept
{
    return pFile ? ::fileno(pFile) : -1;
}

// Returns 0 on success, otherwise the errno value, which is_would_block can classify.
int apply_file_lock(int iDescriptor, lock_operation eOperation) noexcept
{
    int iOperation = LOCK_UN;
    switch (eOperation)
    {
    case lock_operation::exclusive:
        iOperation = LOCK_EX;
        break;
    case lock_operation::exclusive_no_wait:
        // LOCK_NB makes flock fail at once with EWOULDBLOCK when another holder has the lock.
        iOperation = LOCK_EX | LOCK_NB;
        break;
    case lock_operation::unlock:
        iOperation = LOCK_UN;
        break;
    }
    while (::flock(iDescriptor, iOperation) != 0)
    {
        // A signal can interrupt the wait for the lock; only then is the call repeated.
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

bool is_would_block(int iError) noexcept
{
    return iError == EWOULDBLOCK || iError == EAGAIN;
}

} // namespace vel::detail
