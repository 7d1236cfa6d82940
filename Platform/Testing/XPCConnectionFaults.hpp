#pragma once

#include "Platform/XPC/XPCConnection.hpp"

namespace platform::test {

// Faults of the transport under a connection that a test cannot cause from outside it: a reset after
// which the connection opens its endpoint again.
class XPCConnectionFaults {
public:
    static void interruptTransport(XPCConnection& connection) { connection.interruptTransport(); }
};

} // namespace platform::test
