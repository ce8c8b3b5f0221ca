// Native drags on the test display, driven by xdotool: a window dragging in-process data onto
// itself and onto another window, and text dragged into another window.
#include "ChildProcess.h"
#include "NativeWindowFixture.h"
#include "ui-framework/DragDropData.h"
#include "ui-framework/DragDropManager.h"
#include "ui-framework/DropSource.h"
#include "ui-framework/IDragDropDelegate.h"
#include "ui-framework/RawDataClipBoardFormat.h"
#include "ui-framework/WindowingDragDropDelegate.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>

using namespace Vel::UIA;
using namespace Vel::UIA::Test;
using namespace std::chrono_literals;
using Vel::Test::ChildProcess;

namespace
{

// Says yes for each point, so the press at (60, 60) is never refused here and the start of a drag
// hangs on handleDropSourceMouseEvent() alone.
class AlwaysSource : public DropSource
{
public:
    bool canDragStart(const Vel::GP::Point&) const override { return true; }
};

/// What one window did with the drag events it got.
struct tDragLog
{
    // Ids in order of arrival, repeated requests included; folded() shortens them before a test
    // compares.
    std::vector<std::uint32_t> collIds;
    // Compared by address with the fixture's data; the log does not own it.
    DragDropData* pDropped = nullptr;
    std::string strDroppedText;
    // Keeps this start value until an eEventDragFinished writes its result, so a finish with
    // result 0 differs from no finish at all.
    std::uint32_t uResult = 0xFFFFFFFF;
};

// Puts two windows side by side and sends the events of both through handle(), which starts the
// drag, accepts requests and fills one log per window. A test sets m_bDragText if it wants text,
// calls drag() with a screen point and then reads the logs.
class DragDropGtkTest : public NativeWindowTest
{
protected:
    void SetUp() override
    {
        // Installed before the windows are created; handle() later starts its drags through this
        // delegate and reads the drops with it.
        setDragDropDelegate(std::make_unique<WindowingDragDropDelegate>());
        m_source.create(updaterCreateData("DragSourceWindow"));
        ASSERT_TRUE(showAndWait(m_source));
        m_target.create(updaterCreateData("DragTargetWindow"));
        // Taken after the source window is shown, because the target is placed relative to where
        // the source really is: with the source's origin at (50, 40) the target is set to (750,
        // 40).
        const Vel::GP::Point origin = screenOf(m_source, {0, 0});
        m_target.getImpl()->setPosition({origin.x + 700, origin.y}, false);
        ASSERT_TRUE(showAndWait(m_target));
        settle();
        m_spData = std::make_shared<DragDropData>(5);
        // The handlers are set last, so events from showing and placing the windows do not get
        // into the logs.
        m_source.m_fnHandler = [this](std::uint32_t uId, EventData* pData)
        { return handle(m_source, m_sourceLog, uId, pData); };
        m_target.m_fnHandler = [this](std::uint32_t uId, EventData* pData)
        { return handle(m_target, m_targetLog, uId, pData); };
    }
    void TearDown() override
    {
        // The flag is static and outlives the fixture: a drag that a failed test left open would
        // otherwise count as running in the next test.
        DragDropManager::setDragInProgress(false);
        setDragDropDelegate(nullptr);
        m_source.destroy();
        m_target.destroy();
        settle();
    }

    // Takes the point by value because toScreen() converts it in place; the caller's point stays
    // in window coordinates.
    static Vel::GP::Point screenOf(RecordingNativeWindow& window, Vel::GP::Point point)
    {
        window.toScreen(point);
        return point;
    }

    // Both windows' events pass here. True means handled; false leaves mouse events that start no
    // drag, and events outside the drag range, to the window.
    bool handle(RecordingNativeWindow& window, tDragLog& log, std::uint32_t uId, EventData* pData)
    {
        // The drop source sees the source window's mouse events until it answers 2, the sign to
        // start. The m_bStarted check stands before the call, so after that answer it gets no more
        // of them.
        if (&window == &m_source && (uId == eEventMouseButton || uId == eEventMouseDrag) &&
            !m_bStarted && m_dropSource.handleDropSourceMouseEvent(uId, pData) == 2)
        {
            // Set before the drag call, so mouse events arriving while that call runs cannot start
            // a second drag.
            m_bStarted = true;
            if (m_bDragText)
                getDragDropDelegate().DoAsyncDragText("dragged text", 1, nullptr, nullptr);
            else
                getDragDropDelegate().DoAsyncDragWithCallback(&m_source, m_spData, 1 | 2, &m_source,
                                                              nullptr, nullptr);
            return true;
        }
        // The range check takes the drag events as one run of ids from eEventDragOver to
        // eEventDragFinished.
        if (uId < eEventDragOver || uId > eEventDragFinished)
            return false;
        log.collIds.push_back(uId);
        if (uId == eEventDragOver)
        {
            // Each request is accepted as a copy in the window that got it. The own-window test
            // expects eDropResultCopy because of this answer.
            auto* pRequest = static_cast<DragDropRequestEventData*>(pData);
            pRequest->pAcceptedTarget = &window;
            pRequest->uDropEffect = DragDropSupport::eDropEffectCopy;
            return true;
        }
        if (uId == eEventDrop)
        {
            auto* pDrop = static_cast<DragDropReceiveEventData*>(pData);
            // Both readings are tried on every drop: the tests expect a null pointer here for
            // dragged text, and value_or turns missing text into an empty string.
            log.pDropped = DNDDelegate::getInternalDragDropData(*pDrop);
            log.strDroppedText = getDragDropDelegate().getExternalText(*pDrop).value_or("");
            return true;
        }
        if (uId == eEventDragFinished)
            log.uResult = static_cast<DragDropFinishedEventData*>(pData)->uDropResult;
        return true;
    }

