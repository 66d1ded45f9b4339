// The message menu, the reaction chips and the selection on the chat screen, against the
// stand-in server's demo seed with the second demo account watching on its own socket:
// reacting from the menu and taking it back on the chip, pinning in the group, deleting for
// everyone through the dialog, selecting and forwarding to another chat through a picker that
// answers at once, the sheet form of the menu, and screenshots of the menu and the chips.
#include "chat_screens_fixture.h"
#include "core/responsive/responsive.h"
#include "core/router/app_router.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_mode_provider.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/providers/qml_records.h"
#include "features/chats/ui/shell/chat_opening.h"
#include "features/conversation/ui/actions/message_actions_state.h"
#include "friend_client.h"
#include "quick_helpers.h"
#include "root_screen_window.h"
#include "screen_test_helpers.h"
#include "wait_connected.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {

// The two window widths used below, each with a height of 800; screenshots() takes its pictures at
// both.
constexpr int kWide = 1200;
constexpr int kNarrow = 420;

// A forward picker that answers with its `answer` as soon as it is shown.
const QByteArray kAnsweringPicker = R"(
import QtQuick
Item {
    property string answer
    signal picked(string chatId)
    signal dismissed()
    function show() { picked(answer) }
}
)";

}  // namespace

// Each test drives the real chat screen by clicks, finds items by their objectName, and then
// checks two sides: what the window shows, and which frames `buddy`, the other account, received.
// The helpers above the slots look items up afresh on every call and keep no pointers between
// them.
class TestMessageActionsUi : public QObject, ChatScreenTestBase {
    Q_OBJECT

    std::unique_ptr<FriendClient> buddy;
    // Owned here, because the `forwardPicker` property set in selectAndForward() gets the bare
    // pointer. It stays null in tests that use the screen's own picker.
    std::unique_ptr<QObject> picker;

    // Opens the chat and waits for a first bubble, so later lookups do not run against a list that
    // is still loading. A failed QVERIFY in a helper returns from that helper alone: the test is
    // marked as failed, but its next line still runs.
    void openAt(QSize size, const QString& title) {
        openChatAt(size, title);
        QVERIFY(ui.waitItem(QStringLiteral("message_bubble")));
    }
    // Polls for up to five seconds for a visible bubble whose message text equals `text` exactly,
    // and returns null when none turns up. The text has to be unique in the open chat, since
    // nothing else tells two bubbles apart here; a message without text has to be found by its
    // seq, as the photo in screenshots() is.
    QQuickItem* bubbleWith(const QString& text) {
        QQuickItem* found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                // Searched again on every poll, as the bubble may not have been created yet on the
                // first one.
                found = descendantWhere(ui.window().contentItem(), [&](QQuickItem* i) {
                    return i->objectName() == QLatin1String("message_bubble") && i->isVisible() &&
                           i->property("message").value<MessageRecord>().text() == text;
                });
                return found != nullptr;
            },
            5000);
        // The wait's own result is dropped above because `found` carries the same answer: it is
        // null after a timeout.
        return found;
    }
    // Opens the menu as a user with a mouse would, by a right click in the middle of the bubble's
    // box. Such a click carries a position, so the pop-up `message_menu` is awaited even in a
    // narrow window; the sheet form is reached through showMenu without a position, in
    // sheetAndClamping().
    void openMenuOn(const QString& text) {
        QQuickItem* bubble = bubbleWith(text);
        QVERIFY2(bubble, qPrintable(text));
        QQuickItem* box = shownChildWithKey(bubble, QStringLiteral("bubble_box"));
        QVERIFY(box);
        QTest::mouseClick(&ui.window(), Qt::RightButton, {}, centreOf(box));
        QVERIFY(ui.waitItem(QStringLiteral("message_menu")));
    }
    // Lists the visible menu items in the order in which the item tree is walked, so comparing the
    // result checks the order of the entries as well as their presence. It reads the pop-up if
    // there is one and otherwise the sheet, which lets both forms be compared with the same list.
    QStringList menuKeys() {
        QStringList keys;
        QQuickItem* menu = findItem(ui.window(), QStringLiteral("message_menu"));
        if (!menu) menu = findItem(ui.window(), QStringLiteral("message_menu_sheet"));
        descendantWhere(menu, [&](QQuickItem* i) {
            // The containers `message_menu` and `message_menu_sheet` do not start with "menu_", so
            // they stay out of the list, while the reaction row `menu_reactions` is counted like
            // an entry.
            if (i->objectName().startsWith(QLatin1String("menu_")) && i->isVisible())
                keys << i->objectName();
            // Never reports a match, so the search goes through the whole menu instead of ending
            // at the first entry.
            return false;
        });
        return keys;
    }
    // Tells whether the delete dialog has finished opening. A popup's `opened` turns true after
    // its enter transition, later than `visible`, which is why waiting for the dialog's items to
    // show is not enough before a click.
    bool deleteDialogOpened() {
        QQuickItem* actions = findItem(ui.window(), QStringLiteral("message_actions"));
        if (!actions) return false;
        // Searched as QObject, since a Qt Quick popup is not itself an item in the visual tree.
        // More than one object may bear the name; one without an `opened` property gives an
        // invalid variant, which reads as false.
        for (QObject* popup :
             actions->findChildren<QObject*>(QStringLiteral("delete_confirm_dialog")))
            if (popup->property("opened").toBool()) return true;
        return false;
    }
    // The C++ state object below the `message_actions` item, or null when that item is absent.
    // Tests read from it what the window does not show directly, such as the last reaction used.
    MessageActionsState* actionsState() {
        QQuickItem* actions = findItem(ui.window(), QStringLiteral("message_actions"));
        return actions ? actions->findChild<MessageActionsState*>() : nullptr;
    }
    // The seq of the message with this text, or 0 when its bubble does not appear in time; a
    // confirmed message has a seq above 0.
    qint64 seqOf(const QString& text) {
        QQuickItem* bubble = bubbleWith(text);
        return bubble ? bubble->property("message").value<MessageRecord>().seq() : 0;
    }
    // Whether an event concerns this very message. The chat is compared along with the seq, so an
    // event with the same number in another chat does not count.
    static bool frameFor(const QJsonObject& frame, const Chat& chat, qint64 seq) {
        return payloadOf(frame).value(QStringLiteral("chatId")).toString() == chat.id &&
               payloadOf(frame).value(QStringLiteral("seq")).toInteger() == seq;
    }

