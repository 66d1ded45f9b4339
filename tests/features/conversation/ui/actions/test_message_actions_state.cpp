// The actions on messages with the synchronisation's changes, the signed addresses and the
// opening of addresses replaced by recorders: reactions and the quick reaction, the menu's
// choices (only what it offered), deleting one message or a selection with the dialog's
// answers, forwarding through the picker's answers and the way to the target chat, saving an
// album, an album acted on whole, and the selection's rules. The signed-in demo account gives the
// router its session.
#include "chat_screens_fixture.h"
#include "core/router/app_router.h"
#include "core/ui/screen_services.h"
#include "core/ui/transient_messages.h"
#include "features/chats/providers/qml_records.h"
#include "features/conversation/ui/actions/message_actions_state.h"

#include <QClipboard>
#include <QCoroSignal>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace veltro;

namespace {

const QString kChat = QStringLiteral("c1");

// Every change asked for, one line each ("pin c1 5"), and a gate that holds forwards until
// the test opens it.
struct Recorder : QObject {
    Q_OBJECT
public:
    QStringList calls;
    bool holdForwards = false;
    QStringList failingAttachments;
    void open() { emit opened(); }

    MessageActionServices services() {
        MessageActionServices s;
        s.toggleReaction = [this](QString chatId, qint64 seq, QString emoji) {
            return record(QStringLiteral("react %1 %2 %3").arg(chatId).arg(seq).arg(emoji));
        };
        s.pin = [this](QString chatId, qint64 seq) {
            return record(QStringLiteral("pin %1 %2").arg(chatId).arg(seq));
        };
        s.unpin = [this](QString chatId) { return record(QStringLiteral("unpin ") + chatId); };
        s.deleteForEveryone = [this](QString chatId, qint64 seq) {
            return record(QStringLiteral("delete %1 %2").arg(chatId).arg(seq));
        };
        s.hideForMe = [this](QString chatId, qint64 seq) {
            return record(QStringLiteral("hide %1 %2").arg(chatId).arg(seq));
        };
        s.forward = [this](Message message, QString target) { return forward(message, target); };
        s.retry = [this](Message message) {
            return record(QStringLiteral("retry %1").arg(message.seq));
        };
        s.deleteLocal = [this](Message message) {
            return record(QStringLiteral("drop %1").arg(message.seq));
        };
        s.mediaUrls = [this](QString attachmentId) { return urls(attachmentId); };
        s.openUrl = [this](QString url) { calls << QStringLiteral("open ") + url; };
        return s;
    }

signals:
    void opened();

private:
    QCoro::Task<> record(QString call) {
        calls << call;
        co_return;
    }
    QCoro::Task<> forward(Message message, QString target) {
        if (holdForwards) co_await qCoro(this, &Recorder::opened);
        calls << QStringLiteral("forward %1 %2").arg(message.seq).arg(target);
    }
    QCoro::Task<MediaUrls> urls(QString attachmentId) {
        if (failingAttachments.contains(attachmentId)) throw std::runtime_error("no address");
        co_return MediaUrls{.url = QStringLiteral("https://files.test/") + attachmentId};
    }
};

Message messageAt(qint64 seq, const QString& sender, MessageKind kind = MessageKind::text) {
    Message m;
    m.chatId = kChat;
    m.seq = seq;
    m.senderId = sender;
    m.kind = kind;
    m.text = QStringLiteral("text %1").arg(seq);
    m.serverId = QStringLiteral("srv-%1").arg(seq);
    m.createdAt = DateTime::now();
    return m;
}

Message photoAt(qint64 seq, const QString& sender, std::optional<QString> group) {
    Message m = messageAt(seq, sender, MessageKind::photo);
    MessageMedia media;
    media.attachmentId = QStringLiteral("att-%1").arg(seq);
    media.mediaGroupId = group;
    m.media = media;
    return m;
}

QVariant record(const Message& message) {
    return QVariant::fromValue(MessageRecord(message));
}

}  // namespace

