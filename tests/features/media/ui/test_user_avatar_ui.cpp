// The user avatar on real screens against the stand-in server: the settings screen's profile
// tile shows the picture of an avatar set before or while the screen is open, round, over the
// avatar colour; the initials stay while there is no picture and when it cannot be had.
#include "chat_screens_fixture.h"
#include "core/router/app_router.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_controller.h"
#include "features/auth/auth_controller.h"
#include "features/auth/data/auth_api.h"
#include "picture_bytes.h"
#include "quick_helpers.h"
#include "root_screen_window.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace veltro;
using namespace veltro::test;

namespace {

// Gives the demo user an avatar of this single colour and looks for the colour in screenshots of
// the settings screen. Changing the avatar on the server (setAvatarOnServer) and telling the
// client about it (updateUser) are separate steps, so a test can choose whether the screen is
// already open when the news arrives. The avatar is then found inside the profile tile, its
// showPicture property tells when the picture is up, and verifyRoundPicture compares pixels. One
// test uses an unknown key instead and expects the initials to remain.
const QColor kPicture(40, 160, 90);

// The picture is not square, so it has to be cropped to fill the circle; being one colour, it
// gives the same centre pixel wherever the crop falls.
QByteArray pictureBytes() {
    return plainPngOf(QSize(400, 300), kPicture);
}

// The first item under `root` that is a user avatar (it has an avatar key).
QQuickItem* avatarUnder(QQuickItem* root) {
    // A tile that was not found arrives here as null and leaves as null, so the caller's
    // QVERIFY(avatar) reports it.
    if (!root) return nullptr;
    // Depth first: a child is tested before its own children, and its whole subtree before the
    // next sibling. The avatar is recognised by its property, so it needs no object name.
    for (QQuickItem* child : root->childItems()) {
        if (child->metaObject()->indexOfProperty("avatarKey") >= 0) return child;
        if (QQuickItem* found = avatarUnder(child)) return found;
    }
    return nullptr;
}

// Adds up the differences of the three channels and ignores alpha. Against (40, 160, 90), the
// colour (45, 150, 95) differs by 5 + 10 + 5 = 20 and is near, while (50, 150, 96) differs by 26
// and is not.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue()) <
           24;
}

}  // namespace

class TestUserAvatarUi : public QObject {
    Q_OBJECT

    std::unique_ptr<ChatScreensFixture> fx;
    RootScreenWindow ui;

    // Returns the key from the server's answer, or an empty string when the answer has none, which
    // the tests check for. The auth controller is not told here; that is left to updateUser.
    QString setAvatarOnServer() {
        const QString id =
            fx->server.createAttachment(fx->user().id, pictureBytes(), QStringLiteral("image/png"));
        const User updated = awaitTask(fx->authApi->patchMe(std::nullopt, std::nullopt, id));
        return updated.avatarKey.value_or(QString());
    }
    void updateUser() { fx->auth->updateUser(awaitTask(fx->authApi->me())); }
    QQuickItem* profileAvatar() {
        QQuickItem* tile = ui.waitItem(QStringLiteral("settings_profile"));
        return avatarUnder(tile);
    }
    // A failing QVERIFY2 returns from this helper only: the failure is recorded, but the calling
    // test goes on with its next line.
    void verifyRoundPicture(QQuickItem& avatar) {
        const QImage shot = ui.window().grabWindow();
        // Scene coordinates are used directly as image pixels, which holds at a device pixel ratio
        // of 1.
        const QRectF box = avatar.mapRectToScene(avatar.boundingRect());
        const QColor centre = shot.pixelColor(box.center().toPoint());
        QVERIFY2(near(centre, kPicture), qPrintable(centre.name()));
        // Two pixels in from the corner is outside the circle: in a box 48 wide the point is about
        // 31 from the centre, while the radius is 24. A picture drawn square would show its colour
        // here.
        const QColor corner = shot.pixelColor((box.topLeft() + QPointF(2, 2)).toPoint());
        QVERIFY2(!near(corner, kPicture), qPrintable(corner.name()));
    }

private slots:
    void initTestCase() { loadAppFonts(); }
    void init() {
        fx = std::make_unique<ChatScreensFixture>();
        QVERIFY(fx->startDemo());
    }
    void cleanup() {
        ui.reset();
        fx.reset();
    }

