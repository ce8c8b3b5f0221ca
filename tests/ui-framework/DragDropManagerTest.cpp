// Drag starts and the routing of drag events, over the fake platform's dragged data.
#include "ui-framework/DragDropManager.h"
#include "WindowTestSupport.h"
#include "fake/FakeClipBoardPlatform.h"
#include "fake/FakeExchangeData.h"
#include "ui-framework/DragDropData.h"
#include "ui-framework/EventIds.h"
#include "ui-framework/FileListClipBoardFormat.h"
#include "ui-framework/IDragDropDelegate.h"
#include "ui-framework/TextClipBoardFormat.h"
#include "ui-framework/WindowingDragDropDelegate.h"

#include "gp/Application.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Vel::UIA;
using Vel::UIA::Fake::DragPlatform;
using Vel::UIA::Test::RecordingWindow;
using Log = std::vector<std::string>;

namespace
{

/// Writes every event it gets into a shared log as "<name> <id>" ("<name> obs <id>" for
/// observer events) and answers a request the way it is told.
class LoggingTarget : public EventTarget
{
public:
    // Drives DragDropManager through its static handlers with fake dragged data and logging
    // targets, then checks who heard what and in which order. A target's answer to a request sets
    // the current target, the drop effect and the observers, and a later drop or leave is routed
    // by that stored state. In-process data must also belong to the running drag and to the window
    // that started it. In the log, 1300 is the request, 1301 the drop, 1303 the leave and 1304 the
    // finish.
    LoggingTarget(std::string strName, Log& log)
        : m_strName(std::move(strName))
        , m_log(log)
    {
    }

    // The id decides what pData points to, so each cast sits behind its own id check. The return
    // value is m_bAccept for each id, not just for requests.
    bool onEvent(std::uint32_t uId, EventData* pData) override
    {
        std::string strLine = m_strName + " " + std::to_string(uId);
        if (uId == eEventDragOver)
        {
            auto* pRequest = static_cast<DragDropRequestEventData*>(pData);
            // Looked up before the accept check, so a refusing target records what it saw as well.
            m_pSeenData = DNDDelegate::getInternalDragDropData(*pRequest);
            if (m_bAccept)
            {
                // The answer travels back inside the request: the manager reads target, effect and
                // further targets from it after this call returns.
                pRequest->pAcceptedTarget = m_pNameAsAccepted;
                pRequest->uDropEffect = m_uEffect;
                pRequest->collFurtherTargets = m_collFurther;
            }
        }
        if (uId == eEventDrop)
            strLine += " effect " +
                       std::to_string(static_cast<DragDropReceiveEventData*>(pData)->uDropEffect);
        if (uId == eEventDragFinished)
            strLine += " result " +
                       std::to_string(static_cast<DragDropFinishedEventData*>(pData)->uDropResult);
        m_log.push_back(strLine);
        return m_bAccept;
    }
    void onObserverEvent(std::uint32_t uId, EventData*) override
    {
        m_log.push_back(m_strName + " obs " + std::to_string(uId));
    }

