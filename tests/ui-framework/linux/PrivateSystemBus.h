// A D-Bus daemon of the test's own in place of the system bus, and the peers on it.
#pragma once

#include "gp/linux/GLibRef.h"

#include <gio/gio.h>

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace Vel::UIA::Test
{

/// Runs dbus-daemon with a minimal system-like configuration in a folder of its own and
/// points DBUS_SYSTEM_BUS_ADDRESS at it until destroyed (the old value comes back); the
/// machine's own buses are never touched. Main thread.
class PrivateSystemBus
{
public:
    PrivateSystemBus();
    ~PrivateSystemBus();
    PrivateSystemBus(const PrivateSystemBus&) = delete;
    PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;

    /// Empty when the daemon did not start.
    const std::string& getAddress() const { return m_strAddress; }
    /// Kills the daemon at once, as a crash would.
    void kill();

    /// A new connection to the bus; null on failure.
    GP::DETAIL::UniqueGObject<GDBusConnection> connect() const;

private:
    std::filesystem::path m_pathFolder;
    std::string m_strAddress;
    pid_t m_pid = -1;
    bool m_bHadAddress = false;
    std::string m_strOldAddress;
};

/// A peer on the bus that emits logind's PrepareForSleep, owning org.freedesktop.login1
/// or, as an impostor, not.
class LogindPeer
{
public:
    /// Connects; with `bOwnName` also takes the name. `isReady` says whether all worked.
    LogindPeer(const PrivateSystemBus& bus, bool bOwnName);

    bool isReady() const { return m_bReady; }
    /// Takes the name now; answers whether this peer owns it.
    bool ownName();

    /// Broadcasts PrepareForSleep(bStart), then waits until the bus has routed it.
    void emit(bool bStart);
    /// Sends PrepareForSleep(bStart) to every other connection on the bus by name, past
    /// the bus's match rules, then waits until the bus has routed it.
    void emitToEveryone(bool bStart);

private:
    void emitTo(const char* pszDestination, bool bStart);
    /// A round trip to the bus: everything sent before has been routed on return.
    void sync();

    GP::DETAIL::UniqueGObject<GDBusConnection> m_pConnection;
    bool m_bReady = false;
};

} // namespace Vel::UIA::Test
