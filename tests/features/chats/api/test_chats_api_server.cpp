// The chats and folders clients against the stand-in server: each call's main path, refusals
// for non-members and bad ids, and that the readers accept what the server sends.
#include "await_task.h"
#include "core/api/api_client.h"
#include "core/storage/in_memory_token_storage.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/data/folders_api.h"
#include "stand_in_server.h"

#include <QTest>

#include <functional>
#include <memory>
#include <vector>

using namespace veltro;
using veltro::test::awaitTask;

namespace {

// One signed-in user's clients.
struct Session {
    // Filled first in the constructor body, because the tokens written to storage and the id used
    // by the tests both come from it.
    server::TestAccount account;
    // Shared with the ApiClient, which gets the same storage object. The default initialiser runs
    // before the constructor body, so the storage exists when the tokens are written.
    std::shared_ptr<InMemoryTokenStorage> tokens = std::make_shared<InMemoryTokenStorage>();
    std::shared_ptr<ApiClient> client;
    std::unique_ptr<ChatsApi> chats;
    std::unique_ptr<FoldersApi> folders;

    // The steps build on each other: account, then its tokens, then the client over that storage,
    // then the two APIs sharing the client. The server must already be started, as its origin is
    // read here. The display name is the username in capitals, so "bob" is shown as "BOB", which
    // usersAndPolls checks.
    Session(server::StandInServer& server, const QString& username) {
        account = server.createAccount(username + QStringLiteral("@example.org"), username,
                                       QStringLiteral("secret-pass-1"), username.toUpper());
        // Waiting here puts the tokens in storage before any request can be made through the
        // client.
        awaitTask(tokens->writeTokens(account.accessToken, account.refreshToken));
        client = std::make_shared<ApiClient>(tokens, ApiClientSettings{server.origin()});
        chats = std::make_unique<ChatsApi>(client);
        folders = std::make_unique<FoldersApi>(client);
    }
    QString id() const { return account.id; }
};

// Gives a test its own server with three accounts. The server is declared first and so destroyed
// last, after the sessions whose clients talk to it. The sessions are pointers because they can be
// built only once the server has started, in the constructor body.
struct Fixture {
    server::StandInServer server;
    std::unique_ptr<Session> ann;
    std::unique_ptr<Session> bob;
    std::unique_ptr<Session> eve;  // in no chat of the others

    Fixture() {
        // qFatal ends the program, so no session is created for a server that failed to start.
        if (!server.start()) qFatal("server: %s", qPrintable(server.errorString()));
        ann = std::make_unique<Session>(server, QStringLiteral("ann"));
        bob = std::make_unique<Session>(server, QStringLiteral("bob"));
        eve = std::make_unique<Session>(server, QStringLiteral("eve"));
    }

