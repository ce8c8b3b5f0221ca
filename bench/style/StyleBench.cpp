// What the style side costs a window: every property a style change and a repaint read, for
// every widget of a tree of the wizard's shape, on a sheet of a few hundred rules; warm through
// the rule cache, rebuilt after `removeFromCache`, and without the cache (every rule tested in
// full); and the load of that sheet.
#include "gp/Region.h"
#include "vwl/DrawingCache.h"
#include "vwl/Lib.h"
#include "vwl/ManagerContainer.h"
#include "vwl/StyleProperties.h"
#include "vwl/StyleSheet.h"
#include "vwl/Widget.h"

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using Vel::VWL::Property;
using Vel::VWL::StyleSheet;
using Vel::VWL::Widget;

namespace
{

// A widget whose class name is chosen at run time, so that the tree can hold a "Button" or a
// "SpinningProgressWheel" for the sheet's type selectors without using those widget types
// themselves.
class Node : public Widget
{
public:
    explicit Node(const char* pszClass)
        : m_symClass(std::string(pszClass))
    {
    }
    // Hands out the symbol made in the constructor, so that a call does not have to intern the
    // text again.
    vel::symbol getClass() const override { return m_symClass; }

private:
    vel::symbol m_symClass;
};

// Makes one node and hooks it into the tree. With a parent, the id is passed along with the
// insertion; a null parent makes a root, whose id has to be set directly. A null style name leaves
// the style unset. The node is returned so that the caller can hang children or attributes on it.
std::shared_ptr<Node> add(const std::shared_ptr<Widget>& spParent, const char* pszClass,
                          const std::string& strId, const char* pszStyle = nullptr)
{
    auto sp = std::make_shared<Node>(pszClass);
    if (pszStyle)
        sp->setStyle(pszStyle);
    if (spParent)
        spParent->insertChildWidget(sp, strId);
    else
        sp->setId(vel::symbol(strId));
    return sp;
}

/// The wizard's tree: ids, style names and attributes as the skin sees them; 41 widgets.
std::shared_ptr<Widget> wizardTree(std::vector<const Widget*>& collAll)
{
    // These names must be spelt exactly as in the attribute selectors of skinSheet, for example
    // `[titleLength=large]`; a name changed on one side only turns the matching rules into misses.
    const vel::symbol symProduct(std::string("product"));
    const vel::symbol symBackground(std::string("background"));
    const vel::symbol symIcon(std::string("icon"));
    const vel::symbol symStep(std::string("step"));
    const vel::symbol symState(std::string("state"));
    const vel::symbol symHasFocus(std::string("hasFocus"));
    const vel::symbol symTitleLength(std::string("titleLength"));

    // The same text serves here as id and as style name, but the two are separate keys: `#`
    // selectors in the sheet go by the id, `.` selectors by the style name.
    auto spRoot = add(nullptr, "Bar", "FirmwareUpdaterMainWidget", "FirmwareUpdaterMainWidget");
    auto spTitle = add(spRoot, "Bar", "FirmwareUpdaterTitlePanel", "FirmwareUpdaterTitlePanel");
    add(spTitle, "Label", "FirmwareUpdaterTitlePanelHeadline");
    add(spTitle, "Button", "FirmwareUpdaterTitlePanelAbout", "FirmwareUpdaterTitlePanelAbout");
    auto spBody = add(spRoot, "Bar", "FirmwareUpdaterBodyPanel", "FirmwareUpdaterBodyPanel");
    auto spFirmware =
        add(spBody, "Bar", "FirmwareUpdaterFirmwarePanel", "FirmwareUpdaterFirmwarePanel");
    auto spFirmwareBody = add(spFirmware, "Bar", "FirmwareUpdaterFirmwarePanelBody",
                              "FirmwareUpdaterFirmwarePanelBody");
    auto spRevisions = add(spFirmwareBody, "Bar", "FirmwareUpdaterFirmwarePanelRevisions",
                           "FirmwareUpdaterFirmwarePanelRevisions");
    // The three rows share one id, and their children are all called "Value" or "Label". What
    // tells the rows apart is the style name, such as FirmwareUpdaterSerialNumberValue.
    for (const char* pszRow :
         {"NewestFirmwareRevision", "InstalledFirmwareRevision", "SerialNumber"})
    {
        auto spRow = add(spRevisions, "Bar", "FirmwareUpdaterFirmwarePanelRevisionsRow");
        // The formatted string is a temporary that lives until the end of the whole statement, so
        // its pointer stays valid throughout the call of add.
        auto spValue =
            add(spRow, "Label", "Value", fmt::format("FirmwareUpdater{}Value", pszRow).c_str());
        add(spRow, "Label", "Label", fmt::format("FirmwareUpdater{}Label", pszRow).c_str());
        if (std::string(pszRow) == "InstalledFirmwareRevision")
            spValue->setAttribute(symState, "ok");
    }
    auto spImage = add(spFirmwareBody, "Bar", "FirmwareUpdaterFirmwarePanelDeviceImage",
                       "FirmwareUpdaterFirmwarePanelDeviceImage");
    spImage->setAttribute(symProduct, "Q7R3");
    add(spImage, "Label", "FirmwareUpdaterFirmwarePanelDeviceImageOverlay");
    auto spInfo = add(spBody, "Bar", "FirmwareUpdaterInfoPanel", "Panel");
    spInfo->setAttribute(symBackground, "info");
    add(spInfo, "Label", "FirmwareUpdaterInfoPanelIcon")->setAttribute(symIcon, "search");
    // Of the twelve step rules in skinSheet, this value fits the one for s3, which sets
    // animation-index to 3.
    add(spInfo, "SpinningProgressWheel", "FirmwareUpdaterSpinningProgressWheel", "Panel")
        ->setAttribute(symStep, "s3");
    auto spLabelBar = add(spInfo, "Bar", "FirmwareUpdaterInfoPanelLabelBar");
    add(spLabelBar, "MultilineLabel", "FirmwareUpdaterInfoPanelLabel");
    auto spButtons = add(spBody, "Bar", "FirmwareUpdaterButtonPanel", "Panel");
    // One button has the focus and the other has not, so `Button[hasFocus=yes]` is tested both
    // with a hit and with a miss.
    add(spButtons, "Button", "FirmwareUpdaterButtonAction")->setAttribute(symHasFocus, "yes");
    add(spButtons, "Button", "FirmwareUpdaterButtonQuit")->setAttribute(symHasFocus, "no");
    auto spOverlay = add(spRoot, "Button", "FirmwareUpdaterOverlay");
    auto spOverlayPanel = add(spOverlay, "Bar", "FirmwareUpdaterOverlayPanel", "Panel");
    add(spOverlayPanel, "Label", "FirmwareUpdaterAboutTitle")
        ->setAttribute(symTitleLength, "large");
    auto spInfos = add(spOverlayPanel, "Bar", "FirmwareUpdaterAboutInfos", "Panel");
    add(spInfos, "Label", "FirmwareUpdaterAboutVersion");
    add(spInfos, "Label", "FirmwareUpdaterAboutCopyright");
    add(spOverlayPanel, "Label", "FirmwareUpdaterAboutFirmwareRevision");
    auto spContributors = add(spOverlayPanel, "Bar", "FirmwareUpdaterAboutContributors", "Panel");
    // Five siblings with the same id: the same id rules are asked for again for each of them.
    for (int i = 0; i < 5; ++i)
        add(spContributors, "Label", "FirmwareUpdaterAboutContributorsLine");

    // Walks the tree in pre-order, a parent before its children. A lambda cannot name itself, so
    // it gets itself as an argument; the written return type is needed because the recursive call
    // comes before one could be deduced. The collected pointers own nothing and hold only as long
    // as the returned root keeps the tree alive.
    const auto collect = [&](const auto& self, const Widget& widget) -> void
    {
        collAll.push_back(&widget);
        for (const auto& spChild : widget.getChildren())
            self(self, *spChild);
    };
    collect(collect, *spRoot);
    return spRoot;
}

/// A skin's sheet of that shape: per id and style a few rules with states and attributes.
std::string skinSheet()
{
    // The general rules come first: one for every widget, then one per class, then the button
    // states. `$panel` is defined ahead of the Bar rule that uses it.
    std::string str = "@define $panel #303030;\n"
                      "* { background-color: rgb(192, 192, 192); foreground-color: #000000; }\n"
                      "Bar { background-color: $panel; margin: 2; spacing: 2; }\n"
                      "Label { font-size: 12; horizontal-alignment: left; }\n"
                      "Button { image: url('button.png'); fixed: 4; animations: 4; }\n"
                      "Button:down { animation-index: 2; }\nButton:over { animation-index: 1; }\n"
                      "Button:!enabled { animation-index: 3; }\n";
    // The ids without their common prefix "FirmwareUpdater", which the format strings below add.
    // They have to follow the ids given out in wizardTree, or the rules apply to nothing.
    const char* const apszIds[] = {"MainWidget",
                                   "TitlePanel",
                                   "TitlePanelHeadline",
                                   "TitlePanelAbout",
                                   "BodyPanel",
                                   "FirmwarePanel",
                                   "FirmwarePanelBody",
                                   "FirmwarePanelRevisions",
                                   "FirmwarePanelRevisionsRow",
                                   "FirmwarePanelDeviceImage",
                                   "FirmwarePanelDeviceImageOverlay",
                                   "InfoPanel",
                                   "InfoPanelIcon",
                                   "SpinningProgressWheel",
                                   "InfoPanelLabelBar",
                                   "InfoPanelLabel",
                                   "ButtonPanel",
                                   "ButtonAction",
                                   "ButtonQuit",
                                   "Overlay",
                                   "OverlayPanel",
                                   "AboutTitle",
                                   "AboutInfos",
                                   "AboutVersion",
                                   "AboutCopyright",
                                   "AboutFirmwareRevision",
                                   "AboutContributors",
                                   "AboutContributorsLine"};
    // Counts ids, not rules: each id adds six rules, and the number only serves to vary their
    // values.
    int iRule = 0;
    for (const char* pszId : apszIds)
    {
        // The remainders keep the values small and differing. For the last id iRule is 27, which
        // gives margin-left 6, min-height 11 and the colour #C0C0C0. The factor is at most 14, so
        // no colour channel overflows into the next (0x10 * 14 = 0xE0). Doubled braces stand for
        // single ones in the output.
        str += fmt::format("*#FirmwareUpdater{} {{ margin-left: {}; min-height: {}; "
                           "foreground-color: #{:06X}; }}\n",
                           pszId, iRule % 7, 10 + iRule % 13, 0x101010 * (iRule % 15));
        str += fmt::format("Bar#FirmwareUpdaterMainWidget *#FirmwareUpdater{} {{ width: {}; "
                           "vertical-alignment: center; }}\n",
                           pszId, 20 + iRule);
        str += fmt::format("*.Panel :: *#FirmwareUpdater{} {{ outer-margin: 1; }}\n", pszId);
        // The same scheme with a factor of at most 19: 0x0A * 19 = 0xBE, which still fits into one
        // channel.
        str += fmt::format("*#FirmwareUpdater{}:over {{ background-color: #{:06X}; }}\n", pszId,
                           0x0A0A0A * (iRule % 20));
        str +=
            fmt::format("*#FirmwareUpdater{}[state=ok] {{ foreground-color: #00FF00; }}\n", pszId);
        str += fmt::format("*#FirmwareUpdater{}[state!=ok] {{ dye-color: #FF0000; }}\n", pszId);
        ++iRule;
    }
    // The same three names as in wizardTree, since the style names are put together from them on
    // both sides.
    for (const char* pszRow :
         {"NewestFirmwareRevision", "InstalledFirmwareRevision", "SerialNumber"})
    {
        for (const char* pszPart : {"Value", "Label"})
        {
            // Two rules for each label, the second also asking for the id and for a row widget.
            // For SerialNumber and Value they select `Label.FirmwareUpdaterSerialNumberValue` and
            // the same with `#Value` behind it. The numbered placeholders let two arguments fill
            // all the places.
            str += fmt::format("Label.FirmwareUpdater{0}{1} {{ font-size: 14; font-style: bold; "
                               "horizontal-alignment: right; }}\n"
                               "*#FirmwareUpdaterFirmwarePanelRevisionsRow :: "
                               "Label.FirmwareUpdater{0}{1}#{1} {{ min-width: 120; }}\n",
                               pszRow, pszPart);
        }
    }
    for (const char* pszIcon : {"search", "ok", "warning", "error", "update"})
        str += fmt::format("*[icon={0}] {{ image: url('icon-{0}.png'); }}\n"
                           "*.Panel[background={0}] {{ image: url('panel-{0}.png'); fixed: 8; }}\n",
                           pszIcon);
    // The tree has a single wheel with a single step, so eleven of these twelve rules are there to
    // be tested and rejected.
    for (int iStep = 0; iStep < 12; ++iStep)
        str += fmt::format("SpinningProgressWheel[step=s{0}] {{ image: url('wheel.png'); "
                           "animations: 12; animation-index: {0}; }}\n",
                           iStep);
    str += "*[product=Q7R3] { image: url('q7r3.png'); }\n"
           "*[titleLength=large] { font-size: 10; }\n"
           "Button[hasFocus=yes] { foreground-border-color: #FFFFFF; }\n";
    return str;
}

/// What a style change reads (the common properties) and a repaint (the drawing cache).
std::vector<vel::symbol> readNames()
{
    using namespace Vel::VWL;
    // The list starts as a copy of the margin names; the single properties and then the colour
    // names are appended. Its length is a factor in the number of lookups, so results from
    // different lists compare only per item.
    std::vector<vel::symbol> coll(s_marginPropertyNames.begin(), s_marginPropertyNames.end());
    for (const vel::symbol& sym : {properties::minWidth,
                                   properties::maxWidth,
                                   properties::minHeight,
                                   properties::maxHeight,
                                   properties::width,
                                   properties::height,
                                   properties::drawForeground,
                                   properties::picture,
                                   properties::pictureIncludesMargin,
                                   properties::x,
                                   properties::y,
                                   properties::zIndex,
                                   properties::font,
                                   properties::dyeMaskPicture,
                                   properties::pictureDisplacement,
                                   properties::textDisplacement,
                                   properties::horizontalAlignment,
                                   properties::verticalAlignment,
                                   properties::animationIndex,
                                   properties::dyeMaskAnimationIndex,
                                   properties::spacing})
        coll.push_back(sym);
    for (const auto& tag : DrawingCache::s_ColorTags)
        coll.push_back(tag.symName);
    return coll;
}

/// The library started on a skin folder of our own holding the sheet.
class StyleWorld
{
public:
    // The order matters: the sheet must be on disk and the working folder changed before the
    // library starts, and the library must be up before a StyleSheet can be made from its manager
    // container.
    StyleWorld()
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char szTemplate[] = "/tmp/vel-style-bench-XXXXXX";
        m_folder = mkdtemp(szTemplate);
        boost::filesystem::create_directories(m_folder / "skin/stylesheets");
        boost::filesystem::create_directories(m_folder / "skin/pictures");
        boost::filesystem::create_directories(m_folder / "skin/fonts");
        // The stream is a temporary: it is closed, and the text written out, at the end of this
        // statement, before anything loads the file.
        std::ofstream(m_folder / "skin/stylesheets/BenchStyles.txt") << skinSheet();
        // Kept before the change below, so that the destructor can go back.
        m_previous = boost::filesystem::current_path();
        boost::filesystem::current_path(m_folder);
        Vel::VWL::Lib::setSearchSkinDirectory(true);
        Vel::VWL::Lib::init();
        m_upSheet = std::make_unique<StyleSheet>(*Vel::VWL::ManagerContainer::get());
        m_upSheet->load("BenchStyles.txt");
        m_spRoot = wizardTree(m_collWidgets);
        m_collNames = readNames();
    }
    ~StyleWorld()
    {
        // Takes things down in the reverse order: the widgets and the sheet go while the library
        // is still up, and the process leaves the folder before it is deleted. After this line the
        // pointers in m_collWidgets dangle and must not be used.
        m_spRoot.reset();
        m_upSheet.reset();
        Vel::VWL::Lib::deInit();
        boost::filesystem::current_path(m_previous);
        boost::filesystem::remove_all(m_folder);
    }

