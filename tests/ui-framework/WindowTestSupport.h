// A standalone window for the window tests that records the events it receives.
#pragma once

#include "fake/FakeWindowImpl.h"
#include "ui-framework/EventIds.h"
#include "ui-framework/StandaloneWindow.h"

#include <cstdint>
#include <set>
#include <vector>

namespace Vel::UIA::Test
{

class RecordingWindow : public StandaloneWindow
{
public:
    explicit RecordingWindow(int* pDestroyedCount = nullptr)
        : m_pDestroyedCount(pDestroyedCount)
    {
    }
    ~RecordingWindow() override
    {
        // The counter is optional; if given, it must outlive the window.
        if (m_pDestroyedCount)
            ++*m_pDestroyedCount;
    }

    bool onEvent(std::uint32_t uId, EventData* pData) override
    {
        // Recorded before any reaction, since destroy() below can take the half away.
        m_collEvents.push_back(uId);
        // What the platform half had been asked to do when the event arrived.
        m_collImplCallsAtEvent.push_back(getFake() ? getFake()->getCalls().size() : 0u);
        m_collImplPresentAtEvent.push_back(getImpl() != nullptr);
        // m_handled is still read after this, so do not combine the option with auto-delete, where
        // destroy() deletes this object.
        if (uId == eEventWindowWillShow && m_bDestroyOnWillShow)
            destroy();
        // The cast is unchecked: this event id must come with a SizeEventData.
        if (uId == eEventWindowIdealSize && m_bAnswerIdealSize)
            static_cast<SizeEventData*>(pData)->size = m_idealSize;
        return m_handled.contains(uId);
    }

    // Valid only while the half is the fake one; a null half stays null.
    Fake::WindowImpl* getFake() const { return static_cast<Fake::WindowImpl*>(getImpl()); }

    std::set<std::uint32_t> m_handled;
    bool m_bDestroyOnWillShow = false;
    bool m_bAnswerIdealSize = false;
    GP::Point m_idealSize;
    // The three lists grow together, one entry per event, so the same index means the same event.
    std::vector<std::uint32_t> m_collEvents;
    std::vector<std::size_t> m_collImplCallsAtEvent;
    std::vector<bool> m_collImplPresentAtEvent;

private:
    int* m_pDestroyedCount;
};

} // namespace Vel::UIA::Test
