// The simulated controller's request handling: standard requests, the run-time DFU interface
// and the DFU 1.1 state machine of DFU mode, with faults injected on demand.
#include "Controller.h"

#include <algorithm>
#include <cstring>

namespace Vel::Q7R3Sim
{

namespace
{
// In bmRequestType the top bit is the direction, bits 5 and 6 the type and the low five bits the
// recipient. 0x80 is device to host, standard, device; 0x21 is host to device, class, interface;
// 0xA1 is the same with the direction reversed.
constexpr std::uint8_t kTypeStandardIn = 0x80;
constexpr std::uint8_t kTypeClassOut = 0x21;
constexpr std::uint8_t kTypeClassIn = 0xA1;

// Decides how an injected stall behaves in DFU mode: for these kinds it also puts the controller
// into dfuERROR, for any other kind it is a bare stall.
bool isDFUClassKind(eRequestKind eKind)
{
    switch (eKind)
    {
    case eRequestKind::eDetach:
    case eRequestKind::eDNLoad:
    case eRequestKind::eUpload:
    case eRequestKind::eGetStatus:
    case eRequestKind::eClrStatus:
    case eRequestKind::eGetState:
    case eRequestKind::eAbort:
    case eRequestKind::eResetIntoDFU:
    case eRequestKind::eResetFromDFU:
        return true;
    default:
        return false;
    }
}

/// The fixed shape of each DFU request: direction, wValue and wLength. DNLOAD and DETACH
/// carry a variable wValue, DNLOAD a variable wLength.
bool hasValidShape(const tSetupPacket& setup, eRequestKind eKind)
{
    // wIndex is not looked at here; dfuRequest() compares the interface number itself. A kind
    // without a case is refused, so an unknown class request is turned away before the callers
    // reach their own switch.
    switch (eKind)
    {
    case eRequestKind::eDetach:
        return setup.bmRequestType == kTypeClassOut && setup.wLength == 0;
    case eRequestKind::eDNLoad:
        return setup.bmRequestType == kTypeClassOut;
    case eRequestKind::eUpload:
        return setup.bmRequestType == kTypeClassIn;
    case eRequestKind::eGetStatus:
        return setup.bmRequestType == kTypeClassIn && setup.wValue == 0 && setup.wLength == 6;
    case eRequestKind::eGetState:
        return setup.bmRequestType == kTypeClassIn && setup.wValue == 0 && setup.wLength == 1;
    case eRequestKind::eClrStatus:
    case eRequestKind::eAbort:
    case eRequestKind::eResetIntoDFU:
    case eRequestKind::eResetFromDFU:
        return setup.bmRequestType == kTypeClassOut && setup.wValue == 0 && setup.wLength == 0;
    default:
        return false;
    }
}

constexpr tAnswer kStall{eRequestResult::eStall, 0};
constexpr tAnswer kDone{eRequestResult::eOK, 0};
constexpr tAnswer kGone{eRequestResult::eGone, 0};
} // namespace

// With no plug delay the first plugNow() runs on the constructing thread, so the controller is on
// the bus when the constructor returns; otherwise the event thread does it later. The port is kept
// by reference and is still called in the destructor, so it must outlive the controller.
Controller::Controller(ControllerConfig config, IBusPort& port)
    : m_config(std::move(config))
    , m_port(port)
{
    // Set before the first plugNow(), which builds the device descriptor from it. Plugging in
    // again does not reset it: finishManifestation() moves it to the updated release, and it stays
    // there.
    m_uRelease = m_config.uRelease;
    m_strSerialNumber = m_config.strSerialNumber.value_or(std::string());
    if (m_config.uPlugDelay == 0)
        plugNow(m_config.bStartInDFUMode);
    m_eventThread = std::thread([this] { eventLoop(); });
    if (m_config.uPlugDelay != 0)
        schedule(std::chrono::milliseconds(m_config.uPlugDelay),
                 [this] { plugNow(m_config.bStartInDFUMode); });
}

// Stops the event thread first, so that no queued plug-in or unplug can run beside or after the
// final unplug. An event already running is allowed to finish; whatever it tries to schedule is
// dropped because m_bStopping is set.
Controller::~Controller()
{
    {
        std::lock_guard lock(m_mtxEvents);
        m_bStopping = true;
        m_mapEvents.clear();
    }
    m_cvEvents.notify_all();
    m_eventThread.join();

    unsigned uSession = 0;
    bool bPlugged = false;
    {
        // m_bVisible is asked and not m_bOnBus: leaveBus() clears m_bOnBus at once but leaves the
        // port's unplug to an event, and that event may just have been discarded. The port would
        // then still show the device.
        std::lock_guard lock(m_mtx);
        bPlugged = m_bVisible;
        m_bOnBus = false;
        m_bVisible = false;
        uSession = m_uSession;
    }
    if (bPlugged)
        m_port.unplug(uSession);
}

// ---- bus presence ------------------------------------------------------------------------

tIdentity Controller::identity() const
{
    // Takes no lock and reads state that requests change, so the caller must hold m_mtx. In DFU
    // mode a configured boot-loader release hides m_uRelease without changing it.
    tIdentity identity{m_bDFUMode, m_uRelease, m_strSerialNumber, std::nullopt};
    if (m_bDFUMode && m_config.uBootLoaderRelease)
        identity.uRelease = *m_config.uBootLoaderRelease;
    if (!m_bDFUMode && m_bImageAccepted &&
        m_config.eUpdatedConfigurationFault != eConfigFault::eNone)
        identity.eConfigurationFault = m_config.eUpdatedConfigurationFault;
    return identity;
}

// True from the first data block of a download until finishManifestation() clears
// m_bApplicationBroken, provided the option is on. An abort or a cleared error does not repair the
// application.
bool Controller::bootsIntoDFUMode() const
{
    return m_config.bNoBootAfterFailedDownload && m_bApplicationBroken;
}

// Prepares the state under m_mtx, calls the port without it and then locks again to declare the
// device present. Requests that arrive during the port call are answered with kGone, because
// m_bOnBus is still false.
void Controller::plugNow(bool bDFUMode)
{
    std::vector<std::uint8_t> collDescriptors;
    unsigned uSession = 0;
    {
        std::lock_guard lock(m_mtx);
        // unplug() may come while a return to the bus is already queued; this is where that queued
        // return is abandoned.
        if (m_bGoneForever)
            return;
        m_bDFUMode = bDFUMode;
        // Worked out afresh at each plug-in, so a serial number used for DFU mode does not stick
        // when the application comes back.
        m_strSerialNumber = m_config.strSerialNumber.value_or(std::string());
        if (bDFUMode && m_config.strReturnSerialNumber)
            m_strSerialNumber = *m_config.strReturnSerialNumber;
        // The protocol state starts anew, but the received image, m_bImageAccepted, m_uRelease and
        // m_bApplicationBroken are left alone, since they have to outlast a change of mode.
        m_uBlocksReceived = 0;
        m_eState = bDFUMode ? eDFUState::eDFUIdle : eDFUState::eAppIdle;
        m_eStatus = eDFUStatus::eOK;
        m_bManifestDone = false;
        // A new number for each stay on the bus. Requests and delayed events carrying the old
        // number no longer match and are ignored. The descriptors follow below because identity()
        // reads the mode and serial number set above.
        uSession = ++m_uSession;
        collDescriptors = deviceDescriptor(m_config, identity());
        const auto collConfig = configurationDescriptor(m_config, identity());
        collDescriptors.insert(collDescriptors.end(), collConfig.begin(), collConfig.end());
    }
    m_port.plug(*this, uSession, collDescriptors);
    {
        std::lock_guard lock(m_mtx);
        m_bOnBus = true;
        m_bVisible = true;
    }
    m_cvBus.notify_all();
}

// The caller must hold m_mtx. The controller counts as gone at once, but the port's unplug and the
// return are events for the other thread, so the request that caused this can still be answered. A
// second call before the return does nothing.
void Controller::leaveBus(bool bBackInDFUMode, bool bForever)
{
    if (!m_bOnBus)
        return;
    // Leaving DFU mode with an accepted image is the reboot into the new firmware.
    std::uint32_t uDelay = m_config.uReenumerationDelay;
    if (m_bDFUMode && !bBackInDFUMode && m_bImageAccepted)
    {
        uDelay = m_config.uReturnDelay.value_or(uDelay);
        bForever = bForever || m_config.bNoReturnAfterUpdate;
    }
    m_bOnBus = false;
    if (bForever)
        m_bGoneForever = true;
    // Copied because the lambda runs later, without m_mtx, and must name the stay that is ending.
    const unsigned uSession = m_uSession;
    schedule(std::chrono::milliseconds(0),
             [this, uSession]
             {
                 m_port.unplug(uSession);
                 {
                     std::lock_guard lock(m_mtx);
                     m_bVisible = false;
                 }
                 m_cvBus.notify_all();
             });
    if (!bForever)
        schedule(std::chrono::milliseconds(uDelay),
                 [this, bBackInDFUMode] { plugNow(bBackInDFUMode); });
}

// The flag is set here as well as in leaveBus(), which returns early when the controller is
// already off the bus between two modes. Without it the pending plugNow() would bring the device
// back.
void Controller::unplug()
{
    std::lock_guard lock(m_mtx);
    m_bGoneForever = true;
    leaveBus(false, true);
}

bool Controller::waitUntilPlugged(bool bDFUMode, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mtx);
    return m_cvBus.wait_for(lock, timeout, [&] { return m_bOnBus && m_bDFUMode == bDFUMode; });
}