    /// Press in the source window, move there in steps, then on to `to` (screen) and release.
    void drag(Vel::GP::Point to)
    {
        // Read at the time of the drag, so the script has true screen coordinates wherever the
        // window was placed.
        const Vel::GP::Point from = screenOf(m_source, {60, 60});
        std::ostringstream script;
        script << "mousemove " << from.x << ' ' << from.y << " sleep 0.2 mousedown 1 sleep 0.1";
        // Four short moves of 4 pixels, up to 16 to the right, give the source window drag events
        // near the press before the pointer goes far. The eight long moves then divide the way:
        // for a distance of 240 they stand at 30, 60 and so on, and the last one is exactly `to`.
        for (int i = 1; i <= 4; ++i)
            script << " mousemove " << from.x + 4 * i << ' ' << from.y << " sleep 0.1";
        for (int i = 1; i <= 8; ++i)
            script << " mousemove " << from.x + (to.x - from.x) * i / 8 << ' '
                   << from.y + (to.y - from.y) * i / 8 << " sleep 0.1";
        // The pause leaves time for the last move to be answered before the button goes up.
        script << " sleep 0.2 mouseup 1";
        std::vector<std::string> collArguments{"xdotool"};
        // Splitting at white space is enough, as no word of the script contains any; each word
        // becomes one argument.
        std::istringstream words(script.str());
        for (std::string strWord; words >> strWord;)
            collArguments.push_back(strWord);
        // xdotool is another client of the display, so the server must have handled this process's
        // requests before the pointer moves.
        gdk_display_sync(gdk_display_get_default());
        ChildProcess xdotool(collArguments, {});
        // A failed ASSERT leaves drag() but not the calling test, whose own checks still run.
        ASSERT_TRUE(xdotool.waitForExit(30s));
        // The release can still be on its way when xdotool has ended, so the loop runs until the
        // drag is over, for 10 seconds at most; settling afterwards lets late events reach the
        // logs.
        VirtualDisplay::pumpUntil([] { return !DragDropManager::isDragInProgress(); }, 10s);
        settle(300ms);
    }

    static std::string idsOf(const std::vector<std::uint32_t>& collIds)
    {
        std::string strIds;
        for (const std::uint32_t uId : collIds)
            strIds += (strIds.empty() ? "" : " ") + std::to_string(uId);
        return strIds;
    }

    /// The ids with runs of repeated requests folded into one.
    static std::vector<std::uint32_t> folded(const std::vector<std::uint32_t>& collIds)
    {
        std::vector<std::uint32_t> coll;
        // Only eEventDragOver is folded, so a second drop or finish stays visible and fails the
        // comparison. Over, over, drop, left becomes over, drop, left; an over that comes again
        // after another event is kept.
        for (const std::uint32_t uId : collIds)
            if (coll.empty() || coll.back() != uId || uId != eEventDragOver)
                coll.push_back(uId);
        return coll;
    }

    RecordingNativeWindow m_source;
    RecordingNativeWindow m_target;
    AlwaysSource m_dropSource;
    std::shared_ptr<DragDropData> m_spData;
    tDragLog m_sourceLog;
    tDragLog m_targetLog;
    // Never reset, so a fixture runs one drag.
    bool m_bStarted = false;
    bool m_bDragText = false;
};

} // namespace

// The drop point lies in the source window itself, so one log holds both the receiver's events and
// the finish sent to the source.
TEST_F(DragDropGtkTest, InProcessDataDroppedOnItsOwnWindow)
{
    drag(screenOf(m_source, {300, 150}));
    std::cout << "drag events of the source window: " << idsOf(m_sourceLog.collIds) << "\n";
    ASSERT_TRUE(m_bStarted) << "the drop source never answered 2";
    EXPECT_EQ(folded(m_sourceLog.collIds),
              (std::vector<std::uint32_t>{eEventDragOver, eEventDrop, eEventDragLeft,
                                          eEventDragFinished}));
    // Compares addresses: equal contents in another object would fail.
    EXPECT_EQ(m_sourceLog.pDropped, m_spData.get()) << "the same data, not a copy";
    EXPECT_EQ(m_sourceLog.uResult, DragDropSupport::eDropResultCopy);
    EXPECT_TRUE(m_targetLog.collIds.empty());
    EXPECT_FALSE(DragDropManager::isDragInProgress());
    EXPECT_EQ(DragDropManager::s_internalData, nullptr) << "released with the drag";
}

