/*
 * Tests how EventTimerManagerGtkBridge drives an EventTimerManager from the GLib main loop, with a
 * source that fires once and is replaced on each tick. The first test calls install() and
 * deinstall() directly; the others subscribe a TickTarget, which reaches the manager created just
 * before it, and pump the loop. The target's hook runs inside a tick, and there the tests look at
 * the next source, end the subscription or open a nested dialog. Sources are held by an extra
 * reference, so they can still be examined after the bridge has given them up.
 */
#include "ui-framework/linux/EventTimerManagerGtkBridge.h"

#include "gp/linux/GLibRef.h"
#include "support/VirtualDisplay.h"
#include "ui-framework/EventData.h"
#include "ui-framework/EventTarget.h"
#include "ui-framework/EventTimerManager.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace Vel::UIA;
using namespace std::chrono_literals;
using Vel::GP::DETAIL::UniqueGSource;
using Vel::Test::VirtualDisplay;

namespace
{

/// Counts its timer events and runs a hook in each.
class TickTarget : public EventTarget
{
public:
    bool onEvent(std::uint32_t uId, EventData*) override
    {
        if (uId != 2)
            return false;
        // Counted before the hook runs, so the hook sees 1 during the first tick.
        ++iTicks;
        if (fnOnTick)
            fnOnTick();
        return true;
    }

    int iTicks = 0;
    std::function<void()> fnOnTick;
};

EventTimerManagerGtkBridge& bridgeOf(const EventTimerManager& manager)
{
    // The cast to a reference throws if the manager has another kind of bridge, so a test cannot
    // go on with the wrong type.
    return dynamic_cast<EventTimerManagerGtkBridge&>(manager.getOSBridge());
}

UniqueGSource hold(GSource* pSource)
{
    // The added reference keeps the source's memory valid after it is destroyed. Its address
    // cannot be reused meanwhile, which makes the pointer comparisons below meaningful.
    return UniqueGSource(pSource ? g_source_ref(pSource) : nullptr);
}

} // namespace

TEST(EventTimerManagerGtkBridge, InstallArmsOneSourceOnceAndDeinstallDestroysIt)
{
    EventTimerManager manager;
    EventTimerManagerGtkBridge bridge(manager);
    bridge.deinstall();
    EXPECT_EQ(bridge.getArmedSource(), nullptr) << "deinstall without install";

    // The clock is read on both sides of install(), in microseconds. With readings of 1000000 and
    // 1000150 the ready time must lie between 1040000 and 1040150.
    const gint64 iBefore = g_get_monotonic_time();
    bridge.install(40ms);
    const gint64 iAfter = g_get_monotonic_time();
    const UniqueGSource pArmed = hold(bridge.getArmedSource());
    ASSERT_NE(pArmed, nullptr);
    bridge.install(40ms);
    EXPECT_EQ(bridge.getArmedSource(), pArmed.get()) << "a second install arms nothing";

    EXPECT_EQ(g_source_get_context(pArmed.get()), g_main_context_default());
    // A greater number is less urgent in GLib, so pending redraws go before ticks.
    EXPECT_EQ(g_source_get_priority(pArmed.get()), GDK_PRIORITY_REDRAW + 10);
    // Armed for 40 whole milliseconds from the install.
    EXPECT_GE(g_source_get_ready_time(pArmed.get()), iBefore + 40000);
    EXPECT_LE(g_source_get_ready_time(pArmed.get()), iAfter + 40000);

    bridge.deinstall();
    EXPECT_TRUE(g_source_is_destroyed(pArmed.get()));
    EXPECT_EQ(bridge.getArmedSource(), nullptr);
    bridge.deinstall();
}

