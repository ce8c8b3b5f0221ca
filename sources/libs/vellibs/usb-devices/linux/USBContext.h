// The process's one libusb context.
#pragma once

struct libusb_context;

namespace Vel::VHL2::DETAIL
{

/// The libusb context shared by every handle, factory and service of the process, made on
/// the first call from any thread and never destroyed (a detached thread may still use it
/// while the process exits). Null when libusb could not be initialised; every later call
/// answers null too.
libusb_context* usbContext();

} // namespace Vel::VHL2::DETAIL
