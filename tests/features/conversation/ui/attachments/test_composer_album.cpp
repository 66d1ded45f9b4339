// The composer with a non-empty attachment tray: a send hands the tray over as an album with
// the trimmed text as its caption and the reply target's seq, clearing the field, the draft and
// the reply, and sends no text; an empty field sends the album without a caption; an edit in
// progress is saved as an edit; the microphone gives way while the tray holds anything.
#include "features/conversation/ui/composer/composer_state.h"

#include <QSignalSpy>
#include <QTest>

using namespace veltro;

namespace {

// What the composer asked of its services, in call order. A list that stays empty proves that
// nothing was sent or saved, which several tests below rely on.
struct Recorded {
    QStringList texts;
    QStringList edits;
    QStringList draftWrites;
};

// Each service writes through the captured reference, so the record has to outlive the composer;
// here it is a member of the test class. The coroutines finish without waiting for anything, which
// lets a test read the record straight after the call.
ComposerServices recording(Recorded& into) {
    ComposerServices s;
    s.sendText = [&into](QString, QString text, std::optional<qint64>) -> QCoro::Task<> {
        into.texts << text;
        co_return;
    };
    s.editMessage = [&into](QString, qint64, QString text) -> QCoro::Task<> {
        into.edits << text;
        co_return;
    };
    s.typing = [](QString) {};
    // No stored draft, so what the field holds comes from the test itself.
    s.getDraft = [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    s.setDraft = [&into](QString, QString text) -> QCoro::Task<> {
        into.draftWrites << text;
        co_return;
    };
    return s;
}

Message message(qint64 seq, const QString& text) {
    Message m;
    m.chatId = QStringLiteral("c1");
    m.seq = seq;
    m.senderId = QStringLiteral("other");
    m.text = text;
    return m;
}

}  // namespace

class TestComposerAlbum : public QObject {
    Q_OBJECT

    Recorded rec;
    std::unique_ptr<ComposerState> make() {
        auto state = std::make_unique<ComposerState>(nullptr, nullptr, recording(rec));
        state->setCurrentUserId(QStringLiteral("me"));
        state->setChatId(QStringLiteral("c1"));
        return state;
    }

private slots:
    // Qt Test calls this before each test function and each data row, so no row sees the sends or
    // draft writes of the one before.
    void init() { rec = {}; }

    void sendWithTrayHandsOverTheAlbum_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("reply");
        QTest::addColumn<QString>("caption");
        QTest::newRow("caption and reply") << "  Море \n" << true << "Море";
        QTest::newRow("empty field, no reply") << "" << false << "";
        QTest::newRow("blank field") << "   " << false << "";
    }
    void sendWithTrayHandsOverTheAlbum() {
        QFETCH(QString, typed);
        QFETCH(bool, reply);
        QFETCH(QString, caption);
        auto state = make();
        QSignalSpy album(state.get(), &ComposerState::albumRequested);
        if (reply) state->startReply(message(42, QStringLiteral("вопрос")));
        state->setAttachmentCount(3);
        // The empty row leaves the field untouched, while the row of three spaces goes through an
        // edit and has to come out as an empty caption too.
        if (!typed.isEmpty()) state->userEdited(ComposerText::collapsedAtEnd(typed));
        state->send();
        QCOMPARE(album.count(), 1);
        QCOMPARE(album.at(0).at(0).toString(), caption);
        const QVariant replyToSeq = album.at(0).at(1);
        // Without a reply the second argument is an invalid QVariant, so no reply can't be
        // mistaken for a seq of 0.
        QCOMPARE(replyToSeq.isValid(), reply);
        if (reply) QCOMPARE(replyToSeq.toLongLong(), 42);
        QVERIFY(rec.texts.isEmpty());
        QCOMPARE(state->text(), QString());
        QVERIFY(!state->replying());
        // The empty draft must be among the writes, not the sole one, as typing may save drafts of
        // its own. It is expected even where nothing was typed.
        QVERIFY(rec.draftWrites.contains(QString()));
    }

    void editInProgressIsNoAlbum() {
        auto state = make();
        QSignalSpy album(state.get(), &ComposerState::albumRequested);
        state->setAttachmentCount(2);
        state->startEdit(message(7, QStringLiteral("старое")));
        state->userEdited(ComposerText::collapsedAtEnd(QStringLiteral("новое")));
        // With two attachments in the tray and an edit open, send has two paths to take; the edit
        // wins.
        state->send();
        QCOMPARE(album.count(), 0);
        QCOMPARE(rec.edits, QStringList{QStringLiteral("новое")});
    }

    void trayTakesThePlaceOfTheMicrophone() {
        auto state = make();
        QVERIFY(state->offersVoice());
        state->setAttachmentCount(1);
        QVERIFY(!state->offersVoice());
        state->setAttachmentCount(0);
        QVERIFY(state->offersVoice());
        // Without a tray an empty field sends nothing at all.
        QSignalSpy album(state.get(), &ComposerState::albumRequested);
        state->send();
        QCOMPARE(album.count(), 0);
        QVERIFY(rec.texts.isEmpty());
    }

    void attachMenuSendsTakeCaptionAndReply() {
        auto state = make();
        state->startReply(message(9, QStringLiteral("q")));
        state->userEdited(ComposerText::collapsedAtEnd(QStringLiteral("  подпись ")));
        // Taking the reply target also ends the reply, so 9 comes back once and the second call
        // finds nothing. The caption is taken the same way: trimmed, with the field and the draft
        // emptied behind it, all without a send.
        QCOMPARE(state->takeReplyTarget(), std::optional<qint64>(9));
        QCOMPARE(state->takeReplyTarget(), std::nullopt);
        QCOMPARE(state->takeCaption(), QStringLiteral("подпись"));
        QCOMPARE(state->text(), QString());
        QVERIFY(rec.draftWrites.contains(QString()));
    }
};

QTEST_GUILESS_MAIN(TestComposerAlbum)
#include "test_composer_album.moc"
