// WsClient waiting out its back-off: a server that accepts connections but refuses the
// WebSocket keeps the back-off, and one that was away is tried as soon as it is back.
#include "core/ws/ws_client.h"
#include "scripted_ws_server.h"
#include "ws_client_inputs.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace veltro;

namespace {

enum class Refusal { closeAtOnce, answer503 };

// Accepts every TCP connection and refuses the WebSocket on it.
class RefusingServer : public QObject {
public:
    explicit RefusingServer(Refusal refusal) {
        if (!m_server.listen(QHostAddress::LocalHost, 0)) qFatal("refusing server: no port");
        connect(&m_server, &QTcpServer::newConnection, this, [this, refusal] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++connections;
                if (refusal == Refusal::closeAtOnce) {
                    socket->abort();
                    socket->deleteLater();
                    continue;
                }
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    socket->write(
                        "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n"
                        "Connection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    QUrl apiBase() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(port())); }
    void stop() { m_server.close(); }

    int connections = 0;  // every TCP connection: attempts and probes

private:
    QTcpServer m_server;
};

// When each attempt began and each back-off wait was scheduled, in ms from the start.
struct Timeline {
    QElapsedTimer clock;
    QList<qint64> attempts;
    QList<std::pair<qint64, int>> waits;  // scheduled at, delay

    explicit Timeline(WsClient& client) {
        clock.start();
        QObject::connect(&client, &WsClient::states, &client, [this](WsState state) {
            if (state == WsState::connecting) attempts << clock.elapsed();
        });
        QObject::connect(&client, &WsClient::reconnectScheduled, &client,
                         [this](int delay) { waits << std::pair(clock.elapsed(), delay); });
    }
    QString text() const {
        QStringList all;
        for (qsizetype i = 0; i < attempts.size(); ++i) {
            all << QStringLiteral("attempt at %1").arg(attempts.at(i));
            if (i < waits.size()) {
                all << QStringLiteral("wait %1 at %2")
                           .arg(waits.at(i).second)
                           .arg(waits.at(i).first);
            }
        }
        return all.join(QStringLiteral(", "));
    }
    QString delays() const {
        QStringList all;
        for (const auto& wait : waits) all << QString::number(wait.second);
        return all.join(u' ');
    }
    // The waits that the attempt after them cut short (a coarse timer may fire up to 5 % early).
    int endedEarly() const {
        int early = 0;
        for (qsizetype i = 0; i + 1 < attempts.size() && i < waits.size(); ++i) {
            if (attempts.at(i + 1) < waits.at(i).first + waits.at(i).second * 0.9) ++early;
        }
        return early;
    }
};

WsSettings probingEvery20ms(int initialBackoffMs, int maxBackoffMs) {
    WsSettings settings = test::quickWsSettings();
    settings.initialBackoff = std::chrono::milliseconds(initialBackoffMs);
    settings.maxBackoff = std::chrono::milliseconds(maxBackoffMs);
    settings.serverProbeInterval = std::chrono::milliseconds(20);
    settings.serverProbeTimeout = std::chrono::milliseconds(500);
    return settings;
}

}  // namespace

class TestWsServerReturn : public QObject {
    Q_OBJECT
private slots:
    // The probe finds such a server there every time, which is no sign of a return: after at
    // most one early attempt every wait is waited out, and the probes stay one per interval.
    void aServerRefusingTheSocketKeepsTheBackOff_data() {
        QTest::addColumn<Refusal>("refusal");
        QTest::newRow("closes the connection at once") << Refusal::closeAtOnce;
        QTest::newRow("answers the handshake with 503") << Refusal::answer503;
    }
    void aServerRefusingTheSocketKeepsTheBackOff() {
        QFETCH(Refusal, refusal);
        RefusingServer server(refusal);
        WsClient client(server.apiBase(), test::fixedToken(QStringLiteral("t")),
                        probingEvery20ms(100, 800), test::fixedRandom(0.5));
        Timeline timeline(client);
        client.start();
        QTRY_VERIFY_WITH_TIMEOUT(timeline.waits.size() >= 6, 10000);
        const qint64 elapsed = timeline.clock.elapsed();
        QCOMPARE(timeline.delays().left(23), QStringLiteral("100 200 400 800 800 800"));
        QVERIFY2(timeline.endedEarly() <= 1, qPrintable(timeline.text()));
        const qsizetype probes = server.connections - timeline.attempts.size();
        QVERIFY2(probes <= elapsed / 20 + 2,
                 qPrintable(QStringLiteral("%1 probes in %2 ms").arg(probes).arg(elapsed)));
        QCOMPARE(toString(client.state()), toString(WsState::disconnected));
    }

    // A refusing server goes away, and a serving one takes its place during a long wait: the
    // probe finds it away and then back, and the wait ends at once.
    void aServerBackAfterRefusingIsTriedAtOnce() {
        auto refusing = std::make_unique<RefusingServer>(Refusal::closeAtOnce);
        const quint16 port = refusing->port();
        WsClient client(refusing->apiBase(), test::fixedToken(QStringLiteral("t")),
                        probingEvery20ms(50, 1600), test::fixedRandom(0.5));
        Timeline timeline(client);
        client.start();
        QTRY_VERIFY_WITH_TIMEOUT(timeline.waits.size() == 6, 10000);
        QCOMPARE(timeline.delays(), QStringLiteral("50 100 200 400 800 1600"));
        refusing->stop();
        QTest::qWait(100);
        QCOMPARE(timeline.attempts.size(), 6);
        test::ScriptedWsServer serving(port);
        QElapsedTimer sinceReturn;
        sinceReturn.start();
        QTRY_VERIFY_WITH_TIMEOUT(client.state() == WsState::connected, 800);
        qInfo("signed in %lld ms after the return, %lld ms into a wait of 1600 ms",
              sinceReturn.elapsed(), timeline.clock.elapsed() - timeline.waits.last().first);
        QCOMPARE(timeline.delays(), QStringLiteral("50 100 200 400 800 1600"));
    }
};

QTEST_MAIN(TestWsServerReturn)
#include "test_ws_server_return.moc"
