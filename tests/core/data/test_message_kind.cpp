/*
 * Checks how message kinds map to two sets of words: the wire names and the words used in notices.
 * For wire names there is a strict lookup, fromWire, which finds nothing for an unknown name, and
 * a lenient one, parse, which falls back to text. Notice words are coarser than kinds, so reading
 * one back may give another kind or none.
 */
#include "core/data/message_kind.h"

#include <QCoreApplication>
#include <QTest>

using namespace veltro;

class TestMessageKind : public QObject {
    Q_OBJECT
private slots:
    void kindWireNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("isWire");
        QTest::newRow("text") << "text" << int(MessageKind::text) << true;
        QTest::newRow("video_note") << "video_note" << int(MessageKind::videoNote) << true;
        QTest::newRow("system") << "system" << int(MessageKind::system) << true;
        QTest::newRow("videoNote") << "videoNote" << int(MessageKind::text) << false;
        QTest::newRow("empty") << "" << int(MessageKind::text) << false;
        QTest::newRow("case differs") << "Photo" << int(MessageKind::text) << false;
    }
    void kindWireNames() {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(bool, isWire);
        QCOMPARE(int(message_kind::parse(name)), kind);
        // Names that fell back to text are skipped, since the way back gives "text" and not the
        // name that was read: "Photo" is read as text.
        if (isWire) QCOMPARE(message_kind::wire(MessageKind(kind)), name);
    }
    void everyKindRoundTripsItsWireName() {
        // The loop relies on text being the first kind and system the last, with no gaps between.
        // A kind added after system would not be covered.
        for (int k = int(MessageKind::text); k <= int(MessageKind::system); ++k) {
            QCOMPARE(int(message_kind::parse(message_kind::wire(MessageKind(k)))), k);
        }
        QCOMPARE(int(message_kind::parse(std::nullopt)), int(MessageKind::text));
    }
    // Only a kind's own wire name is found; `text` for the rest is the readers' choice.
    void fromWireFindsOnlyWireNames() {
        QVERIFY(message_kind::fromWire(QStringLiteral("video_note")) == MessageKind::videoNote);
        // Here parse would answer text, whereas fromWire must leave the result empty.
        for (const char* name : {"avatar", "videoNote", "", "Photo", "media"}) {
            QVERIFY2(!message_kind::fromWire(QString::fromLatin1(name)), name);
        }
    }

    void noticeWords_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("readBack");  // -1: the word names no kind
        QTest::newRow("text") << int(MessageKind::text) << "text" << int(MessageKind::text);
        QTest::newRow("photo") << int(MessageKind::photo) << "media" << int(MessageKind::photo);
        // Photo and video share the word "media", which reads back as photo, so a video does not
        // survive the round trip.
        QTest::newRow("video") << int(MessageKind::video) << "media" << int(MessageKind::photo);
        QTest::newRow("video note")
            << int(MessageKind::videoNote) << "video_note" << int(MessageKind::videoNote);
        QTest::newRow("call") << int(MessageKind::call) << "call" << int(MessageKind::call);
        // A system message has no notice word, and the empty word must not be read as text.
        QTest::newRow("system") << int(MessageKind::system) << "" << -1;
    }
    void noticeWords() {
        QFETCH(int, kind);
        QFETCH(QString, word);
        QFETCH(int, readBack);
        QCOMPARE(message_kind::noticeWord(MessageKind(kind)), word);
        const std::optional<MessageKind> back = message_kind::fromNoticeWord(word);
        QCOMPARE(back ? int(*back) : -1, readBack);
    }
    void wireNamesThatAreNoNoticeWords() {
        // Wire names such as "photo" are not accepted as notice words, although parse knows them;
        // notices say "media" instead.
        for (const char* name : {"photo", "video", "system", "sticker"}) {
            QVERIFY2(!message_kind::fromNoticeWord(QString::fromLatin1(name)), name);
        }
    }
};

QTEST_GUILESS_MAIN(TestMessageKind)
#include "test_message_kind.moc"