// Both flags are needed: m_bOnBus drops when the controller decides to leave, m_bVisible after the
// port has really removed the device.
bool Controller::waitUntilUnplugged(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mtx);
    return m_cvBus.wait_for(lock, timeout, [&] { return !m_bOnBus && !m_bVisible; });
}

// ---- the event thread --------------------------------------------------------------------

void Controller::schedule(std::chrono::milliseconds delay, std::function<void()> fn)
{
    {
        // May be called with m_mtx held, which fixes the lock order: m_mtx first, then
        // m_mtxEvents. Code that holds m_mtxEvents must not take m_mtx.
        std::lock_guard lock(m_mtxEvents);
        if (m_bStopping)
            return;
        m_mapEvents.emplace(Clock::now() + delay, std::move(fn));
    }
    m_cvEvents.notify_all();
}

// Runs the events one at a time in order of their due time. After any wait it starts over from the
// map, since an earlier event may have been added or the destructor may have emptied it.
void Controller::eventLoop()
{
    std::unique_lock lock(m_mtxEvents);
    while (!m_bStopping)
    {
        if (m_mapEvents.empty())
        {
            m_cvEvents.wait(lock);
            continue;
        }
        const auto it = m_mapEvents.begin();
        // The wait reads its deadline again on waking, when the entry may be gone: copy it.
        const Clock::time_point due = it->first;
        if (Clock::now() < due)
        {
            m_cvEvents.wait_until(lock, due);
            continue;
        }
        // The function is moved out before the erase destroys its entry, and it runs unlocked so
        // that it can take m_mtx or schedule further events.
        auto fn = std::move(it->second);
        m_mapEvents.erase(it);
        // While an event runs the map can be empty although that event is about to add another.
        // This flag keeps waitUntilSettled() from returning in that gap.
        m_bRunningEvent = true;
        lock.unlock();
        fn();
        lock.lock();
        m_bRunningEvent = false;
        m_cvEvents.notify_all();
    }
}