    boost::filesystem::path m_folder;
    boost::filesystem::path m_previous;
    // Held by pointer because it can be made only after Lib::init has run in the constructor's
    // body.
    std::unique_ptr<StyleSheet> m_upSheet;
    std::shared_ptr<Widget> m_spRoot;
    // Pointers into the tree owned by m_spRoot.
    std::vector<const Widget*> m_collWidgets;
    std::vector<vel::symbol> m_collNames;
};

// Built at the first call and shared by the benchmarks until the program ends. The library is thus
// started once, and each benchmark calls this ahead of its timed loop, so the set-up is not
// measured. The sheet's cache also carries over from one benchmark to the next.
StyleWorld& world()
{
    static StyleWorld s_world;
    return s_world;
}

// The lookup without the rule cache: takes the rules filed under the property's name and returns
// the value of the first whose selector and states both fit the widget. It therefore relies on the
// rules standing in order of precedence, the winner first. Null means that no rule sets the
// property; otherwise the pointer leads into the sheet's own rules.
const Property* findDirectly(const StyleSheet& sheet, const Widget& widget, vel::symbol symName)
{
    const auto it = sheet.getRules().find(symName);
    if (it == sheet.getRules().end())
        return nullptr;
    for (const StyleSheet::tRule& rule : it->second)
        if (rule.first.doesWidgetApply(widget, true) && rule.first.getStates().doesApply(widget))
            return &rule.second;
    return nullptr;
}

