// What a bubble shows from its message and chat: the status mark by chat type and delivery, the
// compact counts, the time and edited mark, what a deleted message gives up, the reply quote's
// author, which pointer actions a message takes, and what a screen reader says for it.
#include "features/conversation/ui/bubble/bubble_spoken_text.h"
#include "features/conversation/ui/bubble/bubble_values.h"
#include "features/conversation/ui/bubble/message_bubble_state.h"

#include <QTest>

using namespace veltro;

// Lets the status travel as a column of a data table, which keeps its values in QVariant. The
// macro specialises a Qt template, so it has to stand outside any namespace and before the first
// use.
Q_DECLARE_METATYPE(veltro::BubbleStatus)

namespace {

const QString kMe = QStringLiteral("me");
const QString kPeer = QStringLiteral("peer");

// Both users are members, so a sender's id can be turned into a name. The title is left unset, and
// the peer alone has an avatar key.
Chat chatOf(const QString& type) {
    Chat chat;
    chat.id = QStringLiteral("c1");
    chat.type = type;
    User me;
    me.id = kMe;
    me.name = QStringLiteral("Я Сам");
    User peer;
    peer.id = kPeer;
    peer.name = QStringLiteral("Пётр");
    peer.avatarKey = QStringLiteral("att-7");
    chat.members = {me, peer};
    return chat;
}

Message messageOf(const QString& sender, qint64 seq, MessageStatus status = MessageStatus::sent) {
    Message m;
    m.chatId = QStringLiteral("c1");
    m.seq = seq;
    m.senderId = sender;
    m.status = status;
    m.text = QStringLiteral("текст");
    // Built in local time, so that the expected 09:07 holds in whatever time zone the tests run.
    m.createdAt = DateTime::fromQDateTime(QDateTime(QDate(2026, 3, 5), QTime(9, 7), Qt::LocalTime));
    return m;
}

}  // namespace