bool Controller::waitUntilSettled(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mtxEvents);
    return m_cvEvents.wait_for(lock, timeout,
                               [&] { return m_mapEvents.empty() && !m_bRunningEvent; });
}

// ---- requests ----------------------------------------------------------------------------

bool Controller::faultFor(eRequestKind eKind, eRequestFaultAction& eAction)
{
    // Counts as well as looks up, so it must be called once per request. The counts run on across
    // plug-ins. With "--stall DNLOAD:2" the first DNLOAD raises the count to 1 and passes, the
    // second reaches 2 and is stalled.
    const unsigned uOrdinal = ++m_collKindCounts[static_cast<std::size_t>(eKind)];
    for (const tRequestFault& fault : m_config.collRequestFaults)
    {
        if (fault.eKind == eKind && fault.uOrdinal == uOrdinal)
        {
            eAction = fault.eAction;
            return true;
        }
    }
    return false;
}

// Must run after the request was handled, with m_mtx still held, because it stores the state the
// request led to. The length counts for an OK answer alone and is 0 for a stall or a missing
// answer.
void Controller::record(const tSetupPacket& setup, eRequestKind eKind, const tAnswer& answer)
{
    tRequestRecord record;
    record.bmRequestType = setup.bmRequestType;
    record.bRequest = setup.bRequest;
    record.wValue = setup.wValue;
    record.wIndex = setup.wIndex;
    record.wLength = setup.wLength;
    record.eKind = eKind;
    record.bDFUMode = m_bDFUMode;
    record.eResult = answer.eResult;
    record.uActual = answer.eResult == eRequestResult::eOK ? answer.uLength : 0;
    record.eStateAfter = m_eState;
    m_log.append(record);
}

