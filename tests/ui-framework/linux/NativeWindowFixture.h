// GTK windows for the tests: a standalone window that records its events, made and shown
// on the tests' X display, and xdotool run against it.
#pragma once

#include "support/VirtualDisplay.h"
#include "ui-framework/EventData.h"
#include "ui-framework/EventIds.h"
#include "ui-framework/StandaloneWindow.h"
#include "ui-framework/linux/WindowImplBase.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vel::UIA::Test
{

/// One event as the window received it; only the fields of its payload kind are set.
struct tRecordedEvent
{
    std::uint32_t uId = 0;
    MouseButtonEventData button;
    MouseWheelEventData wheel;
    KeyEventData key;
    std::string strText;
    ModifierKeysEventData modifiers;
    MouseRelativeEventData relative;
};

class RecordingNativeWindow : public StandaloneWindow
{
public:
    /// `pbDeleted`, when given, is set when the object is deleted (auto delete); `pLog`, when
    /// given, receives every event id too and outlives the object.
    explicit RecordingNativeWindow(bool* pbDeleted = nullptr,
                                   std::vector<std::uint32_t>* pLog = nullptr)
        : m_pbDeleted(pbDeleted)
        , m_pLog(pLog)
    {
    }
    ~RecordingNativeWindow() override
    {
        if (m_pbDeleted)
            *m_pbDeleted = true;
    }

    bool onEvent(std::uint32_t uId, EventData* pData) override
    {
        tRecordedEvent event;
        event.uId = uId;
        if (uId == eEventMouseButton)
            event.button = *static_cast<MouseButtonEventData*>(pData);
        else if (uId == eEventMouseWheel)
            event.wheel = *static_cast<MouseWheelEventData*>(pData);
        else if (uId == eEventKeyDown || uId == eEventKeyUp)
            event.key = *static_cast<KeyEventData*>(pData);
        else if (uId == eEventTextInput)
            event.strText = static_cast<TextEventData*>(pData)->strText;
        else if (uId == eEventModifierKeys)
            event.modifiers = *static_cast<ModifierKeysEventData*>(pData);
        else if (uId == eEventMouseRelative)
            event.relative = *static_cast<MouseRelativeEventData*>(pData);
        m_collEvents.push_back(event);
        if (m_pLog)
            m_pLog->push_back(uId);
        return m_fnHandler ? m_fnHandler(uId, pData) : false;
    }

    /// The events of one id, in order.
    std::vector<tRecordedEvent> eventsOf(std::uint32_t uId) const
    {
        std::vector<tRecordedEvent> coll;
        for (const tRecordedEvent& event : m_collEvents)
            if (event.uId == uId)
                coll.push_back(event);
        return coll;
    }
    std::size_t countOf(std::uint32_t uId) const { return eventsOf(uId).size(); }

    GTK::WindowImplBase* gtkImpl() const { return static_cast<GTK::WindowImplBase*>(getImpl()); }
    /// Takes an implementation made by the test, for window classes other than 0.
    void adopt(DETAIL::WindowImpl* pImpl) { setImpl(pImpl); }

    std::function<bool(std::uint32_t, EventData*)> m_fnHandler;
    std::vector<tRecordedEvent> m_collEvents;

private:
    bool* m_pbDeleted;
    std::vector<std::uint32_t>* m_pLog;
};

/// An auto-deleting window whose close query (1000002) is refused while `bRefuse` is set. Its
/// event ids are logged here, so they stay countable after it deleted itself; one still alive
/// at the end is destroyed, so it never writes to a finished test.
struct tCloseQueryWindow
{
    tCloseQueryWindow()
        : pWindow(new RecordingNativeWindow(&bDeleted, &collLog))
    {
        pWindow->setAutoDelete(true);
        pWindow->m_fnHandler = [this](std::uint32_t uId, EventData* pData)
        {
            if (uId == eEventWindowShouldClose && bRefuse)
                static_cast<BoolEventData*>(pData)->bValue = false;
            return false;
        };
    }
    ~tCloseQueryWindow()
    {
        if (!bDeleted)
            pWindow->destroy();
    }
    tCloseQueryWindow(const tCloseQueryWindow&) = delete;
    tCloseQueryWindow& operator=(const tCloseQueryWindow&) = delete;

    std::size_t countOf(std::uint32_t uId) const
    {
        return static_cast<std::size_t>(std::count(collLog.begin(), collLog.end(), uId));
    }

    bool bDeleted = false;
    bool bRefuse = true;
    std::vector<std::uint32_t> collLog;
    /// Deletes itself; valid until `bDeleted` is set.
    RecordingNativeWindow* pWindow;
};

/// The updater's window: class 0, style 0x0001, content 627 × 335, no position given.
inline WindowCreateData updaterCreateData(const char* pszTitle, std::uint32_t uStyle = 0x0001)
{
    WindowCreateData data;
    data.setTitle(pszTitle);
    data.uStyle = uStyle;
    data.uGivenFields |= WindowCreateData::kSizeGiven | 0x04;
    data.rect = {0, 0, 627, 335};
    return data;
}

/// Tests on the X display; each makes windows of its own and closes them.
class NativeWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(VirtualDisplay::startGtk()) << VirtualDisplay::getError();
    }

    using VirtualDisplay = Vel::Test::VirtualDisplay;

    /// Shown, mapped and painted once.
    static bool showAndWait(RecordingNativeWindow& window)
    {
        const std::size_t uPaints = window.countOf(eEventWindowPaint);
        window.show(true);
        return VirtualDisplay::pumpUntil(
            [&]
            {
                GTK::WindowImplBase* pImpl = window.gtkImpl();
                GtkWidget* pView = pImpl ? pImpl->getView() : nullptr;
                return pView && gtk_widget_get_mapped(pView) &&
                       window.countOf(eEventWindowPaint) > uPaints;
            },
            std::chrono::seconds(10));
    }

    /// Runs the main loop a little, so that queued X events arrive.
    static void settle(std::chrono::milliseconds time = std::chrono::milliseconds(150))
    {
        const auto end = std::chrono::steady_clock::now() + time;
        VirtualDisplay::pumpUntil([&] { return std::chrono::steady_clock::now() >= end; },
                                  time + std::chrono::milliseconds(50));
    }

    /// Runs xdotool with `strArguments` and waits for it.
    static bool xdotool(const std::string& strArguments)
    {
        gdk_display_sync(gdk_display_get_default());
        return std::system(("xdotool " + strArguments).c_str()) == 0;
    }
};

} // namespace Vel::UIA::Test
