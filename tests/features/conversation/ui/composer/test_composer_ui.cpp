// The composer of an open chat offscreen against the stand-in server, with the second demo
// account watching: a message, a reply and an edit reach the other side; the focus and the
// list's bottom come back without waiting for the server's answer; Enter with a modifier
// stays in the field; typing notices go out; a mention is picked from the suggestions; the
// emoji panel of the wide layout inserts at the caret; a draft survives leaving the chat and a
// restart; and screenshots of the reply and edit bars in both layouts and themes.
#include "chat_screens_fixture.h"
#include "core/responsive/responsive.h"
#include "core/router/app_router.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_mode_provider.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/providers/qml_records.h"
#include "features/chats/ui/shell/chat_opening.h"
#include "features/conversation/ui/messages/message_items_model.h"
#include "friend_client.h"
#include "quick_helpers.h"
#include "root_screen_window.h"
#include "screen_test_helpers.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {
constexpr int kWide = 1200;
constexpr int kNarrow = 420;
// How long a frame may take to cross the stand-in server to the other side on a loaded machine.
constexpr int kServerPatience = 20000;
const QString kDialog = QStringLiteral("Друг Veltro");
const QString kGroup = QStringLiteral("Команда Veltro");

QString newMessageText(const QJsonObject& frame) {
    return payloadOf(frame)
        .value("message")
        .toObject()
        .value("content")
        .toObject()
        .value("text")
        .toString();
}
}  // namespace

class TestComposerUi : public QObject, ChatScreenTestBase {
    Q_OBJECT

    QQuickItem* input() { return ui.waitItem(QStringLiteral("chat_input")); }
    QString inputText() { return input()->property("text").toString(); }
    void showAndOpen(QSize size, const QString& title) {
        openChatAt(size, title);
        QVERIFY(ui.waitItem(QStringLiteral("chat_input")));
    }
    void focusInput() {
        clickItem(*input());
        QTRY_VERIFY(input()->hasActiveFocus());
    }
    // Clicks the row `item` of a list once a click could reach it: the row lies whole inside
    // the list's clipped bounds (a list that has just appeared is laid out in the frames after
    // it) and the list is not moving (a press on a moving list only stops it).
    void clickRow(QQuickItem& item) {
        QQuickItem* list = item.parentItem();
        while (list && !list->property("moving").isValid()) list = list->parentItem();
        QVERIFY(list);
        const auto reachable = [&] {
            const QRectF box = item.mapRectToItem(list, QRectF(0, 0, item.width(), item.height()));
            return QRectF(0, 0, list->width(), list->height()).contains(box) &&
                   !list->property("moving").toBool();
        };
        QTRY_VERIFY(reachable());
        clickItem(item);
    }
    void pressEnter(Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&ui.window(), Qt::Key_Return, modifiers);
    }
    // The stored message of `chatId` with `text`, once the server has confirmed it.
    std::optional<Message> storedMessage(const QString& chatId, const QString& text) {
        std::optional<Message> found;
        (void)QTest::qWaitFor(
            [&] {
                for (const Message& m : awaitTask(fx->store->getMessages(chatId)))
                    if (m.text == text && m.seq > 0) found = m;
                return found.has_value();
            },
            kServerPatience);
        return found;
    }
    // The friend's next frame of `type` that `accept` takes.
    static QJsonObject seen(FriendClient& buddy, const QString& type,
                            const std::function<bool(const QJsonObject&)>& accept = {}) {
        return buddy.waitForEvent(type, accept, kServerPatience);
    }
    void callArea(const char* function, const Message& message) {
        QQuickItem* area = ui.waitItem(QStringLiteral("composer_area"));
        QVERIFY(area);
        QVERIFY(QMetaObject::invokeMethod(
            area, function, Q_ARG(QVariant, QVariant::fromValue(MessageRecord(message)))));
    }