TEST(EventTimerManagerGtkBridge, EachTickArmsTheNextBeforeTheSubscribersRun)
{
    EventTimerManager manager;
    TickTarget target;
    HEventTimer hTimer = target.setEventTimer(0, 0);
    EventTimerManagerGtkBridge& bridge = bridgeOf(manager);
    // Holds the source whose tick comes next; the hook compares against it and then moves it on.
    UniqueGSource pFired = hold(bridge.getArmedSource());
    ASSERT_NE(pFired, nullptr);

    target.fnOnTick = [&]
    {
        GSource* pNext = bridge.getArmedSource();
        ASSERT_NE(pNext, nullptr);
        EXPECT_NE(pNext, pFired.get());
        EXPECT_FALSE(g_source_is_destroyed(pNext));
        EXPECT_TRUE(g_source_is_destroyed(pFired.get())) << "one-shot: it never fires again";
        // One late tick is enough, so the later ones do not sleep.
        if (target.iTicks == 1)
        {
            // Overrun the period: the next tick is then due at once.
            std::this_thread::sleep_for(80ms);
            EXPECT_LE(g_source_get_ready_time(pNext), g_get_monotonic_time());
        }
        // Lets go of the fired source and holds the next, which the following tick, or the check
        // after killEventTimer(), looks at.
        pFired = hold(pNext);
    };
    EXPECT_TRUE(VirtualDisplay::pumpUntil([&] { return target.iTicks >= 3; }, 10s));
    target.killEventTimer(hTimer);
    EXPECT_EQ(bridge.getArmedSource(), nullptr);
    EXPECT_TRUE(g_source_is_destroyed(pFired.get()));
}

TEST(EventTimerManagerGtkBridge, EndingTheLastSubscriptionInATickFreesNothingUnderIt)
{
    EventTimerManager manager;
    TickTarget target;
    HEventTimer hTimer = target.setEventTimer(0, 0);
    // The subscription ends while its own event is still being delivered.
    target.fnOnTick = [&] { target.killEventTimer(hTimer); };
    ASSERT_TRUE(VirtualDisplay::pumpUntil([&] { return target.iTicks == 1; }, 10s));
    EXPECT_EQ(bridgeOf(manager).getArmedSource(), nullptr);
    EXPECT_EQ(manager.getSubscriptionCount(), 0u);

    // Subscribing again after the deferred end installs afresh.
    hTimer = target.setEventTimer(0, 0);
    EXPECT_NE(bridgeOf(manager).getArmedSource(), nullptr);
    // The hook is still set, so this second tick ends the new subscription too.
    EXPECT_TRUE(VirtualDisplay::pumpUntil([&] { return target.iTicks == 2; }, 10s));
}

TEST(EventTimerManagerGtkBridge, TicksGoOnInADialogRunOpenedInATick)
{
    if (!VirtualDisplay::isAvailable())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    ASSERT_TRUE(VirtualDisplay::startGtk()) << VirtualDisplay::getError();
    const VirtualDisplay::Deadline deadline(60s);

    EventTimerManager manager;
    TickTarget target;
    const HEventTimer hTimer = target.setEventTimer(0, 0);
    GtkWidget* pDialog = nullptr;
    int iTicksInDialog = 0;
    gint iResponse = 0;
    target.fnOnTick = [&]
    {
        // A set pointer means the first hook call is still waiting in gtk_dialog_run(), so this
        // tick is a nested one.
        if (pDialog)
        {
            // A tick from the dialog's own loop, nested in the first one.
            if (++iTicksInDialog == 3)
                gtk_dialog_response(GTK_DIALOG(pDialog), GTK_RESPONSE_OK);
            return;
        }
        // Ticks after the dialog has closed find pDialog null again and must not open another.
        if (target.iTicks != 1)
            return;
        pDialog = gtk_dialog_new();
        gtk_window_set_title(GTK_WINDOW(pDialog), "Timer test dialog");
        // Runs its own loop and returns after the third nested tick has responded; without ticks
        // in that loop nothing here would answer the dialog.
        iResponse = gtk_dialog_run(GTK_DIALOG(pDialog));
        gtk_widget_destroy(pDialog);
        pDialog = nullptr;
    };
    EXPECT_TRUE(VirtualDisplay::pumpUntil([&] { return iResponse != 0; }, 30s));
    EXPECT_EQ(iResponse, GTK_RESPONSE_OK);
    EXPECT_EQ(iTicksInDialog, 3);
    target.killEventTimer(hTimer);
}