/// Every name for every widget; counts the answers so that the variants can be compared.
template <typename Find>
std::size_t readAll(const StyleWorld& w, Find find)
{
    // Adding up the hits makes use of every result, so the lookups cannot be dropped as dead code.
    std::size_t uFound = 0;
    for (const Widget* pWidget : w.m_collWidgets)
        for (const vel::symbol& symName : w.m_collNames)
            uFound += reinterpret_cast<std::uintptr_t>(find(*pWidget, symName)) != 0;
    return uFound;
}

void reportLookups(benchmark::State& state, const StyleWorld& w, std::size_t uFound)
{
    // One pass asks for every name on every widget: 10 widgets and 30 names would be 300 lookups,
    // and 1000 passes 300,000 items. The reported rate is thus lookups per second.
    const std::size_t uLookups = w.m_collWidgets.size() * w.m_collNames.size();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * uLookups));
    state.counters["widgets"] = static_cast<double>(w.m_collWidgets.size());
    state.counters["names"] = static_cast<double>(w.m_collNames.size());
    state.counters["found"] = static_cast<double>(uFound);
}

void BM_FindPropertyWarmCache(benchmark::State& state)
{
    StyleWorld& w = world();
    const StyleSheet& sheet = *w.m_upSheet;
    const auto find = [&](const Widget& widget, vel::symbol sym)
    { return sheet.findProperty(widget, sym); };
    // An untimed pass that fills the cache, so that the first timed pass already finds it warm,
    // whichever benchmark ran before.
    std::size_t uFound = readAll(w, find);
    for (auto _ : state)
        benchmark::DoNotOptimize(uFound = readAll(w, find));
    reportLookups(state, w, uFound);
}
BENCHMARK(BM_FindPropertyWarmCache);

