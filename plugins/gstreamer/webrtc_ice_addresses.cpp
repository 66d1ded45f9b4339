// GLib's headers come before Qt's, whose "signals" keyword would break them.
#include <glib.h>
#include <nice/interfaces.h>

#include "webrtc_ice_addresses.h"

namespace veltro::plugins {

namespace {

// What libnice gathers on when it is told nothing.
QStringList hostAddresses() {
    QStringList out;
    GList* addresses = nice_interfaces_get_local_ips(FALSE);
    for (GList* item = addresses; item; item = item->next)
        out << QString::fromUtf8(static_cast<const char*>(item->data));
    g_list_free_full(addresses, g_free);
    return out;
}

}  // namespace

IceAddresses iceAddresses(const QStringList& given) {
    if (!given.isEmpty()) return {given, true};
    const QStringList host = hostAddresses();
    if (!host.isEmpty()) return {host, false};
    return {{QStringLiteral("127.0.0.1")}, true};
}

}  // namespace veltro::plugins
