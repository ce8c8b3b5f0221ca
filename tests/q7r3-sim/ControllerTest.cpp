// The controller model on its own: DFU 1.1 states and transitions, the image check, mode
// switches and faults, driven request by request through a recording bus port.
#include "Controller.h"
#include "ControllerFixture.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace Vel::Q7R3Sim;

namespace
{

/// Records plugs and unplugs instead of touching umockdev.
class RecordingPort : public IBusPort
{
public:
    // One call to the port. For an unplug the descriptors stay empty.
    struct tEvent
    {
        bool bPlug = false;
        unsigned uSession = 0;
        std::vector<std::uint8_t> collDescriptors;
    };

    // The controller also calls the port from its own event thread while the test reads the
    // records, hence the lock here and in the getters.
    void plug(Controller&, unsigned uSession, const std::vector<std::uint8_t>& coll) override
    {
        std::lock_guard lock(m_mtx);
        m_collEvents.push_back({true, uSession, coll});
        m_uSession = uSession;
    }
    // Leaves m_uSession alone, so a request sent after an unplug still carries the old session.
    // The tests that expect eGone depend on this.
    void unplug(unsigned uSession) override
    {
        std::lock_guard lock(m_mtx);
        m_collEvents.push_back({false, uSession, {}});
    }
    unsigned session() const
    {
        std::lock_guard lock(m_mtx);
        return m_uSession;
    }
    std::vector<tEvent> events() const
    {
        std::lock_guard lock(m_mtx);
        return m_collEvents;
    }
    /// The descriptors of the latest plug.
    std::vector<std::uint8_t> lastDescriptors() const
    {
        // Looks at the last event of either sort. After an unplug the result is empty, so tests
        // wait for the plug before they read descriptors.
        std::lock_guard lock(m_mtx);
        return m_collEvents.empty() ? std::vector<std::uint8_t>{}
                                    : m_collEvents.back().collDescriptors;
    }

private:
    // Mutable because the const getters lock it too.
    mutable std::mutex m_mtx;
    std::vector<tEvent> m_collEvents;
    unsigned m_uSession = 0;
};

// A decoded GETSTATUS answer together with the result of the request that fetched it.
struct tStatus
{
    eRequestResult eResult = eRequestResult::eOK;
    eDFUStatus eStatus = eDFUStatus::eOK;
    std::uint32_t uPollTimeout = 0;
    eDFUState eState = eDFUState::eAppIdle;
};

// The limit for waits that are expected to succeed, not a pause that every test sits through.
constexpr std::chrono::seconds kWait(10);
/// More GETSTATUS answers of dfuDNBUSY than any test's controller gives for one block.
constexpr unsigned kMaxBusyPolls = 1000;

class SimulatedControllerTest : public ::testing::Test
{
public:
    // Starts in DFU mode, where the downloads begin. With no busy time and no manifest time,
    // GETSTATUS can be repeated at once without breaking the poll timeout.
    static ControllerConfig dfuConfig()
    {
        ControllerConfig config = ControllerFixture::testConfig();
        config.bStartInDFUMode = true;
        config.uBusyTime = 0;
        config.uManifestTime = 0;
        return config;
    }

    // make_unique builds the new controller before the assignment destroys the old one, and both
    // record into m_port. Tests that start several controllers therefore call
    // m_pController.reset() first, or the old one's events would mix with those of the new one.
    void start(const ControllerConfig& config)
    {
        m_pController = std::make_unique<Controller>(config, m_port);
    }
    Controller& controller() { return *m_pController; }

    // Sends one control request in the session of the latest plug. 0x21 is a class request to the
    // interface, 0xA1 is one that reads from it, and 0x80 is a standard read from the device.
    // wIndex comes last here because it is nearly always 0; tSetupPacket has it before wLength.
    tAnswer request(std::uint8_t bmRequestType, std::uint8_t bRequest, std::uint16_t wValue = 0,
                    std::uint16_t wLength = 0, std::uint8_t* pData = nullptr,
                    std::uint16_t wIndex = 0)
    {
        return m_pController->controlRequest(
            m_port.session(), tSetupPacket{bmRequestType, bRequest, wValue, wIndex, wLength},
            pData);
    }
    tStatus getStatus()
    {
        // The buffer starts zeroed, so if a refused request writes nothing, it decodes as status 0
        // and state 0. Where a refusal is possible, look at eResult.
        std::uint8_t au[6] = {};
        tStatus status;
        status.eResult = request(0xA1, eGetStatus, 0, 6, au).eResult;
        status.eStatus = static_cast<eDFUStatus>(au[0]);
        // bwPollTimeout is three bytes, lowest first: 1234 arrives as D2 04 00, which is 210 + 4 *
        // 256. Byte 5, the string index, is not read.
        status.uPollTimeout = au[1] | (au[2] << 8) | (au[3] << 16);
        status.eState = static_cast<eDFUState>(au[4]);
        return status;
    }
    /// GETSTATUS until the controller leaves dfuDNBUSY, kMaxBusyPolls times at most; the last
    /// status. A controller stuck in dfuDNBUSY fails the test rather than hanging it.
    tStatus statusAfterBusy()
    {
        tStatus status = getStatus();
        // Counts the requests already sent, starting with the one above the loop, so the failure
        // comes after exactly kMaxBusyPolls of them.
        for (unsigned uPolls = 1; status.eState == eDFUState::eDNBusy; ++uPolls)
        {
            if (uPolls == kMaxBusyPolls)
            {
                ADD_FAILURE() << "still dfuDNBUSY after " << kMaxBusyPolls << " GETSTATUS";
                break;
            }
            status = getStatus();
        }
        return status;
    }
    // Takes the block by value because the request needs a writable buffer. An empty vector gives
    // the zero-length DNLOAD that ends a download.
    tAnswer dnload(std::uint16_t uBlock, std::vector<std::uint8_t> coll)
    {
        return request(0x21, eDNLoad, uBlock, static_cast<std::uint16_t>(coll.size()), coll.data());
    }
    /// Sends `coll` as numbered blocks, polling each until dfuDNLOAD-IDLE; then the
    /// zero-length block. Answers false when a block does not reach dfuDNLOAD-IDLE.
    bool download(const std::vector<std::uint8_t>& coll, std::size_t uBlockSize)
    {
        // The image of 223476 bytes in blocks of 2048 takes 110 blocks: 0 to 108 are full, 109
        // holds the remaining 244 bytes, and the zero-length block then carries number 110. The
        // counter has 16 bits like wValue and wraps with it.
        std::uint16_t uBlock = 0;
        for (std::size_t uOffset = 0; uOffset < coll.size(); uOffset += uBlockSize, ++uBlock)
        {
            const std::size_t uLength = std::min(uBlockSize, coll.size() - uOffset);
            if (dnload(uBlock, {coll.begin() + uOffset, coll.begin() + uOffset + uLength})
                    .eResult != eRequestResult::eOK)
                return false;
            if (statusAfterBusy().eState != eDFUState::eDNLoadIdle)
                return false;
        }
        // True means only that the last block was taken. The image is checked at the next
        // GETSTATUS, which is left to the caller.
        return dnload(uBlock, {}).eResult == eRequestResult::eOK;
    }
    // Descriptor fields are little-endian. In the device descriptor, which comes first, offset 10
    // is the product id, 12 the release, and 16 the serial string index with bNumConfigurations
    // above it. at() throws when the last event was an unplug.
    std::uint16_t descriptorWord(std::size_t uOffset) const
    {
        const auto coll = m_port.lastDescriptors();
        return static_cast<std::uint16_t>(coll.at(uOffset) | (coll.at(uOffset + 1) << 8));
    }

