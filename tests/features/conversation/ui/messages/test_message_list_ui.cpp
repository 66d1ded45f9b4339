// The message list offscreen against the stand-in server's demo seed: the demo dialog opens
// at its unread messages under the divider and reports them read, a message from the second
// demo account while watching is reported read, also when the connection drops around it, and
// the server learns it on the next connection, and scrolling up pages in older history
// without moving what the user reads, and rows changing under the scrolled list are read
// safely. Screenshots in both looks, wide and narrow.
#include "chat_screens_fixture.h"
#include "core/theme/theme_mode_provider.h"
#include "core/ws/ws_client.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/data/sync_service.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/providers/qml_records.h"
#include "features/conversation/ui/messages/message_items_model.h"
#include "features/conversation/ui/messages/message_list_controller.h"
#include "friend_client.h"
#include "quick_helpers.h"
#include "wait_connected.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {

const QByteArray kHost =
    "import QtQuick\n"
    "import Veltro.Core\n"
    "import Veltro.Conversation\n"
    "Rectangle {\n"
    "    color: Theme.chat.background\n"
    "    MessageList {\n"
    "        objectName: 'host_list'\n"
    "        anchors.fill: parent\n"
    "        anchors.topMargin: 56\n"
    "        chatId: hostChatId\n"
    "        currentUserId: me\n"
    "    }\n"
    "}\n";

}  // namespace

class TestMessageListUi : public QObject {
    Q_OBJECT

    std::unique_ptr<ChatScreensFixture> fx;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> root;
    std::shared_ptr<AsyncValue<std::optional<Chat>>> chatValue;
    QString dialog;

    QString me() const { return fx->user().id; }
    QQuickItem* list() { return findItem(*window, QStringLiteral("host_list")); }
    MessageListController* controller() {
        return list()->property("controller").value<MessageListController*>();
    }
    MessageItemsModel* items() { return list()->property("items").value<MessageItemsModel*>(); }
    QQuickItem* view() { return findItem(*window, QStringLiteral("message_list_view")); }
    qint64 storedReadSeq() {
        fx->chats->refreshChat(dialog);
        const auto* chat = chatValue->value();
        return chat && *chat ? (*chat)->lastReadSeq : -1;
    }
    void pushChat() {
        const auto* chat = chatValue ? chatValue->value() : nullptr;
        if (chat && *chat && list())
            list()->setProperty("chat", QVariant::fromValue(ChatRecord(**chat)));
    }

    void show(QSize size) {
        root.reset();
        window.reset();
        engine = std::make_unique<QQmlEngine>();
        fx->install(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("me"), me());
        engine->rootContext()->setContextProperty(QStringLiteral("hostChatId"), dialog);
        QQmlComponent component(engine.get());
        component.setData(kHost, QUrl(QStringLiteral("qrc:/message_list_host.qml")));
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY2(root, qPrintable(component.errorString()));
        window = std::make_unique<QQuickWindow>();
        window->resize(size);
        root->setParentItem(window->contentItem());
        root->setSize(size);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        chatValue = fx->chats->chat(dialog);
        connect(chatValue.get(), &AsyncState::changed, root.get(), [this] { pushChat(); });
        pushChat();
    }

    // The built delegate showing `seq`, or null.
    QQuickItem* delegateOf(qint64 seq) {
        const int row = items()->rowOfSeq(seq);
        auto* content = view()->property("contentItem").value<QQuickItem*>();
        for (QQuickItem* item : content->childItems()) {
            if (item->property("itemRow").isValid() && item->property("itemRow").toInt() == row) {
                return item;
            }
        }
        return nullptr;
    }

    // One step up as a wheel would move the list: notes a message in the middle of the list
    // and where the step should put it on screen; false when no message stands there.
    bool scrollUpNotingAnchor(QQuickItem& listView, qint64& anchorSeq, double& expectedY) {
        anchorSeq = 0;
        for (const Message& message : items()->messages()) {
            QQuickItem* item = delegateOf(message.seq);
            const double sceneY = item ? item->mapToScene(QPointF(0, 0)).y() : -1;
            if (sceneY > 250 && sceneY < 500) {
                anchorSeq = message.seq;
                expectedY = sceneY;
                break;
            }
        }
        if (anchorSeq == 0) return false;
        const double from = listView.property("contentY").toDouble();
        const double to = std::max(listView.property("originY").toDouble(), from - 150);
        listView.setProperty("contentY", to);
        expectedY += from - to;
        QTest::qWait(5);
        return true;
    }

