// The simulated Q7 R3 controller: a strict USB DFU 1.1 device model, computed request by request.
#pragma once

#include "ControllerConfig.h"
#include "Descriptors.h"
#include "RequestLog.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace Vel::Q7R3Sim
{

/// The eight bytes of a control request's setup stage.
struct tSetupPacket
{
    std::uint8_t bmRequestType = 0;
    std::uint8_t bRequest = 0;
    std::uint16_t wValue = 0;
    std::uint16_t wIndex = 0;
    std::uint16_t wLength = 0;
};

/// The controller's answer to one request: its result and, when eOK, the data length.
struct tAnswer
{
    eRequestResult eResult = eRequestResult::eOK;
    std::uint32_t uLength = 0;
};

class Controller;

/// Where the controller is plugged in. The umockdev glue implements it; tests of the model
/// alone use a recorder. Both calls come from the controller's event thread (the first plug
/// from the constructor's thread) and never while the controller's lock is held. `uSession`
/// numbers each stay on the bus; requests carry it back so that a request on an old session
/// finds the device gone. `collDescriptors` is what the kernel would cache: the device
/// descriptor followed by the configuration descriptor.
class IBusPort
{
public:
    virtual ~IBusPort() = default;
    virtual void plug(Controller& controller, unsigned uSession,
                      const std::vector<std::uint8_t>& collDescriptors) = 0;
    virtual void unplug(unsigned uSession) = 0;
};

/// One simulated controller. It plugs itself into its port on construction (or the plug delay
/// later) and leaves the bus on destruction. Requests may come from any thread (umockdev's worker
/// thread in practice); delayed behaviour (re-enumeration, the end of manifestation, the self
/// reset) runs on the controller's own event thread. The port must outlive the controller.
class Controller
{
public:
    Controller(ControllerConfig config, IBusPort& port);
    ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    /// One control request on endpoint 0. `pData` holds wLength bytes: the data stage of an
    /// OUT request, the buffer for an IN request's answer.
    tAnswer controlRequest(unsigned uSession, const tSetupPacket& setup, std::uint8_t* pData);
    /// SET_INTERFACE as usbfs sends it for the host.
    tAnswer setInterface(unsigned uSession, std::uint16_t uInterface, std::uint16_t uAlternate);
    /// A USB reset signalled by the host.
    void usbReset(unsigned uSession);
    /// Pulls the cable now; the controller stays off the bus.
    void unplug();

    /// Waits until the controller is on the bus in the given mode; false after `timeout`.
    bool waitUntilPlugged(bool bDFUMode, std::chrono::milliseconds timeout) const;
    /// Waits until the controller is off the bus; false after `timeout`.
    bool waitUntilUnplugged(std::chrono::milliseconds timeout) const;
    /// Waits until nothing delayed is left to do (re-enumeration, manifestation, the self
    /// reset); false after `timeout`.
    bool waitUntilSettled(std::chrono::milliseconds timeout);

    bool isPlugged() const;
    bool isDFUMode() const;
    std::uint16_t productId() const;
    /// bcdDevice as the controller presents it now: in DFU mode the boot loader's release
    /// when one is configured, else the application's.
    std::uint16_t release() const;
    std::string serialNumber() const;
    eDFUState state() const;
    eDFUStatus status() const;
    /// The bytes of the current or last download, in block order.
    std::vector<std::uint8_t> receivedImage() const;
    /// True once an image was accepted (the controller then reports the updated release).
    bool imageAccepted() const;
    const RequestLog& requestLog() const { return m_log; }
    const ControllerConfig& config() const { return m_config; }

private:
    using Clock = std::chrono::steady_clock;

    tAnswer applicationRequest(const tSetupPacket& setup, eRequestKind eKind, std::uint8_t* pData);
    tAnswer dfuRequest(const tSetupPacket& setup, eRequestKind eKind, std::uint8_t* pData);
    tAnswer standardRequest(const tSetupPacket& setup, eRequestKind eKind, std::uint8_t* pData);
    tAnswer dnload(const tSetupPacket& setup, const std::uint8_t* pData);
    tAnswer getStatus(std::uint8_t* pData);
    tAnswer reply(std::uint8_t* pData, std::uint16_t wLength,
                  const std::vector<std::uint8_t>& coll);
    tAnswer protocolError();
    void advanceTimers();
    void finishManifestation();
    bool faultFor(eRequestKind eKind, eRequestFaultAction& eAction);
    void record(const tSetupPacket& setup, eRequestKind eKind, const tAnswer& answer);

    /// Takes the controller off the bus now and, unless `bForever`, back after the
    /// re-enumeration delay in the given mode (after the return delay, or never, when it
    /// leaves DFU mode with an accepted image). Call with the lock held.
    void leaveBus(bool bBackInDFUMode, bool bForever);
    void plugNow(bool bDFUMode);
    tIdentity identity() const;
    /// Whether leaving DFU mode finds no application to boot. Call with the lock held.
    bool bootsIntoDFUMode() const;

    void schedule(std::chrono::milliseconds delay, std::function<void()> fn);
    void eventLoop();

    const ControllerConfig m_config;
    IBusPort& m_port;
    RequestLog m_log;

    mutable std::mutex m_mtx;
    mutable std::condition_variable m_cvBus;
    /// Answers requests (false from the moment it decides to leave).
    bool m_bOnBus = false;
    /// Present in the port (false once the port has removed it).
    bool m_bVisible = false;
    unsigned m_uSession = 0;
    bool m_bDFUMode = false;
    bool m_bGoneForever = false;
    std::uint16_t m_uRelease = 0;
    std::string m_strSerialNumber;
    bool m_bImageAccepted = false;
    /// A download began and no image was accepted since: the application is gone.
    bool m_bApplicationBroken = false;

    eDFUState m_eState = eDFUState::eAppIdle;
    eDFUStatus m_eStatus = eDFUStatus::eOK;
    Clock::time_point m_tpDetachUntil;
    Clock::time_point m_tpBusyUntil;
    Clock::time_point m_tpManifestUntil;
    unsigned m_uBusyLeft = 0;
    eDFUStatus m_ePendingBlockStatus = eDFUStatus::eOK;
    bool m_bForgetBlock = false;
    bool m_bManifestDone = false;
    unsigned m_uBlocksReceived = 0;
    /// wValue of the last data block, which the zero-length block repeats or follows.
    std::uint16_t m_uLastBlockNumber = 0;
    std::vector<std::uint8_t> m_collImage;
    std::array<unsigned, static_cast<std::size_t>(eRequestKind::eCount)> m_collKindCounts{};

    // The event thread and its queue, ordered by due time.
    std::mutex m_mtxEvents;
    std::condition_variable m_cvEvents;
    std::multimap<Clock::time_point, std::function<void()>> m_mapEvents;
    bool m_bStopping = false;
    bool m_bRunningEvent = false;
    std::thread m_eventThread;
};

} // namespace Vel::Q7R3Sim