    // Declared before the controller and so destroyed after it: the controller works on this port
    // until its destructor is done.
    RecordingPort m_port;
    std::unique_ptr<Controller> m_pController;
};

} // namespace

TEST_F(SimulatedControllerTest,
       TolerantControllerManifestsTheExpectedImageAndReturnsWithTheNewRelease)
{
    start(dfuConfig());
    const auto collImage = controller().config().collExpectedImage;
    // Asserts the size of the image before it is sent, so that a changed test image shows up here
    // and not as a failed download.
    ASSERT_EQ(collImage.size(), 223476u);
    ASSERT_TRUE(download(collImage, 2048));
    EXPECT_EQ(controller().state(), eDFUState::eManifestSync);

    // The first GETSTATUS moves dfuMANIFEST-SYNC to dfuMANIFEST. The manifest time is 0, so the
    // second one already finds the controller in dfuIDLE, which only a manifestation-tolerant
    // controller returns to.
    const tStatus manifest = getStatus();
    EXPECT_EQ(manifest.eState, eDFUState::eManifest);
    EXPECT_EQ(manifest.eStatus, eDFUStatus::eOK);
    const tStatus idle = getStatus();
    EXPECT_EQ(idle.eState, eDFUState::eDFUIdle);
    EXPECT_EQ(idle.eStatus, eDFUStatus::eOK);
    EXPECT_TRUE(controller().imageAccepted());
    EXPECT_EQ(controller().receivedImage(), collImage);

    EXPECT_EQ(request(0x21, eResetFromDFU).eResult, eRequestResult::eOK);
    ASSERT_TRUE(controller().waitUntilPlugged(false, kWait));
    // 0x4B60 is the product id in application mode, 0x4B62 the one in DFU mode. Release 0x0027
    // shows that the new firmware runs; before the update it is 0x0026.
    EXPECT_EQ(descriptorWord(10), 0x4B60);
    EXPECT_EQ(descriptorWord(12), 0x0027);
}

TEST_F(SimulatedControllerTest, NonTolerantControllerWaitsForResetAndReturnsByItself)
{
    ControllerConfig config = dfuConfig();
    // Without the manifestation-tolerant bit the controller does not go back to dfuIDLE. The
    // manifest time of 3 is what GETSTATUS must report as the poll timeout.
    config.uAttributes = eCanDnload;
    config.uManifestTime = 3;
    start(config);
    ASSERT_TRUE(download(config.collExpectedImage, 2048));
    const tStatus manifest = getStatus();
    EXPECT_EQ(manifest.eState, eDFUState::eManifest);
    EXPECT_EQ(manifest.uPollTimeout, 3u);

    // No request and no reset is sent here: the controller has to leave the bus and return on its
    // own.
    ASSERT_TRUE(controller().waitUntilPlugged(false, kWait));
    EXPECT_EQ(controller().release(), 0x0027);
    EXPECT_EQ(descriptorWord(10), 0x4B60);
    EXPECT_EQ(descriptorWord(12), 0x0027);
    const auto collEvents = m_port.events();
    ASSERT_EQ(collEvents.size(), 3u); // DFU mode, its removal, application mode
    EXPECT_FALSE(collEvents[1].bPlug);
}

