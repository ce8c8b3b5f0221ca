// System sleep and wake from logind's PrepareForSleep signal on the system bus.
#pragma once

#include "ui-framework/PowerManager.h"

#include "gp/linux/GLibRef.h"

#include <gio/gio.h>

#include <memory>
#include <string>

namespace Vel::UIA
{

/// A private connection to the system bus (as GIO finds it: DBUS_SYSTEM_BUS_ADDRESS, else
/// the standard socket) with a subscription to logind's PrepareForSleep: true reports
/// sleep, false wake, whenever the main context runs. Only signals from the connection that
/// owns org.freedesktop.login1 count; the owner is read once at the start and then followed
/// through the bus's NameOwnerChanged. Without a bus or logind it reports nothing; a bus
/// that goes away leaves the program running. It takes no sleep inhibitor while sleep is
/// enabled. Main thread.
class PowerManager::OSImpl
{
public:
    OSImpl();
    ~OSImpl();
    OSImpl(const OSImpl&) = delete;
    OSImpl& operator=(const OSImpl&) = delete;

    /// Null when there was no system bus.
    GDBusConnection* getConnection() const { return m_pConnection.get(); }

private:
    /// Shared with the subscriptions' callbacks, which GDBus may still hold queued.
    struct tLogind
    {
        /// Unique bus name of the owner of org.freedesktop.login1; empty while none.
        std::string strOwner;
    };

    static void onNameOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar*, GVariant* pParameters, gpointer pData);
    static void onPrepareForSleep(GDBusConnection*, const gchar* pszSender, const gchar*,
                                  const gchar*, const gchar*, GVariant* pParameters,
                                  gpointer pData);
    GP::DETAIL::UniqueGDBusSignalSubscription
    subscribe(const gchar* pszSender, const gchar* pszInterface, const gchar* pszMember,
              const gchar* pszPath, const gchar* pszArg0, GDBusSignalCallback fnCallback);
    void readOwner();

    std::shared_ptr<tLogind> m_pLogind = std::make_shared<tLogind>();
    GP::DETAIL::UniqueGObject<GDBusConnection> m_pConnection;
    GP::DETAIL::UniqueGDBusSignalSubscription m_nameOwnerChanged;
    GP::DETAIL::UniqueGDBusSignalSubscription m_prepareForSleep;
};

} // namespace Vel::UIA
