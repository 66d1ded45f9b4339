// Calls on a host whose only network is loopback: the test runs in a network namespace of its
// own with nothing but "lo" up, and the stand-in server listens on 127.0.0.1 inside it.
#include "call_client.h"
#include "loopback_only_network.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>

using namespace veltro;
using veltro::test::awaitTask;
using veltro::test::CallClient;
using veltro::test::testMedia;

class TestCallLoopbackHost : public QObject {
    Q_OBJECT
public:
    explicit TestCallLoopbackHost(QString isolationFailure)
        : m_isolationFailure(std::move(isolationFailure)) {}

private slots:
    // Nothing here may reach another host, nor find an address of this one but loopback.
    void init() {
        if (!m_isolationFailure.isEmpty()) QSKIP(qPrintable(m_isolationFailure));
    }

    // As the program sets it up: ICE left to find the host's addresses, of which there are none
    // but loopback.
    void callConnectsOverLoopbackWhenTheHostHasNoOtherNetwork() {
        test::CallPair call(testMedia({}), testMedia({}));
        QVERIFY2(!call.dialog.isEmpty(), qPrintable(call.server.errorString()));
        QVERIFY(call.callAndAnswer());
        QTRY_COMPARE_WITH_TIMEOUT(call.demo->phase(), CallPhase::Active, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(call.buddy->phase(), CallPhase::Active, 20000);
        for (CallClient* side : {call.demo.get(), call.buddy.get()}) {
            QTRY_VERIFY_WITH_TIMEOUT(side->service->received().audioBuffers > 10, 20000);
            const QStringList addresses = side->offeredAddresses();
            QVERIFY(!addresses.isEmpty());
            for (const QString& address : addresses) QCOMPARE(address, QString("127.0.0.1"));
        }
        awaitTask(call.demo->service->hangup());
        QCOMPARE(call.demo->endReasons, QStringList{"normal"});
    }

    // One side can gather no candidate at all: its only address is one that no interface here
    // holds. The call ends as failed at once instead of waiting for the ring timer.
    void callThatCannotGatherEndsFailedAtOnce_data() {
        QTest::addColumn<bool>("callerCannotGather");
        QTest::addColumn<QStringList>("callerEnds");
        QTest::addColumn<QStringList>("calleeEnds");
        QTest::newRow("caller") << true << QStringList{"failed"} << QStringList{};
        QTest::newRow("callee") << false << QStringList{"ended"} << QStringList{"failed"};
    }
    void callThatCannotGatherEndsFailedAtOnce() {
        QFETCH(bool, callerCannotGather);
        QFETCH(QStringList, callerEnds);
        QFETCH(QStringList, calleeEnds);
        const QStringList nowhere{QStringLiteral("192.0.2.1")};
        test::CallPair call(callerCannotGather ? testMedia(nowhere) : testMedia(),
                            callerCannotGather ? testMedia() : testMedia(nowhere));
        QVERIFY2(!call.dialog.isEmpty(), qPrintable(call.server.errorString()));

        QElapsedTimer clock;
        clock.start();
        call.callAndAnswer();  // rings only when the caller could gather
        // Well before the 35 s after which an unconnected call gives up.
        QTRY_COMPARE_WITH_TIMEOUT(call.demo->endReasons, callerEnds, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(call.buddy->endReasons, calleeEnds, 5000);
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }

    // Every candidate either side offers names port 9, where nothing listens: each check fails,
    // and so does ICE a few seconds on.
    void callWhoseConnectivityChecksAllFailEndsFailed() {
        const test::CandidateRewrite toClosedPort = [](const QString& candidate) {
            QStringList parts =
                candidate.split(u' ');  // "candidate:1 1 UDP <priority> <ip> <port> ..."
            if (parts.size() > 5) parts[5] = QStringLiteral("9");
            return parts.join(u' ');
        };
        test::CallPair call(testMedia(), testMedia(), toClosedPort);
        QVERIFY2(!call.dialog.isEmpty(), qPrintable(call.server.errorString()));

        QElapsedTimer clock;
        clock.start();
        QVERIFY(call.callAndAnswer());
        const QStringList& callerEnds = call.demo->endReasons;
        const QStringList& calleeEnds = call.buddy->endReasons;
        QTRY_VERIFY_WITH_TIMEOUT(!callerEnds.isEmpty() && !calleeEnds.isEmpty(), 20000);
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
        // The side that saw it first tells the other, whose own failure may come second.
        const QStringList ends = callerEnds + calleeEnds;
        QVERIFY2(ends.contains("failed"), qPrintable(ends.join(", ")));
        for (const QString& end : ends)
            QVERIFY2(end == "failed" || end == "ended", qPrintable(end));
        QCOMPARE(ends.size(), 2);
    }

private:
    QString m_isolationFailure;
};

int main(int argc, char** argv) {
    // Before anything starts a thread.
    const QString isolationFailure = veltro::test::enterLoopbackOnlyNetwork();
    QGuiApplication app(argc, argv);
    TestCallLoopbackHost test(isolationFailure);
    return QTest::qExec(&test, argc, argv);
}

#include "test_call_loopback_host.moc"