    bool m_bAccept = true;
    // Null means accepting without naming a target, which the hand-over cases need.
    EventTarget* m_pNameAsAccepted = this;
    std::uint32_t m_uEffect = DragDropSupport::eDropEffectCopy;
    // The manager turns the targets listed here into observers once the request is accepted.
    std::vector<EventTarget*> m_collFurther;
    // Stays null when the dragged data is foreign or its drag is over.
    DragDropData* m_pSeenData = nullptr;

private:
    std::string m_strName;
    // Shared by the targets of a test, so the order of lines across targets can be compared; it
    // must outlive them.
    Log& m_log;
};

RecordingWindow::CreateData makeCreateData()
{
    RecordingWindow::CreateData createData;
    createData.setTitle("Drag");
    return createData;
}

/// Two created windows, the windowing delegate installed and no drag running; everything
/// the manager holds is reset afterwards.
class DragDropManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Payload questions go through the installed delegate; without one, in-process data would
        // not be found at all.
        setDragDropDelegate(std::make_unique<WindowingDragDropDelegate>());
        m_window.create(makeCreateData());
        m_other.create(makeCreateData());
    }
    void TearDown() override
    {
        // Makes the manager forget a current target that a test left behind, before the next test
        // starts.
        DragDropManager::handleDragLeavedEvent(nullptr);
        DragDropManager::s_pResultReceiver = nullptr;
        // Ending the drag also runs a callback that is still pending, so whatever a test's
        // callback captures must be alive here or the callback must have run already.
        DragDropManager::setDragInProgress(false);
        setDragDropDelegate(nullptr);
    }

    /// Starts an in-process drag from `source` as a window would; answers the platform's
    /// data of it.
    const ExchangeData& startInProcessDrag(WindowBase& source, EventTarget* pReceiver = nullptr)
    {
        // The fixture keeps a share of the data, so tests can compare the pointer the manager
        // hands out with this one. The 7 is the format id that the delegate test asks for.
        m_spData = std::make_shared<DragDropData>(7);
        DragDropManager::DoDragAsyncWithCallback(
            pReceiver, m_spData, DragDropSupport::eDropEffectCopy, &source, nullptr, nullptr);
        // The data belongs to the fake platform's record of this drag, so it stays readable after
        // the source window is gone.
        return *DragPlatform::latest().upData;
    }

    // Stores the address of the data, not a copy, so the data must outlive the request. A target
    // writes its answer into the request, which is why tests build a new one for each step of a
    // drag.
    DragDropRequestEventData request(const ExchangeData& data)
    {
        DragDropRequestEventData req;
        req.position = {5, 6};
        req.pDragData = &data;
        return req;
    }

    RecordingWindow m_window;
    RecordingWindow m_other;
    std::shared_ptr<DragDropData> m_spData;
    Log m_log;
};

} // namespace

TEST_F(DragDropManagerTest, InProcessDataDropsOnlyIntoTheWindowOfItsRunningDrag)
{
    struct tCase
    {
        const char* pszName;
        // False sends the request to m_other while the drag was started from m_window.
        bool bIntoSourceWindow;
        bool bDragEndedBefore;
        bool bExpectReached;
    };
    const tCase cases[] = {
        {"OwnWindow", true, false, true},
        {"AnotherWindow", false, false, false},
        {"OwnWindowAfterTheDragEnded", true, true, false},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        m_log.clear();
        // Built anew for each case, so what one case saw cannot pass for the result of the next.
        LoggingTarget target("T", m_log);
        LoggingTarget observer("O", m_log);
        const ExchangeData& data = startInProcessDrag(m_window);
        // The platform's copy of the bytes outlives the drag they came from.
        Fake::ExchangeData kept;
        // Takes the first offer of the running drag and offers the same bytes again under the
        // in-process name, so the three cases differ in window and drag state and not in content.
        kept.offer(InternalClipBoardFormat::FormatHandle().getName(),
                   static_cast<const Fake::ExchangeData&>(data).getOffers().begin()->second);
        // The kept bytes are unchanged by this, so a refusal shows that the manager checks them
        // against the running drag instead of trusting them.
        if (c.bDragEndedBefore)
            DragDropManager::setDragInProgress(false);
        // Registered by hand, because a refused request gets no answer that could name observers,
        // and the test must see that they are left out too.
        DragDropManager::s_observerReceivers.insert(&observer);

        auto req = request(kept);
        const bool bAccepted = DragDropManager::handleDragRequestEvent(
            c.bIntoSourceWindow ? &m_window : &m_other, &req, &target);
        EXPECT_EQ(bAccepted, c.bExpectReached);
        if (c.bExpectReached)
        {
            // The target is asked first and the observers hear of it afterwards.
            EXPECT_EQ(m_log, (Log{"T 1300", "O obs 1300"}));
            EXPECT_EQ(target.m_pSeenData, m_spData.get()) << "the running drag's own data";
            EXPECT_EQ(DragDropManager::s_pCurrentDragTarget, &target);
        }
        else
        {
            EXPECT_EQ(m_log, Log{}) << "nobody hears of it";
            EXPECT_EQ(DragDropManager::s_pCurrentDragTarget, nullptr);
        }
        // Target and observer end with this loop pass, so the manager must let go of them, and the
        // next case needs to start without a running drag.
        DragDropManager::handleDragLeavedEvent(nullptr);
        DragDropManager::s_observerReceivers.clear();
        DragDropManager::setDragInProgress(false);
    }
}

