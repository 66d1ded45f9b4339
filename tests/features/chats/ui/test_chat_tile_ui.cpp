// Chat tiles on screen: the seeded chats in a list, the context menu at a secondary click and
// the action sheet at a long press acting at once, and screenshots of every kind of row.
#include "chat_screens_fixture.h"
#include "core/router/app_router.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_mode_provider.h"
#include "core/theme/theme_store_io.h"
#include "core/ws/ws_client.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/providers/qml_records.h"
#include "quick_helpers.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTest>

using namespace veltro;
using namespace std::chrono_literals;
using test::awaitTask;
using test::findItem;

namespace {

// A list of tiles over `tileModel` (a list model with "record" rows) or `tileRecords` (chat
// records), on the surface colour.
const QByteArray kHost =
    "import QtQuick\n"
    "import Veltro.Core\n"
    "import Veltro.Chats\n"
    "Rectangle {\n"
    "    color: Theme.colors.surface\n"
    "    readonly property color secondaryText: Theme.colors.onSurfaceVariant\n"
    "    readonly property color primary: Theme.colors.primary\n"
    "    ListView {\n"
    "        objectName: 'tile_list'\n"
    "        anchors.fill: parent\n"
    "        model: tileModel\n"
    "        delegate: ChatTile {\n"
    "            width: ListView.view.width\n"
    "            chat: model.record ?? modelData\n"
    "            currentUserId: me\n"
    "            selected: chat.id === selectedId\n"
    "        }\n"
    "    }\n"
    "}\n";

// The id doubles as the username, so a test has one string per person.
User user(const QString& id, const QString& name) {
    User u;
    u.id = id;
    u.name = name;
    u.username = id;
    return u;
}

// The kind defaults to text; the photo and poll rows pass an empty text, so the tile has to name
// the kind itself. The time is now, so the rows show a current time.
LastMessagePreview previewOf(const QString& sender, qint64 seq, const QString& text,
                             MessageKind kind = MessageKind::text) {
    LastMessagePreview p;
    p.seq = seq;
    p.senderId = sender;
    p.kind = kind;
    p.text = text;
    p.createdAt = DateTime::now();
    return p;
}

}  // namespace

