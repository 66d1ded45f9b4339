// The update check against a local HTTP server, the manifest rules and the update prompt.
#include "await_task.h"
#include "core/ui/transient_messages.h"
#include "core/update/update_dialog_state.h"
#include "core/update/update_service.h"
#include "fake_url_opener.h"
#include "fake_version_info.h"

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace veltro;

namespace {

// Condenses an update status into one line, so that a table row can state a whole outcome. The
// checks fetch a manifest from an HTTP server on the loopback interface, opened once for all
// tests; m_body and m_status are the answer it gives next, so a test sets them before calling
// check(). m_status carries over from test to test, and one that changes it puts Ok back. The
// remaining tests need no server: they cover the manifest address and the prompt's state object,
// with a fake opener recording each address handed to it.
QString describe(const UpdateStatus& status) {
    if (const auto* available = std::get_if<UpdateAvailable>(&status))
        return QStringLiteral("available %1").arg(available->release.buildNumber);
    if (std::holds_alternative<UpdateUpToDate>(status)) return QStringLiteral("up to date");
    if (std::holds_alternative<UpdateUnsupported>(status)) return QStringLiteral("unsupported");
    // std::get throws when the status holds another type, so a new alternative needs its own line
    // above this one.
    return QStringLiteral("error: ") + std::get<UpdateError>(status).message;
}

}  // namespace