TEST_F(DragDropManagerTest, ForeignBytesUnderTheInProcessNameAreRefusedAndGiveNoPointer)
{
    Fake::ExchangeData foreign;
    // Another program offers our name with bytes that would be a pointer to this test.
    LoggingTarget target("T", m_log);
    // Two pointers fill the block with plausible addresses; reading them as in-process data would
    // yield an object of the wrong type.
    LoggingTarget* pointers[2] = {&target, &target};
    foreign.offer(InternalClipBoardFormat::FormatHandle().getName(),
                  {ClipBoardFormat::Block(reinterpret_cast<const std::uint8_t*>(pointers),
                                          reinterpret_cast<const std::uint8_t*>(pointers + 2))});
    // With a drag running from the very window that gets the request, the bytes are the one
    // remaining reason to refuse.
    startInProcessDrag(m_window);
    auto req = request(foreign);
    EXPECT_EQ(DNDDelegate::getInternalDragDropData(req), nullptr);
    EXPECT_FALSE(DragDropManager::handleDragRequestEvent(&m_window, &req, &target));
    // An empty log shows that the target was not even asked.
    EXPECT_EQ(m_log, Log{});
}

TEST_F(DragDropManagerTest, ASourceWindowDestroyedDuringTheDragTakesItsDataAway)
{
    LoggingTarget target("T", m_log);
    // Held by pointer so that the window can be destroyed in the middle of its drag.
    auto upSource = std::make_unique<RecordingWindow>();
    upSource->create(makeCreateData());
    const ExchangeData& data = startInProcessDrag(*upSource);
    auto req = request(data);
    // Proves that the data could be reached before, so the null below comes from destroying the
    // window.
    ASSERT_NE(DNDDelegate::getInternalDragDropData(req), nullptr);
    upSource.reset();
    EXPECT_EQ(DNDDelegate::getInternalDragDropData(req), nullptr);
    EXPECT_FALSE(DragDropManager::handleDragRequestEvent(&m_window, &req, &target));
    EXPECT_EQ(m_log, Log{});
}

TEST_F(DragDropManagerTest, ExternalDataReachesTheTargetInAnyWindow)
{
    LoggingTarget target("T", m_log);
    const Fake::ExchangeData data(TextClipBoardFormat(u"text"));
    auto req = request(data);
    // No drag runs here and the window is not the first one; the window rule applies to in-process
    // data, not to data from outside.
    EXPECT_TRUE(DragDropManager::handleDragRequestEvent(&m_other, &req, &target));
    EXPECT_EQ(target.m_pSeenData, nullptr);
    EXPECT_EQ(DragDropManager::s_eCurrentDropEffect, DragDropSupport::eDropEffectCopy);
}

