/*
 * Checks the chat, message and outbox value types by themselves, with no server or storage
 * involved. Small builders make minimal users, chats and messages, and each test then sets just
 * the fields its rule depends on. Display names and preview texts are driven by data rows; the
 * other tests state their cases inline. Many of them revolve around copyWith: a field left out
 * keeps its value, a given value replaces it and Clear{} empties it. The tests share no state, so
 * their order does not matter.
 */
#include "features/chats/data/chat_models.h"
#include "features/chats/data/local/outbox_item.h"

#include <QCoreApplication>
#include <QTest>

using namespace veltro;

namespace {

User user(const QString& id, const QString& name = {}, const QString& username = {}) {
    User result;
    result.id = id;
    result.name = name;
    result.username = username;
    return result;
}

// Starts as a dialog; tests that need a group or channel change type afterwards. The default title
// "T" makes it visible when displayName falls back to the title.
Chat dialog(QList<User> members, const QString& title = QStringLiteral("T")) {
    Chat chat;
    chat.id = QStringLiteral("c");
    chat.type = QStringLiteral("dialog");
    chat.title = title;
    chat.members = std::move(members);
    return chat;
}

// The text is set for every kind, so a preview that wrongly showed it for a video or system
// message would read "body" instead of the expected label or empty string.
Message ofKind(MessageKind kind) {
    Message message;
    message.kind = kind;
    message.text = QStringLiteral("body");
    return message;
}

}  // namespace

