// The search field, its results, the folder rail, the strip and the folder editor offscreen over
// the demo account, wide and narrow, in both looks: typing searches, a found person opens, the
// rail selects and edits folders, the editor saves; screenshots of each.
#include "chat_screens_fixture.h"
#include "core/router/app_router.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_mode_provider.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/providers/folders_provider.h"
#include "quick_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {

// The list column as the shell will place it: the rail beside it when wide, the strip above it
// when narrow.
const QByteArray kHost = R"QML(
import QtQuick
import Veltro.Core
import Veltro.Chats

Rectangle {
    id: host
    property bool wide
    property string me
    color: Theme.colors.surface
    Row {
        anchors.fill: parent
        FolderRail { visible: host.wide; width: 76; height: parent.height }
        Rectangle { visible: host.wide; width: 1; height: parent.height; color: Theme.colors.outlineVariant }
        Column {
            id: column
            width: host.wide ? 360 : host.width
            height: parent.height
            Item {
                width: parent.width; height: 56
                ChatSearchField { anchors.fill: parent; anchors.margins: 8 }
            }
            FolderStrip { visible: !host.wide; width: parent.width }
            SearchResults {
                visible: query.length > 0
                width: parent.width
                height: column.height - y
                query: searchText.text.trim()
                currentUserId: host.me
                ChatSearchFieldState { id: searchText }
            }
        }
        Rectangle { visible: host.wide; width: 1; height: parent.height; color: Theme.colors.outlineVariant }
    }
}
)QML";

}  // namespace

// Runs one long scenario per layout and theme row in a real QML window. The fixture supplies the
// server, the chats and the router; show() hosts the QML column in a fresh engine and window, and
// the steps then act through synthetic input, reading results from the items and from the
// fixture's providers. The steps build on one another: the folder made before the window opens is
// the one tapped, edited and saved. Much of the work is asynchronous, so items are waited for by
// key.
class TestSearchFoldersUi : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatScreensFixture> fx;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> host;

    // Loads the host for one layout and puts it on screen. The checks in here return from this
    // helper alone, so the caller has to ask whether the test has failed before going on.
    void show(bool wide, QSize size) {
        engine = std::make_unique<QQmlEngine>();
        fx->install(*engine);
        QQmlComponent component(engine.get());
        component.setData(kHost, QUrl(QStringLiteral("qrc:/test/Host.qml")));
        QTRY_VERIFY(!component.isLoading());  // its imports load in the background
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // Both properties are set before creation completes, so the host doesn't settle in the
        // wrong layout first. The pointer owns the created item; a failed creation, or a root that
        // is no item, leaves it null.
        host.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("wide"), wide}, {QStringLiteral("me"), fx->chats->currentUserId()}})));
        QVERIFY2(host, qPrintable(component.errorString()));
        window = std::make_unique<QQuickWindow>();
        window->resize(size);
        // Parenting to the content item is visual only and passes no ownership. Nothing ties the
        // host's size to the window's, so it is given the same size by hand.
        host->setParentItem(window->contentItem());
        host->setSize(size);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // Polls for up to five seconds until the item with this key exists and is visible. The lookup
    // is repeated in each round because delegates and sheets appear late; the result is null if
    // the last round found nothing.
    QQuickItem* waitItem(const QString& key) {
        QQuickItem* item = nullptr;
        (void)QTest::qWaitFor([&] { return (item = findItem(*window, key)) && item->isVisible(); },
                              5000);
        return item;
    }
    void shoot(const QString& name) {
        QTest::qWait(300);  // spinners, the sheet's entrance and the theme settle
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        QVERIFY(
            window->grabWindow().save(dir + QStringLiteral("/") + name + QStringLiteral(".png")));
    }
    // Compares titles as the signed-in user sees them, since a dialog is named after its other
    // member. Returns an empty id when nothing matches, so the list must have loaded first.
    QString chatIdTitled(const QString& title) {
        for (const Chat& chat : fx->chats->chatsList()->items()) {
            if (chat.displayName(fx->chats->currentUserId()) == title) return chat.id;
        }
        return {};
    }

