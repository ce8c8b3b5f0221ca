// The umockdev glue: a testbed with one USB bus on which simulated controllers appear to libusb.
#pragma once

#include "Controller.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

typedef struct _UMockdevTestbed UMockdevTestbed;

namespace Vel::Q7R3Sim
{

/// The process's umockdev testbed and the usbfs emulation of the controllers plugged into
/// it. Every plug is a new device node /dev/bus/usb/001/NNN with a new device number; its
/// usbfs ioctls run on umockdev's worker thread and reach the controller as control
/// requests. A node whose controller has left answers ENODEV. Creating the bus sets
/// UMOCKDEV_DIR, so it must exist before libusb is first used in this process and before a
/// child process that should see the bus is started. The process must run under
/// libumockdev-preload (see `isPreloadActive`). One controller is plugged in at a time
/// (all plugs sit on port 1-1).
class SimulatedBus : public IBusPort
{
public:
    SimulatedBus();
    ~SimulatedBus() override;
    SimulatedBus(const SimulatedBus&) = delete;
    SimulatedBus& operator=(const SimulatedBus&) = delete;

    /// The bus of this process, made on first use and kept until exit (libusb keeps its
    /// event sources on the testbed for the life of its context).
    static SimulatedBus& shared();
    /// True when libumockdev-preload is loaded into this process.
    static bool isPreloadActive();

    /// The testbed's root folder (the value of UMOCKDEV_DIR).
    std::string rootDir() const;
    /// The testbed itself, for tests that add devices of their own beside the controllers
    /// (other vendors, hidraw nodes). This bus owns bus 1 (/dev/bus/usb/001/NNN); such devices
    /// go on another bus, and are added from the test's thread while no controller plugs.
    UMockdevTestbed* testbed() const;

    /// The device address (devnum on bus 1) of the controller's current plug; 0 while it is
    /// off the bus.
    unsigned deviceAddress(const Controller& controller) const;

    void plug(Controller& controller, unsigned uSession,
              const std::vector<std::uint8_t>& collDescriptors) override;
    void unplug(unsigned uSession) override;

    struct tPlug;

private:
    struct tImpl;
    std::unique_ptr<tImpl> m_pImpl;
};

} // namespace Vel::Q7R3Sim