TEST_F(SimulatedControllerTest, OtherImagesEndInErrorAndTheOldReleaseComesBack)
{
    struct tCase
    {
        const char* pszName;
        // Spoils a copy of the expected image; the controller's own copy stays as it was.
        std::function<void(std::vector<std::uint8_t>&)> change;
        eDFUStatus eExpected;
    };
    // The length is judged before the content. An image of any other size ends in errFILE, and
    // only one of the right size with a changed byte gets as far as errVERIFY.
    const tCase aCases[] = {
        {"one byte short", [](auto& coll) { coll.pop_back(); }, eDFUStatus::eErrFile},
        {"one byte more", [](auto& coll) { coll.push_back(0); }, eDFUStatus::eErrFile},
        {"one byte changed", [](auto& coll) { coll[100000] ^= 0x01; }, eDFUStatus::eErrVerify},
        {"tiny", [](auto& coll) { coll.resize(10); }, eDFUStatus::eErrFile},
    };
    for (const tCase& test : aCases)
    {
        SCOPED_TRACE(test.pszName);
        start(dfuConfig());
        auto collImage = controller().config().collExpectedImage;
        test.change(collImage);
        // Even a wrong image downloads without an error. The verdict comes with the GETSTATUS that
        // follows the zero-length block.
        ASSERT_TRUE(download(collImage, 2048));
        const tStatus status = getStatus();
        EXPECT_EQ(status.eState, eDFUState::eError);
        EXPECT_EQ(status.eStatus, test.eExpected);
        EXPECT_FALSE(controller().imageAccepted());

        // The vendor reset is taken in dfuERROR as well, with no CLRSTATUS before it. The old
        // application is still there and shows release 0x0026.
        EXPECT_EQ(request(0x21, eResetFromDFU).eResult, eRequestResult::eOK);
        ASSERT_TRUE(controller().waitUntilPlugged(false, kWait));
        EXPECT_EQ(descriptorWord(12), 0x0026);
        m_pController.reset();
    }
}

TEST_F(SimulatedControllerTest, ProtocolViolationsStallAndEnterDfuErrorUntilClrStatus)
{
    struct tCase
    {
        const char* pszName;
        // Brings a fresh controller from dfuIDLE to the state in which the bad request is sent.
        std::function<void(SimulatedControllerTest&)> reach;
        tSetupPacket bad;
    };
    const auto idle = [](SimulatedControllerTest&) {};
    // No GETSTATUS follows the block, which is what keeps the controller in dfuDNLOAD-SYNC.
    const auto dnloadSync = [](SimulatedControllerTest& t)
    { t.dnload(0, std::vector<std::uint8_t>(16, 1)); };
    const auto dnloadIdle = [](SimulatedControllerTest& t)
    {
        t.dnload(0, std::vector<std::uint8_t>(16, 1));
        EXPECT_EQ(t.statusAfterBusy().eState, eDFUState::eDNLoadIdle);
    };
    // Block 0 has been written, so the zero-length block carries the following number, 1. Leaving
    // out GETSTATUS keeps the controller in dfuMANIFEST-SYNC.
    const auto manifestSync = [=](SimulatedControllerTest& t)
    {
        dnloadIdle(t);
        t.dnload(1, {});
    };
    // The packet fields are request type, request, wValue, wIndex and wLength. The GETSTATUS
    // answer has six bytes, so a length of 5 is refused. Blocks of 2048 bytes pass in the other
    // tests, so 2049 is the first length above the limit.
    const tCase aCases[] = {
        {"zero-length DNLOAD in dfuIDLE", idle, {0x21, eDNLoad, 0, 0, 0}},
        {"UPLOAD in dfuIDLE", idle, {0xA1, eUpload, 0, 0, 64}},
        {"DETACH in dfuIDLE", idle, {0x21, eDetach, 1000, 0, 0}},
        {"CLRSTATUS in dfuIDLE", idle, {0x21, eClrStatus, 0, 0, 0}},
        {"reset into DFU in dfuIDLE", idle, {0x21, eResetIntoDFU, 0, 0, 0}},
        {"unknown class request", idle, {0x21, 0x42, 0, 0, 0}},
        {"GETSTATUS with wLength 5", idle, {0xA1, eGetStatus, 0, 0, 5}},
        {"block above wTransferSize", idle, {0x21, eDNLoad, 0, 0, 2049}},
        {"DNLOAD in dfuDNLOAD-SYNC", dnloadSync, {0x21, eDNLoad, 1, 0, 16}},
        {"ABORT in dfuDNLOAD-SYNC", dnloadSync, {0x21, eAbort, 0, 0, 0}},
        {"CLRSTATUS in dfuDNLOAD-IDLE", dnloadIdle, {0x21, eClrStatus, 0, 0, 0}},
        {"DNLOAD in dfuMANIFEST-SYNC", manifestSync, {0x21, eDNLoad, 2, 0, 16}},
        {"ABORT in dfuMANIFEST-SYNC", manifestSync, {0x21, eAbort, 0, 0, 0}},
    };
    for (const tCase& test : aCases)
    {
        SCOPED_TRACE(test.pszName);
        start(dfuConfig());
        test.reach(*this);
        // The buffer is as long as wLength says, so a request with a data stage has real memory
        // behind it.
        std::vector<std::uint8_t> coll(test.bad.wLength);
        EXPECT_EQ(controller().controlRequest(m_port.session(), test.bad, coll.data()).eResult,
                  eRequestResult::eStall);
        // Reading the status does not clear the error. The controller stays in dfuERROR until
        // CLRSTATUS takes it back to dfuIDLE.
        const tStatus status = getStatus();
        EXPECT_EQ(status.eState, eDFUState::eError);
        EXPECT_EQ(status.eStatus, eDFUStatus::eErrStalledPkt);
        // dfuERROR takes only GETSTATUS, GETSTATE and CLRSTATUS.
        EXPECT_EQ(request(0x21, eAbort).eResult, eRequestResult::eStall);
        EXPECT_EQ(request(0x21, eClrStatus).eResult, eRequestResult::eOK);
        EXPECT_EQ(getStatus().eState, eDFUState::eDFUIdle);
        m_pController.reset();
    }
}