private slots:
    void initTestCase() { loadAppFonts(); }
    // Runs after each row, failed ones too. The order matters: the host goes before its window,
    // both before the engine, and the fixture last because the engine was set up from it.
    void cleanup() {
        host.reset();
        window.reset();
        engine.reset();
        fx.reset();
    }

    void searchFoldersAndEditor_data() { addLayoutThemeRows(); }
    void searchFoldersAndEditor() {
        QFETCH(bool, wide);
        QFETCH(int, theme);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        fx = std::make_unique<ChatScreensFixture>();
        QVERIFY(fx->startDemo());
        const auto stranger = fx->server.createAccount(
            QStringLiteral("vera@example.test"), QStringLiteral("veltro_vera"),
            QStringLiteral("secret-pass"), QStringLiteral("Вера Петрова"));
        ChatListModel* list = fx->chats->chatsList();
        // The folders below are filled by chat title, which works only once the chats have
        // arrived.
        QVERIFY(
            QTest::qWaitFor([list] { return !list->loading() && list->rowCount() >= 5; }, 10000));
        FoldersNotifier* folders = fx->chats->folders();
        const Folder work =
            awaitTask(folders->create(QStringLiteral("Работа"), QStringLiteral("💼")));
        awaitTask(folders->setChats(work.id, {chatIdTitled(QStringLiteral("Друг Veltro")),
                                              chatIdTitled(QStringLiteral("Команда Veltro"))}));
        const Folder news = awaitTask(folders->create(QStringLiteral("Каналы и новости")));
        awaitTask(folders->setChats(news.id, {chatIdTitled(QStringLiteral("Новости Veltro"))}));
        fx->screens->themeMode().set(ThemeMode(theme));
        fx->screens->router().go(QStringLiteral("/chats"));
        show(wide, wide ? QSize(900, 800) : QSize(420, 800));
        // A failure inside show() doesn't stop this method, and the steps below would then use a
        // window or host that isn't there.
        if (QTest::currentTestFailed()) return;

        // Folders: the rail with badges, or the strip; a tap selects.
        const QString folderKey =
            (wide ? QStringLiteral("folder_rail_") : QStringLiteral("folder_strip_")) + work.id;
        QQuickItem* folder = waitItem(folderKey);
        QVERIFY(folder);
        if (wide) {
            // The badge adds up the unread messages of the folder's two chats: counts of 2 and 1
            // would read 3. They are taken from the list, so the test doesn't depend on the seeded
            // numbers.
            QTRY_COMPARE(
                findItem(*window, folderKey + QStringLiteral("_badge_text"))
                    ->property("text")
                    .toString(),
                QString::number(
                    list->chatById(chatIdTitled(QStringLiteral("Друг Veltro")))->unreadCount +
                    list->chatById(chatIdTitled(QStringLiteral("Команда Veltro")))->unreadCount));
        }
        clickItem(*folder);
        QTRY_COMPARE(fx->chats->selectedFolder()->selectedId(), std::optional<QString>(work.id));
        if (wide) {
            // The rail stands on the low container colour, and the selected entry is told by its
            // colours alone: no box of its own behind it once the pointer has left it.
            QTest::mouseMove(window.get(), QPoint(window->width() - 20, window->height() - 20));
            const QColor rail = fx->screens->theme().colors().surfaceContainerLow;
            // Grabs the window anew at each call, so the retried comparison below sees the colour
            // settle.
            const auto shown = [&](QPointF at) {
                return window->grabWindow().pixelColor(at.toPoint());
            };
            QTRY_COMPARE(shown(folder->mapToScene(QPointF(8, folder->height() / 2))), rail);
            // The middle of the rail, 76 / 2 = 38, and 120 above the bottom, below the few
            // entries: the bare rail.
            QCOMPARE(shown(QPointF(38, window->height() - 120)), rail);
        }
        shoot(QStringLiteral("folders_") + tag);

        // Search: typing fills the three sections.
        QQuickItem* field = waitItem(QStringLiteral("chat_search_field"));
        QVERIFY(field);
        clickItem(*field);
        QTRY_VERIFY(field->hasActiveFocus());
        typeText(*window, QStringLiteral("veltro"));
        // Typing reaches the shared query through the field. The results stay hidden as long as
        // its trimmed form is empty.
        QTRY_COMPARE(fx->chats->chatSearchQuery(), QStringLiteral("veltro"));
        QVERIFY(waitItem(QStringLiteral("search_section_chats")));
        QVERIFY(waitItem(QStringLiteral("global_user_") + stranger.id));
        QVERIFY(waitItem(QStringLiteral("global_channel_") +
                         chatIdTitled(QStringLiteral("Новости Veltro"))));
        shoot(QStringLiteral("search_") + tag);

        // A found person opens, and the field follows the cleared text.
        clickItem(*waitItem(QStringLiteral("global_user_") + stranger.id));
        QTRY_VERIFY(fx->screens->router().location().startsWith(QStringLiteral("/chats/")));
        // Wide, the depth stays 1 when the chat opens; narrow, the chat goes on top of the list
        // and makes it 2.
        QCOMPARE(fx->screens->router().depth(), wide ? 1 : 2);
        QTRY_COMPARE(field->property("text").toString(), QString());
        QVERIFY(!findItem(*window, QStringLiteral("chat_search_clear"))->isVisible());

        // The editor of the folder: a long press (narrow) or a secondary click (wide).
        folder = waitItem(folderKey);
        if (wide) {
            QTest::mouseClick(
                window.get(), Qt::RightButton, {},
                folder->mapToScene(QPointF(folder->width() / 2, folder->height() / 2)).toPoint());
        } else {
            const QPoint centre =
                folder->mapToScene(QPointF(folder->width() / 2, folder->height() / 2)).toPoint();
            QTest::mousePress(window.get(), Qt::LeftButton, {}, centre);
            // Held longer than Qt's default press-and-hold time of 800 ms, or the release would
            // count as a plain tap.
            QTest::qWait(900);
            QTest::mouseRelease(window.get(), Qt::LeftButton, {}, centre);
        }
        QQuickItem* name = waitItem(QStringLiteral("folder_name"));
        QVERIFY(name);
        QCOMPARE(name->property("text").toString(), QStringLiteral("Работа"));
        QVERIFY(waitItem(QStringLiteral("folder_delete")));
        // The editor offers chats outside the folder too. This one isn't in it yet, while the one
        // checked next is a member and so starts ticked.
        QVERIFY(
            waitItem(QStringLiteral("folder_chat_") + chatIdTitled(QStringLiteral("Избранное"))));
        QVERIFY(
            waitItem(QStringLiteral("folder_chat_") + chatIdTitled(QStringLiteral("Друг Veltro")))
                ->property("checked")
                .toBool());
        shoot(QStringLiteral("folder_editor_") + tag);

        clickItem(
            *waitItem(QStringLiteral("folder_chat_") + chatIdTitled(QStringLiteral("Избранное"))));
        clickItem(*waitItem(QStringLiteral("folder_save")));
        QTRY_VERIFY(!findItem(*window, QStringLiteral("folder_name")));
        // The two chats from the start plus the one just ticked make 3. first() is the edited
        // folder because it was created before the other one.
        QTRY_COMPARE(folders->value()->first().chatIds.size(), 3);
    }
};

QTEST_MAIN(TestSearchFoldersUi)
#include "test_search_folders_ui.moc"