    // A group of ann and bob whose history holds `renames` + 1 system messages.
    Chat group(int renames = 0) {
        // The creator is not listed among the members but is counted as one, so naming bob gives a
        // group of two with ann as its admin.
        const Chat chat = awaitTask(ann->chats->createGroup({bob->id()}, QStringLiteral("Team")));
        for (int i = 1; i <= renames; ++i)
            awaitTask(ann->chats->renameGroup(chat.id, QStringLiteral("Team %1").arg(i)));
        // This is the chat as it was at creation. After renames its title is still "Team" and its
        // lastSeq is out of date, so tests use it mainly for the id.
        return chat;
    }
};

// Turns a refusal into a value that QCOMPARE can show. A call that succeeds yields "no error",
// which differs from each expected code and so fails the comparison. Exceptions of other types
// pass through to the test.
QString errorCode(const std::function<void()>& run) {
    try {
        run();
    } catch (const ApiException& error) {
        return error.code();
    }
    return QStringLiteral("no error");
}

// Keeps the order of the list, so comparing the result checks sorting as well as which messages
// came back.
QList<qint64> seqsOf(const QList<Message>& messages) {
    QList<qint64> seqs;
    for (const Message& message : messages) seqs << message.seq;
    return seqs;
}

// Returns a copy, not a pointer, because callers pass the temporary list straight from getChats
// and it is gone by the end of their statement.
std::optional<Chat> findChat(const QList<Chat>& chats, const QString& id) {
    for (const Chat& chat : chats) {
        if (chat.id == id) return chat;
    }
    return std::nullopt;
}

// Wraps a task with a result as a task without one, so that calls with different return types fit
// into ChatCall. An exception from the inner task is rethrown by co_await and still reaches
// errorCode.
template <class T>
QCoro::Task<void> discard(QCoro::Task<T> task) {
    co_await std::move(task);
}

// A call on a chat by id, made by someone who may not reach it.
using ChatCall = std::function<QCoro::Task<void>(ChatsApi&, const QString& chatId)>;

// The data slot and the test slot each build this list and refer to entries by index, so the order
// must be the same on every call. An entry added here gets its four rows without further changes.
// Calls that already return Task<void> need no discard.
std::vector<std::pair<const char*, ChatCall>> chatCalls() {
    return {
        {"messagesAfter",
         [](ChatsApi& c, const QString& id) { return discard(c.messagesAfter(id, 0)); }},
        {"messagesBefore",
         [](ChatsApi& c, const QString& id) { return discard(c.messagesBefore(id, 10)); }},
        {"messagesUpdatedAfter",
         [](ChatsApi& c, const QString& id) { return discard(c.messagesUpdatedAfter(id, 0)); }},
        {"readCounts",
         [](ChatsApi& c, const QString& id) { return discard(c.readCounts(id, 1, 5)); }},
        {"searchMessages",
         [](ChatsApi& c, const QString& id) { return discard(c.searchMessages(id, "Team")); }},
        {"setChatState", [](ChatsApi& c, const QString& id) { return c.setChatState(id, true); }},
        {"setChatAvatar",
         [](ChatsApi& c, const QString& id) { return discard(c.setChatAvatar(id, "k")); }},
        {"renameGroup", [](ChatsApi& c, const QString& id) { return c.renameGroup(id, "Mine"); }},
        {"addMember", [](ChatsApi& c, const QString& id) { return c.addMember(id, "1"); }},
        {"removeMember", [](ChatsApi& c, const QString& id) { return c.removeMember(id, "1"); }},
        {"unsubscribeChannel",
         [](ChatsApi& c, const QString& id) { return c.unsubscribeChannel(id); }},
        {"deleteChannel", [](ChatsApi& c, const QString& id) { return c.deleteChannel(id); }},
    };
}

}  // namespace

// Each test slot builds its own Fixture, so ids, sequence numbers and chat counts do not depend on
// which tests ran before it.
class TestChatsApiServer : public QObject {
    Q_OBJECT

private slots:
    void createsEveryKindOfChat() {
        Fixture f;
        const Chat dialog = awaitTask(f.ann->chats->createDialog(f.bob->id()));
        QCOMPARE(dialog.type, QStringLiteral("dialog"));
        // QVERIFY leaves the function on failure, so the next line does not dereference a missing
        // peer.
        QVERIFY(dialog.peer(f.ann->id()));
        QCOMPARE(dialog.peer(f.ann->id())->username, QStringLiteral("bob"));
        // Creating the same dialog twice returns the existing chat. The count of five below relies
        // on this, and on the same behaviour of saved messages.
        QCOMPARE(awaitTask(f.ann->chats->createDialog(f.bob->id())).id, dialog.id);

        const Chat group = f.group();
        QCOMPARE(group.type, QStringLiteral("group"));
        QCOMPARE(group.title, QStringLiteral("Team"));
        QCOMPARE(group.members.size(), 2);
        QCOMPARE(group.myRole, QStringLiteral("admin"));
        QCOMPARE(group.lastSeq, qint64(1));  // its creation notice

        const Chat channel = awaitTask(
            f.ann->chats->createChannel(QStringLiteral("News"), QStringLiteral("newsroom")));
        QCOMPARE(channel.type, QStringLiteral("channel"));
        QCOMPARE(channel.username, QStringLiteral("newsroom"));
        const Chat privateChannel =
            awaitTask(f.ann->chats->createChannel(QStringLiteral("Quiet"), QString()));
        // A channel created without a username reads back with no value, not with an empty string.
        QCOMPARE(privateChannel.username, std::nullopt);

        const Chat saved = awaitTask(f.ann->chats->createSavedMessages());
        QVERIFY(saved.isSavedMessages(f.ann->id()));
        QCOMPARE(awaitTask(f.ann->chats->createSavedMessages()).id, saved.id);

        const QList<Chat> list = awaitTask(f.ann->chats->getChats());
        // One dialog, one group, two channels and the saved messages make five; the repeated
        // creations added nothing.
        QCOMPARE(list.size(), 5);
        for (const QString& id : {dialog.id, group.id, channel.id, privateChannel.id, saved.id})
            QVERIFY2(findChat(list, id), qPrintable(id));
        QCOMPARE(awaitTask(f.eve->chats->getChats()).size(), 0);
    }

