// High-resolution picture names, split by boost.filesystem's version-3 path rules.
#define BOOST_FILESYSTEM_VERSION 3
#include "ui-framework/HiDPIUrl.h"

#include <boost/filesystem/path.hpp>

namespace Vel::UIA
{

std::string resolveHiDPIUrl(const std::string& name, float fScale)
{
    if (fScale == 1.0f)
        return name;
    const boost::filesystem::path path(name);
    const std::string fileName = path.stem().string() + "@2x" + path.extension().string();
    if (path.parent_path().empty())
        return fileName;
    return (path.parent_path() / fileName).string();
}

} // namespace Vel::UIA
