// Process-wide state of the inter-process connections. Nothing in the updater opens one.
#pragma once

#include <boost/thread/tss.hpp>

#include <string>

namespace Vel::VHL2
{

class IPCConnection
{
public:
    /// The port a connection uses unless told otherwise (15 characters).
    static const std::string s_strDefaultConnectionPort;
    /// Set on the thread that receives messages; unset everywhere else.
    static boost::thread_specific_ptr<bool> s_pbIsReceiveThread;
};

} // namespace Vel::VHL2