class TestBubbleValues : public QObject {
    Q_OBJECT

private slots:
    // Each row gives one message's type of chat, sender, delivery and readers, then the three
    // values the bubble shows for them. The status is carried as an int and cast back in the test.
    void statusByChatTypeAndDelivery_data() {
        QTest::addColumn<QString>("chatType");  // "" for no chat
        QTest::addColumn<QString>("sender");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("isRead");
        QTest::addColumn<qint64>("readCount");
        QTest::addColumn<BubbleStatus>("expected");
        QTest::addColumn<bool>("doubleTick");
        QTest::addColumn<QString>("count");

        const int sent = int(MessageStatus::sent);
        const int pending = int(MessageStatus::pending);
        const int failed = int(MessageStatus::failed);
        QTest::newRow("dialog, own, unread: one tick")
            << QStringLiteral("dialog") << kMe << sent << false << 0LL << BubbleStatus::sent
            << false << QStringLiteral("");
        QTest::newRow("dialog, own, read: double tick")
            << QStringLiteral("dialog") << kMe << sent << true << 0LL << BubbleStatus::read << true
            << QStringLiteral("");
        // The read flag is set here on purpose: delivery is looked at before reading, so a pending
        // message keeps its clock and its single mark.
        QTest::newRow("dialog, own, pending: clock even when read")
            << QStringLiteral("dialog") << kMe << pending << true << 0LL << BubbleStatus::pending
            << false << QStringLiteral("");
        QTest::newRow("dialog, own, failed")
            << QStringLiteral("dialog") << kMe << failed << false << 0LL << BubbleStatus::failed
            << false << QStringLiteral("");
        QTest::newRow("dialog, the peer's: nothing")
            << QStringLiteral("dialog") << kPeer << sent << true << 0LL << BubbleStatus::none
            << false << QStringLiteral("");
        QTest::newRow("no chat counts as a dialog")
            << QStringLiteral("") << kMe << sent << false << 0LL << BubbleStatus::sent << false
            << QStringLiteral("");
        // In a group a sent message has the double tick from the start; readers change the status
        // from sent to read and add the count. With 0 readers the count is empty, not "0".
        QTest::newRow("group, own, no readers: grey double tick")
            << QStringLiteral("group") << kMe << sent << false << 0LL << BubbleStatus::sent << true
            << QStringLiteral("");
        QTest::newRow("group, own, readers: coloured tick and count")
            << QStringLiteral("group") << kMe << sent << false << 3LL << BubbleStatus::read << true
            << QStringLiteral("3");
        // The flag says read but the reader count is 0, and the status stays sent: in a group the
        // count decides.
        QTest::newRow("group ignores the dialog read flag")
            << QStringLiteral("group") << kMe << sent << true << 0LL << BubbleStatus::sent << true
            << QStringLiteral("");
        // Two readers are given, yet neither the count nor the double tick shows while the message
        // is pending.
        QTest::newRow("group, own, pending")
            << QStringLiteral("group") << kMe << pending << false << 2LL << BubbleStatus::pending
            << false << QStringLiteral("");
        QTest::newRow("group, own, failed")
            << QStringLiteral("group") << kMe << failed << false << 0LL << BubbleStatus::failed
            << false << QStringLiteral("");
        QTest::newRow("group, someone else's: nothing")
            << QStringLiteral("group") << kPeer << sent << false << 5LL << BubbleStatus::none
            << false << QStringLiteral("");
        // In a channel the sender makes no difference, as the next row shows with the peer's post.
        // The count goes through the compact form: 1500 reads becomes "1,5K".
        QTest::newRow("channel, own: views")
            << QStringLiteral("channel") << kMe << sent << false << 1500LL << BubbleStatus::views
            << false << QStringLiteral("1,5K");
        QTest::newRow("channel, others': views")
            << QStringLiteral("channel") << kPeer << sent << false << 12LL << BubbleStatus::views
            << false << QStringLiteral("12");
        // Unlike a group, where 0 readers leave the count empty, a channel writes the 0 out.
        QTest::newRow("channel without views shows 0")
            << QStringLiteral("channel") << kPeer << sent << false << 0LL << BubbleStatus::views
            << false << QStringLiteral("0");
    }
    void statusByChatTypeAndDelivery() {
        QFETCH(QString, chatType);
        QFETCH(QString, sender);
        QFETCH(int, status);
        QFETCH(bool, isRead);
        QFETCH(qint64, readCount);
        QFETCH(BubbleStatus, expected);
        QFETCH(bool, doubleTick);
        QFETCH(QString, count);
        // A sent message gets a positive seq, a pending or failed one a negative seq, so that seq
        // and status agree as they do in the pointer action rows.
        Message m = messageOf(sender, status == int(MessageStatus::sent) ? 4 : -1234,
                              MessageStatus(status));
        m.readCount = readCount;
        const Chat chat = chatOf(chatType);
        // The row with an empty chat type passes no chat at all; the chat built above goes unused
        // there.
        const BubbleValues v = bubbleValues(m, chatType.isEmpty() ? nullptr : &chat, kMe, isRead);
        QCOMPARE(v.status, expected);
        QCOMPARE(v.doubleTick, doubleTick);
        QCOMPARE(v.count, count);
    }

    void deletedAndSystemMessagesShowNoStatus() {
        // A channel is the strictest case for this: any other message in it would show its views,
        // even with a count of 0.
        const Chat channel = chatOf(QStringLiteral("channel"));
        Message deleted = messageOf(kMe, 5);
        deleted.deletedAt = DateTime::now();
        // Edited before it was deleted, so the check on the edited mark below proves that deletion
        // hides it.
        deleted.editedAt = DateTime::now();
        const BubbleValues d = bubbleValues(deleted, &channel, kMe, true);
        QCOMPARE(d.status, BubbleStatus::none);
        QCOMPARE(d.kind, QStringLiteral("deleted"));
        QCOMPARE(d.bodyText, QStringLiteral("Сообщение удалено"));
        QCOMPARE(d.time, QStringLiteral("09:07"));  // the time stays
        QVERIFY(!d.edited);
        QVERIFY(!d.hasMenu && !d.hasMoreButton && !d.quickReacts && !d.selectable);
        QVERIFY(d.placeholder.isEmpty());

        Message system = messageOf(kMe, 6);
        system.kind = MessageKind::system;
        QCOMPARE(bubbleValues(system, &channel, kMe, true).status, BubbleStatus::none);
    }

