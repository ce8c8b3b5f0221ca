// The single-instance check on an advisory lock: one lock file per bundle identifier and
// user, held by the running copy until it exits.
#include "ui-framework/ApplicationInstanceSingleton.h"

#include "gp/BundleInfo.h"

#include <glib.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace Vel::UIA
{

namespace
{

/// The held lock's descriptor; never closed, so the lock lasts until the process ends.
int g_iHeldLock = -1;

/// $XDG_RUNTIME_DIR (the user's own, 0700 by the session), else the user's cache folder,
/// made 0700 when missing. Empty when neither can be had.
std::string lockFolder()
{
    if (const char* pszRuntime = g_getenv("XDG_RUNTIME_DIR"); pszRuntime && *pszRuntime == '/')
        return pszRuntime;
    const std::string strCache = g_get_user_cache_dir();
    if (strCache.empty() || strCache.front() != '/')
        return {};
    if (g_mkdir_with_parents(strCache.c_str(), 0700) != 0)
        return {};
    return strCache;
}

} // namespace

bool ApplicationInstanceSingleton::hasConflictingInstance(const std::string& strInstanceName, Mode)
{
    if (strInstanceName.empty() || g_iHeldLock >= 0)
        return false;
    const char* pszIdentifier =
        vel::system::bundle_info::value(vel::system::bundle_info::kIdentifierKey);
    // Without an identifier there is nothing to tell copies apart by; neither is a folder
    // to lock in: the program then runs as if alone.
    if (!pszIdentifier || !*pszIdentifier ||
        std::string(pszIdentifier).find('/') != std::string::npos)
        return false;
    const std::string strFolder = lockFolder();
    if (strFolder.empty())
        return false;
    const std::string strPath = strFolder + "/" + pszIdentifier + ".lock";
    // No symbolic link is followed: a link planted there cannot point the lock elsewhere.
    int iDescriptor = -1;
    do
        iDescriptor = ::open(strPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    while (iDescriptor < 0 && errno == EINTR);
    if (iDescriptor < 0)
        return false;
    // Only a lock held elsewhere is a conflict; a failure of the call itself is not.
    int iResult = -1;
    do
        iResult = ::flock(iDescriptor, LOCK_EX | LOCK_NB);
    while (iResult != 0 && errno == EINTR);
    if (iResult != 0)
    {
        const bool bHeldElsewhere = errno == EWOULDBLOCK;
        ::close(iDescriptor);
        return bHeldElsewhere;
    }
    g_iHeldLock = iDescriptor;
    return false;
}

} // namespace Vel::UIA
