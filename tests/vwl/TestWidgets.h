// A widget and a pane that record their hooks, for the widget library's tests.
#pragma once

#include "gp/Region.h"
#include "vwl/Pane.h"
#include "vwl/Widget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vel::VWL::TestSupport
{

/// Names parameterised cases after their table rows.
template <typename T>
std::string caseName(const ::testing::TestParamInfo<T>& testInfo)
{
    return testInfo.param.pszName;
}

/// Counts its hooks; optional functions run inside `onTimer`, `onAlign` and `onChildsAligned`.
class TestWidget : public Widget
{
public:
    static std::shared_ptr<TestWidget> make(GP::Point size = {20, 20})
    {
        auto sp = std::make_shared<TestWidget>();
        sp->setSize(size);
        return sp;
    }

    vel::symbol getClass() const override;
    bool isDormant() const override { return bDormant; }
    void onAlign() override;
    void onChildsAligned() override;
    void onShow(bool bShown) override;
    void onTimer() override;
    void onInput() override;
    bool onKey(std::uint32_t uId, UIA::KeyEventData* pData) override;
    std::uint32_t getInvalidRegion(GP::Region& region, std::uint32_t uAspects) override;

    using Widget::setFlag;

    int iAligns = 0;
    int iChildsAligned = 0;
    int iTimers = 0;
    int iInputs = 0;
    int iKeys = 0;
    bool bTakesKeys = false;
    bool bDormant = false;
    std::vector<bool> collShows;
    std::function<void()> fnOnAlign;
    std::function<void()> fnOnChildsAligned;
    std::function<void()> fnOnTimer;
    /// What `getInvalidRegion` answers, and the region it fills (relative to the widget).
    std::uint32_t uInvalidAnswer = 0;
    GP::Rect invalidPart;
};

/// A widget of any class id, for the style sheets' type selectors.
class ClassWidget : public Widget
{
public:
    explicit ClassWidget(const std::string& strClass)
        : m_symClass(strClass)
    {
    }
    static std::shared_ptr<ClassWidget> make(const std::string& strClass)
    {
        return std::make_shared<ClassWidget>(strClass);
    }
    vel::symbol getClass() const override { return m_symClass; }

private:
    vel::symbol m_symClass;
};

/// Records the window slots the tree reaches; `killFocus` forgets the focus widget as the
/// windowing pane does.
class TestPane : public Pane
{
public:
    void setKeyFocus() override { ++iKeyFocus; }
    void killFocus() override;
    void setModalKeyInput(bool bModal) override { collModal.push_back(bModal); }
    /// As the mouse routing does while the left button is held.
    void holdLeftButton(bool bHeld) { setButtonHeld(UIA::eMouseButtonLeft, bHeld); }

    int iKeyFocus = 0;
    int iKillFocus = 0;
    std::vector<bool> collModal;
};

/// A pane of `size` hosting `spRoot`, laid out once.
std::unique_ptr<TestPane> makePane(const std::shared_ptr<Widget>& spRoot,
                                   GP::Point size = {200, 100});

/// One update; answers the collected region.
GP::Region updateOnce(Pane& pane);

} // namespace Vel::VWL::TestSupport
