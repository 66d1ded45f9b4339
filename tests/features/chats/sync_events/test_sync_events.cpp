// Every incoming event type changes the local store as it should; the socket's frames reach
// the dispatcher; read-count refreshes follow bursts of read events.
#include "sync_harness.h"

#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {

// Text that is not valid JSON gives an empty object and no error, so a typing mistake in a payload
// shows up as an event without fields.
QJsonObject parse(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The fixture: group "c" (me, peer, peer2) with messages 1..10 from peer, of which 5 has a link
// preview and reactions, 6 is a poll, 7 a location and 8 a photo; dialog "d" with peer.
void seed(SyncHarness& h) {
    // The unread count 4 deliberately differs from the 2 messages above read position 8. A test
    // can thus tell a count that was kept or raised by one from a count worked out anew from the
    // stored messages.
    QJsonObject c = serverChat("c", "group", 10, {"me", "peer", "peer2"}, 8, 4);
    c.insert("pinnedSeq", 3);
    c.insert("lastMessage", QJsonObject{{"seq", 10},
                                        {"senderId", "peer"},
                                        {"kind", "text"},
                                        {"content", QJsonObject{{"text", "t10"}}},
                                        {"createdAt", isoFromMs(kBaseMs)}});
    h.putChat(c);
    QJsonObject d = serverChat("d", "dialog", 3, {"me", "peer"}, 3, 0);
    // The position 2 leaves room on both sides: a read at 5 raises it, a read at 1 must not lower
    // it.
    d.insert("peerLastReadSeq", 2);
    h.putChat(d);
    for (qint64 seq = 1; seq <= 10; ++seq) {
        QJsonObject m = serverMessage("c", seq, "peer");
        if (seq == 5) {
            m["content"] = QJsonObject{{"text", "t5"},
                                       {"linkPreview", QJsonObject{{"url", "https://a.example"}}}};
            // Only the first reaction is the user's own; the second leaves "mine" out.
            m["reactions"] = QJsonArray{QJsonObject{{"emoji", "❤"}, {"count", 3}, {"mine", true}},
                                        QJsonObject{{"emoji", "👍"}, {"count", 2}}};
        } else if (seq == 6) {
            m["kind"] = "poll";
            m["content"] =
                parse(R"({"pollId":"p1","question":"Q","totalVoters":3,"myOptionIds":["a"],
                "options":[{"id":"a","text":"A","count":1},{"id":"b","text":"B","count":2}]})");
        } else if (seq == 7) {
            m["kind"] = "location";
            m["content"] = QJsonObject{{"lat", 1.0}, {"lon", 2.0}};
        } else if (seq == 8) {
            m["kind"] = "photo";
            m["content"] = QJsonObject{{"attachmentId", "att"}, {"caption", "cap"}};
        }
        h.putMessage(m);
    }
}

// An own message as the chat screen leaves it in the store before the server has it.
Message storePending(SyncHarness& h, const QString& clientMsgId) {
    Message pending;
    pending.chatId = "c";
    // The negative seq marks the row as unconfirmed, and tests look it up by -7 to see whether it
    // was replaced.
    pending.seq = -7;
    pending.senderId = "me";
    pending.clientMsgId = clientMsgId;
    pending.status = MessageStatus::pending;
    pending.text = "mine";
    pending.createdAt = DateTime::now();
    awaitTask(h.store.upsertMessage(pending));
    return pending;
}

// Writes the reactions in their stored order, with "*" after one's own, such as "😀1,❤4*". Order is
// therefore part of the comparison.
QString reactionsText(const Message& m) {
    QStringList parts;
    for (const MessageReaction& r : m.reactions) {
        parts << r.emoji + QString::number(r.count) + (r.mine ? "*" : "");
    }
    return parts.join(',');
}

