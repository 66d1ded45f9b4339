#pragma once

#include <QStringList>

namespace veltro::plugins {

// Where a connection's ICE agent gathers its host candidates.
struct IceAddresses {
    QStringList usable;   // none: no candidate can be gathered, the call cannot connect
    bool pinned = false;  // gather on `usable` alone (else libnice takes the host's own)
};

// The addresses given (pinned), else the host's own but loopback, else 127.0.0.1 when the host
// has no other network: libnice gathers nothing on a host with loopback alone. An address is
// usable when a socket can be bound to it.
IceAddresses iceAddresses(const QStringList& given);

}  // namespace veltro::plugins