TEST_F(SimulatedControllerTest, PollingBeforeBwPollTimeoutRunsOutIsAProtocolError)
{
    ControllerConfig config = dfuConfig();
    // The reported poll timeout and the real busy time are separate settings. With 60000 for the
    // busy time, the GETSTATE below falls inside it on a slow machine too.
    config.uPollTimeout = 7;
    config.uBusyTime = 60000;
    start(config);
    dnload(0, std::vector<std::uint8_t>(64, 0xAA));
    const tStatus busy = getStatus();
    EXPECT_EQ(busy.eState, eDFUState::eDNBusy);
    EXPECT_EQ(busy.uPollTimeout, 7u);
    std::uint8_t uState = 0;
    EXPECT_EQ(request(0xA1, eGetState, 0, 1, &uState).eResult, eRequestResult::eStall);
    // state() and status() ask the model directly. They are not bus requests, so they can neither
    // stall nor change the state.
    EXPECT_EQ(controller().state(), eDFUState::eError);
    EXPECT_EQ(controller().status(), eDFUStatus::eErrStalledPkt);
}

TEST_F(SimulatedControllerTest, BusyCountAndPollTimeoutShapeEveryBlock)
{
    ControllerConfig config = dfuConfig();
    // One block answers dfuDNBUSY three times with the configured timeout, and the fourth
    // GETSTATUS gives dfuDNLOAD-IDLE with timeout 0. The loop can poll without sleeping because
    // the busy time is 0, whatever timeout is reported.
    config.uBusyCount = 3;
    config.uPollTimeout = 1234;
    start(config);
    ASSERT_EQ(dnload(0, std::vector<std::uint8_t>(32, 1)).eResult, eRequestResult::eOK);
    for (int i = 0; i < 3; ++i)
    {
        const tStatus status = getStatus();
        EXPECT_EQ(status.eState, eDFUState::eDNBusy);
        EXPECT_EQ(status.uPollTimeout, 1234u);
    }
    const tStatus status = getStatus();
    EXPECT_EQ(status.eState, eDFUState::eDNLoadIdle);
    EXPECT_EQ(status.uPollTimeout, 0u);
}

TEST_F(SimulatedControllerTest, BlocksMustArriveInSequence)
{
    start(dfuConfig());
    dnload(0, std::vector<std::uint8_t>(16, 1));
    // The test configuration has a busy count of one: the first GETSTATUS finds the block being
    // written, the second finds it done.
    ASSERT_EQ(getStatus().eState, eDFUState::eDNBusy);
    ASSERT_EQ(getStatus().eState, eDFUState::eDNLoadIdle);
    dnload(2, std::vector<std::uint8_t>(16, 1)); // block 1 skipped
    // The wrong number is reported by the GETSTATUS after the block, as errADDRESS.
    const tStatus status = getStatus();
    EXPECT_EQ(status.eState, eDFUState::eError);
    EXPECT_EQ(status.eStatus, eDFUStatus::eErrAddress);
}

TEST_F(SimulatedControllerTest, AbortDiscardsThePartialDownload)
{
    start(dfuConfig());
    dnload(0, std::vector<std::uint8_t>(16, 1));
    ASSERT_EQ(statusAfterBusy().eState, eDFUState::eDNLoadIdle);
    EXPECT_EQ(request(0x21, eAbort).eResult, eRequestResult::eOK);
    EXPECT_EQ(controller().state(), eDFUState::eDFUIdle);
    // A new download starts again at block 0 and replaces what was received.
    const auto collImage = controller().config().collExpectedImage;
    // Had the abort kept the 16 bytes or the block count, this block 0 would be out of sequence or
    // the image would begin with stale data.
    ASSERT_TRUE(download(collImage, 2048));
    // The first GETSTATUS enters dfuMANIFEST and the one below reaches dfuIDLE.
    getStatus();
    EXPECT_EQ(getStatus().eState, eDFUState::eDFUIdle);
    EXPECT_EQ(controller().receivedImage(), collImage);
}

TEST_F(SimulatedControllerTest, MemoryOverflowFailsWithErrAddress)
{
    ControllerConfig config = dfuConfig();
    // Two blocks of 2048 bytes fill this memory exactly and are accepted. With 4097 bytes the
    // third block holds a single byte that no longer fits, so download() gives up there.
    config.uMemorySize = 4096;
    start(config);
    ASSERT_TRUE(download(std::vector<std::uint8_t>(4096, 1), 2048));
    m_pController.reset();
    start(config);
    EXPECT_FALSE(download(std::vector<std::uint8_t>(4097, 1), 2048));
    EXPECT_EQ(controller().state(), eDFUState::eError);
    EXPECT_EQ(controller().status(), eDFUStatus::eErrAddress);
}

TEST_F(SimulatedControllerTest, ApplicationModeLeavesForDfuModeOnTheRightRequests)
{
    struct tCase
    {
        const char* pszName;
        std::uint8_t uAttributes;
        std::function<void(SimulatedControllerTest&)> leave;
    };
    // With the will-detach bit the controller leaves by itself after DFU_DETACH. Without it
    // DFU_DETACH only leads to appDETACH, and a USB reset has to follow within the time given in
    // wValue. The vendor request needs neither the bit nor a reset.
    const tCase aCases[] = {
        {"DFU_DETACH with will-detach", eCanDnload | eWillDetach,
         [](SimulatedControllerTest& t)
         { EXPECT_EQ(t.request(0x21, eDetach, 1000).eResult, eRequestResult::eOK); }},
        {"vendor request 0xF2", eCanDnload,
         [](SimulatedControllerTest& t)
         { EXPECT_EQ(t.request(0x21, eResetIntoDFU).eResult, eRequestResult::eOK); }},
        {"DFU_DETACH, then a USB reset", eCanDnload,
         [](SimulatedControllerTest& t)
         {
             EXPECT_EQ(t.request(0x21, eDetach, 1000).eResult, eRequestResult::eOK);
             std::uint8_t uState = 0;
             t.request(0xA1, eGetState, 0, 1, &uState);
             EXPECT_EQ(uState, static_cast<std::uint8_t>(eDFUState::eAppDetach));
             t.controller().usbReset(t.m_port.session());
         }},
    };
    for (const tCase& test : aCases)
    {
        SCOPED_TRACE(test.pszName);
        ControllerConfig config = ControllerFixture::testConfig();
        config.uAttributes = test.uAttributes;
        start(config);
        test.leave(*this);
        ASSERT_TRUE(controller().waitUntilPlugged(true, kWait));
        EXPECT_EQ(descriptorWord(10), 0x4B62);
        // The serial number stays the same across the mode switch, so a host can tell that it is
        // the same device.
        EXPECT_EQ(controller().serialNumber(), "Q7R3-000123");
        EXPECT_EQ(controller().state(), eDFUState::eDFUIdle);
        m_pController.reset();
    }
}