    void refusesBadCreations() {
        Fixture f;
        QCOMPARE(
            errorCode([&] { awaitTask(f.ann->chats->createDialog(QStringLiteral("999999"))); }),
            QStringLiteral("not_found"));
        // A title of nothing but spaces is refused like invalid input, although the member list is
        // valid.
        QCOMPARE(errorCode([&] { awaitTask(f.ann->chats->createGroup({f.bob->id()}, "  ")); }),
                 QStringLiteral("validation_error"));
        // One unknown member is enough to refuse the whole group.
        QCOMPARE(errorCode([&] {
                     awaitTask(f.ann->chats->createGroup({QStringLiteral("999999")}, "Team"));
                 }),
                 QStringLiteral("not_found"));
        // This creation succeeds and takes the username. Bob's attempt then conflicts even though
        // his title and owner differ, so usernames are unique across users.
        awaitTask(f.ann->chats->createChannel(QStringLiteral("News"), QStringLiteral("newsroom")));
        QCOMPARE(errorCode([&] {
                     awaitTask(f.bob->chats->createChannel("Other", QStringLiteral("newsroom")));
                 }),
                 QStringLiteral("conflict"));
    }

    void historyPages() {
        Fixture f;
        const Chat group = f.group(4);  // seqs 1..5
        ChatsApi& chats = *f.ann->chats;
        // The bound is exclusive: after 2 starts at 3. The same holds for messagesBefore, where
        // before 4 ends at 3.
        QCOMPARE(seqsOf(awaitTask(chats.messagesAfter(group.id, 2))), (QList<qint64>{3, 4, 5}));
        QCOMPARE(seqsOf(awaitTask(chats.messagesAfter(group.id, 5))), QList<qint64>{});
        QCOMPARE(seqsOf(awaitTask(chats.messagesBefore(group.id, 4))), (QList<qint64>{1, 2, 3}));
        // With a limit, the page holds the messages nearest the bound, still in ascending order:
        // before 6 with limit 2 gives 4 and 5, not 1 and 2.
        QCOMPARE(seqsOf(awaitTask(chats.messagesBefore(group.id, 6, 2))), (QList<qint64>{4, 5}));

        const QList<Message> changed = awaitTask(chats.messagesUpdatedAfter(group.id, 0));
        QCOMPARE(changed.size(), 5);
        for (const Message& message : changed) {
            QCOMPARE(message.chatId, group.id);
            QCOMPARE(message.kind, MessageKind::system);
            QVERIFY(message.updatedAt);
        }
        // The cursor is the third message's own stamp. Getting exactly two messages back shows
        // that the comparison is strict, and it needs the stamps to differ at millisecond
        // resolution and the list to be in stamp order.
        const qint64 cursor = changed.at(2).updatedAt->millis();
        QCOMPARE(awaitTask(chats.messagesUpdatedAfter(group.id, cursor)).size(), 2);

        // Bob, a plain member, reads the same history.
        QCOMPARE(awaitTask(f.bob->chats->messagesAfter(group.id, 0)).size(), 5);
        // An empty query matches nothing instead of returning the whole history.
        QCOMPARE(awaitTask(chats.searchMessages(group.id, QString())).size(), 0);
    }

    void readCountsOfAGroup() {
        Fixture f;
        const Chat group = f.group(2);
        // The range may run past the end of the history. Two renames give seqs 1 to 3, so asking
        // for 1 to 10 returns three entries and does not fill in the missing ones.
        const QMap<qint64, qint64> counts = awaitTask(f.ann->chats->readCounts(group.id, 1, 10));
        QCOMPARE(counts.keys(), (QList<qint64>{1, 2, 3}));
        for (qint64 readers : counts) QCOMPARE(readers, qint64(0));
        // A reversed range is an error, not an empty result.
        QCOMPARE(errorCode([&] { awaitTask(f.ann->chats->readCounts(group.id, 5, 1)); }),
                 QStringLiteral("validation_error"));
    }