private slots:
    void initTestCase() { loadAppFonts(); }
    void init() {
        fx = std::make_unique<ChatScreensFixture>();
        QVERIFY(fx->startDemo());
        QTRY_COMPARE_WITH_TIMEOUT(fx->chats->chatsList()->count(), 5, 10000);
        // The list comes over REST; typing notices and the friend's messages need the socket,
        // and a typing notice sent before it is signed in is lost.
        QTRY_VERIFY_WITH_TIMEOUT(fx->chats->wsClient().state() == WsState::connected,
                                 kServerPatience);
    }
    void cleanup() {
        ui.reset();
        fx.reset();
    }

    // A message, then a reply to the friend's message, then an edit of the first: the friend
    // sees each one arrive.
    void writesRepliesAndEdits() {
        FriendClient buddy(fx->server);
        QTRY_VERIFY_WITH_TIMEOUT(buddy.ws->state() == WsState::connected, kServerPatience);
        const QString dialog = chatTitled(kDialog).id;
        showAndOpen({kWide, 800}, kDialog);
        QVERIFY(visible(QStringLiteral("voice_button")));
        QVERIFY(!visible(QStringLiteral("send_button")));

        ui.typeInto(QStringLiteral("chat_input"), QStringLiteral("  Привет  "));
        QTRY_VERIFY(visible(QStringLiteral("send_button")));
        QVERIFY(!visible(QStringLiteral("voice_button")));
        QVERIFY(!seen(buddy, QStringLiteral("typing")).isEmpty());
        pressEnter();
        QCOMPARE(inputText(), QString());
        const QJsonObject sent = seen(buddy, QStringLiteral("message"), [](const QJsonObject& f) {
            return newMessageText(f) == QStringLiteral("Привет");
        });
        QVERIFY2(!sent.isEmpty(), "the friend never saw the message");
        QTRY_VERIFY(input()->hasActiveFocus());
        QTRY_VERIFY(visible(QStringLiteral("voice_button")));

        // The friend asks; the demo answers it.
        buddy.send(dialog, QStringLiteral("Как дела?"));
        const std::optional<Message> question = storedMessage(dialog, QStringLiteral("Как дела?"));
        QVERIFY(question);
        callArea("startReply", *question);
        QTRY_VERIFY(visible(QStringLiteral("reply_bar")));
        QCOMPARE(findItem(ui.window(), QStringLiteral("reply_sender"))->property("text").toString(),
                 kDialog);
        QCOMPARE(
            findItem(ui.window(), QStringLiteral("reply_preview"))->property("text").toString(),
            QStringLiteral("Как дела?"));
        QTRY_VERIFY(input()->hasActiveFocus());
        typeText(ui.window(), QStringLiteral("Хорошо"));
        pressEnter();
        const QJsonObject reply = seen(buddy, QStringLiteral("message"), [](const QJsonObject& f) {
            return newMessageText(f) == QStringLiteral("Хорошо");
        });
        QVERIFY2(!reply.isEmpty(), "the friend never saw the reply");
        QCOMPARE(payloadOf(reply)
                     .value("message")
                     .toObject()
                     .value("content")
                     .toObject()
                     .value("replyToSeq")
                     .toInteger(),
                 question->seq);
        QTRY_VERIFY(!visible(QStringLiteral("reply_bar")));

        // The first message edited: its text in the field, no attach or emoji button.
        const std::optional<Message> first = storedMessage(dialog, QStringLiteral("Привет"));
        QVERIFY(first);
        callArea("startEdit", *first);
        QTRY_VERIFY(visible(QStringLiteral("edit_bar")));
        QCOMPARE(findItem(ui.window(), QStringLiteral("edit_preview"))->property("text").toString(),
                 QStringLiteral("Привет"));
        QCOMPARE(inputText(), QStringLiteral("Привет"));
        QVERIFY(!visible(QStringLiteral("attach_button")));
        QVERIFY(!visible(QStringLiteral("emoji_button")));
        QVERIFY(!visible(QStringLiteral("voice_button")));
        QTRY_VERIFY(input()->hasActiveFocus());
        typeText(ui.window(), QStringLiteral(" всем"));
        pressEnter();
        const QJsonObject edited = seen(buddy, QStringLiteral("message_edited"));
        QVERIFY2(!edited.isEmpty(), "the friend never saw the edit");
        QCOMPARE(payloadOf(edited).value("seq").toInteger(), first->seq);
        QCOMPARE(payloadOf(edited).value("content").toObject().value("text").toString(),
                 QStringLiteral("Привет всем"));
        QTRY_VERIFY(!visible(QStringLiteral("edit_bar")));
        QCOMPARE(inputText(), QString());
        QVERIFY(visible(QStringLiteral("attach_button")));
    }

    // The server holds its reply to the send back: the field has the focus again and the list
    // stands at the new message as soon as it is stored, without waiting for the reply.
    void focusAndBottomComeWithoutWaitingForTheServer() {
        FriendClient buddy(fx->server);
        QVERIFY(waitConnected(*buddy.ws));
        const QString dialog = chatTitled(kDialog).id;
        for (int i = 0; i < 30; ++i) buddy.send(dialog, QStringLiteral("строка %1").arg(i));
        const std::optional<Message> oldest = storedMessage(dialog, QStringLiteral("строка 0"));
        QVERIFY(oldest);
        QVERIFY(storedMessage(dialog, QStringLiteral("строка 29")));
        showAndOpen({kWide, 800}, kDialog);
        QQuickItem* list = ui.waitItem(QStringLiteral("message_list"));
        QVERIFY(list);
        QObject* controller = list->property("controller").value<QObject*>();
        QVERIFY(controller);
        QTRY_VERIFY(controller->property("initialJumpDone").toBool());
        auto* shown = list->findChild<MessageItemsModel*>();
        QVERIFY(shown);
        QTRY_VERIFY(shown->findBySeq(oldest->seq).isValid());
        QVERIFY(QMetaObject::invokeMethod(controller, "scrollToSeq", Q_ARG(qint64, oldest->seq)));
        QTRY_VERIFY(controller->property("showFab").toBool());
        QTest::qWait(500);  // the jump's animation ends and the rows it passed are measured

        fx->server.faults().delayReplies(QStringLiteral("send_message"), 20000);
        ui.typeInto(QStringLiteral("chat_input"), QStringLiteral("Без ответа"));
        QTRY_VERIFY(visible(QStringLiteral("send_button")));
        ui.click(QStringLiteral("send_button"));
        QTRY_COMPARE(inputText(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(input()->hasActiveFocus(), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(!controller->property("showFab").toBool(), 2000);
        QTest::qWait(400);  // the scroll's animation ends
        // The new message stands at the list's bottom edge, with no empty room under it.
        QQuickItem* view = ui.waitItem(QStringLiteral("message_list_view"));
        QQuickItem* sent = descendantWhere(view, [](QQuickItem* item) {
            return item->objectName() == QLatin1String("message_bubble") && item->isVisible() &&
                   item->property("message").value<MessageRecord>().text() ==
                       QStringLiteral("Без ответа");
        });
        QVERIFY(sent);
        const double gap = view->mapToScene(QPointF(0, view->height())).y() -
                           sent->mapToScene(QPointF(0, sent->height())).y();
        QVERIFY2(gap >= 0 && gap < 40,
                 qPrintable(QStringLiteral("room under the message: %1").arg(gap)));
        ui.shoot(QStringLiteral("composer_sent_at_the_bottom"));
    }

    // Enter with a modifier is the field's: nothing is sent, the text stays; Enter alone then
    // sends the whole text as one message.
    void enterWithAModifierStaysInTheField_data() {
        QTest::addColumn<int>("modifier");
        QTest::newRow("shift") << int(Qt::ShiftModifier);
        QTest::newRow("control") << int(Qt::ControlModifier);
        QTest::newRow("alt") << int(Qt::AltModifier);
    }
    void enterWithAModifierStaysInTheField() {
        QFETCH(int, modifier);
        const QString dialog = chatTitled(kDialog).id;
        showAndOpen({kNarrow, 800}, kDialog);
        ui.typeInto(QStringLiteral("chat_input"), QStringLiteral("строка"));
        pressEnter(Qt::KeyboardModifiers(modifier));
        QVERIFY(inputText().startsWith(QStringLiteral("строка")));
        typeText(ui.window(), QStringLiteral("конец"));
        const QString whole = inputText();
        pressEnter();
        QList<Message> sent;
        const auto ours = [&] {
            sent.clear();
            for (const Message& m : awaitTask(fx->store->getMessages(dialog)))
                if (m.text.startsWith(QStringLiteral("строка"))) sent << m;
            return !sent.isEmpty();
        };
        QTRY_VERIFY(ours());
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().text, whole);
    }

    void mentionPickedFromTheSuggestions() {
        showAndOpen({kWide, 800}, kGroup);
        ui.typeInto(QStringLiteral("chat_input"), QStringLiteral("Привет, @"));
        QTRY_VERIFY(visible(QStringLiteral("mention_suggestions")));
        // Each keystroke is matched up to the caret after it: nobody's name has a "q".
        typeText(ui.window(), QStringLiteral("q"));
        QTRY_VERIFY(!visible(QStringLiteral("mention_suggestions")));
        QTest::keyClick(&ui.window(), Qt::Key_Backspace);
        typeText(ui.window(), QStringLiteral("fr"));
        QTRY_VERIFY(visible(QStringLiteral("mention_suggestions")));
        QQuickItem* row = ui.waitItem(QStringLiteral("mention_friend"));
        QVERIFY(row);
        clickRow(*row);
        QTRY_COMPARE(inputText(), QStringLiteral("Привет, @friend "));
        QCOMPARE(input()->property("cursorPosition").toInt(), int(inputText().size()));
        QVERIFY(!visible(QStringLiteral("mention_suggestions")));
        QTRY_VERIFY(input()->hasActiveFocus());
    }

    // The wide layout's panel: it opens over the screen, puts the picked emoji in place of the
    // selection, stays open, and closes by the button or by the way back.
    void emojiPanelInsertsAtTheCaret() {
        showAndOpen({kWide, 800}, kDialog);
        ui.typeInto(QStringLiteral("chat_input"), QStringLiteral("как мило"));
        input()->setProperty("cursorPosition", 3);
        QVERIFY(QMetaObject::invokeMethod(input(), "select", Q_ARG(int, 4), Q_ARG(int, 8)));
        ui.click(QStringLiteral("emoji_button"));
        QQuickItem* panel = ui.waitItem(QStringLiteral("emoji_picker_popover"));
        QVERIFY(panel);
        QCOMPARE(panel->size(), QSizeF(340, 280));
        const QPointF corner = panel->mapToScene(QPointF(340, 280));
        QCOMPARE(corner, QPointF(kWide - 8, 800 - 64));
        QQuickItem* picker = ui.waitItem(QStringLiteral("emoji_picker"));
        QVERIFY(QMetaObject::invokeMethod(picker, "picked", Q_ARG(QString, QStringLiteral("😀"))));
        QTRY_COMPARE(inputText(), QStringLiteral("как 😀"));
        QVERIFY(QMetaObject::invokeMethod(picker, "picked", Q_ARG(QString, QStringLiteral("👍"))));
        QTRY_COMPARE(inputText(), QStringLiteral("как 😀👍"));
        QVERIFY(visible(QStringLiteral("emoji_picker_popover")));
        ui.click(QStringLiteral("emoji_button"));
        QTRY_VERIFY(!visible(QStringLiteral("emoji_picker_popover")));
        QTRY_VERIFY(input()->hasActiveFocus());
        ui.click(QStringLiteral("emoji_button"));
        QTRY_VERIFY(visible(QStringLiteral("emoji_picker_popover")));
        QTest::keyClick(&ui.window(), Qt::Key_Escape);
        QTRY_VERIFY(!visible(QStringLiteral("emoji_picker_popover")));
        QCOMPARE(router().location(), QStringLiteral("/chats/") + chatTitled(kDialog).id);
    }

    void noEmojiButtonWhenNarrow() {
        showAndOpen({kNarrow, 800}, kDialog);
        QVERIFY(visible(QStringLiteral("attach_button")));
        QVERIFY(!visible(QStringLiteral("emoji_button")));
    }

    // Left right after the last keystroke, the chat keeps the whole text as its draft; the
    // next screen over the same store, after a restart, puts it back with the caret at its end.
    void draftSurvivesARestart() {
        const QString dialog = chatTitled(kDialog).id;
        showAndOpen({kNarrow, 800}, kDialog);
        ui.typeInto(QStringLiteral("chat_input"), QStringLiteral("Недописанное"));
        pressEnter(Qt::ShiftModifier);
        typeText(ui.window(), QStringLiteral("письмо"));
        router().go(QStringLiteral("/chats"));
        QTRY_VERIFY(!findItem(ui.window(), QStringLiteral("chat_screen")));
        QTRY_COMPARE(awaitTask(fx->store->getDraft(dialog)).value_or(QString()),
                     QStringLiteral("Недописанное\nписьмо"));

        ui.reset();
        showAndOpen({kNarrow, 800}, kDialog);
        QTRY_COMPARE(inputText(), QStringLiteral("Недописанное\nписьмо"));
        QCOMPARE(input()->property("cursorPosition").toInt(), int(inputText().size()));
        // Sending it clears the draft.
        focusInput();
        pressEnter();
        QTRY_VERIFY(!awaitTask(fx->store->getDraft(dialog)).has_value());
    }

    // From one line to five the pill grows with the text and shows every line whole, a single
    // one centred, where the hint stood; the lines 1.3 times the font size apart; beyond five it
    // stops growing and the caret's line stays in sight.
    void theFieldFitsItsLines_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("width");
        QTest::newRow("one, wide") << 1 << kWide;
        QTest::newRow("one, narrow") << 1 << kNarrow;
        QTest::newRow("two") << 2 << kWide;
        QTest::newRow("five") << 5 << kWide;
        QTest::newRow("eight") << 8 << kWide;
    }
    void theFieldFitsItsLines() {
        QFETCH(int, lines);
        QFETCH(int, width);
        showAndOpen({width, 800}, kDialog);
        focusInput();
        QQuickItem* pill = ui.waitItem(QStringLiteral("chat_input_pill"));
        QVERIFY(pill);
        const qreal emptyHeight = pill->height();
        QQuickItem* hint = ui.waitItem(QStringLiteral("chat_input_hint"));
        const qreal hintTop = hint ? hint->mapToItem(pill, QPointF(0, 0)).y() : -1;
        if (lines == 1)
            ui.shoot(QStringLiteral("composer_hint_%1").arg(width == kWide ? "wide" : "narrow"));
        for (int i = 1; i <= lines; ++i) {
            if (i > 1) pressEnter(Qt::ShiftModifier);
            typeText(ui.window(), QStringLiteral("Строка %1").arg(i));
        }
        QTRY_COMPARE(input()->property("lineCount").toInt(), lines);
        const auto lineBox = [&](int position) {
            QRectF box;
            QMetaObject::invokeMethod(input(), "positionToRectangle", Q_RETURN_ARG(QRectF, box),
                                      Q_ARG(int, position));
            return input()->mapRectToItem(pill, box);
        };
        const int length = int(inputText().size());
        QTRY_VERIFY2(lineBox(length).top() >= 0 && lineBox(length).bottom() <= pill->height(),
                     qPrintable(QStringLiteral("the last line at %1..%2 of %3")
                                    .arg(lineBox(length).top())
                                    .arg(lineBox(length).bottom())
                                    .arg(pill->height())));
        // Lines 1.3 times the font size apart, also in a text put in whole (a draft given back).
        const auto verifyPitch = [&](int secondLineStart) {
            const qreal pitch = lineBox(secondLineStart).top() - lineBox(0).top();
            QVERIFY2(qAbs(pitch - 1.3 * 16) < 0.5,
                     qPrintable(QStringLiteral("lines %1 apart").arg(pitch)));
        };
        if (lines >= 2) verifyPitch(int(QStringLiteral("Строка 1").size()) + 1);
        if (lines == 1) {
            QCOMPARE(pill->height(), emptyHeight);
            // The hint stood where the typed line now stands once the field has settled: within
            // a pixel, as the typed line's top may land on a fraction of one.
            QVERIFY(hint);
            QTRY_VERIFY2(qAbs(hintTop - lineBox(0).top()) < 1.0,
                         qPrintable(QStringLiteral("the hint at %1, the line at %2")
                                        .arg(hintTop)
                                        .arg(lineBox(0).top())));
            QVERIFY2(qAbs(lineBox(0).center().y() - pill->height() / 2) <= 2,
                     qPrintable(QStringLiteral("the line's centre at %1 of %2")
                                    .arg(lineBox(0).center().y())
                                    .arg(pill->height())));
        }
        if (lines <= 5) {
            QVERIFY(lineBox(0).top() >= 0);  // the first line is whole too
        } else {
            QVERIFY(lineBox(0).top() < 0);  // scrolled up
            QVERIFY(pill->height() < (lineBox(length).bottom() - lineBox(0).top()));
        }
        ui.shoot(QStringLiteral("composer_lines_%1_%2")
                     .arg(lines)
                     .arg(width == kWide ? "wide" : "narrow"));
        if (lines == 2) {
            input()->setProperty("text", QStringLiteral("Один\nДва"));
            QTRY_COMPARE(input()->property("lineCount").toInt(), 2);
            verifyPitch(int(QStringLiteral("Один").size()) + 1);
        }
    }

    void screenshots_data() { addLayoutThemeRows(); }
    void screenshots() {
        QFETCH(bool, wide);
        QFETCH(int, theme);
        const QString dialog = chatTitled(kDialog).id;
        fx->screens->themeMode().set(ThemeMode(theme));
        const int width = wide ? kWide : kNarrow;
        showAndOpen({width, 800}, kDialog);
        QList<Message> messages;
        QTRY_VERIFY(!(messages = awaitTask(fx->store->getMessages(dialog))).isEmpty());
        const QString tag = QStringLiteral("%1_%2").arg(
            wide ? "wide" : "narrow", theme == int(ThemeMode::Dark) ? "dark" : "light");
        callArea("startReply", messages.last());
        QTRY_VERIFY(visible(QStringLiteral("reply_bar")));
        typeText(ui.window(), QStringLiteral("Да, в пять у входа"));
        ui.shoot(QStringLiteral("composer_reply_") + tag);

        Message mine = messages.last();
        mine.senderId = me();
        mine.text = QStringLiteral("Встречаемся завтра в пять у главного входа, не опаздывай");
        callArea("startEdit", mine);
        QTRY_VERIFY(visible(QStringLiteral("edit_bar")));
        ui.shoot(QStringLiteral("composer_edit_") + tag);
    }
};

QTEST_MAIN(TestComposerUi)
#include "test_composer_ui.moc"
