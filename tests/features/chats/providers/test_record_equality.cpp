// A list row is redrawn only when its message differs; every part of a message's content must
// count, or an edited caption, a vote or a moved live location would never reach the screen.
#include "features/chats/providers/record_equality.h"

#include <QTest>

#include <functional>

using namespace veltro;

namespace {

// The base record for most rows below. It has one reaction with a count of 2 that is marked as
// mine, and no thumbnail, forward or link preview, so setting any of those is a difference.
Message photoMessage() {
    Message m;
    m.chatId = QStringLiteral("c1");
    m.seq = 7;
    m.senderId = QStringLiteral("u1");
    m.kind = MessageKind::photo;
    m.media = MessageMedia{QStringLiteral("a1"),
                           QStringLiteral("caption"),
                           QStringLiteral("image/jpeg"),
                           1600,
                           1200,
                           4096};
    m.reactions = {MessageReaction{QStringLiteral("👍"), 2, true}};
    return m;
}

// Starts from the photo and takes the picture out, so the poll is the content under test; the
// reaction stays.
Message pollMessage() {
    Message m = photoMessage();
    m.kind = MessageKind::poll;
    m.media.reset();
    m.poll = PollData{QStringLiteral("p1"),
                      QStringLiteral("Where?"),
                      {PollOption{QStringLiteral("o1"), 0, QStringLiteral("Here"), 1}}};
    return m;
}

// Built like the poll: the picture goes, and a live position takes its place.
Message locationMessage() {
    Message m = photoMessage();
    m.kind = MessageKind::location;
    m.media.reset();
    m.location = LocationData{55.75, 37.61, true};
    return m;
}

}  // namespace

class TestRecordEquality : public QObject {
    Q_OBJECT
private slots:
    void contentChanges_data() {
        QTest::addColumn<std::function<Message()>>("base");
        QTest::addColumn<std::function<void(Message&)>>("change");
        QTest::addColumn<bool>("same");
        using Change = std::function<void(Message&)>;
        // Wrapped in exactly the type named in addColumn(), because a test row accepts only values
        // of its column's type; a bare function or lambda would not match.
        const std::function<Message()> photo = photoMessage, poll = pollMessage,
                                       place = locationMessage;
        // The control case: without it, a comparison that called every pair different would pass
        // all the other photo rows.
        QTest::newRow("an equal copy") << photo << Change([](Message&) {}) << true;
        QTest::newRow("the caption")
            << photo << Change([](Message& m) { m.media->caption = QStringLiteral("new"); })
            << false;
        QTest::newRow("the picture")
            << photo << Change([](Message& m) { m.media->attachmentId = QStringLiteral("a2"); })
            << false;
        // The base has no thumbnail, so this compares an unset value with a set one.
        QTest::newRow("the thumbnail")
            << photo << Change([](Message& m) { m.media->thumbAttachmentId = QStringLiteral("t"); })
            << false;
        QTest::newRow("a reaction's count")
            << photo << Change([](Message& m) { m.reactions[0].count = 3; }) << false;
        // The count stays at 2, so only the flag can make the difference here.
        QTest::newRow("a reaction no longer mine")
            << photo << Change([](Message& m) { m.reactions[0].mine = false; }) << false;
        QTest::newRow("forwarded") << photo << Change([](Message& m) {
            m.forwardedFrom =
                ForwardInfo{std::nullopt, QStringLiteral("u2"), QStringLiteral("Ann")};
        }) << false;
        QTest::newRow("a link preview") << photo << Change([](Message& m) {
            m.linkPreview = LinkPreview{QStringLiteral("https://example.org")};
        }) << false;
        // The option's count goes from 1 to 2, two levels down: message, poll, option.
        QTest::newRow("a vote") << poll << Change([](Message& m) { m.poll->options[0].count = 2; })
                                << false;
        // The choice changes while the counts stay the same, so it has to be compared for itself.
        QTest::newRow("my choice")
            << poll << Change([](Message& m) { m.poll->myOptionIds = {QStringLiteral("o1")}; })
            << false;
        // Two polls built separately in memory but equal in content must count as the same,
        // options included.
        QTest::newRow("an equal poll") << poll << Change([](Message&) {}) << true;
        QTest::newRow("a live location moved")
            << place << Change([](Message& m) { m.location->lat = 55.76; }) << false;
        // The position stays the same; only the end of the sharing must be noticed.
        QTest::newRow("a live location stopped")
            << place << Change([](Message& m) { m.location->live = false; }) << false;
    }
    void contentChanges() {
        QFETCH(std::function<Message()>, base);
        QFETCH(std::function<void(Message&)>, change);
        QFETCH(bool, same);
        const Message before = base();
        // The change is applied to a copy, so the two messages differ in the one thing the row
        // names and in nothing else.
        Message after = before;
        change(after);
        QCOMPARE(sameMessage(before, after), same);
        // Asked the other way round as well: the answer must not depend on which message comes
        // first, for instance when only one of them has a link preview.
        QCOMPARE(sameMessage(after, before), same);
    }
};

QTEST_GUILESS_MAIN(TestRecordEquality)
#include "test_record_equality.moc"
