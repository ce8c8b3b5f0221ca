// The platform seam of inter-process message ports: which port object serves which socket.
// linux/IPCPortOSImpl.cpp holds the table.
#pragma once

#include <map>
#include <mutex>

namespace Vel::VHL2
{

class IPCPort
{
public:
    class OSImpl;
};

class IPCPort::OSImpl
{
public:
    /// A message port on this platform: a socket descriptor.
    using PortHandle = int;

    /// Port implementations by their socket, empty until a port opens; guarded by s_mutMap.
    static std::map<PortHandle, OSImpl*> s_mapPort2Impl;
    static std::mutex s_mutMap;
};

} // namespace Vel::VHL2