tAnswer Controller::controlRequest(unsigned uSession, const tSetupPacket& setup,
                                   std::uint8_t* pData)
{
    std::lock_guard lock(m_mtx);
    const eRequestKind eKind = classifyRequest(setup.bmRequestType, setup.bRequest, setup.wIndex,
                                               dfuInterfaceNumber(m_config));
    // A request from an earlier stay on the bus or during a change of mode gets no further: it is
    // neither counted for the faults nor logged.
    if (!m_bOnBus || uSession != m_uSession)
        return kGone;

    // Elapsed time has to be applied before the state is looked at. With a busy time of 5 ms a
    // request after 6 ms finds dfuDNLOAD-SYNC, one after 3 ms still finds dfuDNBUSY and fails.
    advanceTimers();
    tAnswer answer;
    eRequestFaultAction eAction = eRequestFaultAction::eStall;
    if (m_config.bSilentManifestation && m_eState == eDFUState::eManifest)
        answer = {eRequestResult::eNoAnswer, 0}; // writing its flash: deaf until it is done
    else if (faultFor(eKind, eAction))
    {
        if (eAction == eRequestFaultAction::eNoAnswer)
            answer = {eRequestResult::eNoAnswer, 0};
        else if (m_bDFUMode && isDFUClassKind(eKind))
            answer = protocolError();
        else
            answer = kStall;
    }
    else if (eKind == eRequestKind::eGetDescriptor || eKind == eRequestKind::eSetInterface ||
             eKind == eRequestKind::eOtherStandard)
        answer = standardRequest(setup, eKind, pData);
    else if (m_bDFUMode)
        answer = dfuRequest(setup, eKind, pData);
    else
        answer = applicationRequest(setup, eKind, pData);
    record(setup, eKind, answer);
    return answer;
}

tAnswer Controller::setInterface(unsigned uSession, std::uint16_t uInterface,
                                 std::uint16_t uAlternate)
{
    // 0x01 addresses an interface with a standard request and 0x0B is SET_INTERFACE, with the
    // alternate setting in wValue and the interface in wIndex. Going through controlRequest()
    // makes faults, counting and the log apply here too.
    const tSetupPacket setup{0x01, 0x0B, uAlternate, uInterface, 0};
    return controlRequest(uSession, setup, nullptr);
}

void Controller::usbReset(unsigned uSession)
{
    std::lock_guard lock(m_mtx);
    if (!m_bOnBus || uSession != m_uSession)
        return;
    // Lets an expired detach period fall back to appIDLE first, so that a late reset is recorded
    // but does not switch to DFU mode.
    advanceTimers();
    const tSetupPacket setup{};
    if (m_bDFUMode)
    {
        // Every DFU-mode state goes back to the application firmware on a reset; a
        // manifested image is running from now on.
        record(setup, eRequestKind::eUSBReset, kDone);
        leaveBus(bootsIntoDFUMode(), false);
    }
    else if (m_eState == eDFUState::eAppDetach)
    {
        record(setup, eRequestKind::eUSBReset, kDone);
        leaveBus(true, m_config.bNoReturnAfterDetach);
    }
    else
        record(setup, eRequestKind::eUSBReset, kDone);
}

// Sends the shorter of the two lengths: an 18-byte descriptor asked for with wLength 64 gives 18
// bytes, with wLength 8 the first 8. pData needs room for that many bytes and is not touched when
// the result is empty.
tAnswer Controller::reply(std::uint8_t* pData, std::uint16_t wLength,
                          const std::vector<std::uint8_t>& coll)
{
    const std::size_t uLength = std::min<std::size_t>(wLength, coll.size());
    if (uLength > 0)
        std::memcpy(pData, coll.data(), uLength);
    return {eRequestResult::eOK, static_cast<std::uint32_t>(uLength)};
}

