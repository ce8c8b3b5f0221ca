// The list of user-visible volumes (home folder, local disks, optical discs, network
// volumes), kept current from the device notifications, and the listeners of its changes.
#pragma once

#include "gp/DeviceNotification.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Vel::GP
{

enum eVolumeChange : std::uint32_t
{
    eVolumeMounted = 0,
    eVolumeUnmounted = 1,
};

/// Volume kinds.
enum eVolumeKind : std::uint32_t
{
    eVolumeNone = 0, ///< not a volume of interest
    eVolumeLocalDisk = 1,
    eVolumeOpticalDisc = 2,
    eVolumeNetwork = 16,
    eVolumeAudioCD = 32,
    eVolumeHomeFolder = 64,
};

struct VolumeInfo
{
    std::string strName; ///< UTF-8, as the desktop shows it
    std::string strPath; ///< mount path, UTF-8
    std::uint32_t uKind = eVolumeNone;

    /// Names and paths equal ignoring ASCII letter case; the kind is not compared.
    bool operator==(const VolumeInfo& other) const;
};

/// Passes the device notifications on to the volume manager.
class DeviceNotificationHelper : public DeviceNotificationListener
{
public:
    void onVolumeChanged(eState eNewState, const std::string& path) override;
};

/// Guards `VolumeManager::s_collVolumeInfos`.
extern std::recursive_mutex volumeInfoMutex;
/// Guards `VolumeManager::s_collListeners`.
extern std::recursive_mutex listenersMutex;

/// The process-wide volume list. Runs on the main thread; the list lock is never held while
/// volume listeners are called, so a listener may read or rescan the list.
class VolumeManager
{
public:
    using VolumeListener = std::function<void(eVolumeChange, const VolumeInfo&)>;
    using ListenerId = std::uint64_t;

    struct tVolumeListener
    {
        ListenerId uId = 0;
        std::string strNameFilter; ///< empty: any name
        std::string strPathFilter; ///< empty: any path
        VolumeListener fnCallback;
    };

    /// Scans the volumes and follows the device notifications; always true.
    static bool init();
    /// Stops following the notifications and empties the volume and listener lists.
    static void deInit();

    /// Applies a change to the list and tells the listeners whose filters match, the last
    /// registered first. Nothing happens while not initialised.
    static void onVolumeChange(eVolumeChange eChange, const VolumeInfo& info);
    /// Scans the volumes anew; true when the list is not empty. The caller holds
    /// `volumeInfoMutex`.
    static bool rescanInternal();

    /// Registers a listener; the filters compare exactly. Answers the id to remove it with.
    static ListenerId addListener(std::string strNameFilter, std::string strPathFilter,
                                  VolumeListener fnCallback);
    static void removeListener(ListenerId uId);

    static bool s_bInit;
    static std::vector<VolumeInfo> s_collVolumeInfos;
    static std::vector<tVolumeListener> s_collListeners;
    static DeviceNotificationHelper s_aDeviceNotificationHelper;
    /// File-system kinds by file-system name; nothing looks anything up in it.
    static const std::map<std::string, std::uint32_t> s_mapFileSystemKinds;
};

} // namespace Vel::GP