class TestMessageActionsState : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ChatScreensFixture> fx;
    std::unique_ptr<Recorder> recorder;
    QString me;
    QString other = QStringLiteral("someone-else");

    // The bottom bar with short times, and every text it showed.
    std::unique_ptr<TransientMessages> bar;
    QStringList barTexts;
    std::unique_ptr<ScreenServices> services;

    Router& router() { return fx->screens->router(); }

    Chat chatOf(const QString& type, bool admin) {
        Chat chat;
        chat.id = kChat;
        chat.type = type;
        chat.members = {User{.id = me}, User{.id = other}};
        chat.roles = {{me, admin ? QStringLiteral("admin") : QStringLiteral("member")}};
        return chat;
    }
    std::unique_ptr<MessageActionsState> actionsIn(const Chat& chat, QList<Message> window = {}) {
        auto state = std::make_unique<MessageActionsState>(services.get(), fx->chats.get(),
                                                           recorder->services());
        state->setChatId(kChat);
        state->setCurrentUserId(me);
        state->setChatData(chat);
        state->setWindowMessages(std::move(window));
        return state;
    }

private slots:
    void init() {
        fx = std::make_unique<test::ChatScreensFixture>();
        QVERIFY(fx->startDemo());
        me = fx->chats->currentUserId();
        QVERIFY(!me.isEmpty());
        recorder = std::make_unique<Recorder>();
        bar = std::make_unique<TransientMessages>(std::chrono::milliseconds(20),
                                                  std::chrono::milliseconds(10));
        barTexts.clear();
        connect(bar.get(), &TransientMessages::currentChanged, this, [this] {
            if (!bar->current().isEmpty()) barTexts << bar->current();
        });
        ScreenServices::Members members;
        members.router = &router();
        members.messages = bar.get();
        services = std::make_unique<ScreenServices>(members);
        router().go(QStringLiteral("/chats/") + kChat);
    }
    void cleanup() {
        services.reset();
        bar.reset();
        recorder.reset();
        fx.reset();
    }

    // The last reaction chosen is the quick one, "👍" before any; deleted and unconfirmed
    // messages take none.
    void reactionsAndQuickReaction() {
        const Message mine = messageAt(5, me);
        auto actions = actionsIn(chatOf(QStringLiteral("dialog"), false), {mine});
        QCOMPARE(actions->lastReaction(), QStringLiteral("👍"));
        actions->quickReact(record(mine));
        actions->choose(record(mine), QStringLiteral("react:🔥"));
        actions->quickReact(record(mine));
        Message pending = mine;
        pending.seq = -17;
        actions->toggleReaction(record(pending), QStringLiteral("😂"));
        actions->quickReact(record(pending));
        Message deleted = mine;
        deleted.deletedAt = DateTime::now();
        actions->toggleReaction(record(deleted), QStringLiteral("😂"));
        QCOMPARE(recorder->calls, QStringList({"react c1 5 👍", "react c1 5 🔥", "react c1 5 🔥"}));
        QCOMPARE(actions->lastReaction(), QStringLiteral("🔥"));
    }

    // A choice the menu did not offer for that message does nothing: a group member's "pin",
    // "edit" of someone else's message, a server deletion or a reaction for a pending one.
    void onlyOfferedChoicesAct() {
        const Message others = messageAt(5, other);
        Message pending = messageAt(-20, me);
        pending.status = MessageStatus::pending;
        pending.serverId.reset();
        auto actions = actionsIn(chatOf(QStringLiteral("group"), false), {others, pending});
        QSignalSpy edits(actions.get(), &MessageActionsState::editRequested);
        QSignalSpy asks(actions.get(), &MessageActionsState::deleteConfirmationRequested);
        QSignalSpy replies(actions.get(), &MessageActionsState::replyRequested);
        actions->chooseFor(others, QStringLiteral("pin"));
        actions->chooseFor(others, QStringLiteral("edit"));
        actions->chooseFor(pending, QStringLiteral("delete"));
        actions->chooseFor(pending, QStringLiteral("reply"));
        actions->chooseFor(pending, QStringLiteral("react:👍"));
        actions->chooseFor(pending, QStringLiteral("select"));
        QVERIFY(recorder->calls.isEmpty());
        QCOMPARE(edits.count(), 0);
        QCOMPARE(asks.count(), 0);
        QCOMPARE(replies.count(), 0);
        QVERIFY(!actions->selectionMode());
        // What it does offer: dropping the pending message stops its sending.
        actions->chooseFor(pending, QStringLiteral("delete_local"));
        QCOMPARE(recorder->calls, QStringList{"drop -20"});
    }

    // The plain choices: reply and edit go to the composer, copy to the clipboard, pin and
    // unpin, retry of a failed message, report by the server id.
    void plainChoices() {
        const Message mine = messageAt(5, me);
        const Message others = messageAt(6, other);
        Message failed = messageAt(-30, me);
        failed.status = MessageStatus::failed;
        Chat chat = chatOf(QStringLiteral("dialog"), false);
        auto actions = actionsIn(chat, {mine, others, failed});
        QSignalSpy replies(actions.get(), &MessageActionsState::replyRequested);
        QSignalSpy edits(actions.get(), &MessageActionsState::editRequested);
        QSignalSpy reports(actions.get(), &MessageActionsState::reportRequested);
        actions->chooseFor(others, QStringLiteral("reply"));
        actions->chooseFor(mine, QStringLiteral("edit"));
        actions->chooseFor(others, QStringLiteral("copy"));
        actions->chooseFor(others, QStringLiteral("report"));
        actions->chooseFor(mine, QStringLiteral("pin"));
        chat.pinnedSeq = 5;
        actions->setChatData(chat);
        actions->chooseFor(mine, QStringLiteral("unpin"));
        actions->chooseFor(failed, QStringLiteral("retry"));
        QCOMPARE(replies.count(), 1);
        QCOMPARE(replies.first().first().value<MessageRecord>().seq(), qint64(6));
        QCOMPARE(edits.count(), 1);
        QCOMPARE(edits.first().first().value<MessageRecord>().seq(), qint64(5));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("text 6"));
        QCOMPARE(reports.count(), 1);
        QCOMPARE(reports.first().first().toStringList(), QStringList{"srv-6"});
        QCOMPARE(recorder->calls, QStringList({"pin c1 5", "unpin c1", "retry -30"}));
    }

    // Deleting one message: the dialog offers "for everyone" only for own messages (or to a
    // group's administrator); its answer picks the change, a dismissal does nothing, and an
    // answer nobody was offered is refused.
    void deleteOne_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("mine");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("own, for everyone")
            << "dialog" << false << true << "all" << true << QStringList{"delete c1 5"};
        QTest::newRow("own, for me")
            << "dialog" << false << true << "me" << true << QStringList{"hide c1 5"};
        QTest::newRow("dismissed") << "dialog" << false << true << "" << true << QStringList{};
        QTest::newRow("other's in a dialog, for me")
            << "dialog" << false << false << "me" << false << QStringList{"hide c1 5"};
        QTest::newRow("other's in a dialog, for everyone refused")
            << "dialog" << false << false << "all" << false << QStringList{};
        QTest::newRow("group admin, other's for everyone")
            << "group" << true << false << "all" << true << QStringList{"delete c1 5"};
        QTest::newRow("group member, other's for everyone refused")
            << "group" << false << false << "all" << false << QStringList{};
    }
    void deleteOne() {
        QFETCH(QString, type);
        QFETCH(bool, admin);
        QFETCH(bool, mine);
        QFETCH(QString, answer);
        QFETCH(bool, offered);
        QFETCH(QStringList, calls);
        const Message message = messageAt(5, mine ? me : other);
        auto actions = actionsIn(chatOf(type, admin), {message});
        QSignalSpy asks(actions.get(), &MessageActionsState::deleteConfirmationRequested);
        actions->chooseFor(message, QStringLiteral("delete"));
        QCOMPARE(asks.count(), 1);
        QCOMPARE(asks.first().at(0).toString(), QStringLiteral("Удалить сообщение?"));
        QCOMPARE(asks.first().at(1).toBool(), offered);
        actions->answerDelete(answer);
        QCOMPARE(recorder->calls, calls);
        actions->answerDelete(QStringLiteral("me"));  // one dialog, one answer
        QCOMPARE(recorder->calls, calls);
    }

    // The selection: only confirmed, undeleted, non-system messages; a second toggle takes a
    // message out again.
    void selectionRules() {
        const Message a = messageAt(5, me);
        const Message b = messageAt(7, other);
        Message pending = messageAt(-3, me);
        pending.status = MessageStatus::pending;
        const Message system = messageAt(8, me, MessageKind::system);
        Message deleted = messageAt(9, me);
        deleted.deletedAt = DateTime::now();
        auto actions = actionsIn(chatOf(QStringLiteral("dialog"), false), {a, b, system, deleted});
        QSignalSpy changes(actions.get(), &MessageActionsState::selectionChanged);
        for (const Message& m : {b, pending, system, deleted, a}) actions->toggleSelect(record(m));
        QCOMPARE(actions->selected(), QList<qint64>({7, 5}));
        QCOMPARE(actions->selectedSeqList(), QVariantList({qint64(7), qint64(5)}));
        QVERIFY(actions->selectionMode());
        actions->toggleSelect(record(b));
        QCOMPARE(actions->selected(), QList<qint64>{5});
        actions->chooseFor(b, QStringLiteral("select"));
        QCOMPARE(actions->selectedCount(), 2);
        QCOMPARE(changes.count(), 4);
        actions->clearSelection();
        actions->clearSelection();
        QVERIFY(!actions->selectionMode());
        QCOMPARE(changes.count(), 5);
    }

    // Deleting a selection: with someone else's message and no administrator's right only "for
    // me" is offered; the title names the count once; cancelling keeps the selection; the
    // answer clears it and deletes in selection order, skipping messages gone meanwhile.
    void deleteSelection_data() {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("withOthers");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("own only, for everyone")
            << false << false << "all" << true
            << QStringList{"delete c1 9", "delete c1 5", "delete c1 7"};
        QTest::newRow("with someone else's, for me")
            << false << true << "me" << false << QStringList{"hide c1 9", "hide c1 5", "hide c1 7"};
        QTest::newRow("with someone else's, for everyone refused")
            << false << true << "all" << false << QStringList{};
        QTest::newRow("group admin, for everyone")
            << true << true << "all" << true
            << QStringList{"delete c1 9", "delete c1 5", "delete c1 7"};
    }
    void deleteSelection() {
        QFETCH(bool, admin);
        QFETCH(bool, withOthers);
        QFETCH(QString, answer);
        QFETCH(bool, offered);
        QFETCH(QStringList, calls);
        const QList<Message> window{messageAt(5, me), messageAt(7, withOthers ? other : me),
                                    messageAt(9, me), messageAt(11, me)};
        auto actions = actionsIn(chatOf(QStringLiteral("group"), admin), window);
        for (qint64 seq : {9, 5, 7, 11}) {
            for (const Message& m : window)
                if (m.seq == seq) actions->toggleSelectOf(m);
        }
        QSignalSpy asks(actions.get(), &MessageActionsState::deleteConfirmationRequested);
        actions->deleteSelected();
        QCOMPARE(asks.count(), 1);
        QCOMPARE(asks.first().at(0).toString(), QStringLiteral("Удалить 4 сообщения?"));
        QCOMPARE(asks.first().at(1).toBool(), offered);
        QCOMPARE(actions->canDeleteSelected(), offered);
        // The first answer is a cancel: the selection stays and a new ask follows.
        actions->answerDelete(QString());
        QCOMPARE(actions->selectedCount(), 4);
        actions->deleteSelected();
        // Meanwhile 11 was deleted by someone (and the rest stay).
        QList<Message> moved = window;
        moved[3].deletedAt = DateTime::now();
        actions->setWindowMessages(moved);
        actions->answerDelete(answer);
        QCOMPARE(recorder->calls, calls);
        QCOMPARE(actions->selectionMode(), calls.isEmpty());
    }

    void deleteTitles_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("title");
        QTest::newRow("1") << 1 << "Удалить сообщение?";
        QTest::newRow("2") << 2 << "Удалить 2 сообщения?";
        QTest::newRow("5") << 5 << "Удалить 5 сообщений?";
        QTest::newRow("11") << 11 << "Удалить 11 сообщений?";
        QTest::newRow("21") << 21 << "Удалить 21 сообщение?";
    }
    void deleteTitles() {
        QFETCH(int, count);
        QFETCH(QString, title);
        QCOMPARE(MessageActionsState::deleteTitle(count), title);
    }

    // Forwarding a selection: ascending order whatever the order of choosing, deleted ones
    // left out; a dismissed picker keeps the selection; forwarding into another chat goes
    // there after the last message, into the same chat stays.
    void forwardSelection_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("location");
        QTest::newRow("another chat") << "c2"
                                      << "/chats/c2";
        QTest::newRow("the same chat") << "c1"
                                       << "/chats/c1";
    }
    void forwardSelection() {
        QFETCH(QString, target);
        QFETCH(QString, location);
        Message deleted = messageAt(6, other);
        const QList<Message> window{messageAt(5, me), deleted, messageAt(7, other),
                                    messageAt(9, me)};
        auto actions = actionsIn(chatOf(QStringLiteral("group"), false), window);
        for (int index : {3, 0, 1, 2}) actions->toggleSelectOf(window[index]);
        deleted.deletedAt = DateTime::now();
        QList<Message> later = window;
        later[1] = deleted;
        actions->setWindowMessages(later);
        QSignalSpy asks(actions.get(), &MessageActionsState::forwardTargetRequested);
        actions->forwardSelected();
        QCOMPARE(asks.count(), 1);
        actions->answerForward(QString());
        QCOMPARE(actions->selectedCount(), 4);
        QVERIFY(recorder->calls.isEmpty());

        recorder->holdForwards = true;
        actions->forwardSelected();
        actions->answerForward(target);
        QVERIFY(!actions->selectionMode());
        QCOMPARE(router().location(), QStringLiteral("/chats/c1"));  // not before the last one
        recorder->open();
        QTRY_COMPARE(recorder->calls.size(), 1);
        recorder->open();
        QTRY_COMPARE(recorder->calls.size(), 2);
        recorder->open();
        QTRY_COMPARE(recorder->calls, QStringList({"forward 5 " + target, "forward 7 " + target,
                                                   "forward 9 " + target}));
        QTRY_COMPARE(router().location(), location);
    }

    // One message forwarded: the picker's answer goes to the service; once the screen is gone
    // the forward still ends but nothing navigates.
    void forwardOneOutlivesTheScreen() {
        const Message message = messageAt(5, other);
        auto actions = actionsIn(chatOf(QStringLiteral("dialog"), false), {message});
        recorder->holdForwards = true;
        actions->chooseFor(message, QStringLiteral("forward"));
        actions->answerForward(QStringLiteral("c2"));
        actions.reset();
        recorder->open();
        QTRY_COMPARE(recorder->calls, QStringList{"forward 5 c2"});
        QTest::qWait(20);
        QCOMPARE(router().location(), QStringLiteral("/chats/c1"));
    }

    // An album is one bubble: selecting, forwarding, deleting and reporting it takes every item
    // of it in the window, whichever of them the bubble handed over; a message next to it and a
    // photo of the same group from someone else stay out.
    void anAlbumIsActedOnWhole_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QStringList>("done");
        const QStringList forwarded{"forward 5 c2", "forward 6 c2", "forward 7 c2"};
        QTest::newRow("select, then forward the selection")
            << "select" << 0 << QStringList{"selected 5 6 7"} + forwarded;
        QTest::newRow("select through a later item")
            << "select" << 2 << QStringList{"selected 5 6 7"} + forwarded;
        QTest::newRow("forward") << "forward" << 0 << forwarded;
        QTest::newRow("delete") << "delete" << 0
                                << QStringList{"Удалить 3 сообщения?", "hide c1 5", "hide c1 6",
                                               "hide c1 7"};
        QTest::newRow("report") << "report" << 0 << QStringList{"report srv-5 srv-6 srv-7"};
    }
    void anAlbumIsActedOnWhole() {
        QFETCH(QString, action);
        QFETCH(int, chosen);
        QFETCH(QStringList, done);
        const QString group = QStringLiteral("g1");
        const QList<Message> window{messageAt(4, other),      photoAt(5, other, group),
                                    photoAt(6, other, group), photoAt(7, other, group),
                                    photoAt(8, me, group),    messageAt(9, other)};
        auto actions = actionsIn(chatOf(QStringLiteral("dialog"), false), window);
        QSignalSpy asks(actions.get(), &MessageActionsState::deleteConfirmationRequested);
        QSignalSpy reports(actions.get(), &MessageActionsState::reportRequested);
        const Message& message = window[1 + chosen];
        QStringList seen;
        if (action == QLatin1String("select")) {
            actions->chooseFor(message, QStringLiteral("select"));
            QStringList seqs;
            for (qint64 seq : actions->selected()) seqs << QString::number(seq);
            seen << QStringLiteral("selected ") + seqs.join(QLatin1Char(' '));
            actions->forwardSelected();
        } else {
            actions->chooseFor(message, action);
        }
        if (action == QLatin1String("select") || action == QLatin1String("forward"))
            actions->answerForward(QStringLiteral("c2"));
        if (action == QLatin1String("delete")) {
            QCOMPARE(asks.count(), 1);
            QVERIFY(!asks.first().at(1).toBool());  // someone else's photos: for me only
            seen << asks.first().at(0).toString();
            actions->answerDelete(QStringLiteral("me"));
        }
        if (!reports.isEmpty())
            seen << QStringLiteral("report ") +
                        reports.first().first().toStringList().join(QLatin1Char(' '));
        QTRY_COMPARE(seen + recorder->calls, done);
        QVERIFY(!actions->selectionMode());
    }

    // An album that failed to go out is retried whole (its failed items) or dropped whole (its
    // item still waiting too).
    void aFailedAlbumIsRetriedOrDroppedWhole_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("retry") << "retry" << QStringList{"retry -30", "retry -28"};
        QTest::newRow("drop") << "delete_local" << QStringList{"drop -30", "drop -29", "drop -28"};
    }
    void aFailedAlbumIsRetriedOrDroppedWhole() {
        QFETCH(QString, action);
        QFETCH(QStringList, calls);
        QList<Message> window;
        for (qint64 seq : {-30, -29, -28}) {
            Message photo = photoAt(seq, me, QStringLiteral("g2"));
            photo.serverId.reset();
            photo.status = seq == -29 ? MessageStatus::pending : MessageStatus::failed;
            window << photo;
        }
        auto actions = actionsIn(chatOf(QStringLiteral("dialog"), false), window);
        actions->chooseFor(window[0], action);
        QTRY_COMPARE(recorder->calls, calls);
    }

    // A selected album leaves the selection whole, also through another of its items.
    void anAlbumLeavesTheSelectionWhole() {
        const QString group = QStringLiteral("g1");
        const QList<Message> window{photoAt(5, other, group), photoAt(6, other, group),
                                    messageAt(7, other)};
        auto actions = actionsIn(chatOf(QStringLiteral("dialog"), false), window);
        actions->toggleSelect(record(window[2]));
        actions->toggleSelect(record(window[0]));
        QCOMPARE(actions->selected(), QList<qint64>({7, 5, 6}));
        QCOMPARE(actions->selectedCount(), 3);
        actions->toggleSelect(record(window[1]));
        QCOMPARE(actions->selected(), QList<qint64>{7});
    }

    // Saving: an album's photos and videos in the window are all opened, and the bar says how
    // many of how many; a single failure says it failed; a single success says nothing more.
    void saveMedia_data() {
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<bool>("album");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("album, one fails")
            << QStringList{"att-6"} << true << QStringList{"att-5", "att-7"}
            << QStringList{"Сохранение 3…", "Сохранено: 2 из 3"};
        QTest::newRow("album, all saved")
            << QStringList{} << true << QStringList{"att-5", "att-6", "att-7"}
            << QStringList{"Сохранение 3…", "Сохранено: 3 из 3"};
        QTest::newRow("album, none saved")
            << QStringList{"att-5", "att-6", "att-7"} << true << QStringList{}
            << QStringList{"Сохранение 3…", "Не удалось сохранить"};
        QTest::newRow("single, saved")
            << QStringList{} << false << QStringList{"att-9"} << QStringList{"Сохранение…"};
        QTest::newRow("single, fails") << QStringList{"att-9"} << false << QStringList{}
                                       << QStringList{"Сохранение…", "Не удалось сохранить"};
    }
    void saveMedia() {
        QFETCH(QStringList, failing);
        QFETCH(bool, album);
        QFETCH(QStringList, opened);
        QFETCH(QStringList, texts);
        const QString group = QStringLiteral("g1");
        const QList<Message> window{photoAt(5, other, group), photoAt(6, other, group),
                                    messageAt(8, other), photoAt(7, other, group),
                                    photoAt(9, other, std::nullopt)};
        recorder->failingAttachments = failing;
        auto actions = actionsIn(chatOf(QStringLiteral("dialog"), false), window);
        actions->chooseFor(album ? window[1] : window[4], QStringLiteral("save"));
        QStringList expectedCalls;
        for (const QString& id : opened)
            expectedCalls << QStringLiteral("open https://files.test/") + id;
        QTRY_COMPARE(recorder->calls, expectedCalls);
        QTRY_VERIFY(!bar->showing() && bar->waiting() == 0);
        QCOMPARE(barTexts, texts);
    }
};

QTEST_MAIN(TestMessageActionsState)
#include "test_message_actions_state.moc"
