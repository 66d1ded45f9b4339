// The composer's state over recording services: sending (trimmed, the field emptied before the
// service answers), replies and edits and the ways between them, the per-chat draft (debounced,
// kept on close, never lost to a restore still under way, brought back after an edit), typing
// notices at most once per window, and text the state puts in itself counting as no change.
#include "features/chats/providers/qml_records.h"
#include "features/conversation/ui/composer/composer_state.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

using namespace veltro;
using namespace std::chrono_literals;

namespace {

// What the composer wrote, and a switch that holds the service calls until released.
struct RecordingServices : QObject {
    Q_OBJECT
public:
    QStringList sent;         // "chat|text|replySeq or -"
    QStringList edits;        // "chat|seq|text"
    QStringList typings;      // chat ids
    QStringList draftWrites;  // "chat|text"
    QMap<QString, QString> drafts;
    bool holdSends = false;
    bool holdDraftReads = false;

    void release() { emit released(); }

    ComposerServices services() {
        ComposerServices s;
        s.sendText = [this](QString chatId, QString text,
                            std::optional<qint64> reply) -> QCoro::Task<> {
            sent << QStringLiteral("%1|%2|%3")
                        .arg(chatId, text, reply ? QString::number(*reply) : QStringLiteral("-"));
            if (holdSends) co_await qCoro(this, &RecordingServices::released);
        };
        s.editMessage = [this](QString chatId, qint64 seq, QString text) -> QCoro::Task<> {
            edits << QStringLiteral("%1|%2|%3").arg(chatId).arg(seq).arg(text);
            if (holdSends) co_await qCoro(this, &RecordingServices::released);
        };
        s.typing = [this](QString chatId) { typings << chatId; };
        s.getDraft = [this](QString chatId) -> QCoro::Task<std::optional<QString>> {
            if (holdDraftReads) co_await qCoro(this, &RecordingServices::released);
            if (!drafts.contains(chatId)) co_return std::nullopt;
            co_return drafts.value(chatId);
        };
        s.setDraft = [this](QString chatId, QString text) -> QCoro::Task<> {
            draftWrites << chatId + QLatin1Char('|') + text;
            if (text.trimmed().isEmpty())
                drafts.remove(chatId);
            else
                drafts.insert(chatId, text);
            co_return;
        };
        return s;
    }
signals:
    void released();
};

Message message(qint64 seq, const QString& senderId, const QString& text) {
    Message m;
    m.chatId = QStringLiteral("c1");
    m.seq = seq;
    m.senderId = senderId;
    m.text = text;
    return m;
}

User member(const QString& id, const QString& username, const QString& name) {
    User user;
    user.id = id;
    user.username = username;
    user.name = name;
    return user;
}

}  // namespace

class TestComposerState : public QObject {
    Q_OBJECT

    RecordingServices* rec = nullptr;
    ComposerSettings fast{.draftSaveDelay = 40ms, .typingWindow = 150ms};

    std::unique_ptr<ComposerState> make(const QString& chatId = QStringLiteral("c1")) {
        auto state = std::make_unique<ComposerState>(nullptr, nullptr, rec->services(), fast);
        state->setCurrentUserId(QStringLiteral("me"));
        state->setChatId(chatId);
        return state;
    }
    // As the field reports a keystroke: the caret at the end.
    static void type(ComposerState& state, const QString& text) {
        state.userEdited(ComposerText::collapsedAtEnd(text));
    }

private slots:
    void init() { rec = new RecordingServices; }
    void cleanup() {
        delete rec;
        rec = nullptr;
    }

