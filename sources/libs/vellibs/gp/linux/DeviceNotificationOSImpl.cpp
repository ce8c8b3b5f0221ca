// The Linux half of the device notifications: GIO's volume monitor's mount signals.
#include "gp/DeviceNotification.h"

#include <gio/gio.h>

namespace Vel::GP
{

namespace
{
/// The platform listener while device notifications are initialised. The monitor delivers
/// its signals on the main context of the thread that started the service.
struct tVolumeMonitorListener
{
    GVolumeMonitor* pMonitor = nullptr;
    gulong uMountAdded = 0;
    gulong uMountRemoved = 0;
};
tVolumeMonitorListener* s_pListener = nullptr;

void notify(GMount* pMount, DeviceNotificationListener::eState eNewState)
{
    // Mounts without a local path (remote locations without a FUSE path) are not volumes.
    GFile* pRoot = g_mount_get_root(pMount);
    if (!pRoot)
        return;
    if (gchar* pszPath = g_file_get_path(pRoot))
    {
        DeviceNotification::onVolumeChanged(eNewState, pszPath);
        g_free(pszPath);
    }
    g_object_unref(pRoot);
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
    pListener->pMonitor = g_volume_monitor_get();
    pListener->uMountAdded =
        g_signal_connect(pListener->pMonitor, "mount-added", G_CALLBACK(onMountAdded), nullptr);
    pListener->uMountRemoved =
        g_signal_connect(pListener->pMonitor, "mount-removed", G_CALLBACK(onMountRemoved), nullptr);
    s_pListener = pListener;
    return true;
}

void DeviceNotification::deInitOS()
{
    if (!s_pListener)
        return;
    g_signal_handler_disconnect(s_pListener->pMonitor, s_pListener->uMountAdded);
    g_signal_handler_disconnect(s_pListener->pMonitor, s_pListener->uMountRemoved);
    g_object_unref(s_pListener->pMonitor);
    delete s_pListener;
    s_pListener = nullptr;
}

} // namespace Vel::GP
