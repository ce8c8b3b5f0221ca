// A D-Bus daemon of the test's own in place of the system bus, and the peers on it.
#include "PrivateSystemBus.h"

#include "support/ServerProcess.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace Vel::UIA::Test
{

namespace
{
constexpr const char* kAddressVariable = "DBUS_SYSTEM_BUS_ADDRESS";
constexpr int kCallTimeoutMs = 10000;

/// Anyone may connect, own names and send: the tests play logind and its impostors.
constexpr const char* kConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:dir=@FOLDER@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
)";
} // namespace

PrivateSystemBus::PrivateSystemBus()
{
    // Copied at once, because the setenv below may invalidate the pointer. The flag is kept apart
    // from the text, so that a variable set to nothing comes back as set and not as removed.
    if (const char* pszOld = std::getenv(kAddressVariable))
    {
        m_bHadAddress = true;
        m_strOldAddress = pszOld;
    }
    // mkdtemp writes the folder's real name over the six X in place, so it needs a writable
    // string.
    std::string strTemplate = (std::filesystem::temp_directory_path() / "vel-bus-XXXXXX").string();
    if (!::mkdtemp(strTemplate.data()))
        return;
    m_pathFolder = strTemplate;
    std::string strConfig = kConfig;
    // 8 is the length of the placeholder @FOLDER@.
    strConfig.replace(strConfig.find("@FOLDER@"), 8, m_pathFolder.string());
    const std::filesystem::path pathConfig = m_pathFolder / "system.conf";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the daemon reads it.
    std::ofstream(pathConfig) << strConfig;

    // The daemon prints its address once it listens; 30 s without it is a failure. Its
    // complaints about this unusual system bus (fd limits) would only clutter the output.
    const Vel::Test::tServerProcess server = Vel::Test::startServer(
        VEL_DBUS_DAEMON,
        [&pathConfig](int iReadyFd)
        {
            // With --nofork the daemon stays in the process that was started, so the pid kept
            // below is the one that kill() ends and reaps.
            return std::vector<std::string>{VEL_DBUS_DAEMON, "--config-file=" + pathConfig.string(),
                                            "--nofork", "--nopidfile",
                                            "--print-address=" + std::to_string(iReadyFd)};
        },
        true, std::chrono::seconds(30));
    m_pid = server.pid;
    // Without a daemon the address stays empty and the environment unchanged; getAddress and
    // connect pass the failure on.
    if (m_pid <= 0)
        return;
    m_strAddress = server.strReadyLine;
    ::setenv(kAddressVariable, m_strAddress.c_str(), 1);
}

PrivateSystemBus::~PrivateSystemBus()
{
    // The daemon goes first, since its socket and configuration lie in the folder removed last.
    kill();
    if (m_bHadAddress)
        ::setenv(kAddressVariable, m_strOldAddress.c_str(), 1);
    else
        ::unsetenv(kAddressVariable);
    if (!m_pathFolder.empty())
    {
        // The overload with an error code is used because a destructor must not throw.
        std::error_code error;
        std::filesystem::remove_all(m_pathFolder, error);
    }
}

void PrivateSystemBus::kill()
{
    // A test may have killed the daemon already; the destructor's call then does nothing.
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    // Once reaped, the number may belong to another process, so it must not be signalled again.
    m_pid = -1;
}

GP::DETAIL::UniqueGObject<GDBusConnection> PrivateSystemBus::connect() const
{
    if (m_strAddress.empty())
        return nullptr;
    // Each call makes a connection of its own, not GLib's shared one, so every peer gets its own
    // unique name. The message bus flag makes GDBus say Hello, without which the daemon would
    // route nothing for it.
    return GP::DETAIL::UniqueGObject<GDBusConnection>(g_dbus_connection_new_for_address_sync(
        m_strAddress.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr));
}

LogindPeer::LogindPeer(const PrivateSystemBus& bus, bool bOwnName)
    : m_pConnection(bus.connect())
{
    if (!m_pConnection)
        return;
    // Our peers must never end the test when the daemon goes.
    g_dbus_connection_set_exit_on_close(m_pConnection.get(), FALSE);
    // Without `bOwnName` being connected is enough. If connecting failed, the flag stays false.
    m_bReady = !bOwnName || ownName();
}

bool LogindPeer::ownName()
{
    // DBUS_NAME_FLAG_DO_NOT_QUEUE; the answer 1 is DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER.
    GP::DETAIL::UniqueRef<GVariant, &g_variant_unref> pReply(g_dbus_connection_call_sync(
        m_pConnection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", "org.freedesktop.login1", 4u),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr));
    // Stays 0 when the call fails, which counts as not owning the name. The same goes for 3, the
    // answer when another peer holds it.
    guint uAnswer = 0;
    if (pReply)
        g_variant_get(pReply.get(), "(u)", &uAnswer);
    return uAnswer == 1;
}

void LogindPeer::emit(bool bStart)
{
    // No destination means a broadcast: the bus delivers it to the connections whose match rules
    // fit.
    emitTo(nullptr, bStart);
    sync();
}

void LogindPeer::emitToEveryone(bool bStart)
{
    GP::DETAIL::UniqueRef<GVariant, &g_variant_unref> pReply(g_dbus_connection_call_sync(
        m_pConnection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "ListNames", nullptr, G_VARIANT_TYPE("(as)"),
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr));
    if (!pReply)
        return;
    // ListNames includes this peer too, which must not signal itself.
    const std::string strSelf = g_dbus_connection_get_unique_name(m_pConnection.get());
    GVariantIter* pIter = nullptr;
    const gchar* pszName = nullptr;
    g_variant_get(pReply.get(), "(as)", &pIter);
    // Unique names start with a colon. Well-known names are passed over, or their owner would get
    // the signal twice. "&s" lends the string out of the reply, so nothing is freed here and
    // `pReply` has to outlive the loop.
    while (g_variant_iter_next(pIter, "&s", &pszName))
        if (pszName[0] == ':' && strSelf != pszName)
            emitTo(pszName, bStart);
    g_variant_iter_free(pIter);
    sync();
}

void LogindPeer::emitTo(const char* pszDestination, bool bStart)
{
    // This only queues the message, so callers follow it with sync(). The floating variant is
    // taken over by the call.
    g_dbus_connection_emit_signal(m_pConnection.get(), pszDestination, "/org/freedesktop/login1",
                                  "org.freedesktop.login1.Manager", "PrepareForSleep",
                                  g_variant_new("(b)", bStart), nullptr);
}

void LogindPeer::sync()
{
    // The bus handles the messages of one connection in order, so its answer to GetId comes after
    // it has routed the earlier signals. The answer itself is not used. It does not show that the
    // receivers have handled them: tests still have to run their main context.
    GP::DETAIL::UniqueRef<GVariant, &g_variant_unref> pReply(g_dbus_connection_call_sync(
        m_pConnection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "GetId", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
        nullptr, nullptr));
}

} // namespace Vel::UIA::Test
