// Making the process's libusb context once.
#include "usb-devices/linux/USBContext.h"

#include "usb-devices/Logging.h"

#include <libusb.h>

#include <mutex>

namespace Vel::VHL2::DETAIL
{

// Creates the libusb context under std::call_once, so concurrent first callers wait for a single
// libusb_init and then share its result.
libusb_context* usbContext()
{
    static std::once_flag s_onceInit;
    static libusb_context* s_pContext = nullptr;
    std::call_once(s_onceInit,
                   []
                   {
                       const int iResult = libusb_init(&s_pContext);
                       if (iResult != LIBUSB_SUCCESS)
                       {
                           VHL2_TRACE(Logging::eWarning, "libusb_init failed: %s\n",
                                      libusb_error_name(iResult));
                           // The lambda returns normally even here, so the once flag counts as
                           // done and libusb_init is not tried again.
                           s_pContext = nullptr;
                       }
                   });
    return s_pContext;
}

} // namespace Vel::VHL2::DETAIL
