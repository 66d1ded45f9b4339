// The settings screens offscreen against the stand-in server: the profile name and avatar are
// changed through the real screens, the update prompt comes from the server's manifest, the
// administration panel is not offered to an ordinary user; screenshots of the settings, profile and
// phone screens and of the prompt in both looks.
#include "core/router/app_router.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_mode_provider.h"
#include "core/update/update_service.h"
#include "fake_version_info.h"
#include "quick_helpers.h"
#include "root_screen_window.h"
#include "settings_fixture.h"

#include <QNetworkAccessManager>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace veltro;
using namespace veltro::test;

// Drives the real settings, profile and phone screens in a window with clicks and typing, then
// compares what they show with what the fixture's user, router and server hold. A test puts the
// services into the QML engine through the callback given to `ui.show`, navigates with the router
// and finds items by their string names. `fx` and `ui` are shared by the tests: `init` makes a new
// signed-in fixture and `cleanup` drops the window first. Server work ends later than the click
// that starts it, so results are polled with a time limit instead of being read at once.
class TestSettingsScreensUi : public QObject {
    Q_OBJECT

    std::unique_ptr<SettingsFixture> fx;
    // Declared after `fx`, so if both are still alive at destruction the window goes first, the
    // same order `cleanup` keeps.
    RootScreenWindow ui;

private slots:
    void initTestCase() { loadAppFonts(); }
    // Runs before each test and each data row. When sign-in fails here, Qt Test does not run the
    // test body, so the bodies may use `fx` without checking it.
    void init() {
        fx = std::make_unique<SettingsFixture>();
        QVERIFY(fx->startSignedIn());
    }
    // The window's engine was given objects that belong to the fixture, so the window has to go
    // before them.
    void cleanup() {
        ui.reset();
        fx.reset();
    }

    void changesNameAndAvatarThroughTheScreens() {
        // One flat colour, so that cropping or scaling the 4:3 picture to a round avatar leaves
        // the same colour to look for in the screenshot.
        QImage picture(1600, 1200, QImage::Format_RGB32);
        picture.fill(QColor(40, 160, 90));
        const QString source = fx->mediaDir.filePath(QStringLiteral("me.png"));
        QVERIFY(picture.save(source));
        // The path the file dialog will return. It has to be set before the avatar is clicked,
        // since an empty answer counts as a cancelled choice.
        fx->dialogs.answer = source;

        ui.show([this](QQmlEngine& engine) { fx->install(engine); }, {480, 900});
        fx->screens->router().push(QStringLiteral("/settings"));
        QVERIFY(ui.waitItem(QStringLiteral("settings_screen")));
        auto* subtitle = ui.waitItem(QStringLiteral("settings_profile_subtitle"));
        QVERIFY(subtitle);
        QCOMPARE(subtitle->property("text").toString(), QStringLiteral("@anna_k"));
        ui.click(QStringLiteral("settings_profile"));
        QVERIFY(ui.waitItem(QStringLiteral("profile_edit_screen")));

        auto* nameInput = ui.waitItem(QStringLiteral("field_name_input"));
        QVERIFY(nameInput);
        QCOMPARE(nameInput->property("text").toString(), QStringLiteral("Анна"));
        clickItem(*nameInput);
        // The typing below is addressed to the window, not to the field, so the keys would go
        // elsewhere until the field has the focus.
        QTRY_VERIFY(nameInput->hasActiveFocus());
        // Clears the stored "Анна"; otherwise the typed text would be added to it.
        nameInput->setProperty("text", QString());
        typeText(ui.window(), QStringLiteral("Анна Аркадьевна"));

        ui.click(QStringLiteral("avatar_tap"));
        // The avatar does not wait for the save button: its key is on the user before
        // `save_profile` is clicked.
        QTRY_VERIFY_WITH_TIMEOUT(fx->user().avatarKey.has_value(), 10000);
        auto* avatar = ui.waitItem(QStringLiteral("profile_avatar"));
        // Three stages follow one another: the user gets the key, the avatar item takes it over,
        // and the picture loads. Sampling pixels before the third would see the avatar without its
        // picture.
        QTRY_COMPARE_WITH_TIMEOUT(avatar->property("avatarKey").toString(), *fx->user().avatarKey,
                                  5000);
        QTRY_VERIFY_WITH_TIMEOUT(avatar->property("showPicture").toBool(),
                                 5000);  // the uploaded picture shows
        verifyRoundPicture(*avatar, QColor(40, 160, 90));

        ui.click(QStringLiteral("save_profile"));
        QVERIFY(ui.waitItem(QStringLiteral("settings_screen")));
        QTRY_COMPARE_WITH_TIMEOUT(fx->user().name, QStringLiteral("Анна Аркадьевна"), 5000);
        ui.shoot(QStringLiteral("settings_with_avatar"));
        // The server holds both.
        const User stored = awaitTask(fx->authApi->me());
        QCOMPARE(stored.name, QStringLiteral("Анна Аркадьевна"));
        QCOMPARE(stored.avatarKey, fx->user().avatarKey);
    }

