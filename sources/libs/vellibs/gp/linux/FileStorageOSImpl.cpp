// The file storage's platform half on open(2), fdopen(3) and ftruncate(2).
#include "gp/FileStorageOSImpl.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Vel::GP::DETAIL
{

std::FILE* openFileWithoutTruncating(const boost::filesystem::path& path, const char* pszMode)
{
    int iFlags = O_CLOEXEC;
    if (std::strcmp(pszMode, "rb") == 0)
        iFlags |= O_RDONLY;
    else if (std::strcmp(pszMode, "r+b") == 0)
        iFlags |= O_RDWR;
    else if (std::strcmp(pszMode, "wb") == 0)
        iFlags |= O_WRONLY | O_CREAT;
    else if (std::strcmp(pszMode, "w+b") == 0)
        iFlags |= O_RDWR | O_CREAT;
    else
        return nullptr;
    const int iFd = ::open(path.c_str(), iFlags, 0666);
    if (iFd < 0)
        return nullptr;
    // fdopen's "w" modes do not truncate; the caller does that once the lock is held.
    std::FILE* pFile = ::fdopen(iFd, pszMode);
    if (!pFile)
        ::close(iFd);
    return pFile;
}

bool truncateFile(std::FILE* pFile)
{
    return std::fflush(pFile) == 0 && ::ftruncate(::fileno(pFile), 0) == 0 &&
           std::fseek(pFile, 0, SEEK_SET) == 0;
}

} // namespace Vel::GP::DETAIL
