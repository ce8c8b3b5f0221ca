// The connections' defaults.
#include "usb-devices/IPCConnection.h"

namespace Vel::VHL2
{

const std::string IPCConnection::s_strDefaultConnectionPort = "vel.ipc.default";
boost::thread_specific_ptr<bool> IPCConnection::s_pbIsReceiveThread;

} // namespace Vel::VHL2