    // Each look is tied to one width, so two runs cover both widths and both themes without trying
    // all four combinations.
    void updatePromptFromTheServersManifest_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("theme");
        QTest::newRow("narrow light") << QSize(420, 760) << int(ThemeMode::Light);
        QTest::newRow("wide dark") << QSize(1100, 760) << int(ThemeMode::Dark);
    }
    void updatePromptFromTheServersManifest() {
        QFETCH(QSize, size);
        QFETCH(int, theme);
        // Built on the origin the running server reports. The same string goes into the manifest
        // and is compared with the opened address at the end.
        const QString download = fx->server.origin()
                                     .resolved(QUrl(QStringLiteral("/downloads/setup-42.exe")))
                                     .toString();
        fx->server.setUpdateManifest(
            QStringLiteral(R"({"latest":{"version":"2.4.0","notes":"Быстрее поиск"},)"
                           R"("windows":{"buildNumber":42,"url":"%1"}})")
                .arg(download)
                .toUtf8());
        QNetworkAccessManager http;
        FakeVersionInfo running;
        // One below the manifest's build 42, so the check has an update to offer. The "2.4.0" of
        // the manifest is what the prompt's title shows.
        running.build = QStringLiteral("41");
        UpdateService updates(http, resolveManifestUrl(fx->server.origin()), running);
        // A copy of the fixture's members with two of them replaced: the screens work with the
        // fixture's other services but get this test's update check and version.
        SettingsServices::Members members = fx->settings->members();
        members.checkUpdates = [&updates] { return updates.check(); };
        members.version = &running;
        SettingsServices settings(members);
        fx->screens->themeMode().set(ThemeMode(theme));
        // Installs the screens and the settings separately instead of calling `fx->install`, so
        // that the engine receives the altered settings.
        ui.show(
            [&](QQmlEngine& engine) {
                fx->screens->install(engine);
                SettingsServices::install(engine, settings);
            },
            size);
        fx->screens->router().push(QStringLiteral("/settings"));
        QVERIFY(ui.waitItem(QStringLiteral("settings_screen")));

        // "Позже", Esc and a click beside the card each close the prompt without opening anything.
        const auto closeByLater = [&] { ui.click(QStringLiteral("update_later")); };
        const auto closeByEscape = [&] { QTest::keyClick(&ui.window(), Qt::Key_Escape); };
        const auto closeBeside = [&] {
            // A point close to the window's top left corner; the card must leave it uncovered at
            // both sizes.
            QTest::mouseClick(&ui.window(), Qt::LeftButton, {}, QPoint(4, 4));
        };
        // The three lambdas have different types, and a braced list needs one common type, hence
        // the wrapping in `std::function`.
        for (const auto& close :
             {std::function<void()>(closeByLater), std::function<void()>(closeByEscape),
              std::function<void()>(closeBeside)}) {
            ui.click(QStringLiteral("settings_check_updates"));
            QVERIFY(ui.waitItem(QStringLiteral("update_dialog")));
            close();
            // Waits for the prompt to leave the item tree. Without this the next round's
            // `waitItem` could find the old prompt instead of a new one.
            QTRY_VERIFY(!findItem(ui.window(), QStringLiteral("update_dialog")));
            QCOMPARE(fx->screens->router().path(),
                     QStringLiteral("/settings"));  // Esc went to the prompt only
        }
        // Checked before `update_now` is clicked, so the single address expected at the end can
        // come from that button alone.
        QVERIFY(fx->urlOpener.opened.isEmpty());

        ui.click(QStringLiteral("settings_check_updates"));
        QVERIFY(ui.waitItem(QStringLiteral("update_dialog")));
        QVERIFY(hasVisibleText(ui.window(), QStringLiteral("Доступна версия 2.4.0")));
        QCOMPARE(ui.waitItem(QStringLiteral("update_notes"))->property("text").toString(),
                 QStringLiteral("Быстрее поиск"));
        // Gives for example "_420x760_light", so the two rows do not overwrite each other's
        // screenshot.
        const QString suffix = QStringLiteral("_%1x%2_%3")
                                   .arg(size.width())
                                   .arg(size.height())
                                   .arg(theme == int(ThemeMode::Dark) ? QStringLiteral("dark")
                                                                      : QStringLiteral("light"));
        ui.shoot(QStringLiteral("update_prompt") + suffix);
        ui.click(QStringLiteral("update_now"));
        QTRY_VERIFY(!findItem(ui.window(), QStringLiteral("update_dialog")));
        QCOMPARE(fx->urlOpener.opened, QList<QUrl>{QUrl(download)});
    }

    // "О себе" keeps at most 280 characters, never half of a surrogate pair, and grows to three
    // lines, then scrolls.
    void bioFieldKeepsItsLimits() {
        ui.show([this](QQmlEngine& engine) { fx->install(engine); }, {420, 800});
        fx->screens->router().push(QStringLiteral("/settings/profile"));
        auto* bio = ui.waitItem(QStringLiteral("field_bio_input"));
        QVERIFY(bio);
        // Set as a property, not typed, so the limit has to hold for text that arrives in one
        // piece too: of 300 characters 280 stay.
        bio->setProperty("text", QString(300, u'a'));
        QCOMPARE(bio->property("text").toString(), QString(280, u'a'));
        // The emoji takes two UTF-16 units, 281 in all. A plain cut at 280 would keep its first
        // half, so the whole emoji goes and 279 characters stay.
        bio->setProperty("text", QString(279, u'b') + QStringLiteral("\U0001F600"));
        QCOMPARE(bio->property("text").toString(), QString(279, u'b'));

        // A Flickable puts its children into a content item of its own, so it is two parents up.
        // Another item wrapped around the text would break this step.
        QQuickItem* frame = bio->parentItem()->parentItem();  // the flickable around the text
        const auto setLines = [&](int lines) {
            QStringList text;
            for (int i = 0; i < lines; ++i) text << QStringLiteral("строка");
            bio->setProperty("text", text.join(u'\n'));
        };
        setLines(1);
        QTRY_COMPARE(frame->height(), bio->implicitHeight());
        const qreal one = frame->height();
        setLines(3);
        QTRY_COMPARE(frame->height(), bio->implicitHeight());  // grown to fit
        const qreal three = frame->height();
        QVERIFY(three > one);
        setLines(6);
        // Waits until the text itself is laid out taller than three lines. Otherwise the next
        // comparison could pass on the old layout, before the frame had a chance to grow.
        QTRY_VERIFY(bio->implicitHeight() > three);
        QTRY_COMPARE(frame->height(), three);  // no further: the rest scrolls
    }

    // The administration panel is offered to administrators only: an ordinary user's settings
    // have no entry for it and the router keeps the user out of it.
    void noAdministrationForAnOrdinaryUser() {
        ui.show([this](QQmlEngine& engine) { fx->install(engine); }, {1200, 800});
        fx->screens->router().push(QStringLiteral("/settings"));
        QVERIFY(ui.waitItem(QStringLiteral("settings_screen")));
        // The entry exists in the item tree but is hidden. Requiring it to be found keeps a
        // renamed item from passing as a hidden one.
        QQuickItem* entry = findItem(ui.window(), QStringLiteral("settings_admin"));
        QVERIFY(entry);
        QVERIFY(!entry->isVisible());
        for (const auto mode : {ThemeMode::Light, ThemeMode::Dark}) {
            fx->screens->themeMode().set(mode);
            ui.shoot(QStringLiteral("settings_of_a_user_%1")
                         .arg(mode == ThemeMode::Light ? "light" : "dark"));
        }
        fx->screens->router().push(QStringLiteral("/admin"));
        // Pushing the address directly goes round the hidden entry; the router answers by ending
        // at the chats.
        QTRY_COMPARE(fx->screens->router().location(), QStringLiteral("/chats"));
    }

    void screenshotsInBothLooks() {
        ui.show([this](QQmlEngine& engine) { fx->install(engine); }, {1200, 800});
        for (const QSize size : {QSize(1200, 800), QSize(420, 800)}) {
            ui.window().resize(size);
            for (const auto mode : {ThemeMode::Light, ThemeMode::Dark}) {
                fx->screens->themeMode().set(mode);
                const QString suffix =
                    QStringLiteral("_%1_%2").arg(size.width() >= 900 ? "wide" : "narrow",
                                                 mode == ThemeMode::Light ? "light" : "dark");
                // Starts each round from the chats, because the previous one ended on the phone
                // screen.
                fx->screens->router().go(QStringLiteral("/chats"));
                fx->screens->router().push(QStringLiteral("/settings"));
                QVERIFY(ui.waitItem(QStringLiteral("settings_screen")));
                ui.shoot(QStringLiteral("settings") + suffix);
                fx->screens->router().push(QStringLiteral("/settings/profile"));
                QVERIFY(ui.waitItem(QStringLiteral("profile_edit_screen")));
                ui.typeInto(
                    QStringLiteral("field_bio_input"),
                    QStringLiteral(
                        "Пишу о городах, поездах и старых картах, которые всё ещё ведут куда-то"));
                ui.shoot(QStringLiteral("profile") + suffix);
                // Leaves the profile, so the phone screen is pushed on top of the settings. The
                // typed bio is not saved.
                fx->screens->router().pop();
                fx->screens->router().push(QStringLiteral("/settings/phone"));
                QVERIFY(ui.waitItem(QStringLiteral("phone_verify_screen")));
                ui.click(QStringLiteral("phone_request_code"));  // "+7" alone: the error line
                QVERIFY(ui.waitItem(QStringLiteral("phone_error")));
                ui.shoot(QStringLiteral("phone") + suffix);
            }
        }
    }

