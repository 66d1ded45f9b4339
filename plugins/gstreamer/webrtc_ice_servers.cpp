/*
 * Turns the configuration's `iceServers` array into addresses webrtcbin accepts. The URLs of an
 * entry are split at the scheme, given a port when they have none and rebuilt with "//"; a relay
 * also gets its entry's user and password in front of the host. The first STUN URL wins, usable
 * TURN URLs are kept in order, and other schemes are dropped without an error.
 */
#include "webrtc_ice_servers.h"

#include <QJsonObject>
#include <QUrl>

namespace veltro::plugins {

namespace {
QStringList urlsOf(const QJsonObject& server) {
    const QJsonValue urls = server.contains("urls") ? server.value("urls") : server.value("url");
    if (urls.isString()) return {urls.toString()};
    QStringList out;
    for (const QJsonValue& url : urls.toArray())
        if (url.isString()) out << url.toString();
    return out;
}

// "host", "host:port" or "[v6]:port", with the default port added when there is none.
QString hostAndPort(const QString& address, int defaultPort) {
    if (address.isEmpty()) return {};
    const bool bracketed = address.startsWith(u'[');
    const qsizetype colon = address.lastIndexOf(u':');
    // In "[v6]" the last colon lies inside the brackets, so a port counts only behind the "]".
    // "[v6]:5000" stays as it is, "host" becomes "host:3478".
    const bool hasPort = bracketed ? address.lastIndexOf(u']') < colon : colon > 0;
    return hasPort ? address : address + u':' + QString::number(defaultPort);
}

// Keeps a ':' or '@' in a user name from reading as a separator: "a:b" becomes "a%3Ab".
QString encoded(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
}  // namespace

WebRtcBinIceServers webRtcBinIceServers(const QJsonArray& iceServers) {
    WebRtcBinIceServers out;
    for (const QJsonValue& value : iceServers) {
        const QJsonObject server = value.toObject();
        for (const QString& url : urlsOf(server)) {
            const qsizetype colon = url.indexOf(u':');
            if (colon <= 0) continue;
            const QString scheme = url.left(colon).toLower();
            QString rest = url.mid(colon + 1);
            while (rest.startsWith(u'/')) rest.remove(0, 1);
            // "turn:host?transport=udp" gives the address "host:3478" and the suffix
            // "?transport=udp", which goes back on behind the port.
            const qsizetype query = rest.indexOf(u'?');
            const QString suffix = query < 0 ? QString() : rest.mid(query);
            const QString address = hostAndPort(query < 0 ? rest : rest.left(query),
                                                scheme == QLatin1String("turns") ? 5349 : 3478);
            if (address.isEmpty()) continue;
            if (scheme == QLatin1String("stun")) {
                if (out.stunServer.isEmpty()) out.stunServer = QStringLiteral("stun://") + address;
            } else if (scheme == QLatin1String("turn") || scheme == QLatin1String("turns")) {
                const QString user = server.value("username").toString();
                const QString password = server.value("credential").toString();
                if (user.isEmpty()) continue;  // a relay takes no anonymous allocations
                out.turnServers << scheme + QStringLiteral("://") + encoded(user) + u':' +
                                       encoded(password) + u'@' + address + suffix;
            }
        }
    }
    return out;
}

}  // namespace veltro::plugins
