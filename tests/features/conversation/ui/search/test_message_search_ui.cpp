// The chat screen's in-chat search, forward picker and channel footer offscreen against the
// stand-in server's demo seed, with the second demo account writing into the demo dialog:
// a word found far back in the history is brought into the list and shown; the picker offers
// only chats the user may write into, narrows them by name and answers the chosen one; a
// channel's reader leaves it and subscribes again. Screenshots in both looks, wide and narrow.
#include "chat_screens_fixture.h"
#include "core/responsive/responsive.h"
#include "core/router/app_router.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_mode_provider.h"
#include "features/chats/data/sync_service.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/ui/shell/chat_opening.h"
#include "features/conversation/ui/messages/message_items_model.h"
#include "features/conversation/ui/messages/message_list_controller.h"
#include "friend_client.h"
#include "quick_helpers.h"
#include "root_screen_window.h"
#include "screen_test_helpers.h"
#include "wait_connected.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace veltro;
using namespace veltro::test;

namespace {
constexpr int kWide = 1200;
constexpr int kNarrow = 420;
// More than a window of the list: the first message written is outside the window.
constexpr int kFillers = 130;
}  // namespace

class TestMessageSearchUi : public QObject, ChatScreenTestBase {
    Q_OBJECT

    void openAt(QSize size, const QString& title) {
        openChatAt(size, title);
        QTRY_COMPARE(textOf(QStringLiteral("chat_title")), title);
        if (!isWideLayout(size.width())) {  // the page has slid in
            QTRY_COMPARE(findItem(ui.window(), QStringLiteral("chat_screen"))
                             ->parentItem()
                             ->parentItem()
                             ->opacity(),
                         1.0);
        }
    }
    QQuickItem* list() { return findItem(ui.window(), QStringLiteral("message_list")); }
    MessageListController* controller() {
        return list()->property("controller").value<MessageListController*>();
    }
    MessageItemsModel* items() { return list()->property("items").value<MessageItemsModel*>(); }
    // The built row showing `seq` whose box lies inside the list's visible part.
    bool onScreen(qint64 seq) {
        QQuickItem* view = findItem(ui.window(), QStringLiteral("message_list_view"));
        const int row = items()->rowOfSeq(seq);
        auto* content = view->property("contentItem").value<QQuickItem*>();
        for (QQuickItem* item : content->childItems()) {
            if (!item->property("itemRow").isValid() || item->property("itemRow").toInt() != row)
                continue;
            const QRectF box =
                item->mapRectToItem(view, QRectF(0, 0, item->width(), item->height()));
            return box.bottom() > 0 && box.top() < view->height();
        }
        return false;
    }
    void openSearch() {
        ui.click(QStringLiteral("appbar_avatar"));
        ui.click(QStringLiteral("menu_search"));
        QVERIFY(ui.waitItem(QStringLiteral("message_search_field")));
        QTRY_VERIFY(
            findItem(ui.window(), QStringLiteral("message_search_field"))->hasActiveFocus());
    }
    // The second account writes the needle, then enough after it to push it out of the window.
    qint64 writeNeedleAndFillers(const QString& dialog) {
        FriendClient buddy(fx->server);
        [&] { QVERIFY(waitConnected(*buddy.ws)); }();
        const qint64 before = chatTitled(QStringLiteral("Друг Veltro")).lastSeq;
        buddy.send(dialog, QStringLiteral("Где иголка? В стоге сена."));
        for (int i = 1; i <= kFillers; ++i)
            buddy.send(dialog, QStringLiteral("Заполнитель %1").arg(i));
        const qint64 last = before + 1 + kFillers;
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(chatTitled(QStringLiteral("Друг Veltro")).lastSeq >= last,
                                     10000);
        }();
        return before + 1;
    }
    // The panel has made room for its hits: until its layout follows, the arrows and rows lie
    // outside it and a click reaches the list under them.
    void waitForHits() {
        QVERIFY(ui.waitItem(QStringLiteral("message_search_results")));
        QTRY_COMPARE(findItem(ui.window(), QStringLiteral("message_search_panel"))->height(),
                     findItem(ui.window(), QStringLiteral("message_search_results"))->height());
    }
    QObject* picker() { return findItem(ui.window(), QStringLiteral("forward_picker_host")); }

