// GLib's headers come before Qt's, whose "signals" keyword would break them.
#include <gio/gio.h>
#include <nice/interfaces.h>

#include "webrtc_ice_addresses.h"

namespace veltro::plugins {

namespace {

// Tries a real UDP bind, which fails for an address this machine does not hold. Port 0 lets the
// system pick a free port, so a busy port cannot spoil the test; text that is not an IP address
// fails at once.
bool canBind(const QString& address) {
    GInetAddress* inet = g_inet_address_new_from_string(address.toUtf8().constData());
    if (!inet) return false;
    GSocket* socket = g_socket_new(g_inet_address_get_family(inet), G_SOCKET_TYPE_DATAGRAM,
                                   G_SOCKET_PROTOCOL_UDP, nullptr);
    GSocketAddress* local = g_inet_socket_address_new(inet, 0);
    const bool bound = socket && g_socket_bind(socket, local, FALSE, nullptr);
    g_object_unref(local);
    if (socket) g_object_unref(socket);
    g_object_unref(inet);
    return bound;
}

QStringList usableOf(const QStringList& addresses) {
    QStringList out;
    for (const QString& address : addresses)
        if (canBind(address)) out << address;
    return out;
}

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

// A given list is final: if none of its addresses can be bound, the result is empty and the host's
// own are not tried. The flag is false only when the host's own addresses are used.
IceAddresses iceAddresses(const QStringList& given) {
    if (!given.isEmpty()) return {usableOf(given), true};
    const QStringList host = usableOf(hostAddresses());
    if (!host.isEmpty()) return {host, false};
    // Loopback is the last resort and is tested too, so even this list can be empty.
    return {usableOf({QStringLiteral("127.0.0.1")}), true};
}

}  // namespace veltro::plugins
