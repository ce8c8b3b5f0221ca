// The file storage's platform half: opening without truncating, and truncating later.
#pragma once

#include <boost/filesystem/path.hpp>

#include <cstdio>

namespace Vel::GP::DETAIL
{

/// Opens `path` with the stdio `mode` ("rb", "wb", "r+b", "w+b") but never truncates:
/// "wb" and "w+b" create a missing file and keep an existing one's bytes. The handle is
/// not inherited by child programs. Null on failure.
std::FILE* openFileWithoutTruncating(const boost::filesystem::path& path, const char* pszMode);
/// Empties the open file. False on failure.
bool truncateFile(std::FILE* pFile);

} // namespace Vel::GP::DETAIL
