// Where the running program lives: the bundle handle, its path and its resources folder.
// On Linux the bundle is the running executable; "beside the bundle" is the executable's
// folder, and its resources are in <executable folder>/../share/pq7r3-updater (the build
// tree mirrors that layout).
#pragma once

#include <boost/filesystem/path.hpp>

#include <string>

namespace vel::system
{

/// What stands for the application bundle: the running program's image.
class bundle
{
public:
    explicit bundle(boost::filesystem::path executablePath);

    /// The canonical path of the running executable.
    const boost::filesystem::path& executable_path() const noexcept { return m_executablePath; }
    /// The folder that holds the executable.
    boost::filesystem::path folder() const { return m_executablePath.parent_path(); }
    /// The program's resources folder (message catalogues, skin); it need not exist.
    boost::filesystem::path resources_path() const;

private:
    boost::filesystem::path m_executablePath;
};

/// The process's bundle, resolved on the first call and cached; null when the running image
/// cannot be found (then the next call tries again). The object stays valid until
/// `release_current_dso_handle`.
bundle* get_current_dso_handle();
/// Destroys the cached bundle; the process entry calls it as it ends.
void release_current_dso_handle();

/// UTF-8 path of the running executable, or empty when it cannot be found. Computed once
/// (thread-safe) and returned unchanged afterwards; the file name's bytes are kept as they
/// are.
const std::string& get_current_bundle_path();
/// UTF-8 path of the bundle's resources folder, or empty without a bundle. Computed once.
const std::string& get_current_bundle_resources_path();

} // namespace vel::system

namespace Vel::GP
{

/// The same as vel::system::get_current_dso_handle, for the Vel::GP side.
vel::system::bundle* getCurrentDSOHandle();

} // namespace Vel::GP