TEST_F(SimulatedControllerTest, RunTimeInterfaceStallsWhatItDoesNotTakeWithoutAnErrorState)
{
    start(ControllerFixture::testConfig());
    std::vector<std::uint8_t> coll(16, 1);
    // A refused request in application mode is stalled and nothing more: the state remains appIDLE
    // with status OK, where DFU mode would go to dfuERROR.
    EXPECT_EQ(dnload(0, coll).eResult, eRequestResult::eStall);
    EXPECT_EQ(request(0x21, eResetFromDFU).eResult, eRequestResult::eStall);
    const tStatus status = getStatus();
    EXPECT_EQ(status.eState, eDFUState::eAppIdle);
    EXPECT_EQ(status.eStatus, eDFUStatus::eOK);

    // A detach whose time-out has run out is forgotten; a reset then changes nothing.
    EXPECT_EQ(request(0x21, eDetach, 0).eResult, eRequestResult::eOK);
    controller().usbReset(m_port.session());
    EXPECT_FALSE(controller().isDFUMode());
    // The single event is the first plug, so the late reset caused no re-enumeration.
    EXPECT_EQ(m_port.events().size(), 1u);
}

TEST_F(SimulatedControllerTest, ReturnFaults)
{
    ControllerConfig config = ControllerFixture::testConfig();
    // With this set, the controller leaves application mode under one serial number and shows up
    // in DFU mode under another.
    config.strReturnSerialNumber = "OTHER-1";
    start(config);
    request(0x21, eResetIntoDFU);
    ASSERT_TRUE(controller().waitUntilPlugged(true, kWait));
    EXPECT_EQ(controller().serialNumber(), "OTHER-1");
    m_pController.reset();

    config = ControllerFixture::testConfig();
    config.bNoReturnAfterDetach = true;
    start(config);
    request(0x21, eResetIntoDFU);
    // Waits for the unplug first. Otherwise the check below could pass simply because the
    // controller had not left application mode yet.
    ASSERT_TRUE(controller().waitUntilUnplugged(kWait));
    EXPECT_FALSE(controller().waitUntilPlugged(true, std::chrono::milliseconds(100)));
    // The request carries the session that ended with the unplug, so the answer is eGone and not a
    // stall.
    EXPECT_EQ(request(0xA1, eGetStatus, 0, 6).eResult, eRequestResult::eGone);
}

TEST_F(SimulatedControllerTest, RequestFaultsHitTheNthRequestOfTheirKind)
{
    ControllerConfig config = dfuConfig();
    // Ordinals count from 1 and separately for each kind. The second GETSTATUS stalls and the
    // first GETSTATE gets no answer, although other requests lie between them.
    config.collRequestFaults = {{eRequestKind::eGetStatus, 2, eRequestFaultAction::eStall},
                                {eRequestKind::eGetState, 1, eRequestFaultAction::eNoAnswer}};
    start(config);
    EXPECT_EQ(getStatus().eResult, eRequestResult::eOK);
    EXPECT_EQ(getStatus().eResult, eRequestResult::eStall);
    // An injected stall puts the controller in dfuERROR, just as a real protocol error does.
    EXPECT_EQ(controller().state(), eDFUState::eError);
    std::uint8_t uState = 0;
    EXPECT_EQ(request(0xA1, eGetState, 0, 1, &uState).eResult, eRequestResult::eNoAnswer);
    // A fault strikes once. The repeated GETSTATE is answered, and the state it reports is still
    // dfuERROR.
    EXPECT_EQ(request(0xA1, eGetState, 0, 1, &uState).eResult, eRequestResult::eOK);
    EXPECT_EQ(uState, static_cast<std::uint8_t>(eDFUState::eError));

    // The log keeps faulted requests too, with the result the host saw.
    const auto collRecords = controller().requestLog().records(eRequestKind::eGetStatus);
    ASSERT_EQ(collRecords.size(), 2u);
    EXPECT_EQ(collRecords[1].eResult, eRequestResult::eStall);
}

TEST_F(SimulatedControllerTest, BlockFaults)
{
    ControllerConfig config = dfuConfig();
    config.uErrorAtBlock = 2;
    config.eBlockErrorStatus = eDFUStatus::eErrProg;
    start(config);
    EXPECT_FALSE(download(config.collExpectedImage, 2048));
    EXPECT_EQ(controller().status(), eDFUStatus::eErrProg);
    // Blocks 0, 1 and 2 were sent. download() sees the error when it polls after block 2 and sends
    // no more.
    EXPECT_EQ(controller().requestLog().records(eRequestKind::eDNLoad).size(), 3u);
    m_pController.reset();

    config = dfuConfig();
    config.uUnplugAtBlock = 1;
    start(config);
    EXPECT_FALSE(download(config.collExpectedImage, 2048));
    // Here the DNLOAD itself finds the device gone, so download() stops before any GETSTATUS. The
    // request is logged all the same.
    EXPECT_EQ(controller().requestLog().records(eRequestKind::eDNLoad).back().eResult,
              eRequestResult::eGone);
    ASSERT_TRUE(controller().waitUntilUnplugged(kWait));
    EXPECT_FALSE(controller().waitUntilPlugged(false, std::chrono::milliseconds(100)));
}

