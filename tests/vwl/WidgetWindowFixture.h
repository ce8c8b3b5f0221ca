// A widget window over the framework's fake platform window, ticked by hand.
#pragma once

#include "TestWidgets.h"
#include "fake/FakeEventTimerBridge.h"
#include "fake/FakeWindowImpl.h"
#include "ui-framework/EventTimerManager.h"
#include "ui-framework/StandaloneWindow.h"
#include "ui-framework/WindowCreateData.h"
#include "vwl/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vel::VWL::TestSupport
{

/// Logs every event id it receives before the template handles it.
class RecordingWindow : public Window<UIA::StandaloneWindow>
{
public:
    bool onEvent(std::uint32_t uId, UIA::EventData* pData) override
    {
        collEvents.push_back(uId);
        return Window<UIA::StandaloneWindow>::onEvent(uId, pData);
    }
    std::size_t countOf(std::uint32_t uId) const
    {
        return static_cast<std::size_t>(std::count(collEvents.begin(), collEvents.end(), uId));
    }

    std::vector<std::uint32_t> collEvents;
};

/// A master timer of its own and a created, shown window (the fake's backing scale factor 2)
/// whose pane hosts `spRoot` (when given) under "root".
class WindowFixture : public ::testing::Test
{
protected:
    void createWindow(std::shared_ptr<Widget> spRoot, GP::Point size = {200, 100})
    {
        if (spRoot)
            m_upWindow->setRoot(std::move(spRoot), "root");
        UIA::WindowCreateData data;
        data.setTitle("Window test");
        data.uGivenFields |= UIA::WindowCreateData::kSizeGiven;
        data.rect = {0, 0, size.x, size.y};
        m_upWindow->create(data);
        m_upWindow->show(true);
    }
    UIA::Fake::WindowImpl& impl() const
    {
        return static_cast<UIA::Fake::WindowImpl&>(*m_upWindow->getImpl());
    }
    /// One firing of the platform timer; false when nothing is subscribed.
    bool tick() { return UIA::Fake::EventTimerBridge::of(m_manager)->tick(); }
    /// The fake window's calls starting with `strPrefix`; none before `create`.
    std::vector<std::string> callsOf(const std::string& strPrefix) const
    {
        std::vector<std::string> coll;
        if (!m_upWindow->getImpl())
            return coll;
        for (const std::string& strCall : impl().getCalls())
            if (strCall.rfind(strPrefix, 0) == 0)
                coll.push_back(strCall);
        return coll;
    }

    UIA::EventTimerManager m_manager;
    std::unique_ptr<RecordingWindow> m_upWindow = std::make_unique<RecordingWindow>();
};

} // namespace Vel::VWL::TestSupport
