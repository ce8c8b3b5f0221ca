// The cached bundle of the running program and its paths.
#include "gp/Bundle.h"

#include "gp/Filesystem.h"
#include "gp/FilesystemOSImpl.h"

#include <atomic>
#include <utility>

namespace vel::system
{

namespace
{

// Folder of the program's resources, relative to the folder that holds the executable's folder.
constexpr const char* kResourcesFolder = "share/pq7r3-updater";

std::atomic<bundle*> g_pCurrentBundle{nullptr};

} // namespace

bundle::bundle(boost::filesystem::path executablePath)
    : m_executablePath(std::move(executablePath))
{
}

boost::filesystem::path bundle::resources_path() const
{
    // The executable's path is canonical, so going up lexically is going up for real.
    return folder().parent_path() / kResourcesFolder;
}

bundle* get_current_dso_handle()
{
    if (bundle* pBundle = g_pCurrentBundle.load(std::memory_order_acquire))
        return pBundle;

    const std::string strImage = vel::detail::current_image_path();
    if (strImage.empty())
        return nullptr;
    auto* pNew = new bundle(vel::filesystem::from_utf8_string(strImage));
    bundle* pExpected = nullptr;
    if (!g_pCurrentBundle.compare_exchange_strong(pExpected, pNew, std::memory_order_acq_rel))
    {
        delete pNew; // another thread was first
        return pExpected;
    }
    return pNew;
}

void release_current_dso_handle()
{
    delete g_pCurrentBundle.exchange(nullptr, std::memory_order_acq_rel);
}

const std::string& get_current_bundle_path()
{
    static const std::string s_strPath = []
    {
        const bundle* pBundle = get_current_dso_handle();
        return pBundle ? vel::filesystem::to_utf8_string(pBundle->executable_path())
                       : std::string();
    }();
    return s_strPath;
}

const std::string& get_current_bundle_resources_path()
{
    static const std::string s_strPath = []
    {
        const bundle* pBundle = get_current_dso_handle();
        return pBundle ? vel::filesystem::to_utf8_string(pBundle->resources_path()) : std::string();
    }();
    return s_strPath;
}

} // namespace vel::system

namespace Vel::GP
{

vel::system::bundle* getCurrentDSOHandle()
{
    return vel::system::get_current_dso_handle();
}

} // namespace Vel::GP