TEST_F(SimulatedControllerTest, DestroyingWithAPendingReenumerationIsClean)
{
    ControllerConfig config = ControllerFixture::testConfig();
    // Long enough that the return to the bus is still pending when the controller is destroyed.
    config.uReenumerationDelay = 60000;
    start(config);
    ASSERT_EQ(request(0x21, eResetIntoDFU).eResult, eRequestResult::eOK);
    ASSERT_TRUE(controller().waitUntilUnplugged(kWait));
    // Let the event thread go back to sleeping until the re-enumeration is due; destruction
    // must wake it without leaving it to read the discarded event.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    m_pController.reset();
    // Only the first plug and its removal: the discarded re-enumeration plugged nothing.
    const auto collEvents = m_port.events();
    ASSERT_EQ(collEvents.size(), 2u);
    EXPECT_TRUE(collEvents[0].bPlug);
    EXPECT_FALSE(collEvents[1].bPlug);
}

TEST_F(SimulatedControllerTest, ZeroLengthBlockRepeatsOrFollowsTheLastBlockNumber)
{
    struct tCase
    {
        const char* pszName;
        unsigned uBlocks;
        std::uint16_t uZeroLengthNumber;
        eDFUState eExpectedState;
        eDFUStatus eExpectedStatus;
    };
    // Three blocks have the numbers 0, 1 and 2, so the zero-length block may repeat 2 or follow
    // with 3; 1, 4 and 0 are refused. With 65536 blocks the last number is 65535 and the next one
    // wraps to 0, which is then right although it is wrong after three blocks.
    const tCase aCases[] = {
        {"repeats", 3, 2, eDFUState::eManifest, eDFUStatus::eOK},
        {"follows", 3, 3, eDFUState::eManifest, eDFUStatus::eOK},
        {"one before", 3, 1, eDFUState::eError, eDFUStatus::eErrAddress},
        {"one beyond", 3, 4, eDFUState::eError, eDFUStatus::eErrAddress},
        {"from zero", 3, 0, eDFUState::eError, eDFUStatus::eErrAddress},
        // Block numbers are 16 bits: after block 65535 comes 0.
        {"follows across the wrap", 65536, 0, eDFUState::eManifest, eDFUStatus::eOK},
        {"repeats across the wrap", 65536, 65535, eDFUState::eManifest, eDFUStatus::eOK},
    };
    for (const tCase& test : aCases)
    {
        SCOPED_TRACE(test.pszName);
        ControllerConfig config = dfuConfig();
        // With a busy count of 0 a single GETSTATUS per block leads straight to dfuDNLOAD-IDLE.
        config.uBusyCount = 0;
        // The blocks hold one byte each, so the expected image has one byte per block. Without
        // this the accepted cases would end in errFILE instead of reaching dfuMANIFEST.
        config.collExpectedImage.assign(test.uBlocks, 0x3C);
        start(config);
        // The counter is wider than 16 bits on purpose: a 16-bit one would wrap before it reached
        // 65536 and the loop would not end.
        for (unsigned uBlock = 0; uBlock < test.uBlocks; ++uBlock)
        {
            ASSERT_EQ(dnload(static_cast<std::uint16_t>(uBlock), {0x3C}).eResult,
                      eRequestResult::eOK);
            ASSERT_EQ(getStatus().eState, eDFUState::eDNLoadIdle);
        }
        // The request itself succeeds with a wrong number too. The error appears only in the
        // GETSTATUS after it.
        ASSERT_EQ(dnload(test.uZeroLengthNumber, {}).eResult, eRequestResult::eOK);
        const tStatus status = getStatus();
        EXPECT_EQ(status.eState, test.eExpectedState);
        EXPECT_EQ(status.eStatus, test.eExpectedStatus);
        m_pController.reset();
    }
}

TEST_F(SimulatedControllerTest, SilentManifestationAnswersNothingUntilItsPollTimeout)
{
    // Both kinds of controller are silent while they manifest. They differ in what comes
    // afterwards: dfuIDLE for the tolerant one, a return to the bus for the other.
    for (const std::uint8_t uAttributes :
         {std::uint8_t(eCanDnload | eManifestationTolerant), std::uint8_t(eCanDnload)})
    {
        SCOPED_TRACE(int(uAttributes));
        ControllerConfig config = dfuConfig();
        config.uAttributes = uAttributes;
        // Long enough for the deaf requests below to land inside it on a loaded machine.
        config.uManifestTime = 1000;
        config.bSilentManifestation = true;
        start(config);
        ASSERT_TRUE(download(config.collExpectedImage, 2048));
        const tStatus manifest = getStatus();
        // The controller starts its poll timeout while it answers: taken after the answer, the
        // start is no earlier than the controller's, so the sleep below outlasts it.
        const auto tpManifest = std::chrono::steady_clock::now();
        ASSERT_EQ(manifest.eState, eDFUState::eManifest);
        EXPECT_EQ(manifest.uPollTimeout, 1000u);

        // Deaf to every request, a stall being an answer too.
        std::uint8_t uState = 0;
        EXPECT_EQ(request(0xA1, eGetState, 0, 1, &uState).eResult, eRequestResult::eNoAnswer);
        EXPECT_EQ(getStatus().eResult, eRequestResult::eNoAnswer);
        EXPECT_EQ(request(0x21, eAbort).eResult, eRequestResult::eNoAnswer);
        // A standard request for the 18 bytes of the device descriptor: the silence covers more
        // than the DFU class requests.
        std::vector<std::uint8_t> collDevice(18);
        EXPECT_EQ(request(0x80, 0x06, 0x0100, 18, collDevice.data()).eResult,
                  eRequestResult::eNoAnswer);
        EXPECT_EQ(controller().state(), eDFUState::eManifest) << "nothing changed meanwhile";

        std::this_thread::sleep_until(tpManifest + std::chrono::milliseconds(1000));
        if (uAttributes & eManifestationTolerant)
        {
            // This GETSTATUS is the first request after the silence. It must be answered and must
            // find the manifestation finished.
            const tStatus idle = getStatus();
            EXPECT_EQ(idle.eResult, eRequestResult::eOK);
            EXPECT_EQ(idle.eState, eDFUState::eDFUIdle);
        }
        else
            ASSERT_TRUE(controller().waitUntilPlugged(false, kWait));
        EXPECT_TRUE(controller().imageAccepted());
        m_pController.reset();
    }
}