    // Below 1000 the number stands as it is. From there it is divided by 1000 and rounded with
    // halves going up: to one decimal under 10K, to a whole number above. So 1049 is 1.049, rounds
    // to 1.0 and loses its zero as "1K"; 1050 is 1.05 and gives "1,1K"; 9999 rounds to 10.0 and
    // gives "10K"; 10500 is 10.5 and gives "11K". The decimal sign is a comma.
    void compactCounts_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0LL << QStringLiteral("0");
        QTest::newRow("999") << 999LL << QStringLiteral("999");
        QTest::newRow("1000") << 1000LL << QStringLiteral("1K");
        QTest::newRow("1049") << 1049LL << QStringLiteral("1K");
        QTest::newRow("1050 rounds up") << 1050LL << QStringLiteral("1,1K");
        QTest::newRow("1500") << 1500LL << QStringLiteral("1,5K");
        QTest::newRow("9949") << 9949LL << QStringLiteral("9,9K");
        QTest::newRow("9999") << 9999LL << QStringLiteral("10K");
        QTest::newRow("10500 rounds up") << 10500LL << QStringLiteral("11K");
        QTest::newRow("12345") << 12345LL << QStringLiteral("12K");
        QTest::newRow("1000000 has no larger unit") << 1000000LL << QStringLiteral("1000K");
    }
    void compactCounts() {
        QFETCH(qint64, n);
        QFETCH(QString, text);
        QCOMPARE(compactCount(n), text);
    }

    // Two rules meet in these rows. A negative seq leaves a message its menu but takes the more
    // button, quick reactions and selection away; and quick reactions go to text alone among the
    // confirmed kinds listed.
    void pointerActionsByMessage_data() {
        QTest::addColumn<qint64>("seq");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("menu");
        QTest::addColumn<bool>("moreButton");
        QTest::addColumn<bool>("quickReacts");
        QTest::addColumn<bool>("selectable");
        QTest::newRow("confirmed text")
            << 7LL << int(MessageKind::text) << true << true << true << true;
        QTest::newRow("pending text")
            << -99LL << int(MessageKind::text) << true << false << false << false;
        QTest::newRow("confirmed photo")
            << 7LL << int(MessageKind::photo) << true << true << false << true;
        QTest::newRow("confirmed file")
            << 7LL << int(MessageKind::file) << true << true << false << true;
        QTest::newRow("confirmed poll")
            << 7LL << int(MessageKind::poll) << true << true << false << true;
    }
    void pointerActionsByMessage() {
        QFETCH(qint64, seq);
        QFETCH(int, kind);
        QFETCH(bool, menu);
        QFETCH(bool, moreButton);
        QFETCH(bool, quickReacts);
        QFETCH(bool, selectable);
        // The status follows the sign of the seq, so a row can't describe a pending message with a
        // confirmed seq.
        Message m = messageOf(kMe, seq, seq > 0 ? MessageStatus::sent : MessageStatus::pending);
        m.kind = MessageKind(kind);
        const BubbleValues v = bubbleValues(m, nullptr, kMe, false);
        QCOMPARE(v.hasMenu, menu);
        QCOMPARE(v.hasMoreButton, moreButton);
        QCOMPARE(v.quickReacts, quickReacts);
        QCOMPARE(v.selectable, selectable);
    }

    void editedForwardedAndMediaStyle() {
        Message m = messageOf(kPeer, 3);
        QVERIFY(!bubbleValues(m, nullptr, kMe, false).edited);
        m.editedAt = DateTime::now();
        // The third field is the sender's name. It is empty here, so the forward label falls back
        // to the word for an unknown sender.
        m.forwardedFrom = ForwardInfo{std::nullopt, QStringLiteral("x"), QString(), std::nullopt};
        m.replyToSeq = 2;
        BubbleValues v = bubbleValues(m, nullptr, kMe, false);
        QVERIFY(v.edited);
        QVERIFY(v.hasForward);
        QCOMPARE(v.forwardName, QStringLiteral("неизвестно"));
        QVERIFY(v.hasReply);
        QCOMPARE(v.replySeq, 2);
        QVERIFY(!v.mediaStyle);

        Message photo = messageOf(kPeer, 4);
        photo.kind = MessageKind::photo;
        photo.text.clear();
        // The text is cleared and the caption set, so the body can come from nowhere but the
        // caption. No album is passed, hence an album size of 0.
        photo.media = MessageMedia{};
        photo.media->caption = QStringLiteral("подпись");
        v = bubbleValues(photo, nullptr, kMe, false);
        QVERIFY(v.mediaStyle);
        QCOMPARE(v.bodyText, QStringLiteral("подпись"));  // the caption
        QVERIFY(v.placeholder.isEmpty());                 // the picture is drawn by its own view
        QCOMPARE(v.albumSize, 0);
        // An album's caption is the first item's that has one.
        Message second = photo;
        second.seq = 5;
        Message third = photo;
        third.seq = 6;
        third.media->caption = QStringLiteral("третья");
        // The first item has no caption and the second an empty one; both count as none, so the
        // search goes past seq 4 and 5 and stops at seq 6.
        Message first = photo;
        first.media->caption.reset();
        second.media->caption = QString();
        const QList<Message> album{first, second, third};
        v = bubbleValues(first, nullptr, kMe, false, album);
        QVERIFY(v.mediaStyle);
        QCOMPARE(v.albumSize, 3);
        QCOMPARE(v.bodyText, QStringLiteral("третья"));
        // One item is no album.
        QCOMPARE(bubbleValues(first, nullptr, kMe, false, {first}).albumSize, 0);
        // The whole album is still passed in, yet a deleted photo isn't drawn as a picture.
        photo.deletedAt = DateTime::now();
        QVERIFY(!bubbleValues(photo, nullptr, kMe, false, album).mediaStyle);

        Message call = messageOf(kPeer, 5);
        call.kind = MessageKind::call;  // no call record: drawn as its text
        call.text = QStringLiteral("звонок");
        v = bubbleValues(call, nullptr, kMe, false);
        QCOMPARE(v.kind, QStringLiteral("text"));
        QCOMPARE(v.bodyText, QStringLiteral("звонок"));
    }

    void replyQuoteAuthor() {
        const Chat group = chatOf(QStringLiteral("group"));
        // When the quoted message isn't at hand there is no author, and a general word takes the
        // place of its text.
        QCOMPARE(replyQuoteValues(nullptr, &group, kMe).author, QString());
        QCOMPARE(replyQuoteValues(nullptr, &group, kMe).text, QStringLiteral("Сообщение"));
        const Message mine = messageOf(kMe, 1);
        QCOMPARE(replyQuoteValues(&mine, &group, kMe).author, QStringLiteral("Вы"));
        QCOMPARE(replyQuoteValues(&mine, &group, kMe).text, QStringLiteral("текст"));
        const Message peers = messageOf(kPeer, 2);
        QCOMPARE(replyQuoteValues(&peers, &group, kMe).author, QStringLiteral("Пётр"));
        // The name comes from the chat's members. With no chat, or with a sender who is not among
        // them as in the last case, the raw id is shown, so the quote still has an author.
        QCOMPARE(replyQuoteValues(&peers, nullptr, kMe).author, kPeer);
        const Message gone = messageOf(QStringLiteral("left-the-group"), 3);
        QCOMPARE(replyQuoteValues(&gone, &group, kMe).author, QStringLiteral("left-the-group"));
    }

    // What others named lose their direction controls wherever the bubble shows it; a message's
    // own text is shown as written.
    void othersNamesAndCaptionsLoseDirectionControls() {
        // The Unicode right-to-left override: the characters after it are laid out in reverse
        // order, so a name or caption holding it would read differently from what it contains.
        const QString rlo(QChar(0x202E));
        Chat group = chatOf(QStringLiteral("group"));
        group.members[1].name = "Пётр" + rlo + "ьдуб";
        Message forwarded = messageOf(kPeer, 3);
        forwarded.text = "текст" + rlo + "назад";
        forwarded.forwardedFrom =
            ForwardInfo{std::nullopt, QStringLiteral("x"), "Ан" + rlo + "на", std::nullopt};
        BubbleValues v = bubbleValues(forwarded, &group, kMe, false);
        QCOMPARE(v.forwardName, QStringLiteral("Анна"));
        // The body is compared with the unchanged text, so the control character must still be in
        // it.
        QCOMPARE(v.bodyText, forwarded.text);
        QCOMPARE(replyQuoteValues(&forwarded, &group, kMe).author, QStringLiteral("Пётрьдуб"));
        // Only controls: the name is unknown.
        forwarded.forwardedFrom->senderName = rlo;
        QCOMPARE(bubbleValues(forwarded, &group, kMe, false).forwardName,
                 QStringLiteral("неизвестно"));

        Message photo = messageOf(kPeer, 4);
        photo.kind = MessageKind::photo;
        photo.media = MessageMedia{};
        photo.media->caption = "gpj." + rlo + "exe";
        QCOMPARE(bubbleValues(photo, &group, kMe, false).bodyText, QStringLiteral("gpj.exe"));
        Message next = photo;
        next.seq = 5;
        // With two items the caption is found by the search through the album, a second route to
        // the same text, so the removal is checked on it separately.
        QCOMPARE(bubbleValues(photo, &group, kMe, false, {photo, next}).bodyText,
                 QStringLiteral("gpj.exe"));

        // The state looks the sender up among the members for itself, so its name needs a check
        // apart from the reply quote's. The chat's own copy of the name still holds the control.
        MessageBubbleState state;
        state.setCurrentUserId(kMe);
        state.setMessage(MessageRecord(photo));
        state.setChat(QVariant::fromValue(ChatRecord(group)));
        QCOMPARE(state.senderMemberName(), QStringLiteral("Пётрьдуб"));
    }

    // The state as the bubble binds it: the sender's name and picture from the members, the
    // preview picture only from a web address.
    void stateNamesTheSenderAndFiltersThePreviewPicture() {
        MessageBubbleState state;
        Message m = messageOf(kPeer, 3);
        // The fourth field is the picture's address, here a local file. The title has to come
        // through while the picture comes out empty, so a refused picture doesn't cost the whole
        // preview.
        m.linkPreview =
            LinkPreview{QStringLiteral("https://ex.test"), QStringLiteral("Заголовок"),
                        std::nullopt, QStringLiteral("file:///etc/passwd"), std::nullopt};
        state.setCurrentUserId(kMe);
        state.setMessage(MessageRecord(m));
        // The user and the message are set but no chat yet: the sender's name stays empty until
        // the members are there to look it up in.
        QVERIFY(!state.inGroup());  // no chat: no sender label or avatar slot
        QCOMPARE(state.senderMemberName(), QString());
        state.setChat(QVariant::fromValue(ChatRecord(chatOf(QStringLiteral("group")))));
        QVERIFY(state.inGroup());
        QCOMPARE(state.senderMemberName(), QStringLiteral("Пётр"));
        QCOMPARE(state.senderAvatarKey(), QStringLiteral("att-7"));
        QVERIFY(state.hasPreview());
        QVariantMap preview = state.preview().toMap();
        QCOMPARE(preview.value(QStringLiteral("title")).toString(), QStringLiteral("Заголовок"));
        QCOMPARE(preview.value(QStringLiteral("image")).toString(), QString());
        QCOMPARE(preview.value(QStringLiteral("description")).toString(), QString());

        // The same preview with a web address is let through unchanged. The message is set again
        // to give the state the new picture.
        m.linkPreview->image = QStringLiteral("https://img.test/p.png");
        state.setMessage(MessageRecord(m));
        preview = state.preview().toMap();
        QCOMPARE(preview.value(QStringLiteral("image")).toString(),
                 QStringLiteral("https://img.test/p.png"));

        // An invalid QVariant takes the chat away again, and what depended on it goes back to how
        // it was without one.
        state.setChat(QVariant());
        QVERIFY(!state.inGroup());
        QCOMPARE(state.status(), QString());  // someone else's message outside a channel
    }
    // The expected strings fix the order of the parts: sender, body, edited mark, time, then
    // status or views, joined by commas. A part that doesn't apply leaves no gap or stray comma,
    // as the peer's row in a group shows by ending at the time.
    void spokenTextReadsSenderBodyTimeAndStatus_data() {
        QTest::addColumn<QString>("chatType");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("variant");  // "", "photo", "voice", "deleted", "edited"
        QTest::addColumn<QString>("expected");
        const int sent = int(MessageStatus::sent);
        QTest::newRow("own, read") << "dialog" << kMe << sent << ""
                                   << "Вы, текст, 09:07, прочитано";
        QTest::newRow("own, pending") << "dialog" << kMe << int(MessageStatus::pending) << ""
                                      << "Вы, текст, 09:07, отправляется";
        QTest::newRow("own, failed") << "dialog" << kMe << int(MessageStatus::failed) << ""
                                     << "Вы, текст, 09:07, не отправлено";
        QTest::newRow("the peer's, in a group") << "group" << kPeer << sent << ""
                                                << "Пётр, текст, 09:07";
        // The kind is read before the caption. The voice row has no caption, so the word for its
        // kind is all that stands for its body.
        QTest::newRow("a photo with its caption") << "group" << kPeer << sent << "photo"
                                                  << "Пётр, Фото, подпись, 09:07";
        QTest::newRow("a voice message: the list's word") << "group" << kPeer << sent << "voice"
                                                          << "Пётр, Голосовое, 09:07";
        QTest::newRow("deleted") << "group" << kPeer << sent << "deleted"
                                 << "Пётр, Сообщение удалено, 09:07";
        QTest::newRow("edited") << "group" << kPeer << sent << "edited"
                                << "Пётр, текст, изменено, 09:07";
        // The chat's title is spoken in place of the sender's name, and the read count of 5 is
        // spoken as views. The group rows have the same title and count but use neither.
        QTest::newRow("a channel's post: the channel and its views")
            << "channel" << kPeer << sent << ""
            << "Канал, текст, 09:07, просмотры: 5";
    }
    void spokenTextReadsSenderBodyTimeAndStatus() {
        QFETCH(QString, chatType);
        QFETCH(QString, sender);
        QFETCH(int, status);
        QFETCH(QString, variant);
        QFETCH(QString, expected);
        Chat chat = chatOf(chatType);
        chat.title = QStringLiteral("Канал");
        // The seq stays 4 even for the pending and failed rows, so the words for them follow from
        // the status alone.
        Message m = messageOf(sender, 4, MessageStatus(status));
        m.readCount = 5;
        if (variant == QLatin1String("photo") || variant == QLatin1String("voice")) {
            m.kind = variant == QLatin1String("photo") ? MessageKind::photo : MessageKind::voice;
            // Without its text the message has nothing but its kind and caption to be read from.
            m.text.clear();
            m.media = MessageMedia{};
            if (m.kind == MessageKind::photo) m.media->caption = QStringLiteral("подпись");
        }
        if (variant == QLatin1String("deleted")) m.deletedAt = DateTime::now();
        if (variant == QLatin1String("edited")) m.editedAt = DateTime::now();
        // The read flag is true in every row, so the pending and failed rows also show that it
        // doesn't override delivery. The same message, chat and user go into both calls, as the
        // spoken text is put together from the message and its values.
        const BubbleValues values = bubbleValues(m, &chat, kMe, true);
        QCOMPARE(bubbleSpokenText(m, values, &chat, kMe), expected);
    }
};

// Runs without an application object, so a test added here can't count on an event loop.
QTEST_APPLESS_MAIN(TestBubbleValues)
#include "test_bubble_values.moc"