void BM_FindPropertyAfterRemoveFromCache(benchmark::State& state)
{
    StyleWorld& w = world();
    const StyleSheet& sheet = *w.m_upSheet;
    const auto find = [&](const Widget& widget, vel::symbol sym)
    { return sheet.findProperty(widget, sym); };
    std::size_t uFound = 0;
    for (auto _ : state)
    {
        // Inside the loop on purpose, since each pass fills the cache again. Its own cost is
        // therefore part of the measured time.
        w.m_spRoot->removeFromCache();
        benchmark::DoNotOptimize(uFound = readAll(w, find));
    }
    reportLookups(state, w, uFound);
}
BENCHMARK(BM_FindPropertyAfterRemoveFromCache);

void BM_FindPropertyWithoutCache(benchmark::State& state)
{
    StyleWorld& w = world();
    const StyleSheet& sheet = *w.m_upSheet;
    const auto find = [&](const Widget& widget, vel::symbol sym)
    { return findDirectly(sheet, widget, sym); };
    // The same answers as through the cache, or the comparison means nothing.
    for (const Widget* pWidget : w.m_collWidgets)
        for (const vel::symbol& symName : w.m_collNames)
            if (sheet.findProperty(*pWidget, symName) != findDirectly(sheet, *pWidget, symName))
            {
                // The check compares pointers, not values: both ways must arrive at the same
                // Property object. Returning before the timed loop is allowed once the benchmark
                // is marked as skipped.
                state.SkipWithError("the cache answers differently");
                return;
            }
    std::size_t uFound = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(uFound = readAll(w, find));
    reportLookups(state, w, uFound);
}
BENCHMARK(BM_FindPropertyWithoutCache);

void BM_LoadSheet(benchmark::State& state)
{
    // Not used for its data, but it must come first: it starts the library and sets the working
    // folder in which the sheet is found.
    StyleWorld& w = world();
    StyleSheet sheet(*Vel::VWL::ManagerContainer::get());
    std::size_t uRules = 0;
    for (auto _ : state)
    {
        // Reading the file is part of the measured time, as is the counting below.
        sheet.load("BenchStyles.txt");
        // Set back in each pass, so that the counter shows the rules after one load and not a sum
        // over the passes.
        uRules = 0;
        for (const auto& [symName, rules] : sheet.getRules())
            uRules += rules.size();
        benchmark::DoNotOptimize(uRules);
    }
    // Counts entries per property name: a block that sets margin-left, min-height and
    // foreground-color is filed under more than one name, so this exceeds the number of blocks in
    // the sheet.
    state.counters["filed"] = static_cast<double>(uRules);
    state.counters["bytes"] = static_cast<double>(skinSheet().size());
    (void)w;
}
BENCHMARK(BM_LoadSheet);

} // namespace

BENCHMARK_MAIN();