    void profileTileShowsThePicture_data() {
        QTest::addColumn<bool>("setWhileOpen");
        QTest::newRow("set before the screen opens") << false;
        QTest::newRow("set while the screen is open") << true;
    }
    void profileTileShowsThePicture() {
        QFETCH(bool, setWhileOpen);
        const QString key = setAvatarOnServer();
        QVERIFY(!key.isEmpty());
        // Exactly one of the two updateUser calls runs: this one lets the screen start with the
        // key, the later one changes the key under an open screen.
        if (!setWhileOpen) updateUser();
        ui.show([this](QQmlEngine& engine) { fx->install(engine); }, {480, 800});
        fx->screens->router().push(QStringLiteral("/settings"));
        QVERIFY(ui.waitItem(QStringLiteral("settings_screen")));
        if (setWhileOpen) updateUser();
        QQuickItem* avatar = profileAvatar();
        QVERIFY(avatar);
        // Polled because with the screen already open the new key has to travel from the auth
        // controller to the item.
        QTRY_COMPARE(avatar->property("avatarKey").toString(), key);
        QTRY_VERIFY_WITH_TIMEOUT(avatar->property("showPicture").toBool(), 5000);
        ui.shoot(QStringLiteral("avatar_settings_tile"));
        verifyRoundPicture(*avatar);
        QVERIFY(!findItem(ui.window(), QStringLiteral("avatar_initials"))->isVisible());
    }

    // The picture is already in the engine's cache (another view of the key loaded it) when
    // the settings screen is made.
    void profileTileShowsAnAlreadyLoadedPicture() {
        QVERIFY(!setAvatarOnServer().isEmpty());
        updateUser();
        ui.show([this](QQmlEngine& engine) { fx->install(engine); }, {480, 800});
        fx->screens->router().push(QStringLiteral("/settings/profile"));
        QQuickItem* edited = ui.waitItem(QStringLiteral("profile_avatar"));
        QVERIFY(edited);
        // The picture must have finished loading here, otherwise the settings screen below would
        // do the first load itself and the cached case would go untested.
        QTRY_VERIFY_WITH_TIMEOUT(edited->property("showPicture").toBool(), 5000);
        fx->screens->router().go(QStringLiteral("/chats"));
        fx->screens->router().push(QStringLiteral("/settings"));
        QVERIFY(ui.waitItem(QStringLiteral("settings_screen")));
        QQuickItem* avatar = profileAvatar();
        QVERIFY(avatar);
        QTRY_VERIFY_WITH_TIMEOUT(avatar->property("showPicture").toBool(), 5000);
        // Lets the scene settle after showPicture turns true, before pixels are compared.
        QTest::qWait(100);
        verifyRoundPicture(*avatar);
    }

    // Picked on the profile screen over the settings screen, then back.
    void profileTileShowsThePictureChangedOnTheProfileScreen() {
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(kPicture);
        const QString source = fx->mediaDir.filePath(QStringLiteral("me.png"));
        QVERIFY(picture.save(source));
        // Stands for the file the user picks, so it has to be set before avatar_tap is clicked.
        fx->dialogs.answer = source;
        ui.show([this](QQmlEngine& engine) { fx->install(engine); }, {480, 800});
        fx->screens->router().push(QStringLiteral("/settings"));
        QVERIFY(ui.waitItem(QStringLiteral("settings_screen")));
        ui.click(QStringLiteral("settings_profile"));
        QVERIFY(ui.waitItem(QStringLiteral("profile_edit_screen")));
        ui.click(QStringLiteral("avatar_tap"));
        // Waits for the client's user to carry a key, so the screen is not left while the change
        // is still under way.
        QTRY_VERIFY_WITH_TIMEOUT(fx->user().avatarKey.has_value(), 10000);
        QQuickItem* edited = ui.waitItem(QStringLiteral("profile_avatar"));
        QTRY_VERIFY_WITH_TIMEOUT(edited->property("showPicture").toBool(), 5000);
        fx->screens->router().pop();
        QVERIFY(ui.waitItem(QStringLiteral("settings_screen")));
        QQuickItem* avatar = profileAvatar();
        QVERIFY(avatar);
        QTRY_VERIFY_WITH_TIMEOUT(avatar->property("showPicture").toBool(), 5000);
        QTest::qWait(100);
        ui.shoot(QStringLiteral("avatar_settings_tile_after_change"));
        verifyRoundPicture(*avatar);
    }

    // A key the server does not know: the initials stay, on the avatar colour.
    void unknownPictureKeepsTheInitials() {
        User user = fx->user();
        user.avatarKey = QStringLiteral("no-such-attachment");
        // Only the client's user is changed; the server is never given this key, so asking it for
        // the picture's address fails.
        fx->auth->updateUser(user);
        ui.show([this](QQmlEngine& engine) { fx->install(engine); }, {480, 800});
        fx->screens->router().push(QStringLiteral("/settings"));
        QVERIFY(ui.waitItem(QStringLiteral("settings_screen")));
        QQuickItem* avatar = profileAvatar();
        QVERIFY(avatar);
        QQuickItem* initials = findItem(ui.window(), QStringLiteral("avatar_initials"));
        QVERIFY(initials);
        QTRY_VERIFY(initials->isVisible());
        QTest::qWait(300);  // the address request has failed by now
        // Initials seen at once could simply precede a picture, so both states are checked again
        // after the wait.
        QVERIFY(!avatar->property("showPicture").toBool());
        QVERIFY(initials->isVisible());
        QVERIFY(!initials->property("text").toString().isEmpty());
    }
};

QTEST_MAIN(TestUserAvatarUi)
#include "test_user_avatar_ui.moc"
