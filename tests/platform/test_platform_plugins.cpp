// The Linux plug-ins and the Qt-backed platform services that need no desktop session.
#include "desktop_notifications_plugin.h"
#include "platform/app_version_info.h"
#include "platform/plugin_registry.h"
#include "platform/settings_preferences.h"
#include "url_opener_plugin.h"

#include <QTemporaryDir>
#include <QTest>

using namespace veltro;

// Checks plug-in and platform code directly, through static functions, a settings file in a
// temporary folder and a local registry, so no desktop session is needed.
class TestPlatformPlugins : public QObject {
    Q_OBJECT
private slots:
    void onlyWebAddressesAreOpenable_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https") << "https://veltro.example/terms.html" << true;
        QTest::newRow("http") << "http://veltro.example/" << true;
        // QUrl turns the scheme to lower case when it parses the address, so HTTPS counts as
        // https.
        QTest::newRow("upper-case scheme") << "HTTPS://veltro.example/" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom handler") << "smb://host/share" << false;
        // The scheme alone is not enough: three slashes leave the host empty, and such an address
        // is refused.
        QTest::newRow("no host") << "http:///path" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyWebAddressesAreOpenable() {
        QFETCH(QString, url);
        QFETCH(bool, openable);
        QCOMPARE(platform::UrlOpener::isOpenable(QUrl(url)), openable);
    }

    void notificationBodiesAreEscaped() {
        // The ampersand must be escaped before the angle brackets or in the same pass; done last,
        // it would turn "&lt;" into "&amp;lt;".
        QCOMPARE(plugins::DbusDesktopNotifications::escapeBody("<b>hi</b> & <a href=x>"),
                 QStringLiteral("&lt;b&gt;hi&lt;/b&gt; &amp; &lt;a href=x&gt;"));
        QCOMPARE(plugins::DbusDesktopNotifications::escapeBody("Привет"), QStringLiteral("Привет"));
    }

    void preferencesKeepTypesAndSurviveReopening() {
        QTemporaryDir dir;
        const auto path = dir.filePath("prefs.ini");
        {
            // The inner scope destroys this object before the same path is opened again, so the
            // values below have to come from what was saved.
            platform::SettingsPreferences prefs(path);
            // An absent flag is an empty optional, not false; a stored false would make this check
            // fail.
            QVERIFY(!prefs.getBool("desktop_dnd"));
            prefs.setBool("desktop_dnd", true);
            prefs.setString("theme_mode", "dark");
        }
        platform::SettingsPreferences prefs(path);
        QCOMPARE(prefs.getBool("desktop_dnd"), std::optional<bool>(true));
        QCOMPARE(prefs.getString("theme_mode"), std::optional<QString>("dark"));
        // A text that is not a flag reads as absent, so its owner falls back to the default.
        QVERIFY(!prefs.getBool("theme_mode"));
        prefs.remove("theme_mode");
        QVERIFY(!prefs.getString("theme_mode"));
    }

    void versionComesFromTheProgramsVersionBlock() {
        // Set before the version is asked for. The text is split at the plus sign: "1.1.9+19"
        // gives version 1.1.9 and build number 19.
        QCoreApplication::setApplicationVersion("1.1.9+19");
        platform::AppVersionInfo info;
        QCOMPARE(info.version(), QStringLiteral("1.1.9"));
        QCOMPARE(info.buildNumber(), QStringLiteral("19"));
    }

    void registryFindsPluginsByInterfaceInRegistrationOrder() {
        platform::PluginRegistry registry;
        registry.registerPlugin<platform::UrlOpener>(std::make_shared<plugins::DesktopUrlOpener>());
        // A plug-in known by name only, with no object behind it, still takes its place in the
        // list of names.
        registry.registerPlugin(QStringLiteral("screen_info"), nullptr);
        QCOMPARE(registry.names(), (QStringList{"url_opener", "screen_info"}));
        QVERIFY(registry.get<platform::UrlOpener>());
        // Asking for an interface that nobody registered gives an empty result, which the caller
        // has to check.
        QVERIFY(!registry.get<platform::DesktopNotifications>());
    }
};

// Nothing here opens a window, so a core application object is enough.
QTEST_GUILESS_MAIN(TestPlatformPlugins)
#include "test_platform_plugins.moc"