TEST_F(DragDropManagerTest, HandOverGoesToTheFirstFurtherTargetWithEffectZero)
{
    LoggingTarget target("T", m_log);
    LoggingTarget further("F", m_log);
    LoggingTarget second("S", m_log);
    // Naming no target and setting the effect to exactly the hand-over value asks the manager to
    // choose from the further targets.
    target.m_pNameAsAccepted = nullptr;
    target.m_uEffect = DragDropRequestEventData::kHandToFurtherTarget;
    target.m_collFurther = {&further, &second};
    const Fake::ExchangeData data(TextClipBoardFormat(u"text"));
    auto req = request(data);
    EXPECT_TRUE(DragDropManager::handleDragRequestEvent(&m_window, &req, &target));
    EXPECT_EQ(DragDropManager::s_pCurrentDragTarget, &further);
    // The hand-over value is a signal and not an effect, so it is not stored as one.
    EXPECT_EQ(DragDropManager::s_eCurrentDropEffect, 0u);
    // The first further target is now both the current target and an observer.
    EXPECT_EQ(DragDropManager::s_observerReceivers.size(), 2u) << "further targets observe";

    // With effect 0 the drop is not delivered; the leave is, and observers hear it.
    m_log.clear();
    DragDropReceiveEventData drop;
    drop.pDragData = &data;
    EXPECT_FALSE(DragDropManager::handleDragReceiveEvent(&drop));
    // The leave goes to the current target first, then to both observers, which makes three lines:
    // one as target for F and one observer line each for F and S. The order of the two observer
    // lines is not checked.
    EXPECT_EQ(m_log.front(), "F 1303");
    EXPECT_EQ(m_log.size(), 3u);
    EXPECT_TRUE(DragDropManager::s_observerReceivers.empty());
}

TEST_F(DragDropManagerTest, AnEffectWithTheHandOverBitAndMoreIsTakenWithoutTheBit)
{
    LoggingTarget target("T", m_log);
    LoggingTarget further("F", m_log);
    target.m_pNameAsAccepted = nullptr;
    // The hand-over needs the bare value; with another bit added, the rest is taken as a real
    // effect.
    target.m_uEffect = DragDropRequestEventData::kHandToFurtherTarget | 2;
    target.m_collFurther = {&further};
    const Fake::ExchangeData data(TextClipBoardFormat(u"text"));
    auto req = request(data);
    // The request still counts as accepted because the target answered true, although no current
    // target results from it.
    EXPECT_TRUE(DragDropManager::handleDragRequestEvent(&m_window, &req, &target));
    EXPECT_EQ(DragDropManager::s_pCurrentDragTarget, nullptr) << "no hand-over, no target named";

    m_log.clear();
    target.m_pNameAsAccepted = &target;
    EXPECT_TRUE(DragDropManager::handleDragRequestEvent(&m_window, &req, &target));
    // The hand-over bit is stripped and the 2 remains.
    EXPECT_EQ(DragDropManager::s_eCurrentDropEffect, 2u);
}

TEST_F(DragDropManagerTest, MovingToAnotherTargetSendsTheLeaveToThePreviousOne)
{
    LoggingTarget first("A", m_log);
    LoggingTarget second("B", m_log);
    const Fake::ExchangeData data(TextClipBoardFormat(u"text"));
    auto req = request(data);
    ASSERT_TRUE(DragDropManager::handleDragRequestEvent(&m_window, &req, &first));
    auto again = request(data);
    // The same target answers a second time, as it does while the pointer moves within it.
    ASSERT_TRUE(DragDropManager::handleDragRequestEvent(&m_window, &again, &first));
    EXPECT_EQ(m_log, (Log{"A 1300", "A 1300"})) << "staying on a target is no leave";
    auto moved = request(data);
    ASSERT_TRUE(DragDropManager::handleDragRequestEvent(&m_window, &moved, &second));
    // The new target is asked before the old one is told to leave, so B's request comes ahead of
    // A's leave.
    EXPECT_EQ(m_log, (Log{"A 1300", "A 1300", "B 1300", "A 1303"}));

    // B is the current target at this point, so its refusal has to end its own stay.
    second.m_bAccept = false;
    auto refused = request(data);
    EXPECT_FALSE(DragDropManager::handleDragRequestEvent(&m_window, &refused, &second));
    EXPECT_EQ(m_log.back(), "B 1303") << "a refusing target is left too";
    EXPECT_EQ(DragDropManager::s_pCurrentDragTarget, nullptr);
}

