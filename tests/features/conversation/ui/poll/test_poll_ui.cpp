// Polls on the chat screen against the stand-in server, with the second demo account on its own
// socket: a poll made from the attach menu reaches the friend, votes on both sides change the
// counts live, the author closes it; someone else's multiple-choice anonymous poll; the dialog's
// rows, refusals and cancel; a poll made while the connection is down is reported. Screenshots
// of the dialog and of a poll before and after voting, in both themes.
#include "chat_screens_fixture.h"
#include "core/responsive/responsive.h"
#include "core/router/app_router.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_mode_provider.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/ui/shell/chat_opening.h"
#include "friend_client.h"
#include "quick_helpers.h"
#include "root_screen_window.h"
#include "screen_test_helpers.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>

using namespace veltro;
using namespace veltro::test;

namespace {

// The two window widths the layouts are tested at. createVoteAndClose also compares against kWide
// to name its screenshots.
constexpr int kWide = 1200;
constexpr int kNarrow = 420;
const QString kGroup = QStringLiteral("Команда Veltro");

// Ids read back from a received frame. The tests send only texts, but votes and the item keys of
// the option rows need these ids.
struct SentPoll {
    QString pollId;
    QStringList optionIds;
};

// The poll of a "message" event frame whose question is `question`.
SentPoll pollOfFrame(const QJsonObject& frame) {
    // Reads whatever frame it is given; picking the right one is pollAsking's work. Absent keys
    // yield empty values in Qt's JSON classes, so an empty frame gives an empty poll id and no
    // options, which is why callers check the number of ids.
    const QJsonObject content = payloadOf(frame)
                                    .value(QStringLiteral("message"))
                                    .toObject()
                                    .value(QStringLiteral("content"))
                                    .toObject();
    // The ids keep the order of the frame's options, so index 0 stands for the first option typed
    // or sent.
    SentPoll poll{content.value(QStringLiteral("pollId")).toString(), {}};
    for (const QJsonValue& option : content.value(QStringLiteral("options")).toArray())
        poll.optionIds << option.toObject().value(QStringLiteral("id")).toString();
    return poll;
}

// Builds a filter for waitForEvent. The question is captured by value because the returned
// function outlives the call. Polls are told apart by their text alone, so each one in a test
// needs its own question.
std::function<bool(const QJsonObject&)> pollAsking(const QString& question) {
    return [question](const QJsonObject& frame) {
        const QJsonObject message = payloadOf(frame).value(QStringLiteral("message")).toObject();
        return message.value(QStringLiteral("kind")).toString() == QLatin1String("poll") &&
               message.value(QStringLiteral("content"))
                       .toObject()
                       .value(QStringLiteral("question"))
                       .toString() == question;
    };
}

// A "poll_update" frame of `pollId` in which `optionId` has exactly one vote.
std::function<bool(const QJsonObject&)> countedOnce(const QString& pollId,
                                                    const QString& optionId) {
    // Decides at the first entry with the wanted id: any count but 1 is no match, and neither is
    // an update that lacks the option.
    return [pollId, optionId](const QJsonObject& frame) {
        const QJsonObject payload = payloadOf(frame);
        if (payload.value(QStringLiteral("pollId")).toString() != pollId) return false;
        for (const QJsonValue& option : payload.value(QStringLiteral("options")).toArray()) {
            const QJsonObject entry = option.toObject();
            if (entry.value(QStringLiteral("id")).toString() == optionId)
                return entry.value(QStringLiteral("count")).toInt() == 1;
        }
        return false;
    };
}

}  // namespace

// Drives the author's side through the real window and the friend's side through buddy's socket,
// so that each step can be checked at both ends. The helpers find items by key, and poll rows are
// keyed by option id.
class TestPollUi : public QObject, ChatScreenTestBase {
    Q_OBJECT

    std::unique_ptr<FriendClient> buddy;

