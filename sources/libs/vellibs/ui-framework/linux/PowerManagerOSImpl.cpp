// System sleep and wake from logind's PrepareForSleep signal on the system bus.
#include "ui-framework/linux/PowerManagerOSImpl.h"

namespace Vel::UIA
{

namespace
{
constexpr const char* kLogindName = "org.freedesktop.login1";
constexpr const char* kBusName = "org.freedesktop.DBus";
constexpr gint kCallTimeoutMs = 5000;

} // namespace

PowerManager::OSImpl::OSImpl()
{
    // A connection of our own rather than GIO's shared one: its exit-on-close stays off
    // without changing it for others in the process.
    GError* pError = nullptr;
    const GP::DETAIL::UniqueGMemory<gchar> pszAddress(
        g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &pError));
    if (pszAddress)
        m_pConnection.reset(g_dbus_connection_new_for_address_sync(
            pszAddress.get(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &pError));
    // No system bus is no error: the callables are simply never called.
    g_clear_error(&pError);
    if (!m_pConnection)
        return;
    g_dbus_connection_set_exit_on_close(m_pConnection.get(), FALSE);

    // The sender is checked here, not by GDBus: subscribed by well-known name, GDBus drops
    // every signal until it has learnt the name's owner in the background. Following the
    // owner first, then reading it, misses no change in between.
    m_nameOwnerChanged = subscribe(kBusName, kBusName, "NameOwnerChanged", "/org/freedesktop/DBus",
                                   kLogindName, &onNameOwnerChanged);
    m_prepareForSleep = subscribe(nullptr, "org.freedesktop.login1.Manager", "PrepareForSleep",
                                  "/org/freedesktop/login1", nullptr, &onPrepareForSleep);
    readOwner();
}

PowerManager::OSImpl::~OSImpl()
{
    m_prepareForSleep.reset();
    m_nameOwnerChanged.reset();
    if (m_pConnection)
        g_dbus_connection_close(m_pConnection.get(), nullptr, nullptr, nullptr);
}

GP::DETAIL::UniqueGDBusSignalSubscription
PowerManager::OSImpl::subscribe(const gchar* pszSender, const gchar* pszInterface,
                                const gchar* pszMember, const gchar* pszPath, const gchar* pszArg0,
                                GDBusSignalCallback fnCallback)
{
    const guint uId = g_dbus_connection_signal_subscribe(
        m_pConnection.get(), pszSender, pszInterface, pszMember, pszPath, pszArg0,
        G_DBUS_SIGNAL_FLAGS_NONE, fnCallback, new std::shared_ptr<tLogind>(m_pLogind),
        [](gpointer pData) { delete static_cast<std::shared_ptr<tLogind>*>(pData); });
    return GP::DETAIL::UniqueGDBusSignalSubscription(m_pConnection.get(), uId);
}

void PowerManager::OSImpl::readOwner()
{
    // No owner answers an error: logind is not running, which is no error either.
    const GP::DETAIL::UniqueRef<GVariant, &g_variant_unref> pReply(g_dbus_connection_call_sync(
        m_pConnection.get(), kBusName, "/org/freedesktop/DBus", kBusName, "GetNameOwner",
        g_variant_new("(s)", kLogindName), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE,
        kCallTimeoutMs, nullptr, nullptr));
    if (!pReply)
        return;
    const gchar* pszOwner = nullptr;
    g_variant_get(pReply.get(), "(&s)", &pszOwner);
    m_pLogind->strOwner = pszOwner;
}

void PowerManager::OSImpl::onNameOwnerChanged(GDBusConnection*, const gchar*, const gchar*,
                                              const gchar*, const gchar*, GVariant* pParameters,
                                              gpointer pData)
{
    if (!g_variant_is_of_type(pParameters, G_VARIANT_TYPE("(sss)")))
        return;
    const gchar* pszNewOwner = nullptr;
    g_variant_get(pParameters, "(&s&s&s)", nullptr, nullptr, &pszNewOwner);
    (*static_cast<std::shared_ptr<tLogind>*>(pData))->strOwner = pszNewOwner;
}

void PowerManager::OSImpl::onPrepareForSleep(GDBusConnection*, const gchar* pszSender, const gchar*,
                                             const gchar*, const gchar*, GVariant* pParameters,
                                             gpointer pData)
{
    const tLogind& logind = **static_cast<std::shared_ptr<tLogind>*>(pData);
    if (!pszSender || logind.strOwner.empty() || logind.strOwner != pszSender ||
        !g_variant_is_of_type(pParameters, G_VARIANT_TYPE("(b)")))
        return;
    gboolean bStart = FALSE;
    g_variant_get(pParameters, "(b)", &bStart);
    // Only the statics: a signal still queued after the end of its manager finds them
    // emptied.
    if (bStart)
        PowerManager::notifySystemSleep();
    else
        PowerManager::notifySystemWake();
}

void PowerManager::createOSImpl()
{
    m_pOSImpl = new OSImpl;
}

void PowerManager::destroyOSImpl()
{
    delete m_pOSImpl;
    m_pOSImpl = nullptr;
}

} // namespace Vel::UIA