TEST_F(DragDropManagerTest, TheDropGoesToTheAcceptingTargetWithItsEffectThenTheLeave)
{
    LoggingTarget target("T", m_log);
    LoggingTarget observer("O", m_log);
    target.m_uEffect = DragDropSupport::eDropEffectMove;
    // Naming the observer in the answer is enough to have it hear the drop and the leave.
    target.m_collFurther = {&observer};
    const Fake::ExchangeData data(TextClipBoardFormat(u"text"));
    auto req = request(data);
    ASSERT_TRUE(DragDropManager::handleDragRequestEvent(&m_window, &req, &target));
    // Drops the request lines, so the next comparison covers the drop alone.
    m_log.clear();
    DragDropReceiveEventData drop;
    drop.pDragData = &data;
    EXPECT_TRUE(DragDropManager::handleDragReceiveEvent(&drop));
    // Effect 2 is the move effect from the target's answer, filled in by the manager, since the
    // test does not set it on the drop. Each event reaches the target before the observer, and the
    // leave follows the drop.
    EXPECT_EQ(m_log, (Log{"T 1301 effect 2", "O obs 1301", "T 1303", "O obs 1303"}));
    EXPECT_EQ(DragDropManager::s_pCurrentDragTarget, nullptr);
    m_log.clear();
    // The drop has already cleared the current target, so the same data has nowhere to go.
    EXPECT_FALSE(DragDropManager::handleDragReceiveEvent(&drop)) << "no target any more";
    EXPECT_EQ(m_log, Log{});
}

TEST_F(DragDropManagerTest, TheEndOfADragStartedHereReachesItsReceiverOnce)
{
    LoggingTarget receiver("R", m_log);
    startInProcessDrag(m_window, &receiver);
    EXPECT_TRUE(DragDropManager::isDragInProgress());
    EXPECT_TRUE(DragDropManager::handleDragFinishedEvent(DragDropSupport::eDropResultNone));
    // The first finish makes the manager forget the receiver, so the second finds nobody and
    // answers false.
    EXPECT_FALSE(DragDropManager::handleDragFinishedEvent(DragDropSupport::eDropResultNone));
    // 64 is the value of eDropResultNone, passed on unchanged.
    EXPECT_EQ(m_log, (Log{"R 1304 result 64"}));
}

TEST_F(DragDropManagerTest, ATargetDestroyedDuringTheDragGetsNoMoreEvents)
{
    const Fake::ExchangeData data(TextClipBoardFormat(u"text"));
    {
        LoggingTarget target("T", m_log);
        LoggingTarget observer("O", m_log);
        // Puts the observer into the manager's set, so both roles are covered when the scope ends.
        target.m_collFurther = {&observer};
        auto req = request(data);
        ASSERT_TRUE(DragDropManager::handleDragRequestEvent(&m_window, &req, &target));
        // Set directly, because no drag with a receiver was started; the target is now current
        // target and result receiver at once.
        DragDropManager::s_pResultReceiver = &target;
    }
    // The log belongs to the fixture and outlives both targets, so a late event would still show
    // up in it.
    m_log.clear();
    EXPECT_FALSE(DragDropManager::handleDragLeavedEvent(nullptr));
    EXPECT_FALSE(DragDropManager::handleDragFinishedEvent(DragDropSupport::eDropResultCopy));
    EXPECT_EQ(m_log, Log{});
}

TEST_F(DragDropManagerTest, ANewDragRunsThePendingCallbackAndTheEndRunsTheNewOne)
{
    // The callbacks hold a reference to this list. Both have run by the end of the test, so the
    // fixture's own drag end finds none pending.
    Log calls;
    const TextClipBoardFormat text(u"a");
    DragDropManager::DoDragAsync(text, 1, nullptr, [&] { calls.push_back("first"); });
    // Starting a drag does not run its callback.
    EXPECT_EQ(calls, Log{});
    const int iStarted = DragPlatform::s_iStarted;
    DragDropManager::DoDragAsync(text, 3, nullptr, [&] { calls.push_back("second"); });
    // The second start ends the wait of the first callback before it stores its own, so no
    // callback is lost when drags overlap.
    EXPECT_EQ(calls, (Log{"first"}));
    // Counted as a difference because the platform's counter is static and may include drags of
    // earlier tests.
    EXPECT_EQ(DragPlatform::s_iStarted, iStarted + 1);
    EXPECT_EQ(DragPlatform::latest().effects, 3u);
    DragDropManager::setDragInProgress(false);
    EXPECT_EQ(calls, (Log{"first", "second"}));
    DragDropManager::setDragInProgress(false);
    EXPECT_EQ(calls, (Log{"first", "second"})) << "a callback runs once";
}