    Chat group() { return chatTitled(kGroup); }
    void openGroup(QSize size) { openChatAt(size, kGroup); }
    // The composer's attach button asks the screen for the sheet.
    void openAttachSheet() {
        QQuickItem* composer = ui.waitItem(QStringLiteral("composer_area"));
        QVERIFY(composer);
        // Raises the composer's request by name instead of clicking the button. If the name no
        // longer exists, invokeMethod returns false and the test fails here, not later at a sheet
        // that never opens.
        QVERIFY(QMetaObject::invokeMethod(composer, "attachRequested"));
        QVERIFY(ui.waitItem(QStringLiteral("attach_sheet")));
    }
    void openPollDialog() {
        openAttachSheet();
        ui.click(QStringLiteral("attach_poll"));
        // The sheet must be gone before the dialog is used, otherwise it could still lie over the
        // fields and take the clicks.
        QTRY_VERIFY(!visible(QStringLiteral("attach_sheet")));
        QVERIFY(ui.waitItem(QStringLiteral("poll_create_dialog")));
    }
    void typeField(const QString& key, const QString& text) {
        // The editable item inside a field carries the field's key with "_input" added;
        // fieldText() relies on the same naming.
        ui.typeInto(key + QStringLiteral("_input"), text);
    }
    QString fieldText(const QString& key) {
        QQuickItem* field = findItem(ui.window(), key + QStringLiteral("_input"));
        // A missing field gives a marker text, not an empty one. Several checks expect an empty
        // field, and they would otherwise pass when the field is not there at all.
        return field ? field->property("text").toString() : QStringLiteral("<missing %1>").arg(key);
    }
    // The bubble body of the poll that has the option `optionId`.
    QQuickItem* pollBody(const QString& optionId) {
        // Starts from an option row, whose key contains an id, and climbs to the bubble around it.
        // The bubble's own key is the same for every poll and could not tell two of them apart.
        QQuickItem* option = ui.waitItem(QStringLiteral("poll_option_") + optionId);
        return ancestorWithKey(option, QStringLiteral("poll_bubble_content"));
    }
    QString textIn(QQuickItem* root, const QString& key) {
        // Searches below the given bubble only, because keys such as poll_question repeat in each
        // poll.
        QQuickItem* item = childWithKey(root, key);
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(key);
    }
    bool visibleIn(QQuickItem* root, const QString& key) {
        QQuickItem* item = childWithKey(root, key);
        // An absent item and a hidden one both give false, so a negated check holds whichever way
        // the bubble leaves the item out.
        return item && item->isVisible();
    }
    void tapIn(QQuickItem* body, const QString& key) {
        QQuickItem* item = childWithKey(body, key);
        // Prints the key on failure, since the helper serves several items and the line alone
        // would not tell which was missing.
        QVERIFY2(item, qPrintable(key));
        clickItem(*item);
    }
    QString optionLine(QQuickItem* body, const QString& id) {
        const QString key = QStringLiteral("poll_option_") + id;
        // Joins mark, percent and count into one text such as "radio_button_checked 50% 1", so one
        // comparison covers the whole row. The mark is the icon's name, which tells round
        // single-choice marks from check boxes and chosen from not chosen.
        return textIn(body, key + QStringLiteral("_mark")) + QLatin1Char(' ') +
               textIn(body, key + QStringLiteral("_percent")) + QLatin1Char(' ') +
               textIn(body, key + QStringLiteral("_count"));
    }
    void shootBothThemes(const QString& name) {
        for (const auto& [mode, suffix] :
             {std::pair{ThemeMode::Light, "light"}, std::pair{ThemeMode::Dark, "dark"}}) {
            // The theme is switched before each shot, and the name gets "_light" or "_dark" added.
            fx->screens->themeMode().set(mode);
            ui.shoot(name + QLatin1Char('_') + QLatin1String(suffix));
        }
        // Leaves the light theme on, so the steps after a shot run under the same theme as those
        // before it.
        fx->screens->themeMode().set(ThemeMode::Light);
    }

private slots:
    void initTestCase() { loadAppFonts(); }
    // Runs before each test and each data row, so every run gets its own fixture and friend, and
    // polls or votes from an earlier run cannot disturb the counts.
    void init() {
        fx = std::make_unique<ChatScreensFixture>();
        buddy = startDemoWithFriend(*fx);
        QVERIFY(buddy);
    }
    // The order matters: the window goes first, then the friend's client, and last the fixture
    // that holds the server and the screens.
    void cleanup() {
        ui.reset();
        buddy.reset();
        fx.reset();
    }