    void shoot(const QString& name) {
        QTest::qWait(50);
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        QVERIFY(
            window->grabWindow().save(dir + QStringLiteral("/") + name + QStringLiteral(".png")));
    }

private slots:
    void init() {
        fx = std::make_unique<ChatScreensFixture>();
        QVERIFY(fx->startDemo());
        ChatListModel* chats = fx->chats->chatsList();
        const auto findDialog = [&] {
            for (const Chat& chat : chats->items()) {
                if (chat.displayName(me()) == QStringLiteral("Друг Veltro")) dialog = chat.id;
            }
            return !dialog.isEmpty();
        };
        QVERIFY(QTest::qWaitFor(findDialog, 10000));
    }
    void cleanup() {
        root.reset();
        window.reset();
        engine.reset();
        chatValue.reset();
        fx.reset();
    }

    // The demo has read the dialog up to its second message: the divider stands above the
    // third, the jump ends and the three unread ones are reported; then a message from the
    // friend while watching is reported too.
    void opensAtTheUnreadAndReportsWhatItShows() {
        show({420, 800});
        QVERIFY(QTest::qWaitFor([&] { return findItem(*window, QStringLiteral("unread_divider")); },
                                5000));
        QCOMPARE(controller()->unreadDividerSeq(), 3);
        QTRY_VERIFY(!controller()->jumpingToUnread());
        QTRY_COMPARE_WITH_TIMEOUT(storedReadSeq(), 5, 5000);
        QVERIFY(findItem(*window, QStringLiteral("system_message")) == nullptr);

        FriendClient buddy(fx->server);
        QVERIFY(waitConnected(*buddy.ws));
        buddy.send(dialog, QStringLiteral("Ты где?"));
        QTRY_COMPARE_WITH_TIMEOUT(items()->messageCount(), 6, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(storedReadSeq(), 6, 5000);
    }

    // The connection drops while the dialog is open at its newest message, around a message of
    // the friend: once the message is shown, it is read, and the tile counts nothing, also
    // after the reconnection's sync.
    void aMessageShownAroundAReconnectIsRead_data() {
        QTest::addColumn<int>("when");
        QTest::newRow("written while away") << 0;
        QTest::newRow("written as the connection drops") << 1;
        QTest::newRow("shown as the connection drops") << 2;
    }
    void aMessageShownAroundAReconnectIsRead() {
        QFETCH(int, when);
        show({420, 800});
        QTRY_VERIFY(controller()->initialJumpDone() && !controller()->jumpingToUnread());
        QTRY_COMPARE_WITH_TIMEOUT(storedReadSeq(), 5, 5000);
        FriendClient buddy(fx->server);
        QVERIFY(waitConnected(*buddy.ws));
        const QString text = QStringLiteral("Пока тебя не было");
        // Each client's loss of its connection, seen as it happens: a reconnection may be
        // quicker than any polling.
        bool mineDropped = false;
        bool buddyDropped = false;
        connect(&fx->chats->wsClient(), &WsClient::states, root.get(),
                [&](WsState state) { mineDropped |= state != WsState::connected; });
        connect(buddy.ws.get(), &WsClient::states, root.get(),
                [&](WsState state) { buddyDropped |= state != WsState::connected; });
        if (when == 0) {
            fx->server.faults().closeAllSockets();
            QTRY_VERIFY(buddyDropped);
            QVERIFY(waitConnected(*buddy.ws));
            buddy.send(dialog, text);
        } else if (when == 1) {
            buddy.send(dialog, text);
            fx->server.faults().closeAllSockets();
        } else {
            buddy.send(dialog, text);
            QTRY_COMPARE_WITH_TIMEOUT(items()->messageCount(), 6, 5000);
            fx->server.faults().closeAllSockets();
        }
        QTRY_VERIFY(mineDropped);
        QVERIFY(waitConnected(fx->chats->wsClient()));
        QTRY_COMPARE_WITH_TIMEOUT(items()->messageCount(), 6, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(storedReadSeq(), 6, 5000);
        const auto tileUnread = [&] {
            const Chat* chat = fx->chats->chatsList()->chatById(dialog);
            return chat ? chat->unreadCount : qint64(-1);
        };
        QTRY_COMPARE_WITH_TIMEOUT(tileUnread(), qint64(0), 5000);
        // The server learns the read on this connection: the next list it sends agrees.
        const auto serverUnread = [&] {
            for (const Chat& chat : awaitTask(ChatsApi(fx->client).getChats())) {
                if (chat.id == dialog) return chat.unreadCount;
            }
            return qint64(-1);
        };
        QTRY_COMPARE_WITH_TIMEOUT(serverUnread(), qint64(0), 5000);
        // And a sync from here on keeps the tile at nothing.
        awaitTask(fx->chats->syncService()->deltaSync());
        QTest::qWait(100);
        QCOMPARE(tileUnread(), qint64(0));
    }

    // Scrolled up to the oldest end of a long chat, the window pages in older messages above,
    // and the message the user looks at stays where it was on screen.
    void pagingKeepsTheReadingPosition() {
        FriendClient buddy(fx->server);
        QVERIFY(waitConnected(*buddy.ws));
        for (int i = 1; i <= 240; ++i) buddy.send(dialog, QStringLiteral("Сообщение %1").arg(i));
        show({420, 800});
        QTRY_VERIFY_WITH_TIMEOUT(items()->messageCount() >= 100, 10000);
        QTRY_VERIFY(controller()->initialJumpDone() && !controller()->jumpingToUnread());
        const int before = items()->messageCount();

        // Scroll up step by step, as a wheel would, until the window grows; before each step
        // note a message in the middle of the list and where the step should put it.
        qint64 anchorSeq = 0;
        double expectedY = 0;
        QQuickItem* listView = view();
        for (int step = 0; step < 400 && items()->messageCount() == before; ++step) {
            QVERIFY(scrollUpNotingAnchor(*listView, anchorSeq, expectedY));
        }
        QTRY_VERIFY_WITH_TIMEOUT(items()->messageCount() > before, 10000);
        QTest::qWait(50);
        QQuickItem* anchor = delegateOf(anchorSeq);
        QVERIFY(anchor);
        const double shownY = anchor->mapToScene(QPointF(0, 0)).y();
        QVERIFY2(qAbs(shownY - expectedY) < 1.0,
                 qPrintable(QStringLiteral("moved from %1 to %2").arg(expectedY).arg(shownY)));
    }

    // Scrolled far enough up that the window drops its newest rows at the bottom to page in
    // older ones at the top, the message the user looks at stays where it was on screen; the
    // scroll-to-bottom button then brings the newest message back.
    void droppingTheNewestRowsKeepsTheReadingPosition() {
        FriendClient buddy(fx->server);
        QVERIFY(waitConnected(*buddy.ws));
        const int windowCap = MessageListSettings{}.windowCap;
        const int sent = windowCap + 200;
        for (int i = 1; i <= sent; ++i) buddy.send(dialog, QStringLiteral("Сообщение %1").arg(i));
        const QString newestText = QStringLiteral("Сообщение %1").arg(sent);
        show({420, 800});
        QTRY_VERIFY_WITH_TIMEOUT(
            !items()->messages().isEmpty() && items()->messages().last().text == newestText, 30000);
        QTRY_VERIFY(controller()->initialJumpDone() && !controller()->jumpingToUnread());
        const qint64 newest = items()->messages().last().seq;

        qint64 anchorSeq = 0;
        double expectedY = 0;
        QQuickItem* listView = view();
        for (int step = 0; step < 3000 && !items()->hasNewer(); ++step) {
            QVERIFY(scrollUpNotingAnchor(*listView, anchorSeq, expectedY));
        }
        QVERIFY(items()->hasNewer());
        QTRY_VERIFY_WITH_TIMEOUT(items()->messages().last().seq < newest, 10000);
        QVERIFY(items()->messageCount() <= windowCap);
        QTest::qWait(50);
        QQuickItem* anchor = delegateOf(anchorSeq);
        QVERIFY(anchor);
        const double shownY = anchor->mapToScene(QPointF(0, 0)).y();
        QVERIFY2(qAbs(shownY - expectedY) < 1.0,
                 qPrintable(QStringLiteral("moved from %1 to %2").arg(expectedY).arg(shownY)));
        QVERIFY(controller()->showFab());
        shoot(QStringLiteral("message_list_newest_rows_dropped"));

        controller()->animateToBottom();
        QTRY_VERIFY_WITH_TIMEOUT(!items()->hasNewer() && items()->messages().last().seq == newest,
                                 10000);
        const auto newestOnScreen = [&] {
            QQuickItem* item = delegateOf(newest);
            if (!item || !item->isVisible()) return false;
            const double y = item->mapToScene(QPointF(0, 0)).y();
            return y > 0 && y < window->height();
        };
        QTRY_VERIFY_WITH_TIMEOUT(newestOnScreen(), 10000);
        shoot(QStringLiteral("message_list_back_at_the_newest"));
    }

    // A new chat arrives while the dialog is open and its rows change under the scrolled list
    // (edits and deletions): the read marking at every scroll takes only rows the model holds,
    // and every change shows.
    void rowsChangingUnderTheOpenListAreReadSafely() {
        FriendClient buddy(fx->server);
        QVERIFY(waitConnected(*buddy.ws));
        for (int i = 1; i <= 40; ++i) buddy.send(dialog, QStringLiteral("Сообщение %1").arg(i));
        show({420, 800});
        QTRY_VERIFY_WITH_TIMEOUT(items()->messageCount() >= 40, 10000);
        QTRY_VERIFY(controller()->initialJumpDone() && !controller()->jumpingToUnread());
        QQuickItem* listView = view();
        listView->setProperty("contentY", listView->property("contentY").toDouble() - 300);
        QTest::qWait(50);

        awaitTask(
            buddy.api->http().post(QStringLiteral("/chats"),
                                   JsonBody(QJsonObject{{"type", "group"},
                                                        {"title", QStringLiteral("Новая группа")},
                                                        {"memberIds", QJsonArray{me()}}})));
        const QList<Message> shown = items()->messages();
        QList<qint64> deleted;
        QHash<qint64, QString> edited;
        for (qsizetype i = shown.size() - 1; i >= shown.size() - 12; --i) {
            const Message& message = shown.at(i);
            if (message.senderId != buddy.userId) continue;
            if (i % 3 == 0) {
                awaitTask(buddy.ws->deleteMessage(dialog, message.seq));
                deleted << message.seq;
                continue;
            }
            edited.insert(message.seq, QStringLiteral("Правка %1").arg(i));
            awaitTask(buddy.ws->editMessage(dialog, message.seq, edited.value(message.seq)));
        }
        for (int step = 0; step < 30; ++step) {
            listView->setProperty("contentY", listView->property("contentY").toDouble() + 10);
            QTest::qWait(10);
        }
        // Every change shows, although the new chat's sync fetched the changes before them.
        const auto changesShown = [&] {
            for (const Message& message : items()->messages()) {
                if (deleted.contains(message.seq) && !message.deletedAt) return false;
                if (edited.contains(message.seq) && message.text != edited.value(message.seq))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(changesShown(), 5000);
    }

    void screenshots_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("theme");
        QTest::newRow("wide light") << QSize(1200, 800) << int(ThemeMode::Light);
        QTest::newRow("wide dark") << QSize(1200, 800) << int(ThemeMode::Dark);
        QTest::newRow("narrow light") << QSize(420, 800) << int(ThemeMode::Light);
        QTest::newRow("narrow dark") << QSize(420, 800) << int(ThemeMode::Dark);
    }
    void screenshots() {
        QFETCH(QSize, size);
        QFETCH(int, theme);
        fx->screens->themeMode().set(ThemeMode(theme));
        show(size);
        QVERIFY(QTest::qWaitFor([&] { return findItem(*window, QStringLiteral("unread_divider")); },
                                5000));
        QTRY_VERIFY(!controller()->jumpingToUnread());
        shoot(QStringLiteral("message_list_%1_%2")
                  .arg(size.width() >= 900 ? QStringLiteral("wide") : QStringLiteral("narrow"),
                       theme == int(ThemeMode::Dark) ? QStringLiteral("dark")
                                                     : QStringLiteral("light")));
    }
};

QTEST_MAIN(TestMessageListUi)
#include "test_message_list_ui.moc"
