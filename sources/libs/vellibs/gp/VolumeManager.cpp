// The volume list and its listeners.
#include "gp/VolumeManager.h"

#include "gp/Filesystem.h"
#include "gp/VolumeManagerOSImpl.h"

#include <algorithm>

#include <boost/filesystem/exception.hpp>
#include <boost/filesystem/operations.hpp>

namespace Vel::GP
{

// Keeps the process-wide list of volumes and tells registered listeners when one comes or goes. A
// notification enters through the helper, which checks it against the current mount table before
// handing it to onVolumeChange; that updates the list first and calls the listeners afterwards.
// The list and the listeners each have their own recursive mutex, and onVolumeChange gives up its
// hold on the list before it takes the other. init fills the list before subscribing to the
// notifications, and deInit unsubscribes before emptying both lists.
std::recursive_mutex volumeInfoMutex;
std::recursive_mutex listenersMutex;
bool VolumeManager::s_bInit = false;
std::vector<VolumeInfo> VolumeManager::s_collVolumeInfos;
std::vector<VolumeManager::tVolumeListener> VolumeManager::s_collListeners;
DeviceNotificationHelper VolumeManager::s_aDeviceNotificationHelper;
const std::map<std::string, std::uint32_t> VolumeManager::s_mapFileSystemKinds = {
    {"apfs", 1},  {"exfat", 2}, {"hfs", 3},   {"ntfs", 4},
    {"smbfs", 5}, {"udf", 6},   {"msdos", 7}, {"lifs", 8},
};

namespace
{
// Starts at 1, so the default uId of 0 belongs to no registered listener. deInit leaves the
// counter alone, so an id kept from before it cannot remove a listener added later.
VolumeManager::ListenerId s_uNextListenerId = 1; // guarded by listenersMutex

bool equalIgnoringAsciiCase(const std::string& a, const std::string& b)
{
    // Folds A to Z only; the bytes of multi-byte UTF-8 characters pass unchanged. "USB" equals
    // "usb", but "É" and "é" differ.
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

/// The home folder's entry; nothing when there is no home folder.
void appendHomeFolder(std::vector<VolumeInfo>& collVolumes)
{
    std::string strHome;
    try
    {
        strHome = vel::filesystem::home_dir();
    }
    catch (const boost::filesystem::filesystem_error&)
    {
        return;
    }
    // With an error code, a folder that cannot be examined counts as no folder instead of
    // throwing.
    boost::system::error_code ec;
    if (!boost::filesystem::is_directory(strHome, ec))
        return;
    std::string strName = strHome;
    // Trailing slashes would leave an empty name: "/home/ann/" becomes "/home/ann" and then "ann",
    // while strPath keeps its slash. A home folder of "/" is named "/".
    while (strName.size() > 1 && strName.back() == '/')
        strName.pop_back();
    if (const std::size_t uSlash = strName.rfind('/');
        uSlash != std::string::npos && strName.size() > 1)
        strName.erase(0, uSlash + 1);
    collVolumes.push_back({strName, strHome, eVolumeHomeFolder});
}
} // namespace

bool VolumeInfo::operator==(const VolumeInfo& other) const
{
    return equalIgnoringAsciiCase(strName, other.strName) &&
           equalIgnoringAsciiCase(strPath, other.strPath);
}

bool VolumeManager::init()
{
    // Once only: a second registration of the helper would report every change twice.
    if (s_bInit)
        return true;
    s_bInit = true;
    {
        std::lock_guard lock(volumeInfoMutex);
        rescanInternal();
    }
    DeviceNotification::addListener(&s_aDeviceNotificationHelper);
    return true;
}

void VolumeManager::deInit()
{
    if (!s_bInit)
        return;
    // Removed whether or not the notifications still run: their list outlives their stop.
    DeviceNotification::removeListener(&s_aDeviceNotificationHelper);
    {
        std::lock_guard lock(volumeInfoMutex);
        s_collVolumeInfos.clear();
    }
    {
        std::lock_guard lock(listenersMutex);
        s_collListeners.clear();
    }
    s_bInit = false;
}

bool VolumeManager::rescanInternal()
{
    s_collVolumeInfos.clear();
    appendHomeFolder(s_collVolumeInfos);

    using DETAIL::VolumeManagerOSImpl;
    // Read once per scan, so that every entry is judged against the same snapshot of the mounts.
    const std::vector<DETAIL::tMountEntry> table = VolumeManagerOSImpl::readMountTable();
    for (const DETAIL::tMountEntry& entry : table)
    {
        const std::uint32_t uKind = VolumeManagerOSImpl::getTypeOfMount(entry, table);
        if (uKind == eVolumeNone)
            continue;
        VolumeInfo info;
        if (VolumeManagerOSImpl::isValidExistentVolume(entry.strPath, info, table))
        {
            // Set after the call above, which fills in the path and name, so the kind found for
            // this very entry is the one that is listed.
            info.uKind = uKind;
            s_collVolumeInfos.push_back(std::move(info));
        }
    }
    return !s_collVolumeInfos.empty();
}

void VolumeManager::onVolumeChange(eVolumeChange eChange, const VolumeInfo& info)
{
    if (!s_bInit)
        return;
    // A private copy, because the matching list entry replaces it below and the listeners get it
    // after the list lock is released.
    VolumeInfo copy = info;
    {
        std::lock_guard lock(volumeInfoMutex);
        if (eChange == eVolumeMounted)
            rescanInternal();
        // An unmount may come without the volume's name: it is matched by its exact path
        // (paths are case-sensitive here).
        auto it = eChange == eVolumeUnmounted
                      ? std::find_if(s_collVolumeInfos.begin(), s_collVolumeInfos.end(),
                                     [&](const VolumeInfo& entry)
                                     { return entry.strPath == copy.strPath; })
                      : std::find(s_collVolumeInfos.begin(), s_collVolumeInfos.end(), copy);
        if (it != s_collVolumeInfos.end())
        {
            // The listed entry supplies the name and kind the caller may lack, and has to be
            // copied before the erase. Without a match the listeners still hear of the change,
            // with the caller's data.
            copy = *it;
            if (eChange == eVolumeUnmounted)
                s_collVolumeInfos.erase(it);
        }
    }

    // Held during the callbacks. The mutex is recursive, so a callback can add or remove listeners
    // on this thread, while other threads wait until the round ends.
    std::lock_guard lock(listenersMutex);
    // Listeners may add or remove listeners: go through a copy, skipping removed ones.
    const std::vector<tVolumeListener> collRound = s_collListeners;
    for (auto it = collRound.rbegin(); it != collRound.rend(); ++it)
    {
        if (!it->strNameFilter.empty() && it->strNameFilter != copy.strName)
            continue;
        if (!it->strPathFilter.empty() && it->strPathFilter != copy.strPath)
            continue;
        // Looked up anew before each call: with listeners 1, 2 and 3, if 3 removes 2 then only 1
        // follows. A listener added during the round first hears of the next change.
        const bool bRegistered =
            std::any_of(s_collListeners.begin(), s_collListeners.end(),
                        [&](const tVolumeListener& listener) { return listener.uId == it->uId; });
        if (bRegistered && it->fnCallback)
            it->fnCallback(eChange, copy);
    }
}

VolumeManager::ListenerId VolumeManager::addListener(std::string strNameFilter,
                                                     std::string strPathFilter,
                                                     VolumeListener fnCallback)
{
    std::lock_guard lock(listenersMutex);
    const ListenerId uId = s_uNextListenerId++;
    s_collListeners.push_back(
        {uId, std::move(strNameFilter), std::move(strPathFilter), std::move(fnCallback)});
    return uId;
}

void VolumeManager::removeListener(ListenerId uId)
{
    std::lock_guard lock(listenersMutex);
    std::erase_if(s_collListeners,
                  [&](const tVolumeListener& listener) { return listener.uId == uId; });
}

// Checks the reported state against the mount table, and passes on only a change the table agrees
// with.
void DeviceNotificationHelper::onVolumeChanged(eState eNewState, const std::string& path)
{
    using DETAIL::VolumeManagerOSImpl;
    const std::vector<DETAIL::tMountEntry> table = VolumeManagerOSImpl::readMountTable();
    VolumeInfo info{std::string(), path, VolumeManagerOSImpl::getTypeOfPath(path, table)};
    bool bMounted = false;
    if (info.uKind != eVolumeNone)
        bMounted = VolumeManagerOSImpl::isValidExistentVolume(path, info, table);
    else
    {
        // Nothing of interest is mounted there (any more): a listed volume has gone.
        std::lock_guard lock(volumeInfoMutex);
        // The listed entry still has the name and kind of a volume that the mount table no longer
        // shows, so the listeners can be told what went away.
        auto it = std::find_if(VolumeManager::s_collVolumeInfos.begin(),
                               VolumeManager::s_collVolumeInfos.end(),
                               [&](const VolumeInfo& entry) { return entry.strPath == path; });
        if (it != VolumeManager::s_collVolumeInfos.end())
            info = *it;
        else
            bMounted = true;
    }

    // A report that the table contradicts is dropped, such as an unmount while a shown volume is
    // still mounted at that path.
    if (eNewState == eMounted && bMounted)
        VolumeManager::onVolumeChange(eVolumeMounted, info);
    else if (eNewState == eUnmounted && !bMounted)
        VolumeManager::onVolumeChange(eVolumeUnmounted, info);
}

} // namespace Vel::GP
