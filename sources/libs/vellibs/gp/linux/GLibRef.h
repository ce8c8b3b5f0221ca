// Owning handles for GLib and GObject references in the Linux halves.
#pragma once

#include "gp/linux/UniqueRef.h"

#include <glib-object.h>
#include <glib.h>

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

} // namespace Vel::GP::DETAIL