tAnswer Controller::standardRequest(const tSetupPacket& setup, eRequestKind eKind,
                                    std::uint8_t* pData)
{
    // The high byte of wValue is the descriptor type and the low byte its index: 0x0302 asks for
    // string 2.
    const std::uint8_t uType = setup.wValue >> 8;
    const std::uint8_t uIndex = setup.wValue & 0xFF;
    switch (eKind)
    {
    case eRequestKind::eGetDescriptor:
        if (setup.bmRequestType != kTypeStandardIn)
            return kStall;
        if (uType == 0x01 && uIndex == 0 && setup.wIndex == 0)
            return reply(pData, setup.wLength, deviceDescriptor(m_config, identity()));
        if (uType == 0x02 && uIndex == 0 && setup.wIndex == 0)
        {
            const auto coll = configurationDescriptor(m_config, identity());
            if (coll.empty())
                return kStall;
            return reply(pData, setup.wLength, coll);
        }
        // String 0 is the list of languages, which a host reads before it knows one, so its wIndex
        // is not checked. Other strings are given in US English, 0x0409, alone; a string that is
        // left out ends in the stall below.
        if (uType == 0x03 && (uIndex == 0 || setup.wIndex == 0x0409))
        {
            const auto coll = stringDescriptor(m_config, identity(), uIndex);
            if (coll)
                return reply(pData, setup.wLength, *coll);
        }
        return kStall;
    case eRequestKind::eSetInterface:
    {
        const std::uint16_t uInterfaces =
            m_config.eConfigurationFault == eConfigFault::eProtocol0Intf1 ? 2 : 1;
        const bool bHasAlternate1 = m_config.eConfigurationFault == eConfigFault::eAltBetween;
        if (setup.wLength != 0 || setup.wIndex >= uInterfaces ||
            (setup.wValue != 0 && !(bHasAlternate1 && setup.wValue == 1)))
            return kStall;
        return kDone;
    }
    default:
        break;
    }
    switch (setup.bRequest)
    {
    case 0x00: // GET_STATUS of the device
        if (setup.bmRequestType == kTypeStandardIn && setup.wLength == 2)
            return reply(pData, setup.wLength, {0, 0});
        return kStall;
    case 0x08: // GET_CONFIGURATION
        if (setup.bmRequestType == kTypeStandardIn && setup.wLength == 1)
            return reply(pData, setup.wLength, {1});
        return kStall;
    case 0x09: // SET_CONFIGURATION
        if (setup.bmRequestType == 0x00 && setup.wValue <= 1 && setup.wLength == 0)
            return kDone;
        return kStall;
    case 0x0A: // GET_INTERFACE
        if (setup.bmRequestType == 0x81 && setup.wLength == 1)
            return reply(pData, setup.wLength, {0});
        return kStall;
    default:
        return kStall;
    }
}

tAnswer Controller::applicationRequest(const tSetupPacket& setup, eRequestKind eKind,
                                       std::uint8_t* pData)
{
    // The run-time interface knows no dfuERROR: a request it does not take is only stalled.
    if (!hasValidShape(setup, eKind))
        return kStall;
    switch (eKind)
    {
    case eRequestKind::eDetach:
        // A will-detach device leaves the bus by itself. Otherwise it waits in appDETACH for a USB
        // reset, for the shorter of the host's and its own time: wValue 500 against 1000 gives 500
        // ms.
        if (m_config.uAttributes & eWillDetach)
        {
            leaveBus(true, m_config.bNoReturnAfterDetach);
            return kDone;
        }
        m_eState = eDFUState::eAppDetach;
        m_tpDetachUntil = Clock::now() + std::chrono::milliseconds(
                                             std::min(setup.wValue, m_config.uDetachTimeOut));
        return kDone;
    case eRequestKind::eResetIntoDFU:
        leaveBus(true, m_config.bNoReturnAfterDetach);
        return kDone;
    case eRequestKind::eGetStatus:
        return reply(pData, setup.wLength, {0, 0, 0, 0, static_cast<std::uint8_t>(m_eState), 0});
    case eRequestKind::eGetState:
        return reply(pData, setup.wLength, {static_cast<std::uint8_t>(m_eState)});
    default:
        return kStall;
    }
}

// The controller then stays in dfuERROR until CLRSTATUS, a USB reset or RESETFROMDFU. The image
// received so far is kept; the first block of the next download clears it.
tAnswer Controller::protocolError()
{
    m_eState = eDFUState::eError;
    m_eStatus = eDFUStatus::eErrStalledPkt;
    return kStall;
}

