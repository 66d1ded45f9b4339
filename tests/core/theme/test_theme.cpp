// Theme mode storage, the chat colours and the look's animation between light and dark.
#include "core/theme/app_theme.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_mode_provider.h"
#include "fake_preferences.h"

#include <QSignalSpy>
#include <QTest>

using namespace veltro;

// Follows the theme from its stored text to the colours on show. loadThemeMode turns the
// preference into a mode, ThemeModeNotifier holds the mode and stores changes to it, and
// ThemeController listens to the notifier and moves the colours over a set time. A fake store
// supplies the values and can be told to fail.
Q_DECLARE_METATYPE(veltro::ThemeMode)

class TestTheme : public QObject {
    Q_OBJECT
private slots:
    void loadsStoredMode_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<ThemeMode>("mode");
        QTest::newRow("light") << QVariant("light") << ThemeMode::Light;
        QTest::newRow("dark") << QVariant("dark") << ThemeMode::Dark;
        // Matching is case-sensitive: only the exact lower-case word counts, and other text falls
        // back to System.
        QTest::newRow("Dark") << QVariant("Dark") << ThemeMode::System;
        QTest::newRow("other") << QVariant("sepia") << ThemeMode::System;
        QTest::newRow("absent") << QVariant() << ThemeMode::System;
        QTest::newRow("not text") << QVariant(true) << ThemeMode::System;
    }
    void loadsStoredMode() {
        QFETCH(QVariant, stored);
        QFETCH(ThemeMode, mode);
        test::FakePreferences prefs;
        // An invalid variant leaves the key out entirely, which is what the absent row needs.
        if (stored.isValid()) prefs.values.insert("theme_mode", stored);
        QCOMPARE(loadThemeMode(&prefs), mode);
    }
    void failingStore() {
        test::FakePreferences prefs;
        prefs.failing = true;
        // Start-up falls back to system and writes its line, so the loader must not hide it.
        QVERIFY_THROWS_EXCEPTION(platform::PreferencesError, loadThemeMode(&prefs));
        ThemeModeNotifier notifier(&prefs);
        notifier.set(ThemeMode::Dark);  // store failure ignored
        QCOMPARE(notifier.mode(), ThemeMode::Dark);
    }
    void setStoresOnlyChanges() {
        test::FakePreferences prefs;
        ThemeModeNotifier notifier(&prefs, ThemeMode::Light);
        QSignalSpy spy(&notifier, &ThemeModeNotifier::modeChanged);
        notifier.set(ThemeMode::Light);
        // Setting the current mode again writes nothing. The empty store also shows that the mode
        // given to the constructor is not written back.
        QVERIFY(prefs.values.isEmpty());
        QCOMPARE(spy.count(), 0);
        notifier.set(ThemeMode::Dark);
        QCOMPARE(prefs.values.value("theme_mode").toString(), QStringLiteral("dark"));
        QCOMPARE(spy.count(), 1);
    }
    void chatColours() {
        QCOMPARE(chatThemeOf(std::nullopt), ChatTheme::light());
        QCOMPARE(ChatTheme::dark().outgoingBubble.rgba(), 0xFF2B5278u);
        // The top byte is alpha: 0x99 is 153 of 255, so this is black at 60 percent.
        QCOMPARE(ChatTheme::light().serviceBubble.rgba(), 0x99000000u);
        const auto light = ChatTheme::light();
        QCOMPARE(light.lerp(std::nullopt, 0.5), light);
        QCOMPARE(light.lerp(ChatTheme::dark(), 1.0), ChatTheme::dark());
        // Halfway is chosen because all three channel sums are odd, which pins the rounding
        // upwards: (255 + 30) / 2 is 142.5 and must give 143, or 8F.
        const auto mid = light.lerp(ChatTheme::dark(), 0.5);
        QCOMPARE(mid.incomingBubble,
                 QColor(0x8F, 0x96, 0x9D));  // (FF+1E)/2, (FF+2C)/2, (FF+3A)/2 rounded
    }
    void schemesDifferByBrightness() {
        const auto light = AppTheme::light().colors;
        const auto dark = AppTheme::dark().colors;
        QVERIFY(light.surface.lightnessF() > 0.9);
        QVERIFY(dark.surface.lightnessF() < 0.15);
        QVERIFY(light.primary.blueF() > light.primary.redF());  // keeps the seed's blue hue
        QCOMPARE(AppTheme::light().fontFamily, QStringLiteral("Inter"));
    }
    void animatesToTheNewLook() {
        ThemeModeNotifier mode(nullptr, ThemeMode::Light);
        ThemeController theme(&mode, nullptr,
                              ThemeController::Settings{std::chrono::milliseconds(60)});
        QVERIFY(!theme.dark());
        QSignalSpy colours(&theme, &ThemeController::colorsChanged);
        mode.set(ThemeMode::Dark);
        // The dark flag flips at once, while the colours take the 60 ms given above to catch up.
        QVERIFY(theme.dark());
        QVERIFY(theme.animating());
        QTRY_VERIFY(!theme.animating());
        QVERIFY(colours.count() >= 2);  // intermediate steps and the end
        // Exact equality: the animation must end on the dark look itself, not on a last step close
        // to it.
        QCOMPARE(theme.colors(), AppTheme::dark().colors);
        QCOMPARE(theme.chat(), ChatTheme::dark());
        QCOMPARE(theme.modeText(), QStringLiteral("dark"));
    }
};

QTEST_GUILESS_MAIN(TestTheme)
#include "test_theme.moc"
