// The event router: each frame goes to the one claimant of its type, unclaimed frames are
// ignored, a second claim of a type is refused, and a claim ends with its owner.
#include "core/ws/ws_client.h"
#include "core/ws/ws_event_router.h"
#include "log_capture.h"
#include "ws_client_inputs.h"

#include <QTest>

#include <map>
#include <memory>

using namespace veltro;

namespace {

// Claims frame types on a WsEventRouter, routes hand-built frames and checks which claimant
// received them. Claimants holds one QObject per owner name and records each delivery as
// "owner:type", so a test can state the expected routing as a list of texts. Claims come first,
// then frames; destroying an owner's QObject is what ends its claims. The last test emits the
// client's own events signal instead of calling route, which shows that the client feeds its
// router.
QJsonObject frameOf(const QString& type) {
    return QJsonObject{{"type", type}, {"payload", QJsonObject{{"chatId", "c"}}}};
}

// Owners by name, each noting the frames it was handed.
struct Claimants {
    // The router gets only the raw pointer, so erasing an entry here destroys the owner and ends
    // its claims.
    std::map<QString, std::unique_ptr<QObject>> owners;
    QStringList handed;  // "owner:type" in the order handed

    // A known name reuses its QObject, so claiming "sync:read" twice is one owner claiming twice,
    // not two owners. Returns the router's answer, false for a refused claim.
    bool claim(WsEventRouter& router, const QString& owner, const QString& type) {
        auto& object = owners[owner];
        if (!object) object = std::make_unique<QObject>();
        // The handler keeps `this`, so a Claimants must stay where it is while its claims last.
        // The tests declare it after the router, so it is destroyed first and its owners go with
        // it.
        return router.claim(type, object.get(), [this, owner](const QJsonObject& frame) {
            handed << owner + ':' + frame.value("type").toString();
        });
    }
};

}  // namespace

class TestWsEventRouter : public QObject {
    Q_OBJECT

private slots:
    void routesEachFrameToItsClaimant_data() {
        QTest::addColumn<QStringList>("claims");  // "owner:type", claimed in this order
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<QJsonObject>("frame");
        QTest::addColumn<QStringList>("handed");
        const QStringList two{"sync:message", "typing:typing"};
        QTest::newRow("the claimant of the type")
            << two << QStringList{} << frameOf("typing") << QStringList{"typing:typing"};
        QTest::newRow("the other type to its own claimant")
            << two << QStringList{} << frameOf("message") << QStringList{"sync:message"};
        QTest::newRow("one owner, several types")
            << QStringList{"calls:call_offer", "calls:call_ice"} << QStringList{}
            << frameOf("call_ice") << QStringList{"calls:call_ice"};
        QTest::newRow("unclaimed type ignored")
            << two << QStringList{} << frameOf("presence") << QStringList{};
        // "Message" differs from the claimed "message" only in case, and that is enough to leave
        // it unclaimed.
        QTest::newRow("types compared exactly")
            << two << QStringList{} << frameOf("Message") << QStringList{};
        QTest::newRow("frame without a type ignored")
            << two << QStringList{} << QJsonObject{{"payload", QJsonObject{}}} << QStringList{};
        QTest::newRow("a type that is no text ignored")
            << two << QStringList{} << QJsonObject{{"type", 7}} << QStringList{};
        QTest::newRow("second claim refused, the first claimant keeps the type")
            << QStringList{"typing:typing", "other:typing"} << QStringList{"other:typing"}
            << frameOf("typing") << QStringList{"typing:typing"};
        QTest::newRow("the same owner claiming twice is refused too")
            << QStringList{"sync:read", "sync:read"} << QStringList{"sync:read"} << frameOf("read")
            << QStringList{"sync:read"};
    }
    void routesEachFrameToItsClaimant() {
        QFETCH(QStringList, claims);
        QFETCH(QStringList, refused);
        QFETCH(QJsonObject, frame);
        QFETCH(QStringList, handed);
        // Must exist before the claims below, as the warnings it is searched for are logged while
        // claiming.
        test::LogCapture log;
        WsEventRouter router;
        Claimants claimants;
        QStringList refusals;
        for (const QString& claim : claims) {
            const QString owner = claim.section(':', 0, 0);
            // Takes everything after the first colon: "calls:call_ice" gives the owner "calls" and
            // the type "call_ice".
            const QString type = claim.section(':', 1);
            if (!claimants.claim(router, owner, type)) refusals << claim;
        }
        QCOMPARE(refusals, refused);
        for (const QString& claim : refused) {
            QVERIFY(log.contains("ws: frame type claimed twice: " + claim.section(':', 1)));
        }
        router.route(frame);
        QCOMPARE(claimants.handed, handed);
    }

    void claimEndsWithItsOwner() {
        WsEventRouter router;
        Claimants claimants;
        QVERIFY(claimants.claim(router, "sync", "message"));
        QVERIFY(claimants.claim(router, "sync", "read"));
        QVERIFY(claimants.claim(router, "typing", "typing"));
        // One owner held two types; destroying it must free both and leave "typing" claimed.
        claimants.owners.erase("sync");
        QVERIFY(!router.isClaimed("message"));
        QVERIFY(!router.isClaimed("read"));
        router.route(frameOf("message"));
        router.route(frameOf("typing"));
        QCOMPARE(claimants.handed, QStringList{"typing:typing"});
        // Free again for a new claimant.
        QVERIFY(claimants.claim(router, "sync", "message"));
        router.route(frameOf("message"));
        QCOMPARE(claimants.handed, (QStringList{"typing:typing", "sync:message"}));
    }

    void ownerMayGoWhileItsHandlerRuns() {
        WsEventRouter router;
        auto owner = std::make_unique<QObject>();
        int handled = 0;
        // The handler destroys its own owner, which ends the claim while the router is still
        // inside the call. The second frame then finds no claimant, so the count stays at 1.
        router.claim("chat_deleted", owner.get(), [&](const QJsonObject&) {
            ++handled;
            owner.reset();
        });
        router.route(frameOf("chat_deleted"));
        router.route(frameOf("chat_deleted"));
        QCOMPARE(handled, 1);
        QVERIFY(!router.isClaimed("chat_deleted"));
    }

    void ownerMayOutliveTheRouter() {
        auto owner = std::make_unique<QObject>();
        {
            // The inner scope destroys the router first, so the owner's later destruction must not
            // reach back into it.
            WsEventRouter router;
            QVERIFY(router.claim("typing", owner.get(), [](const QJsonObject&) {}));
        }
        owner.reset();  // nothing left behind to release
    }

    void theClientsEventsFeedItsRouter() {
        WsClient client(QUrl("http://127.0.0.1:9/api/v1"), test::fixedToken(QStringLiteral("t")));
        Claimants claimants;
        QVERIFY(claimants.claim(client.eventRouter(), "calls", "call_incoming"));
        // The client is never started; the signal is emitted by hand and the result is compared
        // without running an event loop, so delivery has to be immediate.
        emit client.events(frameOf("call_incoming"));
        emit client.events(frameOf("typing"));
        QCOMPARE(claimants.handed, QStringList{"calls:call_incoming"});
    }
};

QTEST_GUILESS_MAIN(TestWsEventRouter)
#include "test_ws_event_router.moc"
