// Volume mount and unmount notifications from the platform, passed on to registered
// listeners.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Vel::GP
{

/// Receives device notifications. Not owned by the notification service: a listener stays
/// registered (also across `DeviceNotification::deInit`) until it is removed, and must be
/// removed before it is destroyed.
class DeviceNotificationListener
{
public:
    enum eState : std::uint32_t
    {
        eMounted = 0,
        eUnmounted = 1,
    };

    virtual ~DeviceNotificationListener() = default;
    virtual void onDeviceChanged(eState) {}
    virtual void onDeviceChangedDetail(eState, const void*) {}
    /// `path` is the mount path of the volume, UTF-8.
    virtual void onVolumeChanged(eState eNewState, const std::string& path) = 0;
};

/// Guards the listener list of `DeviceNotification`. Recursive, so that a listener may add
/// or remove listeners while it is called.
extern std::recursive_mutex deviceNotificationListenerMutex;

/// The process-wide notification service. Started and stopped by the library start-up on the
/// main thread; the platform delivers its notifications there too.
class DeviceNotification
{
public:
    /// Creates the platform listener once; true, also when already initialised.
    static bool init();
    /// Releases the platform listener; the listener list is kept.
    static void deInit();

    /// Appends the listener; ignored while not initialised.
    static void addListener(DeviceNotificationListener* pListener);
    /// Removes the first occurrence of the listener.
    static void removeListener(DeviceNotificationListener* pListener);

    /// Calls every listener's `onVolumeChanged` in registration order. A listener removed
    /// during the round is not called any more; one added during it is called from the next.
    static void onVolumeChanged(DeviceNotificationListener::eState eNewState,
                                const std::string& path);

    static bool m_bInit;
    static std::vector<DeviceNotificationListener*> m_collListeners;

private:
    static bool initOS();
    static void deInitOS();
};

} // namespace Vel::GP