// show() puts kHost into a window over either the live chat list or records built by hand.
// tileOf() finds a row's item and child() a part of it, and the tests then act with real mouse and
// key events and check the store, the router or the drawn pixels.
class TestChatTileUi : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ChatScreensFixture> fx;
    // Holds the context properties that kHost reads, so it must outlive root.
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    // Owned here, as the window's content item is only its visual parent.
    std::unique_ptr<QQuickItem> root;

    // Taken from the session, so it is meaningful only after startDemo() in init().
    QString me() const { return fx->chats->currentUserId(); }

    // Pass a model, or null and a list of records. It can be called again within a test: the old
    // root and window are dropped before the engine is replaced, since items may not outlive their
    // engine.
    void show(QObject* model, const QVariant& records, QSize size, const QString& selectedId = {}) {
        root.reset();
        window.reset();
        engine = std::make_unique<QQmlEngine>();
        fx->install(*engine);
        // The context properties are set before the component is created, because kHost's bindings
        // look up me, selectedId and tileModel by name while it loads.
        engine->rootContext()->setContextProperty(QStringLiteral("me"), me());
        engine->rootContext()->setContextProperty(QStringLiteral("selectedId"), selectedId);
        if (model) {
            engine->rootContext()->setContextProperty(QStringLiteral("tileModel"), model);
        } else {
            engine->rootContext()->setContextProperty(QStringLiteral("tileModel"), records);
        }
        QQmlComponent component(engine.get());
        // The URL only names the in-memory text for error messages and relative paths.
        component.setData(kHost, QUrl(QStringLiteral("qrc:/tile_host.qml")));
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY2(root, qPrintable(component.errorString()));
        window = std::make_unique<QQuickWindow>();
        window->resize(size);
        root->setParentItem(window->contentItem());
        // Sets the root's size by hand, as it does not follow the window; the list inside fills
        // it.
        root->setSize(size);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Waits up to 5 seconds, since a list view makes its delegates as they come into view, and
    // gives null if the row never appears. A chat far outside the view is not found. The pointer
    // holds only while the delegate lives, so look it up again after a change to the list.
    QQuickItem* tileOf(const QString& chatId) {
        QQuickItem* found = nullptr;
        const auto search = [&] {
            auto* list = findItem(*window, QStringLiteral("tile_list"));
            if (!list) return false;
            auto* content = list->property("contentItem").value<QQuickItem*>();
            // The delegates lie under contentItem among other items, so the name is tested before
            // the chat property is read.
            for (QQuickItem* item : content->childItems()) {
                if (item->objectName() == QLatin1String("chat_tile") &&
                    item->property("chat").value<ChatRecord>().id() == chatId) {
                    found = item;
                    return true;
                }
            }
            return false;
        };
        (void)QTest::qWaitFor(search, 5000);
        return found;
    }
    // A part of the tile by its key: the tile draws its parts itself and names each by a child.
    static QObject* child(QQuickItem* tile, const QString& key) {
        // A null tile gives null, so a lookup that failed can be passed straight on.
        return tile ? tile->findChild<QObject*>(key) : nullptr;
    }
    // Null counts as not shown, so one check covers a missing part and a hidden one.
    static bool isShown(QObject* part) { return part && part->property("visible").toBool(); }
    // The colour the window shows 3 pixels inside the left end of a part, halfway down.
    QColor drawnAt(QQuickItem* tile, QObject* part) {
        // The rect is in the tile's coordinates and is mapped to the window's. Three pixels inside
        // the edge lies on the pill's fill and clear of the digits in its middle. The point is
        // used as an image pixel, which needs a device pixel ratio of 1.
        const QRectF rect = part->property("rect").toRectF();
        const QPointF at = tile->mapToScene(QPointF(rect.left() + 3, rect.center().y()));
        return window->grabWindow().pixelColor(at.toPoint());
    }
    // Scene coordinates equal window coordinates, which is what the QTest mouse functions take.
    QPoint centreOf(QQuickItem* item) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    // An unknown id gives a default Chat, whose flags would read as unset.
    Chat stored(const QString& id) { return awaitTask(fx->store->getChat(id)).value_or(Chat()); }
    // Gives the first chat of the type that is not the saved messages, or an empty id.
    QString storedIdOf(const QString& type) {
        for (const Chat& chat : awaitTask(fx->store->getChats())) {
            if (chat.type == type && !chat.isSavedMessages(me())) return chat.id;
        }
        return {};
    }
    void shoot(const QString& name) {
        QTest::qWait(50);  // let the scene graph render the last change
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        const QImage image = window->grabWindow();
        // A failed grab is told apart from a failed write, which the next check reports.
        QVERIFY(!image.isNull());
        QVERIFY(image.save(dir + QStringLiteral("/") + name + QStringLiteral(".png")));
    }

private slots:
    void initTestCase() {
        loadAppFonts();
        // A long press without waiting the platform's time.
        QGuiApplication::styleHints()->setMousePressAndHoldInterval(100);
    }
    void init() {
        // A new fixture per test, so pins and mutes set by one test do not reach the next.
        fx = std::make_unique<test::ChatScreensFixture>();
        QVERIFY(fx->startDemo());
        // The list fills after the start; the tests look up seeded chats straight away.
        QTRY_VERIFY(fx->chats->chatsList()->count() >= 5);
    }
    // The QML items go first and the fixture last, because the items use its objects until they
    // are destroyed.
    void cleanup() {
        root.reset();
        window.reset();
        engine.reset();
        fx.reset();
    }

    void contextMenuAndActionSheetActAtOnce() {
        // The live model is used here, so a change in the store has to come back to the drawn row
        // by itself.
        show(fx->chats->chatsList(), {}, {420, 800});
        const QString dialogId = storedIdOf(QStringLiteral("dialog"));
        // The pill is shown only with unread messages, and the colour checks need it.
        QVERIFY(stored(dialogId).unreadCount > 0);
        QQuickItem* tile = tileOf(dialogId);
        QVERIFY(tile);
        QObject* pill = child(tile, QStringLiteral("unread_badge"));
        QVERIFY(isShown(pill));
        // The colour is checked twice: first as the part reports it, then as the window really
        // shows it.
        QCOMPARE(pill->property("color").value<QColor>(),
                 root->property("primary").value<QColor>());
        // Retried with a new grab each time, since the frame may lag behind the property.
        QTRY_COMPARE(drawnAt(tile, pill), root->property("primary").value<QColor>());

        // Dismissed: nothing happens.
        QTest::mouseClick(window.get(), Qt::RightButton, {}, centreOf(tile));
        QTRY_VERIFY(findItem(*window, QStringLiteral("ctx_mute")));
        // The four entries must all be there and 48 pixels high, the size of a comfortable touch
        // target.
        for (const char* key : {"ctx_mark_read", "ctx_pin", "ctx_mute", "ctx_archive"}) {
            QQuickItem* item = findItem(*window, QString::fromLatin1(key));
            QVERIFY2(item && item->isVisible(), key);
            QCOMPARE(item->height(), 48.0);
        }
        QTest::keyClick(window.get(), Qt::Key_Escape);
        // Waits until the menu is really gone; otherwise the next search for ctx_mute could find
        // the closing one.
        QTRY_VERIFY(!findItem(*window, QStringLiteral("ctx_mute")));
        QCOMPARE(stored(dialogId).muted, false);

        // Chosen: muting turns the pill grey at once.
        QTest::mouseClick(window.get(), Qt::RightButton, {}, centreOf(tile));
        QTRY_VERIFY(findItem(*window, QStringLiteral("ctx_mute")));
        test::clickItem(*findItem(*window, QStringLiteral("ctx_mute")));
        // The click starts a write to the store, so its result is waited for.
        QTRY_VERIFY(stored(dialogId).muted);
        // Looked up again, because the list may have made a new delegate for the changed chat.
        tile = tileOf(dialogId);
        QTRY_COMPARE(child(tile, QStringLiteral("unread_badge"))->property("color").value<QColor>(),
                     root->property("secondaryText").value<QColor>());
        // The property alone would not show that the tile was repainted, so the pixel is compared
        // too.
        QTRY_COMPARE(drawnAt(tile, child(tile, QStringLiteral("unread_badge"))),
                     root->property("secondaryText").value<QColor>());
        QVERIFY(isShown(child(tile, QStringLiteral("muted_marker"))));

        // A long press opens the sheet; a tap closes it and pins.
        const QString locationBefore = fx->screens->router().location();
        // Pressed and held: the wait for the sheet runs the event loop while the 100 ms from
        // initTestCase() pass.
        QTest::mousePress(window.get(), Qt::LeftButton, {}, centreOf(tile));
        QTRY_VERIFY(findItem(*window, QStringLiteral("sheet_pin")));
        // Released only once the sheet is there. This release must neither close the sheet nor
        // count as a click on the tile.
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, centreOf(tile));
        QTRY_VERIFY(findItem(*window, QStringLiteral("sheet_pin"))->isVisible());
        QCOMPARE(fx->screens->router().location(), locationBefore);  // a long press opens nothing
        test::clickItem(*findItem(*window, QStringLiteral("sheet_pin")));
        // The tap has to do both: close the sheet and, checked next, pin the chat.
        QTRY_VERIFY(!findItem(*window, QStringLiteral("sheet_pin")));
        QTRY_VERIFY(stored(dialogId).pinned);
    }

    void clickOpensTheChat() {
        show(fx->chats->chatsList(), {}, {420, 800});
        const QString groupId = storedIdOf(QStringLiteral("group"));
        // Starts from the list alone, so the depth of 2 below can only come from the chat pushed
        // over it.
        fx->screens->router().go(QStringLiteral("/chats"));
        QQuickItem* tile = tileOf(groupId);
        QVERIFY(tile);
        test::clickItem(*tile);
        QTRY_COMPARE(fx->screens->router().location(), QStringLiteral("/chats/") + groupId);
        // At a width of 420 the narrow layout applies, so the list stays beneath the chat.
        QCOMPARE(fx->screens->router().depth(), 2);
    }

    // The rows are records made by hand and are not stored as chats. Each is set up to show one
    // state or a clash of two; the checks in the loop make sure that the states are there before a
    // picture is taken.
    void screenshotsOfEveryKindOfRow() {
        const QString self = me();
        const User meUser = user(self, QStringLiteral("Демо"));
        // Leaves the title empty, so the name has to come from the peer. The peer's id is the
        // chat's with "-peer" added, which the presence signal below relies on.
        const auto dialog = [&](const QString& id, const QString& peerName) {
            Chat c;
            c.id = id;
            c.type = QStringLiteral("dialog");
            c.members = {meUser, user(id + QStringLiteral("-peer"), peerName)};
            return c;
        };
        // Serves for groups and channels alike, which differ here only in the type.
        const auto group = [&](const QString& id, const QString& title, const QString& type) {
            Chat c;
            c.id = id;
            c.type = type;
            c.title = title;
            c.members = {meUser, user(QStringLiteral("nina"), QStringLiteral("Нина"))};
            return c;
        };
        QList<Chat> chats;
        Chat unread = dialog(QStringLiteral("shot-unread"), QStringLiteral("Анна Смирнова"));
        unread.lastMessage =
            previewOf(unread.members[1].id, 12, QStringLiteral("Ты придёшь сегодня?"));
        unread.unreadCount = 3;
        unread.pinned = true;  // the count hides the pin mark
        chats << unread;
        Chat muted = group(QStringLiteral("shot-muted"), QStringLiteral("Соседи по дому"),
                           QStringLiteral("group"));
        muted.lastMessage = previewOf(QStringLiteral("nina"), 400, QString(), MessageKind::photo);
        // Three digits, to show that the count is not shortened to something like 99+.
        muted.unreadCount = 150;
        muted.muted = true;
        chats << muted;
        Chat pinned = dialog(QStringLiteral("shot-pinned"), QStringLiteral("Мама"));
        pinned.lastMessage = previewOf(self, 8, QStringLiteral("Позвоню вечером"));
        // Equal to the seq of the last message, 8, so one's own message counts as read and gets
        // the read tick.
        pinned.peerLastReadSeq = 8;
        pinned.pinned = true;
        chats << pinned;
        Chat typing = group(QStringLiteral("shot-typing"), QStringLiteral("Команда проекта"),
                            QStringLiteral("group"));
        // A preview is there but must give way to the typing sign.
        typing.lastMessage = previewOf(QStringLiteral("nina"), 5, QString(), MessageKind::poll);
        chats << typing;
        Chat draft = dialog(QStringLiteral("shot-draft"), QStringLiteral("Олег"));
        draft.lastMessage = previewOf(draft.members[1].id, 3, QStringLiteral("Жду ответа"));
        chats << draft;
        // The current user is the only member and no type or title is set; the row must still come
        // out as the saved messages.
        Chat saved;
        saved.id = QStringLiteral("shot-saved");
        saved.members = {meUser};
        saved.lastMessage = previewOf(self, 2, QStringLiteral("Заметка: купить молоко"));
        chats << saved;
        Chat channel = group(QStringLiteral("shot-channel"), QStringLiteral("Новости Veltro"),
                             QStringLiteral("channel"));
        channel.lastMessage =
            previewOf(self, 20, QStringLiteral("Вышла версия 1.1: папки чатов и опросы."));
        // One unread together with one's own last message: the channel row must show its marker
        // and no tick.
        channel.unreadCount = 1;
        chats << channel;
        // Its id is the selectedId passed to show() below, which makes this row the selected one.
        Chat selected = dialog(QStringLiteral("shot-selected"), QStringLiteral("Выбранный чат"));
        selected.lastMessage = previewOf(self, -1, QStringLiteral("Отправляется…"));
        chats << selected;
        Chat hovered =
            dialog(QStringLiteral("shot-hovered"),
                   QStringLiteral("Очень длинное имя собеседника, которое не помещается"));
        // Name and last line are both too long for the narrow window, so both are cut in one row.
        hovered.lastMessage = previewOf(
            hovered.members[1].id, 4,
            QStringLiteral("Длинная строка превью, которая обрезается многоточием в конце"));
        chats << hovered;

        QVariantList records;
        // Each record is wrapped in a QVariant, so that the delegate gets a ChatRecord as
        // modelData.
        for (const Chat& chat : chats) records << QVariant::fromValue(ChatRecord(chat));
        // A tile takes its draft from the store by chat id, not from its record, so this has to be
        // written before the tiles are made.
        awaitTask(
            fx->store->setDraft(QStringLiteral("shot-draft"), QStringLiteral("завтра в десять")));

        // Two sizes and two themes make four rounds with four pictures each, 16 files in all.
        for (const QSize size : {QSize(420, 800), QSize(1200, 800)}) {
            for (const ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark}) {
                // Set before show(), so that the new scene is created in this theme.
                fx->screens->themeMode().set(mode);
                show(nullptr, records, size, QStringLiteral("shot-selected"));
                // Sent after show(), when the round's new tiles exist to receive it, and again in
                // each round.
                emit fx->chats->wsClient().events(QJsonObject{
                    {"type", "typing"},
                    {"payload",
                     QJsonObject{
                         {"chatId", "shot-typing"}, {"userId", "nina"}, {"username", "Нина"}}}});
                // Only this peer is put online; the id is the one that the dialog helper built for
                // shot-unread.
                emit fx->chats->syncService()->presenceChanged(PresenceMap{
                    {QStringLiteral("shot-unread-peer"), Presence{true, std::nullopt}}});
                // Looked up anew on each try, as the part exists only while someone is typing.
                QTRY_VERIFY(child(tileOf(QStringLiteral("shot-typing")),
                                  QStringLiteral("typing_indicator")));
                // No waiting here: the draft was stored before the tile was made.
                QVERIFY(child(tileOf(QStringLiteral("shot-draft")), QStringLiteral("draft_label")));
                QTRY_VERIFY(isShown(
                    child(tileOf(QStringLiteral("shot-unread")), QStringLiteral("online_dot"))));
                const auto shown = [&](const char* chatId, const char* key) {
                    return isShown(
                        child(tileOf(QString::fromLatin1(chatId)), QString::fromLatin1(key)));
                };
                // This row is pinned and has 3 unread, the clash in which the count wins; the next
                // check is the plain pinned case.
                QVERIFY(shown("shot-unread", "unread_badge") &&
                        !shown("shot-unread", "pinned_marker"));
                QVERIFY(shown("shot-pinned", "pinned_marker") &&
                        !shown("shot-pinned", "unread_badge"));
                QVERIFY(shown("shot-pinned", "list_tick_read"));
                QVERIFY(shown("shot-selected", "list_tick_sent"));
                // One's own last message gets a tick in a dialog, but not in the saved messages,
                // where nobody else reads it, nor in a channel.
                QVERIFY(shown("shot-saved", "saved_avatar") &&
                        !shown("shot-saved", "list_tick_sent"));
                QVERIFY(shown("shot-channel", "channel_marker") &&
                        !shown("shot-channel", "list_tick_sent"));
                QVERIFY(shown("shot-muted", "muted_marker"));
                QCOMPARE(child(tileOf(QStringLiteral("shot-muted")), QStringLiteral("unread_count"))
                             ->property("text")
                             .toString(),
                         QStringLiteral("150"));  // the full number
                // The grey of a muted chat's pill, compared with the host's own theme colour so
                // that it holds in both themes.
                QCOMPARE(child(tileOf(QStringLiteral("shot-muted")), QStringLiteral("unread_badge"))
                             ->property("color")
                             .value<QColor>(),
                         root->property("secondaryText").value<QColor>());
                QQuickItem* hover = tileOf(QStringLiteral("shot-hovered"));
                // Two moves, the first 10 pixels above the centre, so that the second is a real
                // move even if the pointer already rested there from an earlier round.
                QTest::mouseMove(window.get(), centreOf(hover) - QPoint(0, 10));
                QTest::mouseMove(window.get(), centreOf(hover));
                QTRY_VERIFY(hover->property("hovered").toBool());
                // Gives for example _420x800_light, which keeps the files of the four rounds
                // apart.
                const QString suffix = QStringLiteral("_%1x%2_%3")
                                           .arg(size.width())
                                           .arg(size.height())
                                           .arg(mode == ThemeMode::Dark ? QStringLiteral("dark")
                                                                        : QStringLiteral("light"));
                shoot(QStringLiteral("chat_tiles") + suffix);

                QTest::mouseClick(window.get(), Qt::RightButton, {}, centreOf(hover));
                // The last entry of the menu is awaited, so the menu's content exists when the
                // picture is taken.
                QTRY_VERIFY(findItem(*window, QStringLiteral("ctx_archive")));
                shoot(QStringLiteral("chat_tile_menu") + suffix);
                QTest::keyClick(window.get(), Qt::Key_Escape);
                // The menu has to be gone before the next secondary click, or that click would
                // land on it.
                QTRY_VERIFY(!findItem(*window, QStringLiteral("ctx_archive")));
                // A pinned chat's menu: "Открепить" with the filled pin.
                QTest::mouseClick(window.get(), Qt::RightButton, {},
                                  centreOf(tileOf(QStringLiteral("shot-pinned"))));
                QTRY_VERIFY(findItem(*window, QStringLiteral("ctx_archive")));
                shoot(QStringLiteral("chat_tile_menu_pinned") + suffix);
                QTest::keyClick(window.get(), Qt::Key_Escape);
                QTRY_VERIFY(!findItem(*window, QStringLiteral("ctx_archive")));

                // The button is held until the sheet appears, as a quick click would open the chat
                // instead.
                QTest::mousePress(window.get(), Qt::LeftButton, {}, centreOf(hover));
                QTRY_VERIFY(findItem(*window, QStringLiteral("sheet_archive")));
                // Released before the picture, so the sheet is shown as it stays open after the
                // finger is lifted.
                QTest::mouseRelease(window.get(), Qt::LeftButton, {}, centreOf(hover));
                shoot(QStringLiteral("chat_tile_sheet") + suffix);
                QTest::keyClick(window.get(), Qt::Key_Escape);
                // Waits for the sheet to go before the next round's show() takes the window and
                // its items down.
                QTRY_VERIFY(!findItem(*window, QStringLiteral("sheet_archive")));
            }
        }
    }
};

QTEST_MAIN(TestChatTileUi)
#include "test_chat_tile_ui.moc"
