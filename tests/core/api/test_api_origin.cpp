/*
 * Checks which server addresses the client accepts and which of several sources wins. parse either
 * returns a normalised origin or an error text; store runs the same kind of check before it writes
 * to the preferences; resolve looks at the environment variable, then the stored value, then the
 * built-in default, skipping what is not acceptable. The environment is shared by the whole
 * process, so it is cleared around each test.
 */
#include "core/config/api_origin.h"
#include "fake_preferences.h"

#include <QTest>

using namespace veltro;

class TestApiOrigin : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test function and data row, and cleanup() after it. A
    // variable left set, by the shell or an earlier test, would override the stored value and the
    // default.
    void init() { qunsetenv(ApiOrigin::environmentVariable); }
    void cleanup() { qunsetenv(ApiOrigin::environmentVariable); }

    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("origin");  // empty: refused
        QTest::newRow("https") << "https://chat.example.org"
                               << "https://chat.example.org";
        // The closing slash is dropped, so a path can be appended to the origin without doubling
        // it.
        QTest::newRow("https with port and slash") << "https://chat.example.org:8443/"
                                                   << "https://chat.example.org:8443";
        // Scheme and host are put in lower case, so two spellings of one server give the same
        // origin.
        QTest::newRow("upper-case scheme") << "HTTPS://Chat.Example.org"
                                           << "https://chat.example.org";
        QTest::newRow("http loopback v4") << "http://127.0.0.1:8080"
                                          << "http://127.0.0.1:8080";
        QTest::newRow("http loopback 127/8") << "http://127.5.6.7"
                                             << "http://127.5.6.7";
        QTest::newRow("http loopback v6") << "http://[::1]:9000"
                                          << "http://[::1]:9000";
        QTest::newRow("http localhost") << "http://localhost:9000"
                                        << "http://localhost:9000";
        QTest::newRow("http remote host") << "http://chat.example.org"
                                          << "";
        QTest::newRow("http private address") << "http://192.168.1.10"
                                              << "";
        QTest::newRow("http host that starts like loopback") << "http://127.0.0.1.example.org"
                                                             << "";
        QTest::newRow("other scheme") << "ftp://chat.example.org"
                                      << "";
        // An origin is scheme, host and port; a path, credentials or a query is refused, not
        // silently cut off.
        QTest::newRow("with a path") << "https://chat.example.org/api"
                                     << "";
        QTest::newRow("with credentials") << "https://user:pw@chat.example.org"
                                          << "";
        QTest::newRow("with a query") << "https://chat.example.org?x=1"
                                      << "";
        QTest::newRow("no host") << "https://"
                                 << "";
        QTest::newRow("not a URL") << "chat example"
                                   << "";
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(QString, origin);
        const auto parsed = ApiOrigin::parse(text);
        // A refusal has to leave the origin unset and also give a reason that can be shown.
        if (origin.isEmpty()) {
            QVERIFY(!parsed.origin);
            QVERIFY(!parsed.error.isEmpty());
        } else {
            QVERIFY2(parsed.origin, qPrintable(parsed.error));
            QCOMPARE(parsed.origin->toString(), origin);
        }
    }

    void resolveOrder() {
        test::FakePreferences preferences;
        QCOMPARE(ApiOrigin::resolve(&preferences).toString(),
                 QString::fromLatin1(ApiOrigin::defaultOrigin));
        QCOMPARE(ApiOrigin::resolve(nullptr).toString(),
                 QString::fromLatin1(ApiOrigin::defaultOrigin));

        // store returns the error, so nullopt means the value was accepted and written.
        QCOMPARE(ApiOrigin::store(preferences, QStringLiteral("https://stored.example.org")),
                 std::nullopt);
        QCOMPARE(ApiOrigin::resolve(&preferences).toString(),
                 QStringLiteral("https://stored.example.org"));

        // The stored value is still there, so this shows that the environment takes precedence
        // over it.
        qputenv(ApiOrigin::environmentVariable, "http://127.0.0.1:4567");
        QCOMPARE(ApiOrigin::resolve(&preferences).toString(),
                 QStringLiteral("http://127.0.0.1:4567"));
    }

    void refusedValuesKeepTheDefault() {
        test::FakePreferences preferences;
        const auto error = ApiOrigin::store(preferences, QStringLiteral("http://chat.example.org"));
        QVERIFY(error);
        QVERIFY(error->contains(QLatin1String("https")));
        // A refused value must not reach the store, where it would be found again at the next
        // start.
        QVERIFY(preferences.values.isEmpty());

        // A bad value that got into the store anyway, and a bad environment value, are skipped.
        preferences.values.insert(QString::fromLatin1(ApiOrigin::preferenceKey),
                                  QStringLiteral("http://10.0.0.1"));
        qputenv(ApiOrigin::environmentVariable, "http://example.org");
        QCOMPARE(ApiOrigin::resolve(&preferences).toString(),
                 QString::fromLatin1(ApiOrigin::defaultOrigin));

        // With the variable gone, resolve gets as far as the preferences, and a store that fails
        // to read must lead to the default instead of an error.
        preferences.failing = true;
        qunsetenv(ApiOrigin::environmentVariable);
        QCOMPARE(ApiOrigin::resolve(&preferences).toString(),
                 QString::fromLatin1(ApiOrigin::defaultOrigin));
    }
};

QTEST_GUILESS_MAIN(TestApiOrigin)
#include "test_api_origin.moc"