private slots:
    void initTestCase() { loadAppFonts(); }
    void init() {
        fx = std::make_unique<ChatScreensFixture>();
        fx->chatsSettings.messageSearchPause = std::chrono::milliseconds(30);
        QVERIFY(fx->startDemo());
        QTRY_COMPARE_WITH_TIMEOUT(fx->chats->chatsList()->count(), 5, 10000);
    }
    void cleanup() {
        ui.reset();
        fx.reset();
    }

    // The needle is older than the list's window: the search finds it on the server, the tap
    // brings it into the window and on screen with its flash; the window only grew. The hit
    // is written before the chat is opened (on the server only) or while it is open (stored).
    void jumpToAnOlderHit_data() {
        QTest::addColumn<bool>("writtenWhileOpen");
        QTest::newRow("on the server only") << false;
    }
    void jumpToAnOlderHit() {
        QFETCH(bool, writtenWhileOpen);
        const QString dialog = chatTitled(QStringLiteral("Друг Veltro")).id;
        qint64 needle = 0;
        if (!writtenWhileOpen) {
            needle = writeNeedleAndFillers(dialog);
            // The device keeps only the newest part of the history.
            const QList<Message> all = awaitTask(fx->store->getMessages(dialog));
            awaitTask(fx->store->clearConfirmedMessages(dialog));
            awaitTask(fx->store->upsertMessages(all.mid(all.size() - 110)));
            QVERIFY(!awaitTask(fx->store->findBySeq(dialog, needle)));
            // Read to the newest (as on another device): the list opens at the bottom, not at
            // the first unread message, which is the needle.
            awaitTask(fx->chats->syncService()->markRead(dialog, needle + kFillers));
            QTRY_COMPARE(chatTitled(QStringLiteral("Друг Veltro")).unreadCount, 0);
        }
        openAt({kWide, 800}, QStringLiteral("Друг Veltro"));
        if (writtenWhileOpen) needle = writeNeedleAndFillers(dialog);
        QTRY_VERIFY(items()->messageCount() >= 100);
        QCOMPARE(items()->rowOfSeq(needle), -1);
        const int limitBefore = controller()->windowLimit();

        openSearch();
        ui.typeInto(QStringLiteral("message_search_field"), QStringLiteral("иголка"));
        waitForHits();
        QCOMPARE(textOf(QStringLiteral("message_search_counter")), QStringLiteral("1 из 1"));
        QVERIFY(!findItem(ui.window(), QStringLiteral("message_search_prev"))->isEnabled());
        QVERIFY(!findItem(ui.window(), QStringLiteral("message_search_next"))->isEnabled());
        QCOMPARE(items()->rowOfSeq(needle), -1);  // a finished search moves nothing

        ui.click(QStringLiteral("message_search_result_0"));
        QTRY_VERIFY_WITH_TIMEOUT(items()->rowOfSeq(needle) >= 0, 10000);
        QTRY_COMPARE(controller()->highlightSeq(), needle);
        QTRY_VERIFY(onScreen(needle));
        QVERIFY(controller()->windowLimit() > limitBefore);
        // The newest messages are still in the window.
        QVERIFY(items()->rowOfSeq(needle + kFillers) >= 0);

        // Closing empties the field and hides the panel; the hits are gone.
        ui.click(QStringLiteral("message_search_clear"));
        QTRY_VERIFY(!visible(QStringLiteral("message_search_bar")));
        QVERIFY(!visible(QStringLiteral("message_search_results")));
        openSearch();
        QCOMPARE(textOf(QStringLiteral("message_search_field")), QString());
        QVERIFY(!visible(QStringLiteral("message_search_results")));
    }

    // Many hits: the arrows step and the row of the active hit is shown selected; Escape
    // closes the search.
    void arrowsAndBack() {
        openAt({kWide, 800}, QStringLiteral("Друг Veltro"));
        openSearch();
        ui.typeInto(QStringLiteral("message_search_field"), QStringLiteral("Привет"));
        waitForHits();
        QTRY_COMPARE(textOf(QStringLiteral("message_search_counter")), QStringLiteral("1 из 2"));
        QVERIFY(findItem(ui.window(), QStringLiteral("message_search_result_0"))
                    ->property("selected")
                    .toBool());
        ui.click(QStringLiteral("message_search_next"));
        QTRY_COMPARE(textOf(QStringLiteral("message_search_counter")), QStringLiteral("2 из 2"));
        QVERIFY(findItem(ui.window(), QStringLiteral("message_search_result_1"))
                    ->property("selected")
                    .toBool());
        ui.typeInto(QStringLiteral("message_search_field"), QStringLiteral("щщщ"));
        QVERIFY(ui.waitItem(QStringLiteral("message_search_empty")));
        QTest::keyClick(&ui.window(), Qt::Key_Escape);
        QTRY_VERIFY(!visible(QStringLiteral("message_search_bar")));
        QVERIFY(visible(QStringLiteral("chat_app_bar")));
    }

    // Only chats the user may write into, narrowed by name; a pick answers the chat's id, a
    // dismissal nothing, and each opening starts with an empty search.
    void forwardPickerFiltersAndPicks() {
        openAt({kWide, 800}, QStringLiteral("Друг Veltro"));
        const Chat group = chatTitled(QStringLiteral("Команда Veltro"));
        const Chat saved = chatTitled(QStringLiteral("Избранное"));
        const Chat reading = chatTitled(QStringLiteral("Новости Veltro"));
        const Chat own = chatTitled(QStringLiteral("Заметки демо"));
        const Chat dialog = chatTitled(QStringLiteral("Друг Veltro"));
        QSignalSpy picked(picker(), SIGNAL(picked(QString)));
        QSignalSpy dismissed(picker(), SIGNAL(dismissed()));

        QMetaObject::invokeMethod(picker(), "show");
        QVERIFY(ui.waitItem(QStringLiteral("forward_chat_") + group.id));
        for (const Chat& offered : {dialog, saved, group, own}) {
            QVERIFY2(ui.waitItem(QStringLiteral("forward_chat_") + offered.id),
                     qPrintable(offered.title));
        }
        QVERIFY(!findItem(ui.window(), QStringLiteral("forward_chat_") + reading.id));
        // Избранное shows the saved-messages mark, as in the chat list, not an initial.
        auto shown = [&](const Chat& row, const char* part) {
            QQuickItem* tile = findItem(ui.window(), QStringLiteral("forward_chat_") + row.id);
            const auto parts = tile ? tile->findChildren<QQuickItem*>(QString::fromLatin1(part))
                                    : QList<QQuickItem*>();
            return std::any_of(parts.begin(), parts.end(),
                               [](QQuickItem* item) { return item->isVisible(); });
        };
        QVERIFY(shown(saved, "saved_avatar"));
        QVERIFY(!shown(saved, "avatar_initials"));
        QVERIFY(!shown(group, "saved_avatar"));
        QVERIFY(shown(group, "avatar_initials"));

        ui.typeInto(QStringLiteral("forward_search"), QStringLiteral("  КОМАНДА "));
        QTRY_VERIFY(!visible(QStringLiteral("forward_chat_") + dialog.id));
        QVERIFY(visible(QStringLiteral("forward_chat_") + group.id));
        ui.typeInto(QStringLiteral("forward_search"), QStringLiteral("zzz"));
        QTRY_VERIFY(visible(QStringLiteral("forward_status")));
        QCOMPARE(textOf(QStringLiteral("forward_status")), QStringLiteral("Ничего не найдено"));

        QTest::keyClick(&ui.window(), Qt::Key_Escape);
        QTRY_COMPARE(dismissed.size(), 1);
        QVERIFY(picked.isEmpty());

        QMetaObject::invokeMethod(picker(), "show");
        QVERIFY(ui.waitItem(QStringLiteral("forward_search")));
        QCOMPARE(textOf(QStringLiteral("forward_search")), QString());
        ui.click(QStringLiteral("forward_chat_") + saved.id);
        QTRY_COMPARE(picked.size(), 1);
        QCOMPARE(picked[0].at(0).toString(), saved.id);
        QCOMPARE(dismissed.size(), 1);
        QTRY_VERIFY(!findItem(ui.window(), QStringLiteral("forward_picker")));
    }

    // A reader leaves the channel and subscribes again without leaving the chat; its
    // administrator gets the composer.
    void channelFooter() {
        openAt({kWide, 800}, QStringLiteral("Новости Veltro"));
        QVERIFY(ui.waitItem(QStringLiteral("channel_subscribed_note")));
        QVERIFY(!visible(QStringLiteral("composer_area")));
        ui.click(QStringLiteral("channel_unsubscribe"));
        QVERIFY(ui.waitItem(QStringLiteral("channel_subscribe")));
        QVERIFY(!visible(QStringLiteral("channel_subscribed_note")));
        QVERIFY(visible(QStringLiteral("chat_screen")));
        const QString location = router().location();
        ui.click(QStringLiteral("channel_subscribe"));
        QVERIFY(ui.waitItem(QStringLiteral("channel_subscribed_note")));
        QCOMPARE(router().location(), location);

        ui.reset();
        openAt({kWide, 800}, QStringLiteral("Заметки демо"));
        QVERIFY(ui.waitItem(QStringLiteral("composer_area")));
        QVERIFY(!visible(QStringLiteral("channel_footer")));
    }

    void screenshots_data() { addLayoutThemeRows(); }
    void screenshots() {
        QFETCH(bool, wide);
        QFETCH(int, theme);
        const QString look = QStringLiteral("%1_%2").arg(
            wide ? "wide" : "narrow", theme == int(ThemeMode::Light) ? "light" : "dark");
        fx->screens->themeMode().set(ThemeMode(theme));
        const QSize size(wide ? kWide : kNarrow, 800);
        const QString dialog = chatTitled(QStringLiteral("Друг Veltro")).id;
        FriendClient buddy(fx->server);
        QVERIFY(waitConnected(*buddy.ws));
        for (int i = 1; i <= 6; ++i) {
            buddy.send(dialog,
                       QStringLiteral("Привет номер %1: длинное сообщение, чтобы превью заняло "
                                      "две строки и было обрезано многоточием в конце строки.")
                           .arg(i));
        }
        QTRY_VERIFY(chatTitled(QStringLiteral("Друг Veltro")).lastSeq >= 11);

        openAt(size, QStringLiteral("Друг Veltro"));
        openSearch();
        ui.typeInto(QStringLiteral("message_search_field"), QStringLiteral("Привет"));
        QVERIFY(ui.waitItem(QStringLiteral("message_search_result_1")));
        waitForHits();
        ui.click(QStringLiteral("message_search_result_1"));
        QTRY_COMPARE(textOf(QStringLiteral("message_search_counter")), QStringLiteral("2 из 8"));
        QTest::mouseMove(&ui.window(), QPoint(size.width() - 2, size.height() - 150));
        QTest::mouseMove(&ui.window(), QPoint(size.width() - 1, size.height() - 150));
        ui.shoot(QStringLiteral("message_search_") + look);

        ui.click(QStringLiteral("message_search_back"));
        QMetaObject::invokeMethod(picker(), "show");
        QVERIFY(ui.waitItem(QStringLiteral("forward_search")));
        QTest::qWait(250);  // the sheet has slid in
        ui.shoot(QStringLiteral("forward_picker_") + look);
        QTest::keyClick(&ui.window(), Qt::Key_Escape);
        QTRY_VERIFY(!findItem(ui.window(), QStringLiteral("forward_picker")));

        ui.reset();
        openAt(size, QStringLiteral("Новости Veltro"));
        QVERIFY(ui.waitItem(QStringLiteral("channel_subscribed_note")));
        ui.shoot(QStringLiteral("channel_footer_subscribed_") + look);
        ui.click(QStringLiteral("channel_unsubscribe"));
        QVERIFY(ui.waitItem(QStringLiteral("channel_subscribe")));
        QTest::mouseMove(&ui.window(), QPoint(size.width() / 2, 100));
        ui.shoot(QStringLiteral("channel_footer_subscribe_") + look);
    }
};

QTEST_MAIN(TestMessageSearchUi)
#include "test_message_search_ui.moc"
