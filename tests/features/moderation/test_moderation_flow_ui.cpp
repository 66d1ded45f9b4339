// Blocking and reporting end to end on the chat screen against the stand-in server, with the
// friend account on its own socket: a message reported from its menu through the report sheet
// reaches the server's open reports; a block from the header hides the friend's messages and
// the server refuses the friend's next message; an unblock on the blocked users screen lets the
// friend write again, and the screen has its way back. Screenshots of the report sheet.
#include "chat_screens_fixture.h"
#include "core/responsive/responsive.h"
#include "core/router/app_router.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_mode_provider.h"
#include "core/ws/ws_errors.h"
#include "features/admin/admin_api.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/providers/qml_records.h"
#include "features/chats/ui/shell/chat_opening.h"
#include "features/conversation/ui/messages/message_items_model.h"
#include "friend_client.h"
#include "quick_helpers.h"
#include "root_screen_window.h"
#include "wait_connected.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace veltro;
using namespace veltro::test;

class TestModerationFlowUi : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatScreensFixture> fx;
    std::unique_ptr<FriendClient> buddy;
    RootScreenWindow ui;

    Router& router() { return fx->screens->router(); }
    Chat dialog() {
        for (const Chat& chat : fx->chats->chatsList()->items())
            if (chat.displayName(fx->chats->currentUserId()) == QStringLiteral("Друг Veltro"))
                return chat;
        return {};
    }
    static QQuickItem* descendant(QQuickItem* item, const std::function<bool(QQuickItem*)>& match) {
        if (!item) return nullptr;
        if (match(item)) return item;
        for (QQuickItem* c : item->childItems())
            if (QQuickItem* found = descendant(c, match)) return found;
        return nullptr;
    }
    QQuickItem* bubbleWith(const QString& text) {
        QQuickItem* found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                found = descendant(ui.window().contentItem(), [&](QQuickItem* i) {
                    return i->objectName() == QLatin1String("message_bubble") && i->isVisible() &&
                           i->property("message").value<MessageRecord>().text() == text;
                });
                return found != nullptr;
            },
            5000);
        return found;
    }
    // The code of the server's refusal of the friend's text; "" when it was sent.
    QString friendSends(const QString& chatId, const QString& text) {
        try {
            buddy->send(chatId, text);
        } catch (const WsSendRejected& refusal) {
            return refusal.code();
        }
        return QString();
    }

private slots:
    void initTestCase() { loadAppFonts(); }
    void init() {
        fx = std::make_unique<ChatScreensFixture>();
        buddy = startDemoWithFriend(*fx);
        QVERIFY(buddy);
    }
    void cleanup() {
        ui.reset();
        buddy.reset();
        fx.reset();
    }

    void reportBlockAndUnblock_data() { addLayoutThemeRows(); }
    void reportBlockAndUnblock() {
        QFETCH(bool, wide);
        QFETCH(int, theme);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        fx->screens->themeMode().set(ThemeMode(theme));
        const QSize size = wide ? QSize(1200, 800) : QSize(420, 800);
        ui.show([this](QQmlEngine& engine) { fx->install(engine); }, size);
        router().go(QStringLiteral("/chats"));
        QTRY_VERIFY(!dialog().id.isEmpty());
        const Chat chat = dialog();
        openChat(router(), isWideLayout(size.width()), chat.id, QStringLiteral("Друг Veltro"));
        const QString reported = QStringLiteral("Встречаемся здесь в семь?");
        QQuickItem* bubble = bubbleWith(reported);
        QVERIFY(bubble);
        const QString serverId =
            bubble->property("message").value<MessageRecord>().serverId().toString();
        const qint64 reportedSeq = bubble->property("message").value<MessageRecord>().seq();

        // The report: from the message's menu through the sheet to the server's open reports.
        QQuickItem* box = descendant(
            bubble, [](QQuickItem* i) { return i->objectName() == QLatin1String("bubble_box"); });
        QVERIFY(box);
        QTest::mouseClick(&ui.window(), Qt::RightButton, {},
                          box->mapToScene(QPointF(box->width() / 2, box->height() / 2)).toPoint());
        ui.click(QStringLiteral("menu_report"));
        QVERIFY(ui.waitItem(QStringLiteral("report_reason_csam")));
        ui.typeInto(QStringLiteral("report_comment_input"), QStringLiteral("  назойливо  "));
        ui.shoot(QStringLiteral("report_sheet_") + tag);
        ui.click(QStringLiteral("report_reason_spam"));
        QTRY_COMPARE(fx->lastMessage(), QStringLiteral("Жалоба отправлена"));
        const QList<AdminReport> open = awaitTask(AdminApi(fx->client).reports());
        QCOMPARE(open.size(), 1);
        QCOMPARE(open.first().targetType, QStringLiteral("message"));
        QCOMPARE(open.first().targetMessageId, std::optional<QString>(serverId));
        QCOMPARE(open.first().reason, QStringLiteral("spam"));
        QCOMPARE(open.first().comment, std::optional<QString>(QStringLiteral("назойливо")));

        // The block: the friend's messages go from the screen, and the server refuses their next.
        fx->screens->messages().dismiss();
        ui.click(QStringLiteral("appbar_avatar"));
        ui.click(QStringLiteral("peer_block"));
        ui.click(QStringLiteral("block_confirm"));
        QTRY_COMPARE(fx->lastMessage(), QStringLiteral("Пользователь заблокирован"));
        // The list's model, as its delegates are kept for reuse after their rows go.
        QQuickItem* list = ui.waitItem(QStringLiteral("message_list"));
        QVERIFY(list);
        auto* shown = list->findChild<MessageItemsModel*>();
        QVERIFY(shown);
        QTRY_VERIFY(!shown->findBySeq(reportedSeq).isValid());
        QCOMPARE(friendSends(chat.id, QStringLiteral("Ты меня слышишь?")),
                 QStringLiteral("blocked"));

        // The unblock from the blocked users screen, which leads back where it came from.
        router().go(QStringLiteral("/settings"));
        router().push(QStringLiteral("/settings/blocked"));
        ui.click(QStringLiteral("unblock_") + buddy->userId);
        QTRY_COMPARE(fx->lastMessage(), QStringLiteral("Пользователь разблокирован"));
        QVERIFY(ui.waitItem(QStringLiteral("blocked_empty")));
        ui.click(QStringLiteral("back_button"));
        QTRY_COMPARE(router().location(), QStringLiteral("/settings"));

        QCOMPARE(friendSends(chat.id, QStringLiteral("А теперь?")), QString());
        QTRY_VERIFY(dialog().lastMessage &&
                    dialog().lastMessage->text == QStringLiteral("А теперь?"));
    }
};

QTEST_MAIN(TestModerationFlowUi)
#include "test_moderation_flow_ui.moc"