    void sendsTrimmedAndEmptiesTheFieldFirst() {
        auto state = make();
        QSignalSpy replaced(state.get(), &ComposerState::textReplaced);
        QSignalSpy focus(state.get(), &ComposerState::focusRequested);
        QSignalSpy bottom(state.get(), &ComposerState::sentToBottom);
        rec->holdSends = true;
        type(*state, QStringLiteral("  \n Привет, мир \n "));
        QVERIFY(!state->offersVoice());
        state->send();
        QCOMPARE(rec->sent, QStringList{"c1|Привет, мир|-"});
        // The field is free before the service has answered; the draft is gone.
        QCOMPARE(state->text(), QString());
        QCOMPARE(replaced.count(), 1);
        QCOMPARE(replaced.at(0).at(0).toString(), QString());
        QCOMPARE(rec->draftWrites, QStringList{"c1|"});
        QVERIFY(state->offersVoice());
        QCOMPARE(focus.count(), 0);
        QCOMPARE(bottom.count(), 0);
        // A second message while the first still waits goes out with its own text.
        type(*state, QStringLiteral("ещё"));
        state->send();
        QCOMPARE(rec->sent.last(), QStringLiteral("c1|ещё|-"));
        rec->release();
        QTRY_COMPARE(bottom.count(), 2);
        QCOMPARE(focus.count(), 2);
    }