private:
    // The picture fills the avatar's circle and nothing of its square outside it.
    void verifyRoundPicture(QQuickItem& avatar, const QColor& picture) {
        ui.shoot(QStringLiteral("profile_with_avatar"));
        // Scene coordinates serve as pixel positions in this image, which holds while the device
        // pixel ratio is 1.
        const QImage shot = ui.window().grabWindow();
        const QRectF box = avatar.mapRectToScene(avatar.boundingRect());
        const QColor behind = fx->screens->theme().colors().surface;
        // Adds up the differences of the three channels and allows up to 23, which absorbs small
        // shifts from scaling and encoding. (45, 150, 95) against (40, 160, 90) gives 20 and
        // passes.
        const auto near = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                       std::abs(a.blue() - b.blue()) <
                   24;
        };
        const QPoint centre = box.center().toPoint();
        QVERIFY2(near(shot.pixelColor(centre), picture),
                 qPrintable(shot.pixelColor(centre).name()));
        const qreal r = box.width() / 2;
        // With the 0.9 below, the sample lies 0.63 r from the centre on each axis, about 0.89 r
        // along the diagonal. For r = 50 that is 44.5, so the picture must reach nearly to the
        // edge.
        const qreal d = r * 0.70;  // on the diagonal, a little inside the circle
        QVERIFY(near(shot.pixelColor((box.center() + QPointF(-d, -d) * 0.9).toPoint()), picture));
        // The corners are moved in by 2 or 3 pixels to stay within the item, yet remain outside
        // the circle: for r = 50 the top left sample is about 68 from the centre.
        for (const QPointF corner : {box.topLeft() + QPointF(2, 2), box.topRight() + QPointF(-3, 2),
                                     box.bottomLeft() + QPointF(2, -3)}) {
            const QColor seen = shot.pixelColor(corner.toPoint());
            QVERIFY2(
                near(seen, behind),
                qPrintable(
                    QStringLiteral("corner %1 instead of %2").arg(seen.name(), behind.name())));
        }
    }
    // Searches the item tree depth first for a visible item whose whole text equals `text`. Items
    // without a `text` property yield an empty string, so they do not match a text that is not
    // empty.
    static bool hasVisibleText(QQuickWindow& window, const QString& text) {
        const std::function<bool(QQuickItem*)> search = [&](QQuickItem* item) {
            if (item->isVisible() && item->property("text").toString() == text) return true;
            for (auto* child : item->childItems())
                if (search(child)) return true;
            return false;
        };
        return search(window.contentItem());
    }
};

// Supplies `main`, which creates the application and runs the private slots. The moc file is
// included after it because the `Q_OBJECT` class is declared in a .cpp.
QTEST_MAIN(TestSettingsScreensUi)
#include "test_settings_screens_ui.moc"