class TestChatModels : public QObject {
    Q_OBJECT
private slots:
    void displayName_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<User>>("members");
        QTest::addColumn<QString>("name");
        // With the user as the only member the fixed label wins over both the title and the user's
        // own name.
        QTest::newRow("saved messages") << "dialog" << QList<User>{user("me", "Я")} << "Избранное";
        QTest::newRow("peer name")
            << "dialog" << QList<User>{user("me"), user("p", "Пётр", "petr")} << "Пётр";
        // The peer is listed first here and second in the row above, so it has to be found by id
        // and not by position. An empty name gives way to the username.
        QTest::newRow("peer username")
            << "dialog" << QList<User>{user("p", "", "petr"), user("me")} << "petr";
        // A peer with neither name nor username yields an empty string, not the title "T" and not
        // the id. The title is used only when there is no peer at all, as in the next row.
        QTest::newRow("peer with nothing") << "dialog" << QList<User>{user("me"), user("p")} << "";
        QTest::newRow("no members") << "dialog" << QList<User>{} << "T";
        QTest::newRow("group of one") << "group" << QList<User>{user("me")} << "T";
        // Two entries are not saved messages, although both are the user. No other member exists,
        // so the first entry serves as the peer and gives "A".
        QTest::newRow("only me twice")
            << "dialog" << QList<User>{user("me", "A"), user("me", "B")} << "A";
    }
    void displayName() {
        QFETCH(QString, type);
        QFETCH(QList<User>, members);
        QFETCH(QString, name);
        Chat chat = dialog(members);
        chat.type = type;
        QCOMPARE(chat.displayName("me"), name);
    }

    void peerAndMembers() {
        const Chat saved = dialog({user("me", "Я")});
        QVERIFY(saved.isSavedMessages("me"));
        // In saved messages the user is their own peer. A dialog without members has none, so
        // callers must test the result before using it.
        QCOMPARE(saved.peer("me")->id, QStringLiteral("me"));
        QVERIFY(!dialog({}).peer("me"));

        Chat group = dialog({user("a", "Анна", "anna"), user("b", "", "boris"), user("c")});
        group.type = QStringLiteral("group");
        // Only "a" has an entry. For "b" the missing role reads as "member", so roles need not
        // list ordinary members.
        group.roles = {{QStringLiteral("a"), QStringLiteral("admin")}};
        QCOMPARE(group.memberName("a"), QStringLiteral("Анна"));
        QCOMPARE(group.memberName("b"), QStringLiteral("boris"));
        // memberName falls from name to username to the id itself, and an id outside the member
        // list is likewise returned unchanged.
        QCOMPARE(group.memberName("c"), QStringLiteral("c"));
        QCOMPARE(group.memberName("stranger"), QStringLiteral("stranger"));
        QVERIFY(group.isAdmin("a"));
        QCOMPARE(group.roleOf("b"), QStringLiteral("member"));
        QVERIFY(!group.isAdmin("b"));
        QVERIFY(group.isGroup() && !group.isChannel() && !group.isSavedMessages("a"));
    }

    void channelRoles() {
        Chat chat = dialog({});
        chat.type = QStringLiteral("group");
        chat.createdBy = QStringLiteral("me");
        // createdBy already matches, so it is the type that makes this false; the same chat passes
        // once it becomes a channel.
        QVERIFY(!chat.amChannelCreator("me"));
        chat.type = QStringLiteral("channel");
        QVERIFY(chat.amChannelCreator("me"));
        QVERIFY(!chat.amChannelCreator("other"));
        // Having created the channel does not make the user an admin here: that answer comes from
        // myRole, which is still unset.
        QVERIFY(!chat.amChannelAdmin());
        chat.myRole = QStringLiteral("admin");
        QVERIFY(chat.amChannelAdmin());
    }

    void chatCopyKeepsReplacesAndClears() {
        Chat chat = dialog({user("a")});
        chat.type = QStringLiteral("channel");
        chat.username = QStringLiteral("news");
        chat.subscriberCount = 5;
        chat.pinnedSeq = 3;
        chat.myRole = QStringLiteral("admin");
        chat.avatarKey = QStringLiteral("av");
        chat.serverNow = DateTime::fromMicros(1);
        chat.muted = true;

        // An empty set of changes is not a plain copy: everything compared here is kept, but
        // serverNow is dropped. It is dropped again below, where other fields change.
        const Chat kept = chat.copyWith({});
        QCOMPARE(kept.pinnedSeq, chat.pinnedSeq);
        QCOMPARE(kept.myRole, chat.myRole);
        QCOMPARE(kept.avatarKey, chat.avatarKey);
        QVERIFY(kept.muted);
        QVERIFY(!kept.serverNow);

        // Passing false for muted is a real change and differs from leaving it out. Designated
        // initialisers must follow the order in which the fields are declared.
        const Chat changed = chat.copyWith({.title = QStringLiteral("New"),
                                            .unreadCount = 4,
                                            .pinnedSeq = Clear{},
                                            .myRole = Clear{},
                                            .avatarKey = QStringLiteral("av2"),
                                            .muted = false});
        QCOMPARE(changed.title, QStringLiteral("New"));
        QCOMPARE(changed.unreadCount, 4);
        QVERIFY(!changed.pinnedSeq);
        QVERIFY(!changed.myRole);
        QCOMPARE(changed.avatarKey, std::optional<QString>("av2"));
        QVERIFY(!changed.muted);
        QCOMPARE(changed.username, chat.username);
        QCOMPARE(changed.subscriberCount, 5);
        QCOMPARE(changed.type, QStringLiteral("channel"));
        QVERIFY(!changed.serverNow);
    }

    void previewText_data() {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("text");
        // Deletion outranks the kind: a deleted photo shows the deletion text, not the photo
        // label.
        QTest::newRow("deleted photo") << 0 << "Сообщение удалено";
        QTest::newRow("text") << 1 << "body";
        QTest::newRow("photo empty caption") << 2 << "Фото";
        QTest::newRow("photo caption") << 3 << "море";
        QTest::newRow("video") << 4 << "Видео";
        QTest::newRow("file name") << 5 << "a.pdf";
        QTest::newRow("file nothing") << 6 << "Файл";
        QTest::newRow("voice") << 7 << "🎤 Голосовое сообщение";
        QTest::newRow("round video") << 8 << "🎥 Видео-сообщение";
        QTest::newRow("live location") << 9 << "📍 Трансляция геопозиции";
        QTest::newRow("location") << 10 << "📍 Геопозиция";
        QTest::newRow("video call") << 11 << "📹 Видеозвонок";
        QTest::newRow("call") << 12 << "📞 Звонок";
        QTest::newRow("poll") << 13 << "Вопрос?";
        QTest::newRow("poll missing") << 14 << "Опрос";
        QTest::newRow("system") << 15 << "";
    }
    void previewText() {
        // The number selects how the message is built below, so the rows and the switch must be
        // changed together.
        QFETCH(int, variant);
        QFETCH(QString, text);
        Message m;
        MessageMedia media;
        switch (variant) {
            case 0:
                m = ofKind(MessageKind::photo);
                m.deletedAt = DateTime::now();
                break;
            case 1:
                m = ofKind(MessageKind::text);
                break;
            case 2:
                m = ofKind(MessageKind::photo);
                // A caption that is present but empty must not produce a blank preview; the photo
                // label is used instead.
                media.caption = QStringLiteral("");
                m.media = media;
                break;
            case 3:
                m = ofKind(MessageKind::photo);
                media.caption = QStringLiteral("море");
                m.media = media;
                break;
            case 4:
                m = ofKind(MessageKind::video);
                break;
            case 5:
                m = ofKind(MessageKind::file);
                media.name = QStringLiteral("a.pdf");
                m.media = media;
                break;
            case 6:
                m = ofKind(MessageKind::file);
                break;
            case 7:
                m = ofKind(MessageKind::voice);
                break;
            case 8:
                m = ofKind(MessageKind::videoNote);
                break;
            case 9:
                m = ofKind(MessageKind::location);
                // Marked live but without an expiry. The preview follows the flag alone, whereas
                // isLiveActive, tested further down, would say no for the same data.
                m.location = LocationData{1, 2, true, {}, {}};
                break;
            case 10:
                m = ofKind(MessageKind::location);
                break;
            case 11:
                m = ofKind(MessageKind::call);
                // The second field is the video flag; case 12 differs only in that and gets the
                // plain call label.
                m.call = CallData{"c", true, "ended", {}};
                break;
            case 12:
                m = ofKind(MessageKind::call);
                m.call = CallData{"c", false, "ended", {}};
                break;
            case 13:
                m = ofKind(MessageKind::poll);
                m.poll = PollData{};
                m.poll->question = QStringLiteral("Вопрос?");
                break;
            case 14:
                m = ofKind(MessageKind::poll);
                break;
            case 15:
                m = ofKind(MessageKind::system);
                break;
        }
        QCOMPARE(m.previewText(), text);
    }

    void messageCopyKeepsReplacesAndClears() {
        Message m = ofKind(MessageKind::photo);
        m.chatId = QStringLiteral("c");
        m.clientMsgId = QStringLiteral("X");
        m.replyToSeq = 2;
        m.editedAt = DateTime::fromMicros(5);
        m.media = MessageMedia{};
        m.linkPreview = LinkPreview{"https://e.org", {}, {}, {}, {}};
        m.updatedAt = DateTime::fromMicros(9);

        // Clears the media as a deletion does, while editedAt and the link preview survive because
        // they are not mentioned: setting deletedAt wipes nothing by itself.
        const Message deleted =
            m.copyWith({.deletedAt = DateTime::fromMicros(7), .media = Clear{}});
        QVERIFY(!deleted.media);
        QCOMPARE(deleted.deletedAt, std::optional<DateTime>(DateTime::fromMicros(7)));
        QCOMPARE(deleted.editedAt, m.editedAt);
        QVERIFY(deleted.linkPreview);

        // An explicitly empty optional also clears the field, which lets a caller put back an
        // earlier editedAt whether or not it had a value.
        const Message rolledBack =
            m.copyWith({.editedAt = std::optional<DateTime>(), .linkPreview = Clear{}});
        QVERIFY(!rolledBack.editedAt && !rolledBack.linkPreview);
        QVERIFY(rolledBack.media);

        // The change from a pending to a sent message: seq and status are replaced, while
        // clientMsgId must survive so that the message can still be matched to its local original.
        const Message acked =
            m.copyWith({.seq = 10, .status = MessageStatus::sent, .hiddenLocally = true});
        QCOMPARE(acked.seq, 10);
        QVERIFY(acked.hiddenLocally);
        QCOMPARE(acked.clientMsgId, m.clientMsgId);
        QCOMPARE(acked.replyToSeq, m.replyToSeq);
        QCOMPARE(acked.updatedAt, m.updatedAt);
        QCOMPARE(acked.chatId, m.chatId);
    }

    void contentRecordOperations() {
        // Live but with no expiry time counts as inactive; both the flag and a future expiry are
        // required.
        const LocationData live{1, 2, true, {}, {}};
        QVERIFY(!live.isLiveActive());
        LocationData expired = live;
        expired.expiresAt = DateTime::fromMicros(DateTime::now().micros() - 1);
        QVERIFY(!expired.isLiveActive());
        LocationData running = live;
        // 60,000,000 microseconds is one minute ahead, enough for a slow run not to reach the
        // expiry before the check. The expired case above lies a single microsecond in the past.
        running.expiresAt = DateTime::fromMicros(DateTime::now().micros() + 60'000'000);
        QVERIFY(running.isLiveActive());
        LocationData notLive = running;
        notLive.live = false;
        QVERIFY(!notLive.isLiveActive());

        const LocationData moved = running.copyWith(
            {.lat = 3, .lon = 4, .live = true, .updatedAt = {}, .expiresAt = Clear{}});
        QCOMPARE(moved.lat, 3.0);
        QVERIFY(!moved.expiresAt);

        PollData poll;
        poll.closedAt = DateTime::fromMicros(1);
        poll.myOptionIds = {QStringLiteral("a")};
        // The new options come without the user's choice, so myOptionIds keeps "a" from the old
        // poll while closedAt is emptied.
        const PollData reopened = poll.copyWith(
            {.options = {PollOption{"a", 0, "A", 3}}, .totalVoters = 3, .closedAt = Clear{}});
        QVERIFY(!reopened.closedAt);
        QCOMPARE(reopened.myOptionIds, poll.myOptionIds);
        QCOMPARE(reopened.totalVotes(), 3);

        MessageMedia media;
        media.caption = QStringLiteral("c");
        QCOMPARE(media.copyWith(QStringLiteral("att")).attachmentId, std::optional<QString>("att"));
        QCOMPARE(media.copyWith(QStringLiteral("att")).caption, media.caption);

        Message m;
        // Both "b" and "c" are flagged as the user's own. The first flagged one in list order is
        // returned, and "a" is passed over despite standing first.
        m.reactions = {{"a", 1, false}, {"b", 2, true}, {"c", 1, true}};
        QCOMPARE(m.myReaction(), std::optional<QString>("b"));
    }

    void outboxItem() {
        OutboxItem item;
        item.kind = QStringLiteral("video_note");
        QVERIFY(item.isMedia());
        // An avatar item may carry an attachment id, as the next step shows, and is still not
        // counted as media: the kind decides.
        item.kind = QStringLiteral("avatar");
        QVERIFY(!item.isMedia());
        item.attachmentId = QStringLiteral("old");
        // nullopt in the first position means keep, so a change of status does not lose the
        // attachment "old".
        const OutboxItem failed = item.copyWith(std::nullopt, QStringLiteral("failed"));
        QCOMPARE(failed.status, QStringLiteral("failed"));
        QCOMPARE(failed.attachmentId, std::optional<QString>("old"));
        QCOMPARE(item.copyWith(QStringLiteral("new")).attachmentId, std::optional<QString>("new"));
    }
};

// Nothing here draws or needs a display, so the test runs under a QCoreApplication.
QTEST_GUILESS_MAIN(TestChatModels)
#include "test_chat_models.moc"
