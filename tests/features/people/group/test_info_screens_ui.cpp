// The group and channel information screens in the application's window against the stand-in
// server with the demo seed: renaming a group, removing a member and leaving it, subscribing to
// a public channel of another account, a new group photo on the chat tile and on the screen, and
// screenshots of each screen in both looks, wide and narrow.
#include "chat_info_fixture.h"
#include "core/router/app_router.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_mode_provider.h"
#include "core/ui/transient_messages.h"
#include "features/chats/providers/qml_records.h"
#include "quick_helpers.h"
#include "root_screen_window.h"

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {

// init() looks the seeded group up by this exact title, and the rename test expects the edit field
// to open with it, so it has to match the seed letter for letter.
const QString kGroupTitle = QStringLiteral("Команда Veltro");
constexpr QSize kWideSize{1200, 800};
constexpr QSize kNarrowSize{420, 800};

// Depth-first search that tests the item itself before its children and returns the first match.
// Hidden items are found as well, which the check for the hidden delete button relies on. A null
// item gives null, so a failed lookup can be passed straight in.
QQuickItem* childNamed(QQuickItem* item, const QString& key) {
    if (!item) return nullptr;
    if (item->objectName() == key) return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = childNamed(child, key)) return found;
    }
    return nullptr;
}

}  // namespace

// Every test gets its own fixture and window. init() starts the seeded fixture and finds the
// group, openInfo() shows the page, the test clicks through it and then compares screen, local
// store and server, and cleanup() takes both down again.
class TestInfoScreensUi : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatInfoFixture> fx;
    // Declared after fx, so it is destroyed first. Its engine has been handed to fx->install() and
    // should not outlive the fixture.
    RootScreenWindow ui;
    QString groupId;

    Router& router() { return fx->screens->router(); }
    // Shows the chat with its information page pushed over it.
    void openInfo(const QString& chatId, const QString& page, QSize size = kWideSize) {
        ui.show([this](QQmlEngine& engine) { fx->install(engine); }, size);
        // The chat goes underneath and the page on top, so one pop() leads back to the chat. The
        // id is appended directly, which is why `page` has to end in a slash, as in "/groups/".
        router().go(QStringLiteral("/chats/") + chatId);
        router().push(page + chatId);
    }
    QString textOf(const QString& key) {
        // An item that never appears reads as an empty string, so the caller's comparison fails
        // with a readable message instead of a crash.
        QQuickItem* item = ui.waitItem(key);
        return item ? item->property("text").toString() : QString();
    }
    // Null when no visible tile shows the chat. showsPicture() takes that null as "no picture".
    QQuickItem* tileOf(const QString& chatId) {
        return findTile(ui.window().contentItem(), chatId);
    }
    static QQuickItem* findTile(QQuickItem* item, const QString& chatId) {
        // The tiles share one object name, so the id in the chat record tells them apart.
        // isVisible() is also false when a parent is hidden, which skips tiles on a covered page.
        if (item->objectName() == QLatin1String("chat_tile") && item->isVisible() &&
            item->property("chat").value<ChatRecord>().id() == chatId) {
            return item;
        }
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = findTile(child, chatId)) return found;
        }
        return nullptr;
    }
    static bool showsPicture(QQuickItem* avatar) {
        // The picture inside the avatar loads on its own time, so callers that expect it retry
        // this check. A null avatar or one without a picture item counts as not showing.
        QQuickItem* picture = childNamed(avatar, QStringLiteral("avatar_picture"));
        return picture && picture->property("status").toInt() == 1;  // Image.Ready
    }
    // Takes four shots per name, from group_info_wide_light to group_info_narrow_dark. `show` has
    // to open the window itself in the given size, because each pass ends by resetting it. The
    // theme is set before `show`, so the window already opens in it.
    void shootBothLooks(const QString& name, const std::function<void(QSize)>& show) {
        for (const QSize size : {kWideSize, kNarrowSize}) {
            for (const ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark}) {
                fx->screens->themeMode().set(mode);
                show(size);
                // Parks the pointer in the last pixel inside the window, (1199, 799) when wide, so
                // that no control is drawn hovered after the clicks in `show`.
                QTest::mouseMove(&ui.window(), QPoint(size.width() - 1, size.height() - 1));
                QTest::qWait(400);  // the narrow page transition
                ui.shoot(
                    QStringLiteral("%1_%2_%3")
                        .arg(name,
                             size == kWideSize ? QStringLiteral("wide") : QStringLiteral("narrow"),
                             mode == ThemeMode::Dark ? QStringLiteral("dark")
                                                     : QStringLiteral("light")));
                ui.reset();
            }
        }
    }