// What the tests look at, as key=value texts.
QMap<QString, QString> describe(SyncHarness& h, int notices, int folders) {
    // Gathers chats, messages and counters into one map, so a test compares everything at once and
    // a change nobody expected is noticed. Keys appear only for rows that exist; a missing chat
    // "c" or message 5 is written as "gone" in place of its fields. The signal counts are passed
    // in because they are not in the store.
    QMap<QString, QString> d;
    d["chats"] = QString::number(awaitTask(h.store.getChats()).size());
    if (const auto c = h.chat("c")) {
        d["chat.last"] = QString::number(c->lastSeq);
        d["chat.unread"] = QString::number(c->unreadCount);
        d["chat.read"] = QString::number(c->lastReadSeq);
        d["chat.pin"] = c->pinnedSeq ? QString::number(*c->pinnedSeq) : "-";
        d["chat.prev"] = c->lastMessage ? QString::number(c->lastMessage->seq) : "-";
        d["chat.prevText"] = c->lastMessage ? c->lastMessage->text : "-";
    } else {
        d["chat"] = "gone";
    }
    if (const auto dd = h.chat("d")) d["d.peer"] = QString::number(dd->peerLastReadSeq);
    if (const auto m = h.message("c", 5)) {
        d["m5.text"] = m->text;
        d["m5.edited"] = m->editedAt ? "1" : "0";
        d["m5.react"] = reactionsText(*m);
        d["m5.lp"] = m->linkPreview ? m->linkPreview->url : "-";
        d["m5.ment"] = QStringList(m->mentions.begin(), m->mentions.end()).join(',');
    } else {
        d["m5"] = "gone";
    }
    if (const auto m = h.message("c", 6); m && m->poll) {
        QStringList options;
        for (const PollOption& o : m->poll->options)
            options << o.id + ":" + QString::number(o.count);
        d["m6.poll"] =
            options.join(',') + " tv=" + QString::number(m->poll->totalVoters) +
            " closed=" + (m->poll->closedAt ? "1" : "0") + " mine=" +
            QStringList(m->poll->myOptionIds.begin(), m->poll->myOptionIds.end()).join(',');
    }
    if (const auto m = h.message("c", 7); m && m->location) {
        d["m7.loc"] = QString::number(m->location->lat) + "," + QString::number(m->location->lon);
    }
    if (const auto m = h.message("c", 8)) {
        d["m8.text"] = m->text;
        d["m8.caption"] = m->media ? m->media->caption.value_or("-") : "nomedia";
        d["m8.del"] = m->deletedAt ? "1" : "0";
    }
    // The key exists only once message 11 is stored, so an unwanted row shows up as an extra key.
    if (const auto m = h.message("c", 11)) d["m11"] = m->text;
    // Counts messages of a chat that was never stored; anything but 0 means orphaned rows.
    d["zz"] = QString::number(awaitTask(h.store.getMessages("zz")).size());
    d["notices"] = QString::number(notices);
    d["folders"] = QString::number(folders);
    return d;
}

}  // namespace

class TestSyncEvents : public QObject {
    Q_OBJECT
private slots:
    void eventChangesStore_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QJsonObject>("payload");
        // Keys not listed must stay as they were after seeding.
        QTest::addColumn<QStringList>("expected");  // key=value; empty: nothing changes