TEST_F(DragDropGtkTest, InProcessDataIsRefusedByAnotherWindow)
{
    drag(screenOf(m_target, {100, 100}));
    std::cout << "drag events of the source window: " << idsOf(m_sourceLog.collIds)
              << "; of the other window: " << idsOf(m_targetLog.collIds) << "\n";
    ASSERT_TRUE(m_bStarted);
    EXPECT_TRUE(m_targetLog.collIds.empty()) << "nothing reaches the other window";
    // Its own window hears that the drag left it before the refusal elsewhere.
    EXPECT_EQ(folded(m_sourceLog.collIds),
              (std::vector<std::uint32_t>{eEventDragOver, eEventDragLeft, eEventDragFinished}));
    EXPECT_EQ(m_sourceLog.uResult, DragDropSupport::eDropResultNone);

    // The pointer left the source window during the drag: no exit reached it meanwhile.
    const auto& collEvents = m_source.m_collEvents;
    // Limits the check to the events from the first request to the finish. If no request came,
    // both searches give end() and the ASSERT below stops the test before counting.
    const auto itStart =
        std::find_if(collEvents.begin(), collEvents.end(),
                     [](const auto& event) { return event.uId == eEventDragOver; });
    const auto itEnd =
        std::find_if(itStart, collEvents.end(),
                     [](const auto& event) { return event.uId == eEventDragFinished; });
    ASSERT_NE(itEnd, collEvents.end());
    EXPECT_EQ(std::count_if(itStart, itEnd,
                            [](const auto& event) {
                                return event.uId == eEventMouseEnter ||
                                       event.uId == eEventMouseExit;
                            }),
              0);
}

// The target's expected list has no finish event: the text drag is started with null pointers in
// place of a receiver.
TEST_F(DragDropGtkTest, TextDraggedIntoAnotherWindowIsReadThere)
{
    m_bDragText = true;
    drag(screenOf(m_target, {100, 100}));
    std::cout << "drag events of the other window: " << idsOf(m_targetLog.collIds) << "\n";
    ASSERT_TRUE(m_bStarted);
    EXPECT_EQ(folded(m_targetLog.collIds),
              (std::vector<std::uint32_t>{eEventDragOver, eEventDrop, eEventDragLeft}));
    EXPECT_EQ(m_targetLog.strDroppedText, "dragged text");
    EXPECT_EQ(m_targetLog.pDropped, nullptr);
}

namespace
{
/// Raw bytes under a name of no known flavour: nothing a drag can carry.
class CustomFormat : public RawDataClipBoardFormat
{
public:
    // The handle is static, so it is already constructed when the base class takes it; an ordinary
    // member would not be at that point.
    CustomFormat()
        : RawDataClipBoardFormat(s_handle)
    {
    }
    bool readRawData(const void*, std::size_t) override { return true; }
    bool writeRawData(void* pBytes) const override
    {
        // Writes exactly the one byte that getRawDataSize() announces.
        static_cast<char*>(pBytes)[0] = 'x';
        return true;
    }
    std::size_t getRawDataSize() const override { return 1; }

private:
    static inline const ClipBoardFormatHandle s_handle{"application/x-custom"};
};

class FinishRecorder : public EventTarget
{
public:
    bool onEvent(std::uint32_t uId, EventData* pData) override
    {
        if (uId == eEventDragFinished)
            collResults.push_back(static_cast<DragDropFinishedEventData*>(pData)->uDropResult);
        return true;
    }
    // A list rather than a single value, so that a finish sent twice shows up as two entries.
    std::vector<std::uint32_t> collResults;
};
} // namespace

TEST(DragDropGtk, ADragWithNothingToCarryEndsAtOnceWithResultZero)
{
    ASSERT_TRUE(Vel::Test::VirtualDisplay::startGtk());
    FinishRecorder receiver;
    int iFinished = 0;
    // The main loop is not run between this call and the checks, so the finish event and the
    // callback must both come before it returns.
    DragDropManager::DoDragAsyncWithCallback(&receiver, CustomFormat(), 1, nullptr,
                                             [&] { ++iFinished; });
    EXPECT_EQ(receiver.collResults, std::vector<std::uint32_t>{0});
    EXPECT_EQ(iFinished, 1) << "its finished callback ran";
    EXPECT_FALSE(DragDropManager::isDragInProgress());
}