// Nothing ticks in the background for these states: a deadline that has passed takes effect when
// the next request or reset arrives. The caller must hold m_mtx.
void Controller::advanceTimers()
{
    const auto now = Clock::now();
    if (m_eState == eDFUState::eAppDetach && now >= m_tpDetachUntil)
        m_eState = eDFUState::eAppIdle;
    if (m_eState == eDFUState::eDNBusy && now >= m_tpBusyUntil)
        m_eState = eDFUState::eDNLoadSync;
    if (m_eState == eDFUState::eManifest && now >= m_tpManifestUntil)
        finishManifestation();
}

// Reached from advanceTimers() or from the event set in getStatus(), whichever comes first; both
// check for dfuMANIFEST, so the other one finds a different state and does nothing.
void Controller::finishManifestation()
{
    m_bImageAccepted = true;
    m_bApplicationBroken = false;
    m_uRelease = m_config.uUpdatedRelease;
    if (m_config.uAttributes & eManifestationTolerant)
    {
        // Going back to dfuMANIFEST-SYNC with m_bManifestDone set makes the next GETSTATUS end in
        // dfuIDLE instead of comparing the image again.
        m_eState = eDFUState::eManifestSync;
        m_bManifestDone = true;
        return;
    }
    m_eState = eDFUState::eManifestWaitReset;
    const unsigned uSession = m_uSession;
    schedule(std::chrono::milliseconds(m_config.uSelfResetDelay),
             [this, uSession]
             {
                 // The host may have reset the controller during the delay. The session and state
                 // checks keep this event from throwing a later stay off the bus.
                 std::lock_guard lock(m_mtx);
                 if (m_bOnBus && m_uSession == uSession &&
                     m_eState == eDFUState::eManifestWaitReset)
                     leaveBus(false, false);
             });
}

tAnswer Controller::dfuRequest(const tSetupPacket& setup, eRequestKind eKind, std::uint8_t* pData)
{
    const bool bToDFUInterface = ((setup.bmRequestType >> 5) & 0x03) == 1 &&
                                 (setup.bmRequestType & 0x1F) == 1 &&
                                 setup.wIndex == dfuInterfaceNumber(m_config);
    if (!bToDFUInterface)
        return kStall; // not a DFU request at all
    // The order of these checks matters: while waiting for the reset even a malformed request must
    // leave the state alone, whereas further down it would lead to dfuERROR.
    if (m_eState == eDFUState::eManifestWaitReset)
        return kStall; // waits for a reset and takes no request
    if (!hasValidShape(setup, eKind))
        return protocolError();
    if (m_eState == eDFUState::eDNBusy)
        return protocolError(); // polled before bwPollTimeout ran out

    switch (eKind)
    {
    case eRequestKind::eGetStatus:
        return getStatus(pData);
    case eRequestKind::eGetState:
        return reply(pData, setup.wLength, {static_cast<std::uint8_t>(m_eState)});
    case eRequestKind::eResetFromDFU:
        leaveBus(bootsIntoDFUMode(), false);
        return kDone;
    case eRequestKind::eDNLoad:
        // After a block the state is dfuDNLOAD-SYNC, so the host has to poll GETSTATUS until
        // dfuDNLOAD-IDLE before it sends the next one.
        if (m_eState == eDFUState::eDFUIdle || m_eState == eDFUState::eDNLoadIdle)
            return dnload(setup, pData);
        return protocolError();
    case eRequestKind::eAbort:
        if (m_eState == eDFUState::eDFUIdle || m_eState == eDFUState::eDNLoadIdle ||
            m_eState == eDFUState::eUploadIdle)
        {
            m_eState = eDFUState::eDFUIdle;
            // The block counter restarts, so the next download has to begin with block number 0
            // again.
            m_uBlocksReceived = 0;
            return kDone;
        }
        return protocolError();
    case eRequestKind::eClrStatus:
        if (m_eState == eDFUState::eError)
        {
            m_eState = eDFUState::eDFUIdle;
            m_eStatus = eDFUStatus::eOK;
            m_uBlocksReceived = 0;
            return kDone;
        }
        return protocolError();
    default:
        // DFU_DETACH, DFU_UPLOAD (this controller cannot upload), the reset into DFU mode
        // and unknown class requests are not valid in DFU mode.
        return protocolError();
    }
}