    void createVoteAndClose_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << kWide;
        QTest::newRow("narrow") << kNarrow;
    }
    void createVoteAndClose() {
        QFETCH(int, width);
        const QString layout = width == kWide ? QStringLiteral("wide") : QStringLiteral("narrow");
        openGroup({width, 800});
        openPollDialog();
        const QString question = QStringLiteral("Где встречаемся в пятницу?");
        typeField(QStringLiteral("poll_question_field"), question);
        typeField(QStringLiteral("poll_option_field_0"), QStringLiteral("В офисе"));
        typeField(QStringLiteral("poll_option_field_1"), QStringLiteral("В кафе у парка"));
        // The dialog opens with two option rows, so the third text needs a new one, which gets
        // index 2.
        ui.click(QStringLiteral("poll_add_option"));
        typeField(QStringLiteral("poll_option_field_2"), QStringLiteral("Онлайн"));
        shootBothThemes(QStringLiteral("poll_dialog_") + layout);
        ui.click(QStringLiteral("poll_create_submit"));
        // A refusal keeps the dialog open, so its closing shows that the draft was accepted.
        QTRY_VERIFY(!visible(QStringLiteral("poll_create_dialog")));

        // The friend gets it as a new message of the group.
        const QJsonObject frame =
            buddy->waitForEvent(QStringLiteral("message"), pollAsking(question));
        QVERIFY2(!frame.isEmpty(), "the friend never saw the poll");
        const SentPoll poll = pollOfFrame(frame);
        QCOMPARE(poll.optionIds.size(), 3);
        // The ids follow the order in which the options were typed. The third option gets no vote
        // in this test.
        const QString office = poll.optionIds[0], cafe = poll.optionIds[1];

        // The list went down to it: nobody has voted, the author may close it.
        // The list may make a row's bubble again when its record changes: look it up each time.
        const auto current = [&] { return pollBody(office); };
        QVERIFY(current());
        // Waits, because the row may exist before it is shown.
        QTRY_VERIFY(current()->isVisible());
        QCOMPARE(textIn(current(), QStringLiteral("poll_question")), question);
        QCOMPARE(textIn(current(), QStringLiteral("poll_voters_label")),
                 QStringLiteral("Нет голосов"));
        QCOMPARE(optionLine(current(), office), QStringLiteral("radio_button_unchecked 0% 0"));
        QVERIFY(visibleIn(current(), QStringLiteral("poll_close_button")));
        QVERIFY(!visibleIn(current(), QStringLiteral("poll_closed_label")));
        QVERIFY(!visibleIn(current(), QStringLiteral("poll_anon_badge")));
        shootBothThemes(QStringLiteral("poll_before_vote_") + layout);

        // The author votes on the poll just sent: the choice shows, and the server counts it.
        tapIn(current(), QStringLiteral("poll_option_") + office);
        // The only vote cast is one of one, hence 100%. The wait allows for the answer to come
        // back.
        QTRY_COMPARE(optionLine(current(), office), QStringLiteral("radio_button_checked 100% 1"));
        QCOMPARE(textIn(current(), QStringLiteral("poll_voters_label")), QStringLiteral("1 голос"));
        // The check above reads the author's screen only; this one proves that the vote went
        // through the server to the other member.
        QVERIFY2(
            !buddy->waitForEvent(QStringLiteral("poll_update"), countedOnce(poll.pollId, office))
                 .isEmpty(),
            "the friend never saw the author's vote");
        // A double click moves the vote once: the server counts one vote, not a second one
        // that would take it back or repeat it.
        const auto updatesOfPoll = [&] {
            // Counts the updates of this poll among the frames the friend has received so far.
            // Only the difference between two calls matters, since the first vote has already
            // produced an update.
            return std::count_if(
                buddy->frames.cbegin(), buddy->frames.cend(), [&](const QJsonObject& f) {
                    return f.value(QStringLiteral("type")).toString() ==
                               QLatin1String("poll_update") &&
                           payloadOf(f).value(QStringLiteral("pollId")).toString() == poll.pollId;
                });
        };
        // Must be taken before the double click, as the comparison further down is relative to it.
        const auto updatesBefore = updatesOfPoll();
        QQuickItem* cafeRow = childWithKey(current(), QStringLiteral("poll_option_") + cafe);
        QVERIFY(cafeRow);
        // If both clicks counted, the second would tap the option just chosen, which in a
        // single-choice poll withdraws the vote, and the row would fall back to 0% 0.
        QTest::mouseDClick(&ui.window(), Qt::LeftButton, Qt::NoModifier, centreOf(cafeRow));
        QTRY_COMPARE(optionLine(current(), cafe), QStringLiteral("radio_button_checked 100% 1"));
        // A single-choice vote moves: the café gains it and the office loses it in the same step.
        QCOMPARE(optionLine(current(), office), QStringLiteral("radio_button_unchecked 0% 0"));

        // The friend's vote arrives, after every update the double click caused.
        awaitTask(buddy->ws->vote(poll.pollId, {office}));
        // Two more updates are expected, one for the moved vote and one for the friend's. The
        // friend's vote is sent last, so an extra update from the double click would already be
        // counted and make it three.
        QTRY_COMPARE(updatesOfPoll(), updatesBefore + 2);
        // Each option now has one of two votes, hence 50%. The office stays unchecked although it
        // has a vote, because the mark shows the author's own choice and the count shows
        // everyone's.
        QTRY_COMPARE(optionLine(current(), office), QStringLiteral("radio_button_unchecked 50% 1"));
        QCOMPARE(optionLine(current(), cafe), QStringLiteral("radio_button_checked 50% 1"));
        QCOMPARE(textIn(current(), QStringLiteral("poll_voters_label")),
                 QStringLiteral("2 голоса"));

        shootBothThemes(QStringLiteral("poll_after_vote_") + layout);

        // The author closes it: the friend is told, the rows stop reacting, the button goes.
        tapIn(current(), QStringLiteral("poll_close_button"));
        // The updates sent for votes have the same type, so the presence of closedAt is what marks
        // the closing one.
        const QJsonObject closed =
            buddy->waitForEvent(QStringLiteral("poll_update"), [&](const QJsonObject& f) {
                const QJsonObject payload = payloadOf(f);
                return payload.value(QStringLiteral("pollId")).toString() == poll.pollId &&
                       payload.contains(QStringLiteral("closedAt"));
            });
        QVERIFY2(!closed.isEmpty(), "the friend never saw the poll closed");
        QTRY_VERIFY(visibleIn(current(), QStringLiteral("poll_closed_label")));
        QCOMPARE(textIn(current(), QStringLiteral("poll_closed_label")),
                 QStringLiteral("· завершено"));
        QVERIFY(!visibleIn(current(), QStringLiteral("poll_close_button")));
        // Qt Quick delivers no mouse input to a disabled item, so this flag is what stops further
        // votes on the row.
        QQuickItem* officeRow = childWithKey(current(), QStringLiteral("poll_option_") + office);
        QVERIFY(officeRow && !officeRow->isEnabled());
    }

    // Someone else's poll with several answers, anonymous: no "Закрыть", each tap adds or takes
    // out its option alone, and the friend sees the counts.
    void someoneElsesMultipleChoicePoll() {
        // The chat is open before the poll is sent, so the poll has to appear in a list already on
        // screen.
        openGroup({kWide, 800});
        const QString question = QStringLiteral("Что берём с собой?");
        // Options go out as plain texts and come back as objects with ids, which is why the test
        // reads the friend's own message event before it can name a row.
        nlohmann::ordered_json content = {{"question", question.toStdString()},
                                          {"options", {"Палатку", "Котелок", "Гитару"}},
                                          {"multi", true},
                                          {"anonymous", true}};
        awaitTask(buddy->ws->sendMessage(group().id, WsClient::newId(), QString(),
                                         QStringLiteral("poll"), content));
        const SentPoll poll =
            pollOfFrame(buddy->waitForEvent(QStringLiteral("message"), pollAsking(question)));
        // Checked before any indexing below, since a frame that never came would leave the list
        // empty.
        QCOMPARE(poll.optionIds.size(), 3);
        const auto current = [&] { return pollBody(poll.optionIds[0]); };
        QVERIFY(current());
        QTRY_VERIFY(current()->isVisible());
        QVERIFY(visibleIn(current(), QStringLiteral("poll_anon_badge")));
        QVERIFY(visibleIn(current(), QStringLiteral("poll_anon_line")));
        QCOMPARE(textIn(current(), QStringLiteral("poll_anon_line")),
                 QStringLiteral("Анонимное голосование"));
        QVERIFY(!visibleIn(current(), QStringLiteral("poll_close_button")));
        const auto row = [&](int i) { return QStringLiteral("poll_option_") + poll.optionIds[i]; };

        tapIn(current(), row(0));
        QTRY_COMPARE(optionLine(current(), poll.optionIds[0]), QStringLiteral("check_box 100% 1"));
        // One voter now has two choices. Percents are shares of the choices, so both rows show 50%
        // with a count of 1, while the voters label further down still says one vote.
        tapIn(current(), row(2));
        QTRY_COMPARE(optionLine(current(), poll.optionIds[2]), QStringLiteral("check_box 50% 1"));
        QCOMPARE(optionLine(current(), poll.optionIds[0]), QStringLiteral("check_box 50% 1"));
        QCOMPARE(optionLine(current(), poll.optionIds[1]),
                 QStringLiteral("check_box_outline_blank 0% 0"));
        QCOMPARE(textIn(current(), QStringLiteral("poll_voters_label")), QStringLiteral("1 голос"));
        shootBothThemes(QStringLiteral("poll_multi_anonymous_wide"));
        // Tapping a chosen option takes out that one alone. The third option is then the only
        // choice left and goes from 50% back to 100%.
        tapIn(current(), row(0));
        QTRY_COMPARE(optionLine(current(), poll.optionIds[0]),
                     QStringLiteral("check_box_outline_blank 0% 0"));
        QCOMPARE(optionLine(current(), poll.optionIds[2]), QStringLiteral("check_box 100% 1"));
        // Counts of 0 for the first option and 1 for the third fit only the last of the three
        // taps: after the first tap they were 1 and 0, after the second 1 and 1.
        const QJsonObject seen =
            buddy->waitForEvent(QStringLiteral("poll_update"), [&](const QJsonObject& f) {
                const QJsonObject payload = payloadOf(f);
                const QJsonArray options = payload.value(QStringLiteral("options")).toArray();
                return payload.value(QStringLiteral("pollId")).toString() == poll.pollId &&
                       options.size() == 3 &&
                       options[0].toObject().value(QStringLiteral("count")).toInt() == 0 &&
                       options[2].toObject().value(QStringLiteral("count")).toInt() == 1;
            });
        QVERIFY2(!seen.isEmpty(), "the friend never saw the changed choice");
    }

    // Rows come and go between 2 and 10 and are renumbered; a refusal keeps the dialog open with
    // the question checked first; "Отмена" sends nothing.
    void dialogRowsRefusalsAndCancel() {
        openGroup({kWide, 1600});  // tall enough for ten options without scrolling
        openPollDialog();
        // Two rows are the minimum, so neither can offer to be removed.
        QVERIFY(!visible(QStringLiteral("poll_option_remove_0")));
        QVERIFY(!visible(QStringLiteral("poll_option_remove_1")));
        // The dialog opens with the cursor in the question, so the user can type at once.
        QVERIFY(childWithKey(findItem(ui.window(), QStringLiteral("poll_question_field")),
                             QStringLiteral("poll_question_field_input"))
                    ->hasActiveFocus());

        // One option has text and the question is blank, so both rules are broken and the error
        // shown tells which is checked first.
        typeField(QStringLiteral("poll_option_field_0"), QStringLiteral("Первый"));
        ui.click(QStringLiteral("poll_create_submit"));
        QTRY_COMPARE(
            findItem(ui.window(), QStringLiteral("poll_create_error"))->property("text").toString(),
            QStringLiteral("Введите вопрос"));
        QVERIFY(visible(QStringLiteral("poll_create_dialog")));

        // Eight clicks take the rows from 2 to 10, where the add button disappears.
        for (int i = 2; i < 10; ++i) ui.click(QStringLiteral("poll_add_option"));
        QTRY_VERIFY(!visible(QStringLiteral("poll_add_option")));
        QVERIFY(ui.waitItem(QStringLiteral("poll_option_field_9")));
        QVERIFY(visible(QStringLiteral("poll_option_remove_0")));
        typeField(QStringLiteral("poll_option_field_1"), QStringLiteral("Второй"));
        typeField(QStringLiteral("poll_option_field_2"), QStringLiteral("Третий"));
        // Removing the second row moves "Третий" from index 2 to 1 and a blank row into index 2.
        // Nine rows remain, so the field with index 9 goes and the add button returns.
        ui.click(QStringLiteral("poll_option_remove_1"));
        QTRY_VERIFY(!findItem(ui.window(), QStringLiteral("poll_option_field_9")));
        QVERIFY(visible(QStringLiteral("poll_add_option")));
        QCOMPARE(fieldText(QStringLiteral("poll_option_field_0")), QStringLiteral("Первый"));
        QCOMPARE(fieldText(QStringLiteral("poll_option_field_1")), QStringLiteral("Третий"));
        QCOMPARE(fieldText(QStringLiteral("poll_option_field_2")), QString());
        // Labels count from one while keys count from zero, so the row now at index 1 must read
        // "Вариант 2" and not keep its old number.
        QCOMPARE(findItem(ui.window(), QStringLiteral("poll_option_field_1"))
                     ->property("label")
                     .toString(),
                 QStringLiteral("Вариант 2"));

        // The question is there now; the options are not enough once the blank ones go.
        ui.click(QStringLiteral("poll_option_remove_1"));
        // The click above left eight rows, 0 to 7. Going down removes the last row each time, so
        // every key still exists when it is clicked; going up would soon ask for rows that have
        // moved. Six removals leave two.
        for (int i = 7; i >= 2; --i)
            ui.click(QStringLiteral("poll_option_remove_") + QString::number(i));
        QTRY_VERIFY(!visible(QStringLiteral("poll_option_remove_0")));
        QCOMPARE(fieldText(QStringLiteral("poll_option_field_0")), QStringLiteral("Первый"));
        QCOMPARE(fieldText(QStringLiteral("poll_option_field_1")), QString());
        // With the question filled, only "Первый" counts as an option, so the refusal moves on to
        // the second rule.
        typeField(QStringLiteral("poll_question_field"), QStringLiteral("Вопрос без вариантов"));
        ui.click(QStringLiteral("poll_create_submit"));
        QTRY_COMPARE(
            findItem(ui.window(), QStringLiteral("poll_create_error"))->property("text").toString(),
            QStringLiteral("Нужно минимум 2 варианта"));
        shootBothThemes(QStringLiteral("poll_dialog_refused_wide"));

        ui.click(QStringLiteral("poll_create_dialog_cancel"));
        QTRY_VERIFY(!visible(QStringLiteral("poll_create_dialog")));
        // Opened again, it starts empty.
        openPollDialog();
        // Neither the typed texts nor the last refusal may survive a cancel.
        QCOMPARE(fieldText(QStringLiteral("poll_question_field")), QString());
        QCOMPARE(fieldText(QStringLiteral("poll_option_field_0")), QString());
        QCOMPARE(
            findItem(ui.window(), QStringLiteral("poll_create_error"))->property("text").toString(),
            QString());
        ui.click(QStringLiteral("poll_create_dialog_cancel"));
        QTRY_VERIFY(!visible(QStringLiteral("poll_create_dialog")));
        // aPollMadeOfflineIsReported finds its failure notice in this same place; here it must
        // stay empty.
        QCOMPARE(fx->lastMessage(), QString());
    }

    // A poll is never queued: made while the socket is down, it is reported.
    void aPollMadeOfflineIsReported() {
        openGroup({kWide, 800});
        // Refusing authentication comes before the sockets are closed, otherwise the client could
        // reconnect in between and the poll would be sent after all.
        fx->server.faults().refuseAuth(true);
        fx->server.faults().closeAllSockets();
        // Waits until the client itself has noticed the loss; submitting earlier would test a
        // connection it still believes in.
        QTRY_VERIFY(fx->chats->wsState() != WsState::connected);
        openPollDialog();
        const QString question = QStringLiteral("Кто дежурит?");
        typeField(QStringLiteral("poll_question_field"), question);
        typeField(QStringLiteral("poll_option_field_0"), QStringLiteral("Я"));
        typeField(QStringLiteral("poll_option_field_1"), QStringLiteral("Не я"));
        ui.click(QStringLiteral("poll_create_submit"));
        // The dialog closes even though sending fails: the draft was valid, and the failure is
        // reported afterwards as a message.
        QTRY_VERIFY(!visible(QStringLiteral("poll_create_dialog")));
        QTRY_COMPARE(fx->lastMessage(), QStringLiteral("Не удалось создать голосование"));
        QVERIFY(buddy->waitForEvent(QStringLiteral("message"), pollAsking(question), 0).isEmpty());
    }
};

// The test needs a real GUI application, as it opens windows, sends mouse events and takes
// screenshots.
QTEST_MAIN(TestPollUi)
#include "test_poll_ui.moc"