TEST_F(SimulatedControllerTest, WithoutItsApplicationTheControllerComesBackInDFUMode)
{
    struct tCase
    {
        const char* pszName;
        // Turns on the fault under test, in which a failed download leaves the controller without
        // an application to boot.
        bool bFault;
        /// Drives the controller from dfuIDLE to the point where it leaves DFU mode.
        std::function<void(SimulatedControllerTest&)> fail;
        // Leaves DFU mode by a USB reset when true, by the vendor request when false.
        bool bUSBReset;
        bool bExpectedDFUMode;
    };
    // The block is sent without a GETSTATUS, so the controller leaves DFU mode in the middle of a
    // download.
    const auto interrupted = [](SimulatedControllerTest& t)
    { t.dnload(0, std::vector<std::uint8_t>(2048, 1)); };
    // Ends in dfuIDLE, the same state as before the download, yet part of the old application is
    // already lost. The state alone does not tell whether the controller can boot.
    const auto aborted = [](SimulatedControllerTest& t)
    {
        t.dnload(0, std::vector<std::uint8_t>(2048, 1));
        EXPECT_EQ(t.statusAfterBusy().eState, eDFUState::eDNLoadIdle);
        EXPECT_EQ(t.request(0x21, eAbort).eResult, eRequestResult::eOK);
    };
    // The whole image arrives but one byte is wrong, so the download is complete and still counts
    // as failed.
    const auto refused = [](SimulatedControllerTest& t)
    {
        auto coll = t.controller().config().collExpectedImage;
        coll[100] ^= 0xFF;
        EXPECT_TRUE(t.download(coll, 2048));
        EXPECT_EQ(t.getStatus().eStatus, eDFUStatus::eErrVerify);
    };
    const auto untouched = [](SimulatedControllerTest&) {};
    // Two cases do return to the application: no download was begun, or the fault is off. In the
    // others the controller must come back in DFU mode, whichever way it left.
    const tCase aCases[] = {
        {"interrupted, reset", true, interrupted, true, true},
        {"interrupted, 0xF3", true, interrupted, false, true},
        {"aborted, 0xF3", true, aborted, false, true},
        {"refused, reset", true, refused, true, true},
        {"no download, 0xF3", true, untouched, false, false},
        {"interrupted without the fault", false, interrupted, true, false},
    };
    for (const tCase& test : aCases)
    {
        SCOPED_TRACE(test.pszName);
        ControllerConfig config = dfuConfig();
        config.bNoBootAfterFailedDownload = test.bFault;
        // Differs from the releases 0x0026 and 0x0027 of the application, so the release alone
        // shows what is running.
        config.uBootLoaderRelease = 0x0100;
        // The port keeps its records through all the cases, so each case counts from here. It
        // should add three events: the plug, the unplug and the second plug.
        const std::size_t uEventsBefore = m_port.events().size();
        start(config);
        EXPECT_EQ(descriptorWord(12), 0x0100) << "DFU mode shows the boot loader's release";
        test.fail(*this);
        if (test.bUSBReset)
            controller().usbReset(m_port.session());
        else
            EXPECT_EQ(request(0x21, eResetFromDFU).eResult, eRequestResult::eOK);
        ASSERT_TRUE(controller().waitUntilPlugged(test.bExpectedDFUMode, kWait));
        EXPECT_EQ(m_port.events().size() - uEventsBefore, 3u) << "plug, unplug, plug";
        EXPECT_EQ(descriptorWord(10), test.bExpectedDFUMode ? 0x4B62 : 0x4B60);
        EXPECT_EQ(descriptorWord(12), test.bExpectedDFUMode ? 0x0100 : 0x0026);
        if (!test.bExpectedDFUMode)
        {
            // The reset at the end of the loop is skipped by continue, so it is needed here too.
            m_pController.reset();
            continue;
        }

        // The recovery: the whole image brings the application back, with the new release.
        EXPECT_EQ(controller().state(), eDFUState::eDFUIdle);
        ASSERT_TRUE(download(controller().config().collExpectedImage, 2048));
        // Enters dfuMANIFEST; the next GETSTATUS reaches dfuIDLE.
        getStatus();
        EXPECT_EQ(getStatus().eState, eDFUState::eDFUIdle);
        EXPECT_EQ(request(0x21, eResetFromDFU).eResult, eRequestResult::eOK);
        ASSERT_TRUE(controller().waitUntilPlugged(false, kWait));
        EXPECT_EQ(descriptorWord(10), 0x4B60);
        EXPECT_EQ(descriptorWord(12), 0x0027);
        m_pController.reset();
    }
}