tAnswer Controller::dnload(const tSetupPacket& setup, const std::uint8_t* pData)
{
    if (setup.wLength == 0)
    {
        // The end of the download; only valid after at least one block. Its number repeats
        // the last block's or follows it.
        if (m_eState != eDFUState::eDNLoadIdle)
            return protocolError();
        // After last block 7 the closing request may carry 7 or 8; the cast lets 65535 be followed
        // by 0. A wrong number is still answered with OK here and shows up as an error at the next
        // GETSTATUS.
        m_ePendingBlockStatus = eDFUStatus::eOK;
        if (setup.wValue != m_uLastBlockNumber &&
            setup.wValue != static_cast<std::uint16_t>(m_uLastBlockNumber + 1))
            m_ePendingBlockStatus = eDFUStatus::eErrAddress;
        m_eState = eDFUState::eManifestSync;
        m_bManifestDone = false;
        return kDone;
    }
    if (setup.wLength > m_config.uTransferSize || !(m_config.uAttributes & eCanDnload))
        return protocolError();

    const unsigned uBlockIndex = m_uBlocksReceived;
    // Comes before any change to the image or the flags, so the block on which the controller
    // vanishes leaves no trace in them.
    if (m_config.uUnplugAtBlock && *m_config.uUnplugAtBlock == uBlockIndex)
    {
        leaveBus(false, true);
        return kGone;
    }
    if (m_eState == eDFUState::eDFUIdle)
    {
        m_collImage.clear();
        m_bImageAccepted = false;
        // The old application is being overwritten from here on.
        m_bApplicationBroken = true;
    }
    m_uLastBlockNumber = setup.wValue;

    m_ePendingBlockStatus = eDFUStatus::eOK;
    // The counter is wider than the 16-bit block number, so block 65536 is expected with number 0.
    // The data is appended when none of the checks objects; an error is kept for the next
    // GETSTATUS, and the request itself succeeds.
    if (setup.wValue != (uBlockIndex & 0xFFFF))
        m_ePendingBlockStatus = eDFUStatus::eErrAddress;
    else if (m_collImage.size() + setup.wLength > m_config.uMemorySize)
        m_ePendingBlockStatus = eDFUStatus::eErrAddress;
    else if (m_config.uErrorAtBlock && *m_config.uErrorAtBlock == uBlockIndex)
        m_ePendingBlockStatus = m_config.eBlockErrorStatus;
    else
        m_collImage.insert(m_collImage.end(), pData, pData + setup.wLength);

    m_bForgetBlock = m_config.uIdleAtBlock && *m_config.uIdleAtBlock == uBlockIndex;
    ++m_uBlocksReceived;
    m_uBusyLeft = m_config.uBusyCount;
    m_eState = eDFUState::eDNLoadSync;
    return {eRequestResult::eOK, setup.wLength};
}

