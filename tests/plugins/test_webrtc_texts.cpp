// What the WebRTC plug-in reads from texts: the ICE servers of the configuration in webrtcbin's
// terms, and the mid of a candidate's media line in a session description.
#include "webrtc_ice_servers.h"
#include "webrtc_sdp.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace veltro::plugins;

class TestWebRtcTexts : public QObject {
    Q_OBJECT
private slots:
    // The STUN result is one string while the TURN result is a list, since webrtcbin has a single
    // STUN server setting but accepts several TURN servers.
    void iceServersBecomeWebRtcBinSettings_data() {
        QTest::addColumn<QJsonArray>("servers");
        QTest::addColumn<QString>("stun");
        QTest::addColumn<QStringList>("turns");
        using O = QJsonObject;
        QTest::newRow("none") << QJsonArray{} << "" << QStringList{};
        QTest::newRow("one STUN, port given") << QJsonArray{O{{"urls", "stun:127.0.0.1:3478"}}}
                                              << "stun://127.0.0.1:3478" << QStringList{};
        // Here urls is an array. The missing port becomes 3478, and the second address is dropped
        // because there is room for just one.
        QTest::newRow("STUN without a port, first one kept")
            << QJsonArray{O{{"urls", QJsonArray{"stun:stun.test", "stun:other.test:1"}}}}
            << "stun://stun.test:3478" << QStringList{};
        // Characters that would split the address are percent-encoded: "u@x:1" becomes u%40x%3A1
        // and "p/w d#" becomes p%2Fw%20d%23. The IPv6 brackets and the transport query pass
        // through unchanged.
        QTest::newRow("TURN with credentials that need encoding")
            << QJsonArray{O{{"urls", "turn:[::1]:3478?transport=udp"},
                            {"username", "u@x:1"},
                            {"credential", "p/w d#"}}}
            << "" << QStringList{"turn://u%40x%3A1:p%2Fw%20d%23@[::1]:3478?transport=udp"};
        // The singular key is read too, and the secure scheme gets its own default port, 5349
        // instead of 3478.
        QTest::newRow("TURNS default port, legacy url key")
            << QJsonArray{O{{"url", "turns:relay.test"}, {"username", "a"}, {"credential", "b"}}}
            << "" << QStringList{"turns://a:b@relay.test:5349"};
        // In order: TURN without credentials, a number for the address, an entry that is no
        // object, a foreign scheme and STUN without a host. Each is skipped without an error.
        QTest::newRow("unusable entries left out")
            << QJsonArray{O{{"urls", "turn:relay.test"}}, O{{"urls", 5}}, "stun:x",
                          O{{"urls", "http:y"}}, O{{"urls", "stun:"}}}
            << "" << QStringList{};
    }
    void iceServersBecomeWebRtcBinSettings() {
        QFETCH(QJsonArray, servers);
        QFETCH(QString, stun);
        QFETCH(QStringList, turns);
        const WebRtcBinIceServers mapped = webRtcBinIceServers(servers);
        QCOMPARE(mapped.stunServer, stun);
        QCOMPARE(mapped.turnServers, turns);
    }

    void theMidOfAMediaLine_data() {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("mid");
        QTest::newRow("first") << 0 << "audio0";
        QTest::newRow("second") << 1 << "video1";
        // The third section has no mid of its own, and the answer must be empty rather than video1
        // carried over from the section before.
        QTest::newRow("line without a mid") << 2 << "";
        QTest::newRow("no such line") << 3 << "";
        QTest::newRow("negative") << -1 << "";
    }
    void theMidOfAMediaLine() {
        QFETCH(int, line);
        QFETCH(QString, mid);
        const QString sdp = QStringLiteral(
            "v=0\r\no=- 1 0 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\na=group:BUNDLE audio0 video1\r\n"
            "a=mid:session-level\r\n"
            "m=audio 9 UDP/TLS/RTP/SAVPF 111\r\nc=IN IP4 0.0.0.0\r\na=mid:audio0\r\n"
            "m=video 9 UDP/TLS/RTP/SAVPF 96\r\na=rtpmap:96 VP8/90000\r\na=mid:video1\r\n"
            "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\n");
        QCOMPARE(sdpMidOfLine(sdp, line), mid);
    }
};

QTEST_GUILESS_MAIN(TestWebRtcTexts)
#include "test_webrtc_texts.moc"
