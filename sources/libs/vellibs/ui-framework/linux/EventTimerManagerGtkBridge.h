// The master event timer's platform timer on the GLib main loop.
#pragma once

#include "ui-framework/AbstractEventTimerManagerOsBridge.h"

#include <gdk/gdk.h>
#include <glib.h>

#include <chrono>
#include <memory>

namespace Vel::UIA
{

/// One one-shot GSource at a time on the default main context: each tick arms the next
/// before it notifies, so ticks go on in nested main loops (a modal dialog run in a tick)
/// and an overrunning tick is followed at once by the next. The armed source and the tick
/// under way each hold a reference to a shared timer object, so a deinstall from inside a
/// tick frees nothing the tick still uses. Main thread only.
class EventTimerManagerGtkBridge : public AbstractEventTimerManagerOsBridge
{
public:
    /// Just below GDK's redraw: ticks that fall behind never hold up input or painting.
    static constexpr int kPriority = GDK_PRIORITY_REDRAW + 10;

    explicit EventTimerManagerGtkBridge(EventTimerManager& manager);
    /// Deinstalls, should the manager not have done so.
    ~EventTimerManagerGtkBridge() override;

    /// Whole milliseconds; a period below 1 ms ticks on every main-loop iteration.
    void install(std::chrono::milliseconds period) override;
    void deinstall() override;

    /// The source armed for the next tick; null while not installed.
    GSource* getArmedSource() const;

private:
    struct tTimer;

    static void arm(const std::shared_ptr<tTimer>& pTimer);
    static gboolean onTick(gpointer pData);

    std::shared_ptr<tTimer> m_pTimer;
};

} // namespace Vel::UIA