class TestUpdateService : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The handler reads the members when a request arrives, not when the route is registered,
        // which lets each test change the answer.
        m_server.route("/downloads/version.json", [this](const QHttpServerRequest& request) {
            ++m_requests;
            // Kept so that a test can tell whether the request carried credentials.
            m_lastAuthorization = request.value("authorization");
            return QHttpServerResponse("application/json", m_body, m_status);
        });
        // Port 0 lets the system choose a free one, so parallel runs do not collide; a result of 0
        // means that listening failed.
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
        QVERIFY(m_port != 0);
    }

    void comparesTheReleaseWithTheRunningBuild_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("expected");
        QTest::newRow("newer")
            << QByteArray("{\"windows\":{\"buildNumber\":42,\"url\":\"https://x.example/a\"}}")
            << "41"
            << "available 42";
        QTest::newRow("same") << QByteArray("{\"windows\":{\"buildNumber\":41}}") << "41"
                              << "up to date";
        QTest::newRow("older") << QByteArray("{\"windows\":{\"buildNumber\":40}}") << "41"
                               << "up to date";
        // 12.9 becomes 12, equal to the running build. Rounding to 13 would announce an update.
        QTest::newRow("fraction cut") << QByteArray("{\"windows\":{\"buildNumber\":12.9}}") << "12"
                                      << "up to date";
        // A running build that cannot be read as a number ranks below build 1, so the release is
        // offered.
        QTest::newRow("running build not a number")
            << QByteArray("{\"windows\":{\"buildNumber\":1}}") << "dev"
            << "available 1";
        // A missing build number is no error; it ranks no higher than the running 0.
        QTest::newRow("no build number") << QByteArray("{\"windows\":{}}") << "0"
                                         << "up to date";
        // A windows entry of the wrong type is treated as absent. That differs from "latest"
        // below, where a wrong type is an error.
        QTest::newRow("no windows release")
            << QByteArray("{\"linux\":{\"buildNumber\":99},\"windows\":5}") << "1"
            << "unsupported";
        // Valid JSON whose top level is not an object is a bad manifest; text that does not parse,
        // as in the "malformed" row, is reported apart.
        QTest::newRow("array") << QByteArray("[1,2]") << "1"
                               << "error: bad manifest";
        QTest::newRow("number") << QByteArray("7") << "1"
                                << "error: bad manifest";
        QTest::newRow("malformed") << QByteArray("{\"windows\":") << "1"
                                   << "error: malformed manifest";
        // The windows release alone would be a valid update from 1 to 50, yet the wrong type of
        // "latest" fails the whole check.
        QTest::newRow("latest not an object")
            << QByteArray("{\"latest\":\"1.2\",\"windows\":{\"buildNumber\":50}}") << "1"
            << "error: latest is not an object";
        QTest::newRow("build as text")
            << QByteArray("{\"windows\":{\"buildNumber\":\"50\"}}") << "1"
            << "error: windows.buildNumber is not a number";
        QTest::newRow("min supported as text")
            << QByteArray("{\"windows\":{\"buildNumber\":50,\"minSupportedBuild\":\"3\"}}") << "1"
            << "error: windows.minSupportedBuild is not a number";
        // The type of minSupportedBuild is checked, but a value above the release, 60 against 50,
        // does not change the outcome.
        QTest::newRow("min supported as number")
            << QByteArray("{\"windows\":{\"buildNumber\":50,\"minSupportedBuild\":60}}") << "1"
            << "available 50";
    }
    void comparesTheReleaseWithTheRunningBuild() {
        QFETCH(QByteArray, body);
        QFETCH(QString, running);
        QFETCH(QString, expected);
        m_body = body;
        m_status = QHttpServerResponder::StatusCode::Ok;
        const QString result = describe(check(running));
        // Rows give the beginning of the text, so that an error may carry further details after
        // it.
        QVERIFY2(result.startsWith(expected), qPrintable(result));
        // The manifest is requested without an Authorization header.
        QVERIFY(m_lastAuthorization.isEmpty());
    }

    void availableCarriesTheManifest() {
        m_body =
            "{\"latest\":{\"version\":\"2.0.1\",\"notes\":\"Исправления\"},"
            "\"windows\":{\"buildNumber\":30,\"url\":\"https://x.example/"
            "setup.exe\",\"sha256\":\"ab\"}}";
        // Build 30 of the manifest is newer than 29, so the status has to hold the parsed release.
        const auto status = check("29");
        const auto* available = std::get_if<UpdateAvailable>(&status);
        QVERIFY(available);
        QCOMPARE(available->manifest.version, QStringLiteral("2.0.1"));
        QCOMPARE(available->manifest.notes, QStringLiteral("Исправления"));
        QCOMPARE(available->release.url, std::optional<QString>("https://x.example/setup.exe"));
    }

    void anHttpErrorOrNoServerIsAnError() {
        m_body = "{}";
        m_status = QHttpServerResponder::StatusCode::NotFound;
        // The body is a well-formed object, so it is the HTTP status alone that makes this an
        // error.
        QVERIFY(describe(check("1")).startsWith("error: HTTP 404"));
        // Put back for the tests that follow, some of which rely on Ok without setting it.
        m_status = QHttpServerResponder::StatusCode::Ok;

        // Listening briefly yields a port number that was free a moment ago; once closed, nobody
        // answers there. The port is read before close(), as serverPort() gives 0 afterwards.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const QUrl nowhere(
            QStringLiteral("http://127.0.0.1:%1/downloads/version.json").arg(closed.serverPort()));
        closed.close();
        QNetworkAccessManager http;
        test::FakeVersionInfo version;
        UpdateService service(http, nowhere, version);
        // Only the prefix is compared, since the rest of the text depends on the network error.
        QVERIFY(describe(test::awaitTask(service.check())).startsWith("error: "));
    }

    void manifestAddressIsOnTheApiOrigin_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("manifest");
        QTest::newRow("origin with port") << "http://127.0.0.1:8080"
                                          << "http://127.0.0.1:8080/downloads/version.json";
        // The manifest sits at the root of the API's origin: /api/v1 and the query vanish, scheme
        // and host stay.
        QTest::newRow("path and query dropped") << "https://api.x.example/api/v1?a=1"
                                                << "https://api.x.example/downloads/version.json";
        // An address without a host cannot give an origin, so the built-in one is used, as for an
        // empty address.
        QTest::newRow("no host") << "relative/path"
                                 << "https://api.veltro.example/downloads/version.json";
        QTest::newRow("empty") << ""
                               << "https://api.veltro.example/downloads/version.json";
    }
    void manifestAddressIsOnTheApiOrigin() {
        QFETCH(QString, base);
        QFETCH(QString, manifest);
        QCOMPARE(resolveManifestUrl(QUrl(base)).toString(), manifest);
    }

    void onlyWebAddressesAreOpened() {
        test::FakeUrlOpener opener;
        // There are three outcomes: false when the release has no address, true when it was
        // opened, and an exception when the address is refused.
        QVERIFY(!performUpdate(&opener, PlatformRelease{5, std::nullopt}));
        QVERIFY(
            performUpdate(&opener, PlatformRelease{5, QStringLiteral("https://x.example/a.exe")}));
        QCOMPARE(opener.opened, QList<QUrl>{QUrl("https://x.example/a.exe")});
        for (const char* url :
             {"file:///etc/passwd", "smb://host/share/a.exe", "javascript:alert(1)", "x"})
            QVERIFY_THROWS_EXCEPTION(std::exception,
                                     performUpdate(&opener, PlatformRelease{5, QString(url)}));
        QCOMPARE(opener.opened.size(), 1);
    }

    void promptOpensTheDownloadAndCloses() {
        test::FakeUrlOpener opener;
        TransientMessages messages;
        UpdateDialogState prompt(available("https://x.example/a.exe"), &opener, &messages);
        QCOMPARE(prompt.title(), QStringLiteral("Доступна версия 2.0"));
        // Attached before update(), because the count is read right after that call with no event
        // loop in between.
        QSignalSpy closed(&prompt, &UpdateDialogState::closeRequested);
        prompt.update();
        QCOMPARE(closed.count(), 1);
        QCOMPARE(opener.opened.size(), 1);

        // With no address to open, the prompt still closes; the opener keeps the single entry left
        // by the first prompt.
        UpdateDialogState noUrl(available(std::nullopt), &opener, &messages);
        QSignalSpy closedToo(&noUrl, &UpdateDialogState::closeRequested);
        noUrl.update();
        QCOMPARE(closedToo.count(), 1);
        QCOMPARE(opener.opened.size(), 1);
    }

    void promptStaysOpenWhenTheAddressIsRefused() {
        test::FakeUrlOpener opener;
        TransientMessages messages;
        UpdateDialogState prompt(available("file:///tmp/evil.exe"), &opener, &messages);
        QSignalSpy closed(&prompt, &UpdateDialogState::closeRequested);
        prompt.update();
        // After a refusal the prompt stays, the reason is shown as a bottom message and busy is
        // cleared, so the user can try again or leave.
        QCOMPARE(closed.count(), 0);
        QVERIFY(!prompt.busy());
        QVERIFY(messages.current().startsWith(QStringLiteral("Не удалось обновить: ")));
        QVERIFY(opener.opened.isEmpty());
        // The failed attempt must not block the other button.
        prompt.later();
        QCOMPARE(closed.count(), 1);
    }

private:
    static UpdateAvailable available(std::optional<QString> url) {
        UpdateManifest manifest;
        manifest.version = QStringLiteral("2.0");
        return {manifest, PlatformRelease{20, std::move(url)}};
    }

    // Runs one complete check as the given build. Manager, version and service are fresh for each
    // call and live until the task has finished, so no connection passes to the next check. Needs
    // m_port, which initTestCase() sets.
    UpdateStatus check(const QString& runningBuild) {
        QNetworkAccessManager http;
        test::FakeVersionInfo version;
        version.build = runningBuild;
        UpdateService service(
            http, resolveManifestUrl(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port))),
            version);
        return test::awaitTask(service.check());
    }

    // Server and client share the test's thread, so requests are answered while awaitTask() runs
    // the event loop.
    QHttpServer m_server;
    quint16 m_port = 0;
    int m_requests = 0;
    QByteArray m_body;
    // Overwritten by each request, so it is read after check() returns.
    QByteArray m_lastAuthorization;
    QHttpServerResponder::StatusCode m_status = QHttpServerResponder::StatusCode::Ok;
};

QTEST_GUILESS_MAIN(TestUpdateService)
#include "test_update_service.moc"