    void blankSendsNothing_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks and line breaks") << " \n\t ";
    }
    void blankSendsNothing() {
        QFETCH(QString, text);
        auto state = make();
        type(*state, text);
        state->send();
        QVERIFY(rec->sent.isEmpty());
        QCOMPARE(state->text(), text);
        QVERIFY(state->offersVoice());
    }

    void replyGoesWithTheNextMessage() {
        auto state = make();
        Chat chat;
        chat.id = QStringLiteral("c1");
        chat.members = {member("me", "demo", "Демо"), member("u2", "friend", "Друг")};
        state->setChat(chat);
        state->startReply(message(5, QStringLiteral("u2"), QStringLiteral("вопрос")));
        QVERIFY(state->replying());
        QCOMPARE(state->replySender(), QStringLiteral("Друг"));
        QCOMPARE(state->replyPreview(), QStringLiteral("вопрос"));
        state->startReply(message(6, QStringLiteral("me"), QStringLiteral("моё")));
        QCOMPARE(state->replySender(), QStringLiteral("Вы"));
        type(*state, QStringLiteral("ответ"));
        state->send();
        QCOMPARE(rec->sent, QStringList{"c1|ответ|6"});
        QVERIFY(!state->replying());
        // The next one answers nothing.
        type(*state, QStringLiteral("дальше"));
        state->send();
        QCOMPARE(rec->sent.last(), QStringLiteral("c1|дальше|-"));
    }

    void replyBarNamesBySenderWhileTheChatLoads() {
        auto state = make();
        state->startReply(message(5, QStringLiteral("u9"), QStringLiteral("x")));
        QCOMPARE(state->replySender(), QStringLiteral("u9"));
        state->cancelReply();
        QVERIFY(!state->replying());
    }

    // The unsent text becomes the draft when an edit starts and is back when it ends, sent or
    // cancelled; nothing is written while editing.
    void editKeepsTheDraft_data() {
        QTest::addColumn<bool>("sendEdit");
        QTest::newRow("edit sent") << true;
        QTest::newRow("edit cancelled") << false;
    }
    void editKeepsTheDraft() {
        QFETCH(bool, sendEdit);
        auto state = make();
        state->startReply(message(3, QStringLiteral("u2"), QStringLiteral("x")));
        type(*state, QStringLiteral("черновик "));
        state->startEdit(message(7, QStringLiteral("me"), QStringLiteral("старый текст")));
        QCOMPARE(rec->draftWrites, QStringList{"c1|черновик "});
        QVERIFY(state->editing());
        QVERIFY(!state->replying());
        QCOMPARE(state->text(), QStringLiteral("старый текст"));
        QCOMPARE(state->editPreview(), QStringLiteral("старый текст"));

        // Blank: nothing is sent, the edit stays, and the microphone never shows.
        type(*state, QStringLiteral("   "));
        QVERIFY(!state->offersVoice());
        state->send();
        QVERIFY(rec->edits.isEmpty());
        QVERIFY(state->editing());
        type(*state, QStringLiteral(" новый текст "));
        QTest::qWait(100);  // beyond the draft pause: an edit's text is never a draft
        QCOMPARE(rec->draftWrites.size(), 1);

        QSignalSpy replaced(state.get(), &ComposerState::textReplaced);
        if (sendEdit) {
            state->send();
            QCOMPARE(rec->edits, QStringList{"c1|7|новый текст"});
        } else {
            state->cancelEdit();
            QVERIFY(rec->edits.isEmpty());
        }
        QVERIFY(!state->editing());
        QTRY_COMPARE(state->text(), QStringLiteral("черновик "));
        QCOMPARE(replaced.last().at(1).toInt(), 9);  // the caret at the end
        QVERIFY(rec->sent.isEmpty());
    }

    // A reply chosen during an edit ends the edit: the edited text does not become the reply,
    // the draft comes back.
    void replyDuringAnEditEndsIt() {
        rec->drafts.insert(QStringLiteral("c1"), QStringLiteral("мой черновик"));
        auto state = make();
        QTRY_COMPARE(state->text(), QStringLiteral("мой черновик"));
        state->startEdit(message(7, QStringLiteral("me"), QStringLiteral("старое")));
        state->startReply(message(8, QStringLiteral("u2"), QStringLiteral("вопрос")));
        QVERIFY(!state->editing());
        QVERIFY(state->replying());
        QTRY_COMPARE(state->text(), QStringLiteral("мой черновик"));
        state->send();
        QCOMPARE(rec->sent, QStringList{"c1|мой черновик|8"});
        QVERIFY(rec->edits.isEmpty());
    }

    void draftIsDebounced() {
        auto state = make();
        for (const char* text : {"П", "Пр", "При", "Прив  "}) type(*state, QString::fromUtf8(text));
        QVERIFY(rec->draftWrites.isEmpty());
        QTRY_COMPARE(rec->draftWrites, QStringList{"c1|Прив  "});  // untrimmed
        QTest::qWait(80);
        QCOMPARE(rec->draftWrites.size(), 1);
    }

    // Leaving within the pause still keeps the whole text.
    void closingWritesThePendingDraft() {
        auto state = make();
        type(*state, QStringLiteral("до встречи"));
        state.reset();
        QCOMPARE(rec->draftWrites, QStringList{"c1|до встречи"});
    }

    // A screen closed before the store answered the draft read leaves the draft alone.
    void closingBeforeTheRestoreKeepsTheDraft() {
        rec->drafts.insert(QStringLiteral("c1"), QStringLiteral("сохранено"));
        rec->holdDraftReads = true;
        auto state = make();
        state.reset();
        rec->release();
        QVERIFY(rec->draftWrites.isEmpty());
        QCOMPARE(rec->drafts.value(QStringLiteral("c1")), QStringLiteral("сохранено"));
    }

    void restoreOnlyIntoAnEmptyField_data() {
        QTest::addColumn<QString>("meanwhile");  // "typed", "editing" or ""
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty field") << ""
                                     << "сохранено";
        QTest::newRow("the user typed first") << "typed"
                                              << "x";
        QTest::newRow("an edit started first") << "editing"
                                               << "правка";
    }
    void restoreOnlyIntoAnEmptyField() {
        QFETCH(QString, meanwhile);
        QFETCH(QString, expected);
        rec->drafts.insert(QStringLiteral("c1"), QStringLiteral("сохранено"));
        rec->holdDraftReads = true;
        auto state = make();
        QSignalSpy replaced(state.get(), &ComposerState::textReplaced);
        if (meanwhile == QLatin1String("typed")) type(*state, QStringLiteral("x"));
        if (meanwhile == QLatin1String("editing"))
            state->startEdit(message(2, QStringLiteral("me"), QStringLiteral("правка")));
        const int before = replaced.count();
        rec->release();
        QTest::qWait(20);
        QCOMPARE(state->text(), expected);
        if (meanwhile.isEmpty()) {
            QCOMPARE(replaced.count(), 1);
            QCOMPARE(replaced.at(0).at(1).toInt(), int(expected.size()));
        } else {
            QCOMPARE(replaced.count(), before);
        }
    }

    void typingAtMostOncePerWindow() {
        auto state = make();
        type(*state, QStringLiteral("  "));
        QVERIFY(rec->typings.isEmpty());  // blank text is no typing
        type(*state, QStringLiteral("  a"));
        type(*state, QStringLiteral("  ab"));
        type(*state, QStringLiteral("  abc"));
        QCOMPARE(rec->typings, QStringList{"c1"});
        QTest::qWait(200);  // the window closed
        type(*state, QStringLiteral(""));
        QCOMPARE(rec->typings.size(), 1);
        type(*state, QStringLiteral("d"));
        QCOMPARE(rec->typings.size(), 2);
    }

    // A mention, an emoji or a restored draft put in by the state is no keystroke: no typing
    // notice, no draft write, no new suggestions.
    void textOfTheStateIsNoUserChange() {
        auto state = make();
        Chat chat;
        chat.id = QStringLiteral("c1");
        chat.members = {member("me", "demo", "Демо"), member("u2", "friend", "Друг"),
                        member("u3", "fred", "Фред")};
        state->setChat(chat);
        type(*state, QStringLiteral("@fr"));
        QCOMPARE(state->mentionUsers().size(), 2);
        QTest::qWait(200);  // the typing window and the draft pause are over
        rec->typings.clear();
        rec->draftWrites.clear();

        state->applyMention(1, QStringLiteral("@fr"), 3, 3, 3);
        QCOMPARE(state->text(), QStringLiteral("@fred "));
        QVERIFY(state->mentionUsers().isEmpty());
        state->insertText(QStringLiteral("😀"), state->text(), 6, 6, 6);
        QCOMPARE(state->text(), QStringLiteral("@fred 😀"));
        QTest::qWait(100);
        QVERIFY(rec->typings.isEmpty());
        QVERIFY(rec->draftWrites.isEmpty());
        // What the state put in still reaches the draft when the screen closes.
        state.reset();
        QCOMPARE(rec->draftWrites, QStringList{"c1|@fred 😀"});
    }

    void mentionsFollowTheCaretAndTheChat() {
        auto state = make();
        type(*state, QStringLiteral("@"));
        QVERIFY(state->mentionUsers().isEmpty());  // no chat loaded, no members
        Chat chat;
        chat.id = QStringLiteral("c1");
        chat.members = {member("me", "demo", "Демо"), member("u2", "friend", "Друг")};
        state->setChat(chat);
        type(*state, QStringLiteral("@"));
        QCOMPARE(state->mentionMatches().size(), 1);
        const QVariantMap row = state->mentionMatches().at(0).toMap();
        QCOMPARE(row.value("username").toString(), QStringLiteral("friend"));
        QCOMPARE(row.value("displayName").toString(), QStringLiteral("Друг"));
        type(*state, QStringLiteral("@x"));
        QVERIFY(state->mentionUsers().isEmpty());
        // A row picked after the caret left the token applies nothing.
        type(*state, QStringLiteral("@"));
        state->applyMention(0, QStringLiteral("@ hi"), 4, 4, 4);
        QCOMPARE(state->text(), QStringLiteral("@"));
    }

    void menuHandsInMessageRecords() {
        auto state = make();
        state->startReply(QVariant::fromValue(MessageRecord(message(4, "u2", "из меню"))));
        QVERIFY(state->replying());
        state->startEdit(QVariant::fromValue(MessageRecord(message(5, "me", "моё"))));
        QVERIFY(state->editing());
        QCOMPARE(state->text(), QStringLiteral("моё"));
        state->startReply(QVariant::fromValue(nullptr));  // no message: nothing changes
        QVERIFY(state->editing());
    }
};

QTEST_GUILESS_MAIN(TestComposerState)
#include "test_composer_state.moc"