private slots:
    // Runs once, before any window exists, so that all screens and screenshots are laid out with
    // the app's fonts.
    void initTestCase() { loadAppFonts(); }
    // Qt Test calls this before every test and again before every data row, so each of the
    // screenshots gets a fixture of its own. The friend is started from the fixture and therefore
    // comes second. If the check fails, the test function is skipped, which is why the tests use
    // `buddy` without looking for null.
    void init() {
        fx = std::make_unique<ChatScreensFixture>();
        buddy = startDemoWithFriend(*fx);
        QVERIFY(buddy);
    }
    // Takes things down in the reverse order of their making: the picker was created in the QML
    // engine of an item in the window, so it goes before `ui`, and the friend was started from the
    // fixture, so it goes before `fx`.
    void cleanup() {
        picker.reset();
        ui.reset();
        buddy.reset();
        fx.reset();
    }

    // A reaction from the menu's row reaches the other account and shows as the user's own
    // chip; a tap on the chip takes it back, and the chip goes.
    void reactFromMenuAndTakeBackOnChip() {
        openAt({kWide, 800}, QStringLiteral("Друг Veltro"));
        const QString text = QStringLiteral("Встречаемся здесь в семь?");
        const Chat dialog = chatTitled(QStringLiteral("Друг Veltro"));
        const qint64 seq = seqOf(text);
        // Without this check a missing bubble would give seq 0, and the waits below would look for
        // an event about a message that does not exist.
        QVERIFY(seq > 0);
        openMenuOn(text);
        // The message is the friend's, so there is a report entry and no edit entry. Apart from
        // the reaction row in front, this is the "dialog, other's" row of the table in
        // test_message_menu.cpp.
        QCOMPARE(menuKeys(),
                 QStringList({"menu_reactions", "menu_reply", "menu_forward", "menu_select",
                              "menu_pin", "menu_copy", "menu_delete", "menu_report"}));
        ui.click(QStringLiteral("reaction_pick_🔥"));
        QTRY_VERIFY(!findItem(ui.window(), QStringLiteral("message_menu")));
        // Adding and taking back a reaction both arrive as `reaction_update`; a list that is not
        // empty marks the adding. When nothing fitting comes in time the result is an empty
        // object, which the next check turns into a failure.
        const QJsonObject added =
            buddy->waitForEvent(QStringLiteral("reaction_update"), [&](const QJsonObject& f) {
                return frameFor(f, dialog, seq) &&
                       !payloadOf(f).value(QStringLiteral("reactions")).toArray().isEmpty();
            });
        QVERIFY(!added.isEmpty());
        QCOMPARE(payloadOf(added)
                     .value(QStringLiteral("reactions"))
                     .toArray()
                     .first()
                     .toObject()
                     .value(QStringLiteral("emoji"))
                     .toString(),
                 QStringLiteral("🔥"));
        // The friend's frame says nothing about when this window redraws, so the own chip is
        // polled for separately. It is looked up once more below, because the macro only checks
        // and hands nothing back.
        QTRY_VERIFY(shownChildWithKey(bubbleWith(text), QStringLiteral("reaction_badge_🔥")));
        QQuickItem* chip = shownChildWithKey(bubbleWith(text), QStringLiteral("reaction_badge_🔥"));
        QCOMPARE(chip->property("mine").toBool(), true);
        QCOMPARE(actionsState()->lastReaction(), QStringLiteral("🔥"));

        // Forgets the frames received so far, before the click, so that the event found next
        // belongs to the tap on the chip.
        buddy->frames.clear();
        clickItem(*chip);
        // The same event type again, this time with an empty list: this user's reaction was the
        // only one on the message, so none is left.
        const QJsonObject removed =
            buddy->waitForEvent(QStringLiteral("reaction_update"), [&](const QJsonObject& f) {
                return frameFor(f, dialog, seq) &&
                       payloadOf(f).value(QStringLiteral("reactions")).toArray().isEmpty();
            });
        QVERIFY(!removed.isEmpty());
        // With the last reaction gone the whole row of chips has to go, not just the one chip.
        QTRY_VERIFY(!shownChildWithKey(bubbleWith(text), QStringLiteral("reaction_badges")));
    }

    // The group's administrator pins a message from the menu: the other member hears of it and
    // the banner shows it; the menu then offers to unpin it.
    void pinInGroup() {
        openAt({kWide, 800}, QStringLiteral("Команда Veltro"));
        const QString text = QStringLiteral("Сборка готова, осталось проверить установщик.");
        const Chat group = chatTitled(QStringLiteral("Команда Veltro"));
        const qint64 seq = seqOf(text);
        openMenuOn(text);
        ui.click(QStringLiteral("menu_pin"));
        // A `pin_update` names its message in `pinnedSeq` and not in `seq`, so frameFor() cannot
        // be used for it.
        const QJsonObject pinned =
            buddy->waitForEvent(QStringLiteral("pin_update"), [&](const QJsonObject& f) {
                return payloadOf(f).value(QStringLiteral("chatId")).toString() == group.id &&
                       payloadOf(f).value(QStringLiteral("pinnedSeq")).toInteger() == seq;
            });
        QVERIFY(!pinned.isEmpty());
        QVERIFY(ui.waitItem(QStringLiteral("pinned_banner")));
        // The entries depend on the chat's pinned message, so the menu is opened anew to see the
        // change.
        openMenuOn(text);
        QVERIFY(menuKeys().contains(QStringLiteral("menu_unpin")));
        // QStringList::contains compares whole strings, so "menu_unpin" does not count as
        // "menu_pin".
        QVERIFY(!menuKeys().contains(QStringLiteral("menu_pin")));
        QTest::qWait(200);  // the menu's opening has ended
        ui.shoot(QStringLiteral("menu_unpin"));
    }

    // Deleting an own message for everyone goes through the dialog; the other account hears of
    // it and the bubble shows the deleted text. A dismissed dialog deletes nothing.
    void deleteForEveryone() {
        openAt({kWide, 800}, QStringLiteral("Друг Veltro"));
        const QString text = QStringLiteral("Привет! Всё работает?");
        const Chat dialog = chatTitled(QStringLiteral("Друг Veltro"));
        const qint64 seq = seqOf(text);
        openMenuOn(text);
        ui.click(QStringLiteral("menu_delete"));
        QVERIFY(ui.waitItem(QStringLiteral("delete_confirm_dialog")));
        QCOMPARE(findItem(ui.window(), QStringLiteral("delete_confirm_title"))
                     ->property("text")
                     .toString(),
                 QStringLiteral("Удалить сообщение?"));
        ui.click(QStringLiteral("delete_confirm_dialog_cancel"));
        // The dialog's item stays in the tree after closing and is merely hidden, so its
        // visibility is checked, unlike the message menu, which is expected to vanish from the
        // tree.
        QTRY_VERIFY(!findItem(ui.window(), QStringLiteral("delete_confirm_dialog"))->isVisible());
        // Shows that something did not happen: no filter is given, so any deletion would count,
        // and 200 ms without one yields the empty result wanted here.
        QVERIFY(buddy->waitForEvent(QStringLiteral("message_deleted"), {}, 200).isEmpty());

        openMenuOn(text);
        ui.click(QStringLiteral("menu_delete"));
        QVERIFY(ui.waitItem(QStringLiteral("delete_for_me")));
        // Its buttons are placed once it has opened; a click before lands beside them.
        QTRY_VERIFY(deleteDialogOpened());
        // An item's rectangle in window coordinates, so that two items with different parents can
        // be compared. A missing item gives an empty rectangle, which intersects nothing.
        const auto sceneRect = [&](const char* key) {
            QQuickItem* item = findItem(ui.window(), QString::fromLatin1(key));
            return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
                        : QRectF();
        };
        // As long as the two buttons lie over one another, a click meant for one could reach the
        // other and delete for this user alone.
        QTRY_VERIFY(!sceneRect("delete_for_all").intersects(sceneRect("delete_for_me")));
        ui.click(QStringLiteral("delete_for_all"));
        const QJsonObject deleted =
            buddy->waitForEvent(QStringLiteral("message_deleted"),
                                [&](const QJsonObject& f) { return frameFor(f, dialog, seq); });
        // Used just for the failure text: the types of all frames the friend did receive show
        // whether the event was missing or did not fit the filter.
        QStringList seen;
        for (const QJsonObject& frame : buddy->frames)
            seen << frame.value(QStringLiteral("type")).toString();
        QVERIFY2(!deleted.isEmpty(), qPrintable(seen.join(u',')));
        // Found by its seq this time, because a deleted message can no longer be looked up by its
        // former text.
        QTRY_VERIFY(descendantWhere(ui.window().contentItem(), [&](QQuickItem* i) {
            return i->objectName() == QLatin1String("message_bubble") &&
                   i->property("message").value<MessageRecord>().seq() == seq &&
                   shownChildWithKey(i, QStringLiteral("deleted_text"));
        }));
    }

    // Two messages selected from the menu and a tap, forwarded from the selection bar through a
    // picker that answers with the group: the other account sees them arrive in the group in
    // order, and the screen goes to the group. The stand-in picker's dismissal keeps the
    // selection, and back clears it.
    void selectAndForward() {
        openAt({kWide, 800}, QStringLiteral("Друг Veltro"));
        const Chat group = chatTitled(QStringLiteral("Команда Veltro"));
        const QString first = QStringLiteral("Привет! Это демонстрационный чат.");
        const QString second = QStringLiteral("Да, сообщения приходят мгновенно.");
        // The later message is selected first on purpose. The comparison at the end expects
        // `first` before `second`, so it holds only if forwarding follows the order in the chat
        // and not the order of selecting.
        openMenuOn(second);
        ui.click(QStringLiteral("menu_select"));
        QVERIFY(ui.waitItem(QStringLiteral("selection_app_bar")));
        QTRY_VERIFY(shownChildWithKey(bubbleWith(first), QStringLiteral("bubble_select")));
        clickItem(*shownChildWithKey(bubbleWith(first), QStringLiteral("bubble_select")));
        QTRY_COMPARE(
            findItem(ui.window(), QStringLiteral("selection_count"))->property("text").toString(),
            QStringLiteral("2"));
        // The selection bar takes the place of the normal bar, which stays in the tree but hidden.
        QVERIFY(!findItem(ui.window(), QStringLiteral("chat_app_bar"))->isVisible());

        // A picker dismissed without a choice keeps the selection.
        ui.click(QStringLiteral("selection_forward"));
        QVERIFY(ui.waitItem(QStringLiteral("forward_search")));
        // A click at the middle of the window's top edge, at (600, 8) for this width, lands
        // outside the picker and dismisses it.
        QTest::mouseClick(&ui.window(), Qt::LeftButton, {}, QPoint(ui.window().width() / 2, 8));
        // The picker may be destroyed or just hidden after closing; either counts as gone.
        QTRY_VERIFY(!findItem(ui.window(), QStringLiteral("forward_search")) ||
                    !findItem(ui.window(), QStringLiteral("forward_search"))->isVisible());
        QCOMPARE(actionsState()->selectedCount(), 2);

        QQmlComponent component(
            qmlEngine(findItem(ui.window(), QStringLiteral("message_actions"))));
        // The QML comes from the string; the address merely serves as its base and as the name in
        // error messages, and nothing is loaded from it.
        component.setData(kAnsweringPicker, QUrl(QStringLiteral("qrc:/answering_picker.qml")));
        picker.reset(component.create());
        QVERIFY2(picker, qPrintable(component.errorString()));
        // Set before the picker is shown, because show() emits `picked` with this value at once.
        picker->setProperty("answer", group.id);
        findItem(ui.window(), QStringLiteral("message_actions"))
            ->setProperty("forwardPicker", QVariant::fromValue(picker.get()));
        ui.click(QStringLiteral("selection_forward"));
        // The picker has answered, so the screen leaves the dialog for the group.
        QTRY_COMPARE(router().location(), QStringLiteral("/chats/") + group.id);
        QStringList arrived;
        // The lambda is called inside the macro, so every poll reads the friend's frames again
        // from the start. Clearing `arrived` first keeps a message from being counted once per
        // poll.
        QTRY_VERIFY([&] {
            arrived.clear();
            for (const QJsonObject& frame : buddy->frames) {
                const QJsonObject message =
                    payloadOf(frame).value(QStringLiteral("message")).toObject();
                if (frame.value(QStringLiteral("type")).toString() == QLatin1String("message") &&
                    message.value(QStringLiteral("chatId")).toString() == group.id)
                    arrived << message.value(QStringLiteral("content"))
                                   .toObject()
                                   .value(QStringLiteral("text"))
                                   .toString();
            }
            // Ends the wait at two or more, so that a surplus message already received still makes
            // the exact comparison below fail.
            return arrived.size() >= 2;
        }());
        QCOMPARE(arrived, QStringList({first, second}));
    }

    // Covers both ways out of a selection, the screen's back handling and the cancel button.
    // Neither may leave the chat.
    void backClearsTheSelection() {
        openAt({kNarrow, 800}, QStringLiteral("Друг Veltro"));
        openMenuOn(QStringLiteral("Привет! Всё работает?"));
        ui.click(QStringLiteral("menu_select"));
        QVERIFY(ui.waitItem(QStringLiteral("selection_app_bar")));
        // A function written in QML without types takes and returns QVariant, so the answer has to
        // be received as one.
        QVariant handled;
        QMetaObject::invokeMethod(findItem(ui.window(), QStringLiteral("chat_screen")),
                                  "handleBack", Q_RETURN_ARG(QVariant, handled));
        QVERIFY(handled.toBool());  // the selection closed, the screen stays
        QTRY_VERIFY(!findItem(ui.window(), QStringLiteral("selection_app_bar"))->isVisible());
        // Had back been passed on to the router, the location would no longer be this chat.
        QCOMPARE(router().location(),
                 QStringLiteral("/chats/") + chatTitled(QStringLiteral("Друг Veltro")).id);
        openMenuOn(QStringLiteral("Привет! Всё работает?"));
        ui.click(QStringLiteral("menu_select"));
        ui.click(QStringLiteral("selection_cancel"));
        QTRY_VERIFY(!findItem(ui.window(), QStringLiteral("selection_app_bar"))->isVisible());
    }

    // Without a position the menu is a sheet with the same entries; near the window's corner the
    // pop-up stays inside the window.
    void sheetAndClamping() {
        openAt({kNarrow, 800}, QStringLiteral("Друг Veltro"));
        const QString text = QStringLiteral("Встречаемся здесь в семь?");
        QQuickItem* actions = findItem(ui.window(), QStringLiteral("message_actions"));
        const QVariant message = bubbleWith(text)->property("message");
        // Called directly, since a right click would supply a position. The empty variant stands
        // for "no position" and selects the sheet.
        QMetaObject::invokeMethod(actions, "showMenu", Q_ARG(QVariant, message),
                                  Q_ARG(QVariant, QVariant()));
        QVERIFY(ui.waitItem(QStringLiteral("message_menu_sheet")));
        // The same list as for the pop-up on this message in reactFromMenuAndTakeBackOnChip().
        QCOMPARE(menuKeys(),
                 QStringList({"menu_reactions", "menu_reply", "menu_forward", "menu_select",
                              "menu_pin", "menu_copy", "menu_delete", "menu_report"}));
        ui.click(QStringLiteral("menu_copy"));
        QTRY_VERIFY(!findItem(ui.window(), QStringLiteral("message_menu_sheet")));

        // The point (415, 795) is 5 pixels from the right and bottom edges of a 420 by 800 window.
        // A menu at least 180 wide that started there would reach x = 595, so it has to be moved
        // to fit.
        QMetaObject::invokeMethod(actions, "showMenu", Q_ARG(QVariant, message),
                                  Q_ARG(QVariant, QVariant::fromValue(QPointF(kNarrow - 5, 795))));
        QQuickItem* menu = ui.waitItem(QStringLiteral("message_menu"));
        QVERIFY(menu);
        // Taken in scene coordinates, which start at the window's top left corner, so the box can
        // be compared with the window's own rectangle.
        const QRectF box(menu->mapToScene(QPointF(0, 0)), menu->size());
        QVERIFY2(QRectF(0, 0, kNarrow, 800).contains(box), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                          .arg(box.x())
                                                                          .arg(box.y())
                                                                          .arg(box.width())
                                                                          .arg(box.height())));
        QVERIFY(box.width() >= 180 && box.width() <= 240);
        QCOMPARE(shownChildWithKey(menu, QStringLiteral("menu_reactions"))->height(), 48.0);
        QCOMPARE(shownChildWithKey(menu, QStringLiteral("menu_reply"))->height(), 40.0);
    }

    // Five kinds, two themes and two sizes make 20 rows. A row's name is also the name of its
    // picture, for example message_menu_own_wide_light, so it has to stay unique.
    void screenshots_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("theme");
        QTest::addColumn<QSize>("size");
        for (const char* kind : {"own", "other", "failed", "photo", "chips"}) {
            for (const auto& [theme, themeName] : {std::pair{int(ThemeMode::Light), "light"},
                                                   std::pair{int(ThemeMode::Dark), "dark"}}) {
                for (const auto& [size, sizeName] : {std::pair{QSize(kWide, 800), "wide"},
                                                     std::pair{QSize(kNarrow, 800), "narrow"}}) {
                    const QString name = QStringLiteral("message_menu_%1_%2_%3")
                                             .arg(QLatin1String(kind), QLatin1String(sizeName),
                                                  QLatin1String(themeName));
                    QTest::newRow(qPrintable(name)) << QString::fromLatin1(kind) << theme << size;
                }
            }
        }
    }
    // Prepares the message a row needs, opens the chat, opens the menu on that message and takes
    // the picture. For the failed message and the photo it also checks the entries.
    void screenshots() {
        QFETCH(QString, kind);
        QFETCH(int, theme);
        QFETCH(QSize, size);
        const Chat dialog = chatTitled(QStringLiteral("Друг Veltro"));
        // A failed own message and a photo of the friend's, written into the store as the sync
        // would have left them.
        Message failed;
        failed.chatId = dialog.id;
        // A negative seq is a temporary one, for a message the server has not confirmed.
        // messageOf() in test_message_menu.cpp uses the same value.
        failed.seq = -1765000000000000;
        failed.senderId = me();
        failed.text = QStringLiteral("Не ушло: нет сети");
        failed.status = MessageStatus::failed;
        failed.clientMsgId = QStringLiteral("client-1");
        failed.createdAt = DateTime::now();
        Message photo;
        photo.chatId = dialog.id;
        // The photo has no text to be found by, so this number is what the search below looks for.
        photo.seq = 900;
        photo.senderId = buddy->userId;
        photo.kind = MessageKind::photo;
        photo.serverId = QStringLiteral("srv-900");
        photo.createdAt = DateTime::now();
        MessageMedia media;
        // With an attachment id the menu offers saving; a photo still without one has no such
        // entry.
        media.attachmentId = QStringLiteral("att-900");
        media.width = 800;
        media.height = 600;
        photo.media = media;
        // The store and the theme are prepared before the chat is opened, so its first display
        // already has them.
        if (kind == QLatin1String("failed")) awaitTask(fx->store->upsertMessage(failed));
        if (kind == QLatin1String("photo")) awaitTask(fx->store->upsertMessage(photo));
        fx->screens->themeMode().set(ThemeMode(theme));
        openAt(size, QStringLiteral("Друг Veltro"));
        // One reaction from each account on the same message, so the picture shows an own chip
        // beside someone else's. Seq 5 has to be the message that `texts` names for "chips".
        if (kind == QLatin1String("chips")) {
            awaitTask(buddy->ws->setReaction(dialog.id, 5, QStringLiteral("😂")));
            awaitTask(
                fx->chats->syncService()->toggleReaction(dialog.id, 5, QStringLiteral("❤️")));
        }
        // The message to open the menu on for each kind. "photo" is left out because it is found
        // by seq.
        const QMap<QString, QString> texts{{"own", "Привет! Всё работает?"},
                                           {"other", "Встречаемся здесь в семь?"},
                                           {"failed", failed.text},
                                           {"chips", "Встречаемся здесь в семь?"}};
        if (kind == QLatin1String("photo")) {
            QQuickItem* bubble = nullptr;
            // The assignment inside the check keeps the bubble of the successful poll for the
            // click that follows.
            QTRY_VERIFY((bubble = descendantWhere(ui.window().contentItem(), [](QQuickItem* i) {
                             return i->objectName() == QLatin1String("message_bubble") &&
                                    i->property("message").value<MessageRecord>().seq() == 900;
                         })));
            // The steps of openMenuOn() written out, as that helper finds its bubble by text.
            QTest::mouseClick(&ui.window(), Qt::RightButton, {},
                              centreOf(shownChildWithKey(bubble, QStringLiteral("bubble_box"))));
            QVERIFY(ui.waitItem(QStringLiteral("message_menu")));
            // A photo offers saving where a text offers copying.
            QCOMPARE(menuKeys(),
                     QStringList({"menu_reactions", "menu_reply", "menu_forward", "menu_select",
                                  "menu_pin", "menu_save", "menu_delete", "menu_report"}));
        } else if (kind == QLatin1String("chips")) {
            // The heart was set last, so once it shows the friend's earlier reaction is checked
            // without another wait.
            QTRY_VERIFY(shownChildWithKey(bubbleWith(texts[kind]),
                                          QStringLiteral("reaction_badge_❤️")));
            QVERIFY(shownChildWithKey(bubbleWith(texts[kind]), QStringLiteral("reaction_badge_😂")));
            openMenuOn(texts[kind]);
        } else {
            openMenuOn(texts[kind]);
        }
        // There is no reaction row and no reply, pin or report here, as those would need a seq the
        // server knows.
        if (kind == QLatin1String("failed"))
            QCOMPARE(menuKeys(), QStringList({"menu_retry", "menu_copy", "menu_delete_local"}));
        QTest::qWait(200);  // the chips' growth and the menu's opening have ended
        ui.shoot(QTest::currentDataTag());
    }
};

// Sets up a GUI application, which the windows need. The moc file is included below because the
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestMessageActionsUi)
#include "test_message_actions_ui.moc"