        // Builds a message event. A system message gets content without text, which is why its
        // preview and stored text are expected to be empty.
        auto msg = [](const char* sender, qint64 seq, const char* kind = "text",
                      const char* chat = "c") {
            QJsonObject m = serverMessage(chat, seq, sender, "hello");
            m["kind"] = kind;
            if (QByteArray(kind) == "system") m["content"] = QJsonObject{{"event", "joined"}};
            return QJsonObject{{"message", m}};
        };
        // The ordinary case moves everything at once: lastSeq 10 to 11, unread 4 to 5, the
        // preview, the stored row and one notice.
        QTest::newRow("message from another user")
            << "message" << msg("peer", 11)
            << QStringList{"chat.last=11",        "chat.unread=5", "chat.prev=11",
                           "chat.prevText=hello", "m11=hello",     "notices=1"};
        // It raises the unread count like any other message, yet nothing is announced to the user.
        QTest::newRow("system message counts without notice")
            << "message" << msg("peer", 11, "system")
            << QStringList{"chat.last=11",   "chat.unread=5", "chat.prev=11",
                           "chat.prevText=", "m11=",          "notices=0"};
        // The chat moves on to 11, but one's own message is neither unread nor worth a notice.
        QTest::newRow("own message from another device")
            << "message" << msg("me", 11)
            << QStringList{"chat.last=11",        "chat.unread=4", "chat.prev=11",
                           "chat.prevText=hello", "m11=hello",     "notices=0"};
        QTest::newRow("message of a chat not stored is left to the sync")
            << "message" << msg("peer", 1, "text", "zz") << QStringList{};
        // Seq 10 is already stored. Its text is replaced by the newer copy and the preview
        // follows, while the unread count and the notices stay put; a repeated delivery would
        // otherwise count again.
        QTest::newRow("message delivered twice counts once")
            << "message" << msg("peer", 10)
            << QStringList{"chat.unread=4", "chat.prevText=hello", "notices=0"};
        QTest::newRow("message that is not an object")
            << "message" << QJsonObject{{"message", "x"}} << QStringList{};
        // The position moves from 8 to 9 and the count is worked out from the messages: just
        // message 10 is left, so 1 and not 4 - 1.
        QTest::newRow("my read elsewhere")
            << "read" << QJsonObject{{"chatId", "c"}, {"userId", "me"}, {"seq", 9}}
            << QStringList{"chat.read=9", "chat.unread=1"};
        // A late or repeated read from another device must not move the position back. The count
        // is still worked out anew from position 8, giving messages 9 and 10, so the seeded 4
        // becomes 2.
        QTest::newRow("my lower read keeps position and recounts")
            << "read" << QJsonObject{{"chatId", "c"}, {"userId", "me"}, {"seq", 3}}
            << QStringList{"chat.read=8", "chat.unread=2"};
        QTest::newRow("peer read in dialog raises")
            << "read" << QJsonObject{{"chatId", "d"}, {"userId", "peer"}, {"seq", 5}}
            << QStringList{"d.peer=5"};
        QTest::newRow("peer read in dialog never lowers")
            << "read" << QJsonObject{{"chatId", "d"}, {"userId", "peer"}, {"seq", 1}}
            << QStringList{};
        // A group has many readers and no single peer position. The own position 8 must not be
        // raised by somebody else's read either.
        QTest::newRow("peer read in group changes no position")
            << "read" << QJsonObject{{"chatId", "c"}, {"userId", "peer"}, {"seq", 10}}
            << QStringList{};
        // Option "a" gets its new count, "b" is not mentioned and keeps 2, and "zz" is not an
        // option of the stored poll and is passed over. The event says nothing of the user's own
        // choice, so "a" stays chosen.
        QTest::newRow("poll results")
            << "poll_update"
            << parse(
                   R"({"pollId":"p1","totalVoters":7,"options":[{"id":"a","count":5},{"id":"zz","count":9}]})")
            << QStringList{"m6.poll=a:5,b:2 tv=7 closed=0 mine=a"};
        // Closing without results leaves the counts and the total as they were.
        QTest::newRow("poll closed")
            << "poll_update" << parse(R"({"pollId":"p1","closedAt":"2026-01-02T00:00:00.000Z"})")
            << QStringList{"m6.poll=a:1,b:2 tv=3 closed=1 mine=a"};
        QTest::newRow("poll unknown")
            << "poll_update" << parse(R"({"pollId":"nope","options":[]})") << QStringList{};
        // The event replaces the whole set and its order: 👍 with count 0 goes, 😀 is new. It does
        // not say which are the user's own, so the mark on ❤ is carried over from the stored row.
        QTest::newRow("reactions: zero dropped, own stays marked")
            << "reaction_update"
            << parse(
                   R"({"chatId":"c","seq":5,"reactions":[{"emoji":"👍","count":0},{"emoji":"😀","count":1},{"emoji":"❤","count":4}]})")
            << QStringList{"m5.react=😀1,❤4*"};
        // A missing list means no reactions are left, not that nothing changed.
        QTest::newRow("reactions absent clears")
            << "reaction_update" << parse(R"({"chatId":"c","seq":5})") << QStringList{"m5.react="};
        QTest::newRow("pin") << "pin_update" << parse(R"({"chatId":"c","pinnedSeq":7})")
                             << QStringList{"chat.pin=7"};
        // In the same way, a missing pinnedSeq means that nothing is pinned any more.
        QTest::newRow("unpin without pinnedSeq")
            << "pin_update" << parse(R"({"chatId":"c"})") << QStringList{"chat.pin=-"};
        QTest::newRow("edit with content object")
            << "message_edited"
            << parse(
                   R"({"chatId":"c","seq":5,"content":{"text":"new"},"editedAt":"2026-01-02T00:00:00.000Z"})")
            << QStringList{"m5.text=new", "m5.edited=1"};
        // The content may be a bare string. An edit without a time still has to mark the message
        // as edited.
        QTest::newRow("edit with plain content, no time")
            << "message_edited" << parse(R"({"chatId":"c","seq":5,"content":"plain"})")
            << QStringList{"m5.text=plain", "m5.edited=1"};
        // A photo keeps its caption both as the text and within its media, and an edit must change
        // the two together.
        QTest::newRow("edit of a photo moves its caption")
            << "message_edited" << parse(R"({"chatId":"c","seq":8,"content":{"text":"new cap"}})")
            << QStringList{"m8.text=new cap", "m8.caption=new cap"};
        // The chat holds a copy of its last message, so the edit has to be written in both places.
        QTest::newRow("edit of the last message: the preview follows")
            << "message_edited" << parse(R"({"chatId":"c","seq":10,"content":{"text":"new last"}})")
            << QStringList{"chat.prevText=new last"};
        QTest::newRow("edit of a message not stored")
            << "message_edited" << parse(R"({"chatId":"c","seq":77,"content":"x"})")
            << QStringList{};
        // Deletion takes the text and the media away but leaves the row in place, marked as
        // deleted, even if the event gives no time.
        QTest::newRow("deletion without time")
            << "message_deleted" << parse(R"({"chatId":"c","seq":8})")
            << QStringList{"m8.del=1", "m8.text=", "m8.caption=nomedia"};
        QTest::newRow("deletion with time")
            << "message_deleted"
            << parse(R"({"chatId":"c","seq":8,"deletedAt":"2026-01-02T00:00:00.000Z"})")
            << QStringList{"m8.del=1", "m8.text=", "m8.caption=nomedia"};
        QTest::newRow("deletion of the last message: the preview follows")
            << "message_deleted" << parse(R"({"chatId":"c","seq":10})")
            << QStringList{"chat.prevText="};
        // This event fills in details of the content, so a missing link preview removes the stored
        // one. Mentioned ids may come as numbers and are kept as text. The text "t5" and the
        // reactions are not listed and must stay.
        QTest::newRow("content update without preview clears it, takes mentions")
            << "message_updated"
            << parse(R"({"chatId":"c","seq":5,"content":{"mentions":["u1",2]}})")
            << QStringList{"m5.lp=-", "m5.ment=u1,2"};
        QTest::newRow("content update with preview")
            << "message_updated"
            << QJsonObject{{"chatId", "c"},
                           {"seq", 5},
                           {"content", QJsonObject{{"linkPreview",
                                                    QJsonObject{{"url", "https://b.example"}}}}}}
            << QStringList{"m5.lp=https://b.example", "m5.ment="};
        // The preview moves to the updated location although its seq 7 is below lastSeq 10.
        // Neither lastSeq nor the unread count changes, since no new message has come.
        QTest::newRow("location moved: preview, unread kept")
            << "message_updated"
            << parse(R"({"chatId":"c","seq":7,"content":{"lat":1.5,"lon":2.5,"live":true}})")
            << QStringList{"m7.loc=1.5,2.5", "chat.prev=7", "chat.prevText=", "chat.unread=4",
                           "chat.last=10"};
        // The messages go with the chat, and dialog "d" is the one chat left.
        QTest::newRow("chat deleted") << "chat_deleted" << parse(R"({"chatId":"c"})")
                                      << QStringList{"chat=gone", "m5=gone", "chats=1"};
        QTest::newRow("folders changed")
            << "folders_changed" << QJsonObject{} << QStringList{"folders=1"};
        QTest::newRow("typing ignored")
            << "typing" << parse(R"({"chatId":"c","userId":"peer"})") << QStringList{};
        // Its fields look like those of a real update, so this guards against acting on a frame by
        // its payload instead of its type.
        QTest::newRow("reply ack ignored")
            << "ack" << parse(R"({"chatId":"c","seq":5})") << QStringList{};
        QTest::newRow("call event ignored")
            << "call_incoming" << parse(R"({"callId":"x","chatId":"c"})") << QStringList{};
    }
    void eventChangesStore() {
        QFETCH(QString, type);
        QFETCH(QJsonObject, payload);
        QFETCH(QStringList, expected);
        SyncHarness h;
        seed(h);
        int folders = 0;
        h.sync->onFoldersChanged = [&folders] { ++folders; };
        QSignalSpy notices(h.sync.get(), &SyncService::newForeignMessage);
        // Taken after seeding and before the event. The wanted state is this map with the expected
        // entries laid over it, so an empty list demands that nothing changes.
        const QMap<QString, QString> before = describe(h, 0, 0);

        h.event(type, payload);

        QMap<QString, QString> after = describe(h, static_cast<int>(notices.size()), folders);
        QMap<QString, QString> wanted = before;
        for (const QString& entry : expected) {
            // Splits at the first "=" because values may contain more of them, as in
            // "m6.poll=a:5,b:2 tv=7 closed=0 mine=a".
            const qsizetype eq = entry.indexOf('=');
            wanted[entry.left(eq)] = entry.mid(eq + 1);
        }
        // The key "chat" exists only when chat "c" is gone, so this branch runs for the deletion
        // alone.
        if (after.contains("chat") || wanted.contains("chat")) {
            // A deleted chat takes its fields with it.
            for (auto it = wanted.begin(); it != wanted.end();) {
                // Old fields such as "chat.last" cannot be in the new map and are dropped from the
                // wanted one. Keys the row names itself are kept, so that they still fail if they
                // are missing.
                it = after.contains(it.key()) || expected.join(' ').contains(it.key() + "=")
                         ? std::next(it)
                         : wanted.erase(it);
            }
        }
        QCOMPARE(after, wanted);
    }

    // A message not stored yet below the chat's last seq: counted unless the chat's count came
    // with a chat list that already held it (the list answered while the event waited).
    void aMessageBelowTheLastSeqCountsOnlyWhenNotCountedYet_data() {
        QTest::addColumn<QString>("newestSender");
        QTest::addColumn<qint64>("unreadBefore");
        QTest::addColumn<qint64>("unreadAfter");
        // The newest message is the peer's, so the chat's row came from a list made after message
        // 11 was sent. Its 6 already includes that message.
        QTest::newRow("list fetched after it: already counted") << "peer" << qint64(6) << qint64(6);
        // The newest message is the user's own, confirmed as 12 before the event for 11 was
        // handled. Nobody has counted 11 yet, so 4 becomes 5.
        QTest::newRow("own message confirmed above it: counted") << "me" << qint64(4) << qint64(5);
    }
    void aMessageBelowTheLastSeqCountsOnlyWhenNotCountedYet() {
        QFETCH(QString, newestSender);
        QFETCH(qint64, unreadBefore);
        QFETCH(qint64, unreadAfter);
        SyncHarness h;
        seed(h);
        // The chat stands at 12 while the stored messages end at 10, which leaves 11 unknown and
        // below lastSeq.
        QJsonObject c = serverChat("c", "group", 12, {"me", "peer", "peer2"}, 8, unreadBefore);
        c.insert("lastMessage", QJsonObject{{"seq", 12},
                                            {"senderId", newestSender},
                                            {"kind", "text"},
                                            {"content", QJsonObject{{"text", "t12"}}},
                                            {"createdAt", isoFromMs(kBaseMs)}});
        h.putChat(c);

        h.event("message", QJsonObject{{"message", serverMessage("c", 11, "peer", "eleven")}});
        QVERIFY(h.message("c", 11));
        QCOMPARE(h.chat("c")->unreadCount, unreadAfter);
        // An older message fills in the history but must not replace the preview of 12.
        QCOMPARE(h.chat("c")->lastMessage->seq, 12);

        // Above lastSeq there is no doubt, and the message counts once in both cases.
        h.event("message", QJsonObject{{"message", serverMessage("c", 13, "peer", "thirteen")}});
        QCOMPARE(h.chat("c")->unreadCount, unreadAfter + 1);
        QCOMPARE(h.chat("c")->lastSeq, 13);
    }

    // Values no server may send are refused whole: nothing of the store changes, the pending
    // message stays pending, and the other chat's preview stays where it was.
    void impossibleValuesChangeNothing_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QJsonObject>("payload");
        // Takes plain JSON values, so that a chat id or seq of the wrong type can be put in.
        auto msg = [](const QJsonValue& chatId, const QJsonValue& seq) {
            QJsonObject m = serverMessage("c", 11, "peer", "hello");
            m["chatId"] = chatId;
            m["seq"] = seq;
            return QJsonObject{{"message", m}};
        };
        QTest::newRow("message with seq 0") << "message" << msg("c", 0);
        QTest::newRow("message with a negative seq") << "message" << msg("c", -5);
        // Close to the top of the signed 64-bit range, about 9.22e18. Stored as lastSeq it would
        // stop all real messages from ever counting as newer.
        QTest::newRow("message with seq 9.2e18") << "message" << msg("c", 9.2e18);
        // From 2^53 on a double no longer holds each whole number apart, so 2^53 + 1 would read as
        // the same seq.
        QTest::newRow("message with seq 2^53") << "message" << msg("c", 9007199254740992.0);
        QTest::newRow("chat id as an object") << "message" << msg(QJsonObject{{"c", 1}}, 11);
        QTest::newRow("chat id as a list") << "message" << msg(QJsonArray{"c"}, 11);
        QTest::newRow("chat id as a flag") << "message" << msg(true, 11);
        QTest::newRow("chat id as a real") << "message" << msg(1.5, 11);
        QTest::newRow("message for a chat the user is not in") << "message" << msg("zz", 11);
        // The client id belongs to the pending message in "c". Confirming it from a copy in "d"
        // would move the message or the previews between chats, so both chats are compared.
        QTest::newRow("own copy naming another chat")
            << "message" << QJsonObject{{"message", [] {
                                             QJsonObject m = serverMessage("d", 4, "me", "mine");
                                             m["clientMsgId"] = "cm-3";
                                             return m;
                                         }()}};
        QTest::newRow("acknowledgement naming another chat")
            << "message_ack"
            << parse(R"({"clientMsgId":"cm-3","seq":13,"messageId":"s13","chatId":"d"})");
        // Seq 5 is held by the peer's message. Confirming the pending text under it would
        // overwrite that message, which is why its server id is part of the compared state.
        QTest::newRow("acknowledgement with the seq of another message")
            << "message_ack"
            << parse(R"({"clientMsgId":"cm-3","seq":5,"messageId":"s5","chatId":"c"})");
        QTest::newRow("acknowledgement with seq 0")
            << "message_ack" << parse(R"({"clientMsgId":"cm-3","seq":0,"chatId":"c"})");
        QTest::newRow("acknowledgement with seq 9.2e18")
            << "message_ack" << parse(R"({"clientMsgId":"cm-3","seq":9.2e18,"chatId":"c"})");
        QTest::newRow("reaction with chat id as an object")
            << "reaction_update"
            << parse(R"({"chatId":{"id":"c"},"seq":5,"reactions":[{"emoji":"x","count":1}]})");
        QTest::newRow("pin with chat id as a list")
            << "pin_update" << parse(R"({"chatId":["c"],"pinnedSeq":1})");
    }
    void impossibleValuesChangeNothing() {
        QFETCH(QString, type);
        QFETCH(QJsonObject, payload);
        SyncHarness h;
        seed(h);
        // Without a pending message the acknowledgements would have nothing to confirm and would
        // pass for the wrong reason.
        storePending(h, "cm-3");
        // Widens describe by what a wrongly taken confirmation would touch: the pending row's seq
        // and status, the state of chat "d", the number of messages in both chats and the server
        // id of message 5.
        const auto state = [&h] {
            QMap<QString, QString> d = describe(h, 0, 0);
            const auto mine = awaitTask(h.store.findByClientMsgId("cm-3"));
            d["mine"] = mine ? QString::number(mine->seq) + " " + QString::number(int(mine->status))
                             : "gone";
            const auto dd = h.chat("d");
            d["d.last"] = QString::number(dd->lastSeq);
            d["d.prev"] = dd->lastMessage ? QString::number(dd->lastMessage->seq) : "-";
            d["d.messages"] = QString::number(awaitTask(h.store.getMessages("d")).size());
            d["c.messages"] = QString::number(awaitTask(h.store.getMessages("c")).size());
            d["m5.id"] = h.message("c", 5)->serverId.value_or("-");
            return d;
        };
        const QMap<QString, QString> before = state();
        // Some payloads make the handler throw and others are quietly passed over. Both are
        // accepted here, because the rule under test is that the store stays the same.
        try {
            h.event(type, payload);
        } catch (const std::exception&) {
            // Refused by the reader: the handler ends before it writes.
        }
        QCOMPARE(state(), before);
    }

    // Presence is kept for people the user shares a chat with, not for any id a server names.
    void presenceOnlyOfPeopleInTheChats() {
        SyncHarness h;
        seed(h);
        // Fifty different ids would make fifty entries if presence were kept for whoever is named.
        for (int i = 0; i < 50; ++i) {
            h.event("presence", QJsonObject{{"userId", QStringLiteral("stranger-%1").arg(i)},
                                            {"online", true}});
        }
        h.event("presence", QJsonObject{{"userId", "peer2"}, {"online", true}});
        // Going offline keeps the entry with online set to false, so the person is still known and
        // not merely absent.
        h.event("presence", QJsonObject{{"userId", "peer2"}, {"online", false}});
        const PresenceMap presence = h.sync->presence();
        QCOMPARE(presence.keys(), QStringList{"peer2"});
        QVERIFY(!presence.value("peer2").online);
    }

    void noticeCarriesChatNameKindAndMute() {
        SyncHarness h;
        seed(h);
        QJsonObject c = serverChat("c", "group", 10, {"me", "peer"}, 8, 4);
        c["muted"] = true;
        // Replaces the seeded row of "c" to set the mute flag; the stored messages are not
        // touched.
        h.putChat(c);
        QSignalSpy notices(h.sync.get(), &SyncService::newForeignMessage);
        QJsonObject m = serverMessage("c", 11, "peer");
        m["kind"] = "photo";
        m["content"] = QJsonObject{{"attachmentId", "a1"}, {"caption", "look"}};
        h.event("message", QJsonObject{{"message", m}});
        // A muted chat still gives a notice. The flag travels with it, so the receiver can decide
        // to stay silent.
        QCOMPARE(notices.size(), 1);
        const auto notice = notices.first().first().value<NewForeignMessage>();
        QCOMPARE(notice.chatId, QStringLiteral("c"));
        QCOMPARE(notice.title, QStringLiteral("T c"));
        QCOMPARE(notice.kind, QStringLiteral("media"));
        // A photo has no text of its own, so the notice shows its caption.
        QCOMPARE(notice.text, QStringLiteral("look"));
        QVERIFY(notice.muted);
    }

    // The server may send the user's own message back as an ordinary event before or instead of an
    // acknowledgement. The client id ties it to the pending row, which must be confirmed and not
    // doubled.
    void ownCopyConfirmsPendingMessage() {
        SyncHarness h;
        seed(h);
        const Message pending = storePending(h, "cm-1");
        OutboxItem item;
        item.clientMsgId = "cm-1";
        item.chatId = "c";
        item.content = "mine";
        item.kind = "text";
        item.createdAt = pending.createdAt;
        // The message is queued for sending as well, as it would be after a real send.
        awaitTask(h.store.enqueueOutbox(item));
        QSignalSpy notices(h.sync.get(), &SyncService::newForeignMessage);

        QJsonObject m = serverMessage("c", 12, "me", "mine");
        m["clientMsgId"] = "cm-1";
        h.event("message", QJsonObject{{"message", m}});

        const auto confirmed = h.message("c", 12);
        QVERIFY(confirmed);
        QCOMPARE(confirmed->status, MessageStatus::sent);
        QCOMPARE(confirmed->clientMsgId, std::optional<QString>("cm-1"));
        // The row moved from -7 to 12; if both were there, the text would show twice.
        QVERIFY(!h.message("c", -7));
        // An item left in the queue would still be waiting to be sent although the server has the
        // message.
        QVERIFY(awaitTask(h.store.pendingOutbox()).isEmpty());
        QCOMPARE(h.chat("c")->lastSeq, qint64(12));
        QCOMPARE(h.chat("c")->unreadCount, qint64(4));
        QCOMPARE(notices.size(), 0);
    }

    void otherSendersClientIdLeavesOwnPending_data() {
        QTest::addColumn<QString>("chatId");
        QTest::newRow("in the own message's chat") << "c";
        QTest::newRow("in another chat") << "d";
    }
    // A client id counts only in the user's own messages. If a foreign message with the same id
    // were matched, it would turn the unsent text into somebody else's message and the text would
    // be lost.
    void otherSendersClientIdLeavesOwnPending() {
        QFETCH(QString, chatId);
        SyncHarness h;
        seed(h);
        storePending(h, "cm-3");
        QJsonObject foreign = serverMessage(chatId, 11, "peer");
        foreign["clientMsgId"] = "cm-3";
        h.event("message", QJsonObject{{"message", foreign}});
        QVERIFY(h.message(chatId, 11));
        // The foreign message is stored without the id, so a lookup by client id still leads to
        // the own pending row.
        QCOMPARE(h.message(chatId, 11)->clientMsgId, std::nullopt);
        const auto mine = awaitTask(h.store.findByClientMsgId("cm-3"));
        QVERIFY(mine);
        QCOMPARE(mine->seq, qint64(-7));
        QCOMPARE(mine->status, MessageStatus::pending);
    }

    void messageAckConfirms_data() {
        QTest::addColumn<QJsonObject>("payload");
        QTest::newRow("naming its chat") << parse(
            R"({"clientMsgId":"cm-2","seq":13,"messageId":"s13","chatId":"c","createdAt":"2026-01-02T00:00:00.000Z"})");
        // The client id is enough to find the message and, through it, the chat.
        QTest::newRow("naming no chat") << parse(
            R"({"clientMsgId":"cm-2","seq":13,"messageId":"s13","createdAt":"2026-01-02T00:00:00.000Z"})");
    }
    void messageAckConfirms() {
        QFETCH(QJsonObject, payload);
        SyncHarness h;
        seed(h);
        storePending(h, "cm-2");
        h.event("message_ack", payload);
        QCOMPARE(h.message("c", 13)->status, MessageStatus::sent);
        QCOMPARE(h.chat("c")->lastSeq, qint64(13));
        QCOMPARE(h.chat("c")->lastMessage->seq, qint64(13));
    }

    // A live location sends one event per position. Counting each as a new message would drive
    // unread up by ten.
    void tenLivePositionsKeepUnreadAndPreview() {
        SyncHarness h;
        seed(h);
        QJsonObject live = serverMessage("c", 11, "peer");
        live["kind"] = "location";
        live["content"] = QJsonObject{{"lat", 1.0}, {"lon", 2.0}, {"live", true}};
        h.event("message", QJsonObject{{"message", live}});
        // The first position is a real message and counts once, 4 to 5.
        QCOMPARE(h.chat("c")->unreadCount, qint64(5));
        for (int i = 1; i <= 10; ++i) {
            h.event("message_updated",
                    QJsonObject{
                        {"chatId", "c"},
                        {"seq", 11},
                        {"content", QJsonObject{{"lat", 1.0 + i}, {"lon", 2.0}, {"live", true}}}});
        }
        QCOMPARE(h.chat("c")->unreadCount, qint64(5));
        QCOMPARE(h.chat("c")->lastMessage->seq, qint64(11));
        // The last of the ten updates has latitude 1.0 + 10 = 11.0, so none of them was dropped at
        // the end.
        QCOMPARE(h.message("c", 11)->location->lat, 11.0);
    }

    // An unreadable field ends the handler with an exception to whoever called it. The service
    // itself has to remain usable, which the good event at the end shows.
    void malformedPayloadFailsOnlyItsHandler() {
        SyncHarness h;
        seed(h);
        QVERIFY_THROWS_EXCEPTION(
            std::exception,
            h.event("reaction_update", parse(R"({"chatId":"c","seq":5,"reactions":"x"})")));
        QVERIFY_THROWS_EXCEPTION(
            std::exception,
            h.event("message_deleted", parse(R"({"chatId":"c","seq":5,"deletedAt":"yesterday"})")));
        // A frame whose payload is not an object is ignored.
        awaitTask(h.sync->onEvent(QJsonObject{{"type", "pin_update"}, {"payload", "c"}}));
        h.event("pin_update", parse(R"({"chatId":"c","pinnedSeq":9})"));
        QCOMPARE(*h.chat("c")->pinnedSeq, qint64(9));
    }

    // Takes the whole way from the socket through the service to the store, while the other tests
    // of events hand the payload over directly.
    void socketFramesReachTheStore() {
        SyncHarness h;
        seed(h);
        QVERIFY(h.startConnected());
        h.peer.send(QJsonObject{{"type", "pin_update"},
                                {"payload", QJsonObject{{"chatId", "c"}, {"pinnedSeq", 4}}}});
        // The frame arrives through the event loop at some later moment, so the store is looked at
        // repeatedly until the pin is there.
        QTRY_COMPARE_WITH_TIMEOUT(h.chat("c")->pinnedSeq, std::optional<qint64>(4), 2000);
    }

    void readBurstInGroupRefreshesCountsOnce() {
        SyncSettings settings;
        // Long enough for the five events below to fall into one delay, and short enough to wait
        // out.
        settings.readCountDelay = std::chrono::milliseconds(60);
        SyncHarness h(QStringLiteral("me"), settings);
        seed(h);
        // Seq 55 is not stored; its count must be passed over without harm to the other two.
        h.rest.readCounts["c"] = parse(R"({"9":2,"10":1,"55":4})");
        for (int i = 0; i < 5; ++i) {
            h.event("read", QJsonObject{{"chatId", "c"}, {"userId", "peer"}, {"seq", 5 + i}});
        }
        QTRY_COMPARE_WITH_TIMEOUT(h.message("c", 9)->readCount, qint64(2), 2000);
        // Waits longer than the 60 ms delay after the first answer, so a second refresh would have
        // reached the log by now.
        QTest::qWait(100);
        // The range goes from the newest stored message 300 back, and 10 - 300 is held at 1, the
        // lowest seq there is.
        QCOMPARE(h.rest.log, QStringList{"GET /chats/c/read-counts?fromSeq=1&toSeq=10"});
        QCOMPARE(h.message("c", 10)->readCount, qint64(1));
    }

    // For a newest seq of 400 the range starts at 400 - 300 = 100; with both ends included that
    // makes 301 messages, however long the history is.
    void readCountRangeIsTheNewest301() {
        SyncSettings settings;
        settings.readCountDelay = std::chrono::milliseconds(1);
        SyncHarness h(QStringLiteral("me"), settings);
        h.putChat(serverChat("g", "group", 400, {"me", "peer"}));
        QList<Message> list;
        for (qint64 seq = 1; seq <= 400; ++seq)
            list << Message::fromServer(fromQJson(serverMessage("g", seq, "peer")));
        awaitTask(h.store.upsertMessages(list));
        // A chat without messages has no range to ask for, so its read event must not lead to a
        // request.
        h.putChat(serverChat("empty", "channel", 0, {"me"}));
        h.event("read", QJsonObject{{"chatId", "g"}, {"userId", "peer"}, {"seq", 3}});
        h.event("read", QJsonObject{{"chatId", "empty"}, {"userId", "peer"}, {"seq", 3}});
        QTRY_VERIFY_WITH_TIMEOUT(!h.rest.log.isEmpty(), 1000);
        // The first request may be logged before the empty chat's turn comes; the pause gives a
        // wrong second one time to appear.
        QTest::qWait(50);
        QCOMPARE(h.rest.log, QStringList{"GET /chats/g/read-counts?fromSeq=100&toSeq=400"});
    }
};

QTEST_GUILESS_MAIN(TestSyncEvents)
#include "test_sync_events.moc"
