// Owning handles for GLib, GObject and GIO references in the Linux halves.
#pragma once

#include "gp/linux/UniqueRef.h"

#include <gio/gio.h>
#include <glib-object.h>
#include <glib.h>

#include <utility>

namespace Vel::GP::DETAIL
{

/// A source nobody attached, or whose context no longer runs it: only unreffed.
using UniqueGSource = UniqueRef<GSource, &g_source_unref>;

/// Destroys a source, so that its context never dispatches it again, then drops our
/// reference. A source attached to a context must go this way: unreffing alone leaves the
/// context's reference and keeps it running.
struct DestroyAndUnrefSource
{
    void operator()(GSource* pSource) const noexcept
    {
        g_source_destroy(pSource);
        g_source_unref(pSource);
    }
};
/// A source we attached to a context.
using UniqueAttachedGSource = std::unique_ptr<GSource, DestroyAndUnrefSource>;

using UniqueGMainContext = UniqueRef<GMainContext, &g_main_context_unref>;

/// A GObject-derived instance (GFile, GVolumeMonitor, GtkBuilder ...): g_object_unref.
template <typename T>
using UniqueGObject = UniqueRef<T, &g_object_unref>;

/// Memory GLib hands over to be freed with g_free, such as a returned string.
template <typename T>
using UniqueGMemory = UniqueRef<T, &g_free>;

/// One signal subscription on a D-Bus connection, ended with the holder; it keeps the
/// connection alive as long. Move-only. GDBus may still hold deliveries queued for it after
/// the end: the callback's data goes only through the subscription's destroy notify.
class UniqueGDBusSignalSubscription
{
public:
    UniqueGDBusSignalSubscription() = default;
    /// Takes subscription `uId` of `pConnection`; 0 holds nothing.
    UniqueGDBusSignalSubscription(GDBusConnection* pConnection, guint uId)
        : m_pConnection(uId != 0 ? G_DBUS_CONNECTION(g_object_ref(pConnection)) : nullptr)
        , m_uId(uId)
    {
    }
    UniqueGDBusSignalSubscription(UniqueGDBusSignalSubscription&& other) noexcept
        : m_pConnection(std::move(other.m_pConnection))
        , m_uId(std::exchange(other.m_uId, 0))
    {
    }
    UniqueGDBusSignalSubscription& operator=(UniqueGDBusSignalSubscription&& other) noexcept
    {
        if (this != &other)
        {
            reset();
            m_pConnection = std::move(other.m_pConnection);
            m_uId = std::exchange(other.m_uId, 0);
        }
        return *this;
    }
    ~UniqueGDBusSignalSubscription() { reset(); }

    explicit operator bool() const { return m_uId != 0; }

    void reset()
    {
        if (m_uId != 0)
            g_dbus_connection_signal_unsubscribe(m_pConnection.get(), std::exchange(m_uId, 0));
        m_pConnection.reset();
    }

private:
    UniqueGObject<GDBusConnection> m_pConnection;
    guint m_uId = 0;
};

} // namespace Vel::GP::DETAIL
