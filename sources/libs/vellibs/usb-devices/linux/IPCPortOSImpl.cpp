// The message ports' table.
#include "usb-devices/IPCPortOSImpl.h"

namespace Vel::VHL2
{

std::map<IPCPort::OSImpl::PortHandle, IPCPort::OSImpl*> IPCPort::OSImpl::s_mapPort2Impl;
std::mutex IPCPort::OSImpl::s_mutMap;

} // namespace Vel::VHL2