    // Makes 48 rows, four ids for each of the twelve calls. The real group id does not exist until
    // the test has built its Fixture, so the word "group" stands in for it here.
    void nonMembersAndBadIdsAreRefused_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("chatId");  // "group": a group eve is not in
        const auto calls = chatCalls();
        for (int i = 0; i < int(calls.size()); ++i) {
            QTest::addRow("%s, non-member", calls[i].first) << i << QStringLiteral("group");
            QTest::addRow("%s, unknown id", calls[i].first) << i << QStringLiteral("987654");
            QTest::addRow("%s, text id", calls[i].first) << i << QStringLiteral("abc");
            // Put unescaped into a request path, the slash would split this id in two and could
            // select a different route. It must be refused as one unknown id.
            QTest::addRow("%s, id with a slash", calls[i].first) << i << QStringLiteral("1/state");
        }
    }

    // A group that exists but excludes eve gets the same answer as an id that does not exist, so
    // the reply does not tell her that the group is there.
    void nonMembersAndBadIdsAreRefused() {
        QFETCH(int, index);
        QFETCH(QString, chatId);
        Fixture f;
        const Chat group = f.group();
        const QString id = chatId == QLatin1String("group") ? group.id : chatId;
        // Copies the function out of the temporary list, which is destroyed at the end of this
        // statement, before the call is made.
        const ChatCall call = chatCalls().at(index).second;
        QCOMPARE(errorCode([&] { awaitTask(call(*f.eve->chats, id)); }),
                 QStringLiteral("not_found"));
        // Nothing changed for the members.
        const std::optional<Chat> seen = findChat(awaitTask(f.ann->chats->getChats()), group.id);
        // Read through ann's session, since eve cannot see the group. Title, member count and pin
        // are what the rename, member and state calls would have altered.
        QVERIFY(seen);
        QCOMPARE(seen->title, QStringLiteral("Team"));
        QCOMPARE(seen->members.size(), 2);
        QCOMPARE(seen->pinned, false);
    }

    // The steps form one story and depend on their order: eve must be added before her refusals
    // mean anything, and the final count assumes that both she and bob have left.
    void membersComeAndGo() {
        Fixture f;
        const Chat group = f.group();
        awaitTask(f.ann->chats->addMember(group.id, f.eve->id()));
        QVERIFY(findChat(awaitTask(f.eve->chats->getChats()), group.id));
        awaitTask(f.ann->chats->renameGroup(group.id, QStringLiteral("Crew")));
        QCOMPARE(findChat(awaitTask(f.eve->chats->getChats()), group.id)->title,
                 QStringLiteral("Crew"));

        // Only an administrator renames or removes others.
        QCOMPARE(errorCode([&] { awaitTask(f.eve->chats->renameGroup(group.id, "Mine")); }),
                 QStringLiteral("forbidden"));
        // Eve is a member by now, so she gets forbidden, where an outsider would get not_found.
        QCOMPARE(errorCode([&] { awaitTask(f.eve->chats->removeMember(group.id, f.bob->id())); }),
                 QStringLiteral("forbidden"));

        awaitTask(f.ann->chats->removeMember(group.id, f.eve->id()));
        QVERIFY(!findChat(awaitTask(f.eve->chats->getChats()), group.id));
        // A member leaves by removing themself.
        awaitTask(f.bob->chats->removeMember(group.id, f.bob->id()));
        QVERIFY(!findChat(awaitTask(f.bob->chats->getChats()), group.id));
        // Of ann, bob and eve only ann remains. She still sees the group, so it outlives the
        // departure of its other members.
        QCOMPARE(findChat(awaitTask(f.ann->chats->getChats()), group.id)->members.size(), 1);
        QCOMPARE(errorCode([&] { awaitTask(f.ann->chats->addMember(group.id, "999999")); }),
                 QStringLiteral("not_found"));
    }

    void channelsAreFoundJoinedAndDeleted() {
        Fixture f;
        const Chat channel = awaitTask(
            f.ann->chats->createChannel(QStringLiteral("News"), QStringLiteral("newsroom")));
        const QList<ChannelSearchItem> hits =
            awaitTask(f.eve->chats->searchChannels(QStringLiteral("news")));
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits[0].id, channel.id);
        QCOMPARE(hits[0].username, QStringLiteral("newsroom"));
        // The owner counts as a subscriber, so a new channel starts at one.
        QCOMPARE(hits[0].subscriberCount, qint64(1));
        QCOMPARE(awaitTask(f.eve->chats->getChannelByUsername(QStringLiteral("newsroom"))).id,
                 channel.id);
        QCOMPARE(errorCode([&] { awaitTask(f.eve->chats->getChannelByUsername("nothing")); }),
                 QStringLiteral("not_found"));

        // Subscribing returns the chat as the new subscriber sees it, with the role member. That
        // role lets eve see the channel but not delete it, hence forbidden just below.
        const Chat joined = awaitTask(f.eve->chats->subscribeChannel(channel.id));
        QCOMPARE(joined.myRole, QStringLiteral("member"));
        QVERIFY(findChat(awaitTask(f.eve->chats->getChats()), channel.id));
        QCOMPARE(errorCode([&] { awaitTask(f.eve->chats->deleteChannel(channel.id)); }),
                 QStringLiteral("forbidden"));
        awaitTask(f.eve->chats->unsubscribeChannel(channel.id));
        QVERIFY(!findChat(awaitTask(f.eve->chats->getChats()), channel.id));

        QCOMPARE(errorCode([&] { awaitTask(f.eve->chats->subscribeChannel("987654")); }),
                 QStringLiteral("not_found"));
        // Eve has already unsubscribed, so the owner's own list is the one that shows whether the
        // channel is gone.
        awaitTask(f.ann->chats->deleteChannel(channel.id));
        QVERIFY(!findChat(awaitTask(f.ann->chats->getChats()), channel.id));
    }

    void chatStateAndAvatar() {
        Fixture f;
        const Chat group = f.group();
        ChatsApi& chats = *f.ann->chats;
        awaitTask(chats.setChatState(group.id, true, true, false));
        std::optional<Chat> seen = findChat(awaitTask(chats.getChats()), group.id);
        QVERIFY(seen->pinned && seen->muted && !seen->archived);
        // nullopt leaves a flag as it was, while false clears it: pinned stays true from the first
        // call and muted is switched off.
        awaitTask(chats.setChatState(group.id, std::nullopt, false));
        seen = findChat(awaitTask(chats.getChats()), group.id);
        QVERIFY(seen->pinned && !seen->muted);
        // The flags are the caller's own.
        QVERIFY(!findChat(awaitTask(f.bob->chats->getChats()), group.id)->pinned);

        // Registers the upload directly on the server under the given owner's id. The returned key
        // is what setChatAvatar takes and what avatarKey reads back.
        const QString photo = f.server.createAttachment(f.ann->id(), "jpeg bytes");
        QCOMPARE(awaitTask(chats.setChatAvatar(group.id, photo)).avatarKey, photo);
        // Only one's own upload becomes a chat's photo.
        const QString others = f.server.createAttachment(f.bob->id(), "jpeg bytes");
        QCOMPARE(errorCode([&] { awaitTask(chats.setChatAvatar(group.id, others)); }),
                 QStringLiteral("forbidden"));
        // Here nullopt removes the photo, unlike in setChatState, where it means no change.
        QCOMPARE(awaitTask(chats.setChatAvatar(group.id, std::nullopt)).avatarKey, std::nullopt);
        const Chat dialog = awaitTask(chats.createDialog(f.bob->id()));
        // Ann belongs to this dialog, so the refusal is forbidden and not not_found.
        QCOMPARE(errorCode([&] { awaitTask(chats.setChatAvatar(dialog.id, "avatars/k2")); }),
                 QStringLiteral("forbidden"));
    }

    void usersAndPolls() {
        Fixture f;
        // Part of a username is enough to find a user: "bo" matches bob but neither ann nor eve.
        const QList<User> hits = awaitTask(f.ann->chats->searchUsers(QStringLiteral("bo")));
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits[0].id, f.bob->id());
        QCOMPARE(awaitTask(f.ann->chats->searchUsers(QStringLiteral("zzz"))).size(), 0);
        const User bob = awaitTask(f.ann->chats->getUser(f.bob->id()));
        QCOMPARE(bob.username, QStringLiteral("bob"));
        QCOMPARE(bob.name, QStringLiteral("BOB"));
        QCOMPARE(errorCode([&] { awaitTask(f.ann->chats->getUser("987654")); }),
                 QStringLiteral("not_found"));
        QCOMPARE(errorCode([&] { awaitTask(f.ann->chats->closePoll("987654")); }),
                 QStringLiteral("not_found"));
    }

    void folders() {
        Fixture f;
        FoldersApi& folders = *f.ann->folders;
        const Chat group = f.group();
        const Chat dialog = awaitTask(f.ann->chats->createDialog(f.bob->id()));

        const Folder work = awaitTask(folders.create(QStringLiteral("Work")));
        QCOMPARE(work.name, QStringLiteral("Work"));
        QCOMPARE(work.emoji, std::nullopt);
        QVERIFY(work.chatIds.isEmpty());
        const Folder fun =
            awaitTask(folders.create(QStringLiteral("Fun"), QStringLiteral("\u2605")));
        QCOMPARE(fun.emoji, QStringLiteral("\u2605"));

        // The dialog is listed twice on purpose. Duplicates collapse to the first occurrence, so
        // {dialog, group, dialog} is stored as {dialog, group}, in the order given.
        awaitTask(folders.setChats(work.id, {dialog.id, group.id, dialog.id}));
        // An empty emoji clears the star set at creation, and it reads back as no value.
        awaitTask(folders.update(fun.id, QStringLiteral("Play"), QString()));
        QList<Folder> list = awaitTask(folders.list());
        QCOMPARE(list.size(), 2);
        // The checks by index rely on folders being listed in creation order, Work before Fun,
        // which the renaming to "Play" does not change.
        QCOMPARE(list[0].id, work.id);
        QCOMPARE(list[0].chatIds, (QList<QString>{dialog.id, group.id}));
        QCOMPARE(list[1].name, QStringLiteral("Play"));
        QCOMPARE(list[1].emoji, std::nullopt);

        awaitTask(folders.deleteFolder(fun.id));
        list = awaitTask(folders.list());
        QCOMPARE(list.size(), 1);
        QCOMPARE(awaitTask(f.eve->folders->list()).size(), 0);
    }

    void foldersRefuseOthersAndBadInput() {
        Fixture f;
        const Folder work = awaitTask(f.ann->folders->create(QStringLiteral("Work")));
        const Chat group = f.group();
        FoldersApi& eve = *f.eve->folders;
        const QString notFound = QStringLiteral("not_found");
        // Another user's folder is reported as missing, not as forbidden, for update, setChats and
        // deletion alike.
        QCOMPARE(errorCode([&] { awaitTask(eve.update(work.id, "Mine", "")); }), notFound);
        QCOMPARE(errorCode([&] { awaitTask(eve.setChats(work.id, {})); }), notFound);
        QCOMPARE(errorCode([&] { awaitTask(eve.deleteFolder(work.id)); }), notFound);
        QCOMPARE(errorCode([&] { awaitTask(f.ann->folders->deleteFolder("abc")); }), notFound);
        QCOMPARE(errorCode([&] { awaitTask(f.ann->folders->deleteFolder("1/chats")); }), notFound);
        // A folder holds only chats its owner is in.
        const Folder own = awaitTask(eve.create(QStringLiteral("Mine")));
        // The folder is eve's own, so the not_found here comes from the group, which she is not
        // in.
        QCOMPARE(errorCode([&] { awaitTask(eve.setChats(own.id, {group.id})); }), notFound);
        QCOMPARE(errorCode([&] { awaitTask(f.ann->folders->create(QStringLiteral("  "))); }),
                 QStringLiteral("validation_error"));
        // Checked after all the refusals: ann still has her one folder under its first name, so
        // neither eve's attempts nor the blank creation left a trace.
        QCOMPARE(awaitTask(f.ann->folders->list()).size(), 1);
        QCOMPARE(awaitTask(f.ann->folders->list()).at(0).name, QStringLiteral("Work"));
    }
};

// Runs the tests under QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestChatsApiServer)
#include "test_chats_api_server.moc"