// This request drives the download: it moves the state on and then reports the new state. With a
// busy count of 1 and a poll time-out of 5, the first poll after a block answers dfuDNBUSY with 5
// ms, and the second, sent after that time, answers dfuDNLOAD-IDLE. A status error takes
// precedence over the other outcomes.
tAnswer Controller::getStatus(std::uint8_t* pData)
{
    std::uint32_t uPollTimeout = 0;
    switch (m_eState)
    {
    case eDFUState::eDNLoadSync:
        if (m_ePendingBlockStatus != eDFUStatus::eOK)
        {
            m_eState = eDFUState::eError;
            m_eStatus = m_ePendingBlockStatus;
        }
        else if (m_bForgetBlock)
        {
            m_bForgetBlock = false;
            m_eState = eDFUState::eDFUIdle;
            m_collImage.clear();
            m_uBlocksReceived = 0;
        }
        else if (m_uBusyLeft > 0)
        {
            --m_uBusyLeft;
            m_eState = eDFUState::eDNBusy;
            uPollTimeout = m_config.uPollTimeout;
            // The announced time and the real one can differ: with a busy time of 20 and a poll
            // time-out of 5, a host that returns after 5 ms is too early and lands in dfuERROR.
            m_tpBusyUntil =
                Clock::now() + std::chrono::milliseconds(m_config.uBusyTime.value_or(uPollTimeout));
        }
        else
            m_eState = eDFUState::eDNLoadIdle;
        break;
    case eDFUState::eManifestSync:
        if (m_ePendingBlockStatus != eDFUStatus::eOK)
        {
            m_eState = eDFUState::eError;
            m_eStatus = m_ePendingBlockStatus;
        }
        else if (m_bManifestDone)
        {
            m_eState = eDFUState::eDFUIdle;
            m_uBlocksReceived = 0;
        }
        else if (m_collImage.size() != m_config.collExpectedImage.size())
        {
            // A wrong size gives errFILE, the right size with other content errVERIFY, so the two
            // failures can be told apart.
            m_eState = eDFUState::eError;
            m_eStatus = eDFUStatus::eErrFile;
        }
        else if (m_collImage != m_config.collExpectedImage)
        {
            m_eState = eDFUState::eError;
            m_eStatus = eDFUStatus::eErrVerify;
        }
        else
        {
            m_eState = eDFUState::eManifest;
            uPollTimeout = m_config.uManifestTime;
            m_tpManifestUntil = Clock::now() + std::chrono::milliseconds(uPollTimeout);
            // A device that is not manifestation tolerant may not be polled again, and then no
            // request would run advanceTimers(). The event finishes the manifestation without the
            // host.
            if (!(m_config.uAttributes & eManifestationTolerant))
            {
                const unsigned uSession = m_uSession;
                schedule(std::chrono::milliseconds(uPollTimeout),
                         [this, uSession]
                         {
                             std::lock_guard lock(m_mtx);
                             if (m_bOnBus && m_uSession == uSession &&
                                 m_eState == eDFUState::eManifest)
                                 finishManifestation();
                         });
            }
        }
        break;
    case eDFUState::eManifest:
    {
        const auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(m_tpManifestUntil - Clock::now());
        // The deadline can pass between advanceTimers() and this line; a negative rest would turn
        // into a huge unsigned number without the lower bound of 0.
        uPollTimeout = static_cast<std::uint32_t>(std::max<long long>(remaining.count(), 0));
        break;
    }
    default:
        break;
    }
    // The time-out goes out in three bytes, lowest first: 1000 is 0x3E8 and becomes E8 03 00. The
    // fifth byte holds the state after the transition above.
    const std::vector<std::uint8_t> coll = {static_cast<std::uint8_t>(m_eStatus),
                                            static_cast<std::uint8_t>(uPollTimeout & 0xFF),
                                            static_cast<std::uint8_t>((uPollTimeout >> 8) & 0xFF),
                                            static_cast<std::uint8_t>((uPollTimeout >> 16) & 0xFF),
                                            static_cast<std::uint8_t>(m_eState),
                                            0};
    return reply(pData, 6, coll);
}

// ---- state ---------------------------------------------------------------------------------

bool Controller::isPlugged() const
{
    std::lock_guard lock(m_mtx);
    // False as soon as the controller starts to leave, even while the port still shows the device.
    return m_bOnBus;
}

bool Controller::isDFUMode() const
{
    std::lock_guard lock(m_mtx);
    // Off the bus this is still the mode of the last stay; plugNow() changes it.
    return m_bDFUMode;
}

std::uint16_t Controller::productId() const
{
    std::lock_guard lock(m_mtx);
    return m_bDFUMode ? m_config.uDFUProductId : m_config.uAppProductId;
}

std::uint16_t Controller::release() const
{
    std::lock_guard lock(m_mtx);
    return identity().uRelease;
}

std::string Controller::serialNumber() const
{
    std::lock_guard lock(m_mtx);
    return m_strSerialNumber;
}

eDFUState Controller::state() const
{
    std::lock_guard lock(m_mtx);
    // Does not apply elapsed time, so a dfuDNBUSY that has run out is still reported until the
    // next request.
    return m_eState;
}

eDFUStatus Controller::status() const
{
    std::lock_guard lock(m_mtx);
    return m_eStatus;
}

std::vector<std::uint8_t> Controller::receivedImage() const
{
    std::lock_guard lock(m_mtx);
    // A copy of the accepted blocks; it survives a change of mode and is emptied by the first
    // block of another download.
    return m_collImage;
}

bool Controller::imageAccepted() const
{
    std::lock_guard lock(m_mtx);
    return m_bImageAccepted;
}

} // namespace Vel::Q7R3Sim
