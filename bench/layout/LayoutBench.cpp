// What a window tick costs the layout: one align pass over a tree of the wizard's shape (about
// 40 widgets) after a style change on the root, and an update with nothing requested, each
// beside the floor of a bare recursive walk of the same tree.
#include "gp/Region.h"
#include "vwl/Pane.h"
#include "vwl/Widget.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using Vel::GP::Point;
using Vel::GP::Rect;
using Vel::GP::Region;
using Vel::VWL::eWidgetAlignment;
using Vel::VWL::Pane;
using Vel::VWL::Widget;

namespace
{

/// A box that stacks its children in one direction, as the bars do.
class Box : public Widget
{
public:
    explicit Box(eWidgetAlignment eDirection)
        : m_eDirection(eDirection)
    {
        styleDefault(nullptr);
    }
    vel::symbol getClass() const override
    {
        static const vel::symbol s_sym(std::string("Box"));
        return s_sym;
    }
    void onAlign() override { arrangeChilds(m_eDirection, 0); }

private:
    eWidgetAlignment m_eDirection;
};

std::shared_ptr<Box> box(eWidgetAlignment eDirection = Vel::VWL::eWidgetAlignmentBottom)
{
    return std::make_shared<Box>(eDirection);
}

std::shared_ptr<Box> leaf()
{
    return box(Vel::VWL::eWidgetAlignmentCenter);
}

/// The wizard's tree: title, body (firmware panel with three labelled rows and the device
/// image, info panel, button panel) and the inactive about overlay; 40 widgets.
std::shared_ptr<Box> wizardTree()
{
    using namespace Vel::VWL;
    auto spRoot = box(eWidgetAlignmentBottom);

    auto spTitle = box(eWidgetAlignmentLeft);
    spTitle->insertChildWidget(leaf(), "Headline");
    spTitle->insertChildWidget(leaf(), "About");
    spRoot->insertChildWidget(spTitle, "TitlePanel");

    auto spBody = box(eWidgetAlignmentBottom);
    auto spFirmware = box(eWidgetAlignmentBottom);
    auto spFirmwareBody = box(eWidgetAlignmentRight);
    auto spRevisions = box(eWidgetAlignmentBottom);
    for (int i = 0; i < 3; ++i)
    {
        auto spRow = box(eWidgetAlignmentRight);
        spRow->insertChildWidget(leaf(), "Value");
        spRow->insertChildWidget(leaf(), "Label");
        spRevisions->insertChildWidget(spRow, "Row");
    }
    spFirmwareBody->insertChildWidget(spRevisions, "Revisions");
    auto spImage = box(eWidgetAlignmentBottom);
    spImage->insertChildWidget(leaf(), "ImageOverlay");
    spFirmwareBody->insertChildWidget(spImage, "DeviceImage");
    spFirmware->insertChildWidget(spFirmwareBody, "FirmwareBody");
    spBody->insertChildWidget(spFirmware, "FirmwarePanel");

    auto spInfo = box(eWidgetAlignmentRight);
    spInfo->insertChildWidget(leaf(), "Icon");
    auto spWheel = box(eWidgetAlignmentRight);
    spWheel->setActive(false);
    spInfo->insertChildWidget(spWheel, "Wheel");
    auto spLabelBar = box(eWidgetAlignmentBottom);
    spLabelBar->insertChildWidget(leaf(), "Message");
    spInfo->insertChildWidget(spLabelBar, "LabelBar");
    spBody->insertChildWidget(spInfo, "InfoPanel");

    auto spButtons = box(eWidgetAlignmentLeft);
    spButtons->insertChildWidget(leaf(), "Action");
    spButtons->insertChildWidget(leaf(), "Quit");
    spBody->insertChildWidget(spButtons, "ButtonPanel");
    spRoot->insertChildWidget(spBody, "BodyPanel");

    auto spOverlay = leaf();
    spOverlay->setNoAlign(true);
    spOverlay->setActive(false);
    auto spPanel = box(eWidgetAlignmentBottom);
    spPanel->insertChildWidget(leaf(), "AboutTitle");
    auto spInfos = box(eWidgetAlignmentRight);
    spInfos->insertChildWidget(leaf(), "Version");
    spInfos->insertChildWidget(leaf(), "Copyright");
    spPanel->insertChildWidget(spInfos, "AboutInfos");
    spPanel->insertChildWidget(leaf(), "FirmwareRevision");
    auto spContributors = box(eWidgetAlignmentBottom);
    for (int i = 0; i < 5; ++i)
        spContributors->insertChildWidget(leaf(), "ContributorsLine");
    spPanel->insertChildWidget(spContributors, "Contributors");
    spOverlay->insertChildWidget(spPanel, "OverlayPanel");
    spRoot->insertChildWidget(spOverlay, "Overlay");
    return spRoot;
}

int countWidgets(const Widget& widget)
{
    int iCount = 1;
    for (const auto& spChild : widget.getChildren())
        iCount += countWidgets(*spChild);
    return iCount;
}

/// The floor: visits every widget and reads what the pass reads first.
std::uint32_t walk(const Widget& widget)
{
    std::uint32_t uFlags = widget.getFlags();
    for (const auto& spChild : widget.getChildren())
        uFlags ^= walk(*spChild);
    return uFlags;
}

/// The wizard's window: a pane of 627 x 335 hosting the tree, laid out until still.
struct Window
{
    Window()
        : spRoot(wizardTree())
    {
        pane.setSize({627, 335});
        pane.setRoot(spRoot, "FirmwareUpdaterMainWidget");
        for (int i = 0; i < 3; ++i)
        {
            Region region;
            pane.update(region);
        }
    }
    Pane pane;
    std::shared_ptr<Box> spRoot;
};

struct RegionAllocator
{
    RegionAllocator() { Region::init(); }
    ~RegionAllocator() { Region::deInit(); }
};

void BM_AlignPassAfterStyleChange(benchmark::State& state)
{
    RegionAllocator allocator;
    Window window;
    const Rect area = window.pane.getOverlayArea();
    Region region;
    for (auto _ : state)
    {
        window.spRoot->setStyleSheetChanged();
        window.spRoot->align(window.pane, area, region);
        region.clear();
    }
    state.counters["widgets"] = countWidgets(*window.spRoot);
}
BENCHMARK(BM_AlignPassAfterStyleChange);

void BM_UpdateNothingRequested(benchmark::State& state)
{
    RegionAllocator allocator;
    Window window;
    Region region;
    for (auto _ : state)
    {
        window.pane.update(region);
        benchmark::DoNotOptimize(region.isEmpty());
    }
}
BENCHMARK(BM_UpdateNothingRequested);

void BM_RecursiveWalkFloor(benchmark::State& state)
{
    RegionAllocator allocator;
    Window window;
    for (auto _ : state)
        benchmark::DoNotOptimize(walk(*window.spRoot));
}
BENCHMARK(BM_RecursiveWalkFloor);

} // namespace
BENCHMARK_MAIN();