TEST_F(DragDropManagerTest, TheWindowingDelegateAnswersFromTheDraggedData)
{
    IDragDropDelegate& delegate = getDragDropDelegate();
    // The text is UTF-8 with a two-byte character, so a conversion that loses or splits bytes
    // would show when it is read back.
    delegate.DoAsyncDragText("h\xC3\xA9", 1, nullptr, nullptr);
    auto req = request(*DragPlatform::latest().upData);
    EXPECT_TRUE(delegate.isExternalText(req));
    EXPECT_FALSE(delegate.isExternalFileList(req));
    EXPECT_EQ(delegate.getExternalText(req), std::optional<std::string>("h\xC3\xA9"));
    EXPECT_EQ(delegate.getExternalFileList(req), std::nullopt);
    // The handle is the address of the platform's data object itself.
    EXPECT_EQ(delegate.getOSHandle(req), DragPlatform::latest().upData.get());

    // The path with a space shows that entries are not split at blanks.
    const Fake::ExchangeData files(FileListClipBoardFormat({"/a", "/b c"}));
    auto fileReq = request(files);
    const auto collFiles = delegate.getExternalFileList(fileReq);
    ASSERT_TRUE(collFiles.has_value());
    EXPECT_EQ(*collFiles, (std::vector<boost::filesystem::path>{"/a", "/b c"}));

    const ExchangeData& data = startInProcessDrag(m_window);
    auto inReq = request(data);
    // The in-process format matches by its number: the drag carries 7, so 7 gives the fixture's
    // own object and 8 gives null.
    EXPECT_EQ(delegate.getFormat(inReq, DragDropFormat(7)), m_spData.get());
    EXPECT_TRUE(delegate.containsFormat(inReq, DragDropFormat(7)));
    EXPECT_EQ(delegate.getFormat(inReq, DragDropFormat(8)), nullptr);
    // In-process data offers no text, so it is not mistaken for external text.
    EXPECT_FALSE(delegate.isExternalText(inReq));
}

TEST_F(DragDropManagerTest, WithoutADelegateThePayloadQuestionsAnswerNothing)
{
    setDragDropDelegate(nullptr);
    // A live in-process drag is needed here: with a delegate installed this request would yield
    // the data, so the null comes from the missing delegate.
    const ExchangeData& data = startInProcessDrag(m_window);
    auto req = request(data);
    EXPECT_EQ(DNDDelegate::getInternalDragDropData(req), nullptr);
    TextClipBoardFormat text;
    EXPECT_FALSE(req.getFormat(text));
    EXPECT_FALSE(req.containsFormat(InternalClipBoardFormat::FormatHandle()));
    // The accessor still returns a usable object after the delegate is removed, and that object
    // answers 0 for a registration.
    EXPECT_EQ(getDragDropDelegate().registerDNDFormat("x"), 0u);
}

TEST(DragDropManagerFormats, TheCounterStartsAtTheSignatureSetBeforeTheFirstRegistration)
{
    // This style starts the test binary again for the child instead of carrying on from a fork, so
    // the child's format counter has not been touched by the tests that ran here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a fresh process: the first registration of this one may have happened already.
    EXPECT_EXIT(
        {
            // As the library start-up does, after static initialisation.
            Vel::GP::Application::setSignature("Q7R3");
            const std::uint32_t uSignature = Vel::GP::Application::getSignature().value();
            const bool bOk = DragDropManager::registerFormat("first") == uSignature + 1 &&
                             DragDropManager::registerFormat("second") == uSignature + 2 &&
                             DragDropManager::registerFormat("first") == uSignature + 1;
            std::exit(bOk ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