TEST_F(SimulatedControllerTest, UpdatedConfigurationFaultShowsOnlyInTheNewApplication)
{
    ControllerConfig config = dfuConfig();
    config.eUpdatedConfigurationFault = eConfigFault::eNoConfiguration;
    start(config);
    // The 18 bytes are the device descriptor. The 27 are the configuration, interface and DFU
    // functional descriptors of 9 bytes each.
    ASSERT_EQ(m_port.lastDescriptors().size(), 18u + 27u) << "DFU mode is unchanged";
    ASSERT_TRUE(download(config.collExpectedImage, 2048));
    getStatus();
    EXPECT_EQ(getStatus().eState, eDFUState::eDFUIdle);
    EXPECT_EQ(request(0x21, eResetFromDFU).eResult, eRequestResult::eOK);
    ASSERT_TRUE(controller().waitUntilPlugged(false, kWait));
    // The new application shows its device descriptor and nothing behind it.
    EXPECT_EQ(m_port.lastDescriptors().size(), 18u);
    // The word at offset 16 has the serial string index in its low byte and bNumConfigurations in
    // its high byte, which the shift picks out.
    EXPECT_EQ(descriptorWord(16) >> 8, 0) << "bNumConfigurations";
    std::vector<std::uint8_t> coll(255);
    // wValue 0x0200 asks for configuration descriptor 0. There is none, so the request stalls.
    EXPECT_EQ(request(0x80, 0x06, 0x0200, 255, coll.data()).eResult, eRequestResult::eStall);
}

TEST_F(SimulatedControllerTest, PlugDelayKeepsTheControllerAwayUntilItRunsOut)
{
    ControllerConfig config = ControllerFixture::testConfig();
    // Far longer than the test runs, so the controller is destroyed before its first plug is due.
    config.uPlugDelay = 600000;
    start(config);
    EXPECT_FALSE(controller().isPlugged());
    EXPECT_TRUE(m_port.events().empty());
    m_pController.reset();
    EXPECT_TRUE(m_port.events().empty()) << "a controller never plugged in is never removed";

    config.uPlugDelay = 5;
    config.bStartInDFUMode = true;
    start(config);
    ASSERT_TRUE(controller().waitUntilPlugged(true, kWait));
    // The delayed plug is the only event: the controller appears directly in DFU mode, without
    // showing its application first.
    ASSERT_EQ(m_port.events().size(), 1u);
    EXPECT_EQ(descriptorWord(10), 0x4B62);
}

// The return to application mode after an update is the new firmware's boot: the return
// delay applies to it alone, and "never" leaves the controller off the bus for good. Any
// other way out of DFU mode keeps the re-enumeration delay.
TEST_F(SimulatedControllerTest, ReturnDelayTimesOnlyTheBootIntoTheNewFirmware)
{
    struct tCase
    {
        const char* pszName;
        bool bAcceptImage;
        // Has no value in the rows that use bNever, where the controller stays away after an
        // accepted update.
        std::optional<std::uint32_t> uReturnDelay;
        bool bNever;
        bool bComesBackSoon;
    };
    // The refused rows carry the same long delay and the same "never", yet must return soon, since
    // the old firmware boots there.
    const tCase aCases[] = {
        {"accepted, short return delay", true, 5, false, true},
        {"accepted, long return delay", true, 600000, false, false},
        {"accepted, never", true, std::nullopt, true, false},
        {"refused, long return delay", false, 600000, false, true},
        {"refused, never", false, std::nullopt, true, true},
    };
    for (const tCase& test : aCases)
    {
        SCOPED_TRACE(test.pszName);
        ControllerConfig config = dfuConfig();
        config.uReturnDelay = test.uReturnDelay;
        config.bNoReturnAfterUpdate = test.bNever;
        start(config);
        auto collImage = config.collExpectedImage;
        // Changes one byte and keeps the length, so the image is refused for its content.
        if (!test.bAcceptImage)
            collImage[7] ^= 0xFF;
        ASSERT_TRUE(download(collImage, 2048));
        // Two requests suit both outcomes: an accepted image goes through dfuMANIFEST to dfuIDLE,
        // a refused one enters dfuERROR with the first and stays there.
        getStatus();
        getStatus();
        ASSERT_EQ(controller().imageAccepted(), test.bAcceptImage);
        EXPECT_EQ(request(0x21, eResetFromDFU).eResult, eRequestResult::eOK);
        if (test.bComesBackSoon)
        {
            // Off the bus only for the re-enumeration delay: too short to be caught between
            // unplug and plug, so the return to application mode is what shows it.
            ASSERT_TRUE(controller().waitUntilPlugged(false, kWait));
            // The release tells which firmware booted: 0x0027 after an accepted image, 0x0026
            // after a refused one.
            EXPECT_EQ(controller().release(), test.bAcceptImage ? 0x0027 : 0x0026);
        }
        else
        {
            ASSERT_TRUE(controller().waitUntilUnplugged(kWait));
            // Twenty times the re-enumeration delay: long enough to catch a delay ignored.
            EXPECT_FALSE(controller().waitUntilPlugged(false, std::chrono::milliseconds(100)));
            EXPECT_EQ(request(0xA1, eGetStatus, 0, 6).eResult, eRequestResult::eGone);
        }
        if (test.bNever)
        {
            // Holds for both "never" rows: the refused image has already brought the controller
            // back, and after the accepted one no return is scheduled.
            EXPECT_TRUE(controller().waitUntilSettled(kWait)) << "no plug left to come";
        }
        // In the row with the long delay the return is still pending here and is discarded with
        // the controller.
        m_pController.reset();
    }
}
