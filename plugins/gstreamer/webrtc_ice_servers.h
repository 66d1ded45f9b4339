#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringList>

namespace veltro::plugins {

// ICE servers as the peer connection's configuration names them, in webrtcbin's terms: one
// "stun://host:port" and any number of "turn(s)://user:password@host:port" with the user and
// password percent-encoded. Entries it cannot use are left out.
struct WebRtcBinIceServers {
    QString stunServer;  // empty: none
    QStringList turnServers;
};

WebRtcBinIceServers webRtcBinIceServers(const QJsonArray& iceServers);

}  // namespace veltro::plugins
