// The Linux half of the device notifications: GIO's volume monitor's mount signals.
#include "gp/DeviceNotification.h"

#include "gp/linux/GLibRef.h"

#include <gio/gio.h>

namespace Vel::GP
{

namespace
{
/// The platform listener while device notifications are initialised. The monitor delivers
/// its signals on the main context of the thread that started the service.
struct tVolumeMonitorListener
{
    DETAIL::UniqueGObject<GVolumeMonitor> pMonitor;
    gulong uMountAdded = 0;
    gulong uMountRemoved = 0;
};
tVolumeMonitorListener* s_pListener = nullptr;

void notify(GMount* pMount, DeviceNotificationListener::eState eNewState)
{
    // Mounts without a local path (remote locations without a FUSE path) are not volumes.
    const DETAIL::UniqueGObject<GFile> pRoot(g_mount_get_root(pMount));
    if (!pRoot)
        return;
    if (const DETAIL::UniqueGMemory<gchar> pszPath{g_file_get_path(pRoot.get())})
        DeviceNotification::onVolumeChanged(eNewState, pszPath.get());
}

void onMountAdded(GVolumeMonitor*, GMount* pMount, gpointer)
{
    notify(pMount, DeviceNotificationListener::eMounted);
}

void onMountRemoved(GVolumeMonitor*, GMount* pMount, gpointer)
{
    notify(pMount, DeviceNotificationListener::eUnmounted);
}
} // namespace

bool DeviceNotification::initOS()
{
    auto* pListener = new tVolumeMonitorListener;
    pListener->pMonitor.reset(g_volume_monitor_get());
    pListener->uMountAdded = g_signal_connect(pListener->pMonitor.get(), "mount-added",
                                              G_CALLBACK(onMountAdded), nullptr);
    pListener->uMountRemoved = g_signal_connect(pListener->pMonitor.get(), "mount-removed",
                                                G_CALLBACK(onMountRemoved), nullptr);
    s_pListener = pListener;
    return true;
}

void DeviceNotification::deInitOS()
{
    if (!s_pListener)
        return;
    g_signal_handler_disconnect(s_pListener->pMonitor.get(), s_pListener->uMountAdded);
    g_signal_handler_disconnect(s_pListener->pMonitor.get(), s_pListener->uMountRemoved);
    delete s_pListener; // and with it the monitor's reference
    s_pListener = nullptr;
}

} // namespace Vel::GP