private slots:
    void initTestCase() { loadAppFonts(); }
    void init() {
        // A fresh fixture for each test keeps a renamed or abandoned group from reaching the next
        // one. If a check here fails, Qt Test skips the test function.
        fx = std::make_unique<ChatInfoFixture>();
        QVERIFY(fx->startSeeded());
        groupId = fx->chatIdTitled(kGroupTitle);
        QVERIFY(!groupId.isEmpty());
    }
    void cleanup() {
        // The window goes before the fixture whose objects its engine uses; the other order would
        // leave live QML bound to destroyed objects.
        ui.reset();
        fx.reset();
    }

    void renameRemoveAndLeave() {
        QString friendId;
        // A copy made before any change. Looping directly over the members of the temporary that
        // stored() returns would leave the loop reading destroyed data.
        const Chat group = *fx->stored(groupId);
        for (const User& member : group.members) {
            // The group has two members, so the one that is not the current user is the friend.
            // With more members this would keep the last of them.
            if (member.id != fx->me()) friendId = member.id;
        }
        openInfo(groupId, QStringLiteral("/groups/"));
        QVERIFY(ui.waitItem(QStringLiteral("group_info_screen")));
        QCOMPARE(textOf(QStringLiteral("info_count")), QStringLiteral("2 участника"));

        ui.click(QStringLiteral("group_rename"));
        QQuickItem* field = ui.waitItem(QStringLiteral("group_rename_field_input"));
        QVERIFY(field);
        QCOMPARE(field->property("text").toString(), kGroupTitle);
        // Key events go to the item with focus, so typing has to wait until the field has it.
        QTRY_VERIFY(field->hasActiveFocus());
        typeText(ui.window(), QStringLiteral("Релиз"));  // replaces the selected title
        ui.click(QStringLiteral("group_rename_save"));
        QTRY_COMPARE(textOf(QStringLiteral("info_title")), QStringLiteral("Релиз"));
        // The tile is matched only while visible, so this needs the wide default size, where the
        // chat list stays in view beside the page.
        QTRY_COMPARE(tileOf(groupId)->property("chat").value<ChatRecord>().title(),
                     QStringLiteral("Релиз"));
        QCOMPARE(fx->onServer(groupId)->title, QStringLiteral("Релиз"));

        ui.click(QStringLiteral("remove_member_") + friendId);
        // The row goes away only after the removal has been carried out, so this waits for it; the
        // count and the server can then be compared at once.
        QTRY_VERIFY(!findItem(ui.window(), QStringLiteral("member_") + friendId));
        QCOMPARE(textOf(QStringLiteral("info_count")), QStringLiteral("1 участник"));
        QVERIFY(!ChatInfoFixture::hasMember(*fx->onServer(groupId), friendId));

        ui.click(QStringLiteral("group_leave"));
        ui.click(QStringLiteral("group_leave_confirm"));
        // Leaving drops both the information page and the chat beneath it, so the route ends at
        // the bare list rather than at the chat.
        QTRY_COMPARE(router().location(), QStringLiteral("/chats"));
        QVERIFY(ui.waitItem(QStringLiteral("chats_screen")));
        QVERIFY(!fx->onServer(groupId));
        QCOMPARE(fx->screens->messages().current(), QString());
    }

    // The friend's public channel, found by the demo user, who then subscribes from its page.
    void subscribeToAPublicChannel() {
        // The demo user has not joined this channel, so the test fetches it by username and puts
        // it into the local store itself before opening its page.
        const Chat channel = awaitTask(
            fx->chats->chatsApi().getChannelByUsername(QStringLiteral("lumora_official")));
        awaitTask(fx->store->upsertChat(channel));
        openInfo(channel.id, QStringLiteral("/channels/"));
        // One button serves both directions. It keeps the object name channel_leave even while its
        // label offers to subscribe, so the same pointer is used before and after the click.
        QQuickItem* button = ui.waitItem(QStringLiteral("channel_leave"));
        QVERIFY(button);
        QCOMPARE(button->property("label").toString(), QStringLiteral("Подписаться"));
        QVERIFY(ui.waitItem(QStringLiteral("channel_report")));
        QVERIFY(
            !childNamed(ui.window().contentItem(), QStringLiteral("channel_delete"))->isVisible());
        clickItem(*button);
        QTRY_COMPARE(button->property("label").toString(), QStringLiteral("Отписаться"));
        QCOMPARE(textOf(QStringLiteral("info_count")), QStringLiteral("2 подписчика"));
        QCOMPARE(router().location(), QStringLiteral("/channels/") + channel.id);
        QVERIFY(fx->onServer(channel.id).has_value());
    }

    // The new photo shows on the chat tile, on this screen and, back in the chat, in its header.
    void newGroupPhotoOnTheTileAndTheScreen() {
        QImage picture(96, 96, QImage::Format_RGB32);
        picture.fill(Qt::darkMagenta);
        const QString path = fx->mediaDir.filePath(QStringLiteral("group.png"));
        QVERIFY(picture.save(path));
        // Set before the click, as the fixture's dialog answers with this path in place of a real
        // file picker.
        fx->dialogs.answer = path;
        openInfo(groupId, QStringLiteral("/groups/"));
        QVERIFY(ui.waitItem(QStringLiteral("chat_avatar_camera")));
        QVERIFY(!showsPicture(ui.waitItem(QStringLiteral("chat_avatar"))));
        ui.click(QStringLiteral("chat_avatar_edit"));
        // The key appears in the stored chat only after the whole upload, so this waits up to 10
        // seconds instead of the 5 that QTRY_VERIFY allows.
        QTRY_VERIFY_WITH_TIMEOUT(fx->stored(groupId)->avatarKey.has_value(), 10000);
        QTRY_VERIFY(showsPicture(ui.waitItem(QStringLiteral("chat_avatar"))));
        QTRY_VERIFY(showsPicture(tileOf(groupId)));
        QVERIFY(ui.waitItem(QStringLiteral("chat_avatar_camera")));
        QCOMPARE(fx->screens->messages().current(), QString());
        // Uncovers the chat that openInfo() placed under the page, where the header has to show
        // the new photo too.
        QVERIFY(router().pop());
        QTRY_COMPARE(router().location(), QStringLiteral("/chats/") + groupId);
        QTRY_VERIFY(showsPicture(ui.waitItem(QStringLiteral("appbar_avatar"))));
    }

    void screenshots() {
        const Chat official = awaitTask(
            fx->chats->chatsApi().getChannelByUsername(QStringLiteral("lumora_official")));
        awaitTask(fx->store->upsertChat(official));
        const QString notes = fx->chatIdTitled(QStringLiteral("Заметки демо"));
        // A failed QVERIFY in these lambdas returns from the lambda only: the failure is recorded,
        // but the shot is still taken and the loop goes on.
        shootBothLooks(QStringLiteral("group_info"), [&](QSize size) {
            openInfo(groupId, QStringLiteral("/groups/"), size);
            QVERIFY(ui.waitItem(QStringLiteral("group_info_screen")));
            // Waiting for a member row, not just for the screen, keeps an unfilled list out of the
            // picture.
            QVERIFY(ui.waitItem(QStringLiteral("member_") + fx->me()));
        });
        shootBothLooks(QStringLiteral("channel_info_reader"), [&](QSize size) {
            openInfo(official.id, QStringLiteral("/channels/"), size);
            QVERIFY(ui.waitItem(QStringLiteral("channel_report")));
        });
        shootBothLooks(QStringLiteral("channel_info_creator"), [&](QSize size) {
            openInfo(notes, QStringLiteral("/channels/"), size);
            QVERIFY(ui.waitItem(QStringLiteral("channel_delete")));
        });
        // Added after the earlier shots, so those show the seed alone, and before the search that
        // has to find her.
        const server::TestAccount carol = fx->addCarol();
        Q_UNUSED(carol);
        shootBothLooks(QStringLiteral("group_add_member"), [&](QSize size) {
            openInfo(groupId, QStringLiteral("/groups/"), size);
            ui.click(QStringLiteral("group_add_member"));
            ui.typeInto(QStringLiteral("add_member_search"), QStringLiteral("carol"));
            QVERIFY(ui.waitItem(QStringLiteral("pick_user_") + carol.id));
        });
        shootBothLooks(QStringLiteral("group_rename"), [&](QSize size) {
            openInfo(groupId, QStringLiteral("/groups/"), size);
            ui.click(QStringLiteral("group_rename"));
            QVERIFY(ui.waitItem(QStringLiteral("group_rename_field_input")));
        });
    }
};

QTEST_MAIN(TestInfoScreensUi)
#include "test_info_screens_ui.moc"
