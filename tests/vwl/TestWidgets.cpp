// Recording widget and pane, and the region allocator for the whole test program.
#include "TestWidgets.h"

#include <gtest/gtest.h>

namespace Vel::VWL::TestSupport
{

namespace
{
/// Regions need their allocator started; the library's own start is tested on its own.
class RegionAllocatorEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { GP::Region::init(); }
    void TearDown() override { GP::Region::deInit(); }
};
// Registered during static initialisation, so it is in place before the tests run. GoogleTest
// takes ownership of the environment and deletes it; the pointer must not be deleted here.
[[maybe_unused]] ::testing::Environment* const g_pRegionEnvironment =
    ::testing::AddGlobalTestEnvironment(new RegionAllocatorEnvironment);
} // namespace

vel::symbol TestWidget::getClass() const
{
    static const vel::symbol s_sym("TestWidget");
    return s_sym;
}

void TestWidget::onAlign()
{
    // Counted before the callback runs, so a callback that reads the counter sees the current call
    // included.
    ++iAligns;
    if (fnOnAlign)
        fnOnAlign();
}

void TestWidget::onChildsAligned()
{
    ++iChildsAligned;
    if (fnOnChildsAligned)
        fnOnChildsAligned();
}

void TestWidget::onShow(bool bShown)
{
    collShows.push_back(bShown);
}

void TestWidget::onTimer()
{
    ++iTimers;
    if (fnOnTimer)
        fnOnTimer();
}

void TestWidget::onInput()
{
    ++iInputs;
}

bool TestWidget::onKey(std::uint32_t, UIA::KeyEventData*)
{
    ++iKeys;
    return bTakesKeys;
}

std::uint32_t TestWidget::getInvalidRegion(GP::Region& region, std::uint32_t)
{
    // The region is filled in only for the answer 2; with other answers the caller's region is
    // left untouched.
    if (uInvalidAnswer == 2)
        region = GP::Region(invalidPart);
    return uInvalidAnswer;
}

void TestPane::killFocus()
{
    ++iKillFocus;
    // The widget is marked invalid while the pane can still name it, so this must come before the
    // focus is forgotten.
    if (getFocusWidget())
        getFocusWidget()->setInvalid();
    forgetFocusWidget();
}

std::unique_ptr<TestPane> makePane(const std::shared_ptr<Widget>& spRoot, GP::Point size)
{
    auto upPane = std::make_unique<TestPane>();
    upPane->setSize(size);
    upPane->setRoot(spRoot, "root");
    // Size and root are set before this first update, so tests receive a pane that has already
    // been through one pass.
    updateOnce(*upPane);
    return upPane;
}

GP::Region updateOnce(Pane& pane)
{
    GP::Region region;
    pane.update(region);
    return region;
}

} // namespace Vel::VWL::TestSupport
