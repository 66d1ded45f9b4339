// The group information screen's state against the stand-in server with the demo seed: what it
// shows for each role, renaming, adding, removing and leaving with their failures, one action at
// a time, nothing written or shown once the screen is gone, and the page closing itself when the
// group leaves the store.
#include "chat_info_fixture.h"
#include "core/router/app_router.h"
#include "core/ui/transient_messages.h"
#include "features/people/ui/group/group_info_state.h"
#include "features/people/ui/group/user_picker_state.h"

#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {

// Exercises GroupInfoState and the UserPickerState whose chosen user addMember() takes. Tests that
// send requests use the seeded group, held by both store and server; tests about role mixes or a
// vanishing group use one put in the store alone, where roles can be chosen freely. The usual path
// is stateFor(), ready(), one action, a wait, and then a comparison of store, server, router and
// message. Rows that need ids carry placeholders or action names, because the _data functions run
// before init() has found the group and the friend.
const QString kGroupTitle = QStringLiteral("Команда Veltro");

// The id doubles as the username, so a user with an empty name is expected to be shown by id.
User person(const QString& id, const QString& name) {
    User user;
    user.id = id;
    user.name = name;
    user.username = id;
    return user;
}

// An unknown id gives an empty map, whose values read as false and as empty text. A false flag
// therefore does not prove that the row exists; the tests also check a value such as shownName.
QVariantMap rowOf(const GroupInfoState& state, const QString& userId) {
    for (const QVariant& row : state.members()) {
        if (row.toMap().value(QStringLiteral("id")).toString() == userId) return row.toMap();
    }
    return {};
}

}  // namespace

class TestGroupInfoState : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatInfoFixture> fx;
    QString groupId;
    // The member of the seeded group who is not the demo user, found by init() from the stored
    // chat.
    QString friendId;

    std::unique_ptr<GroupInfoState> stateFor(const QString& chatId) {
        auto state = std::make_unique<GroupInfoState>(fx->services(), fx->chats.get());
        state->setChatId(chatId);
        return state;
    }
    bool ready(const GroupInfoState& state) {
        // Gives up after 5 seconds with false, leaving it to the caller's QVERIFY to end the test.
        return QTest::qWaitFor([&] { return state.status() == QLatin1String("ready"); }, 5000);
    }
    Router& router() { return fx->screens->router(); }
    QString shownMessage() { return fx->screens->messages().current(); }
    // A group only the local store has, with the demo user in `myRole` and one other member.
    QString storeLocalGroup(const QString& myRole, const QString& otherRole) {
        Chat chat;
        chat.id = QStringLiteral("local-group");
        chat.type = QStringLiteral("group");
        chat.title = QStringLiteral("Локальная");
        // The other member has no name on purpose, so that the tests of the rows can check the
        // fallback to the username.
        chat.members = {person(fx->me(), QStringLiteral("Я")),
                        person(QStringLiteral("u-other"), QString())};
        // Roles are keyed by user id. The chat's own myRole is not filled in, so the role the
        // state reports for the demo user has to come from this map.
        chat.roles = {{fx->me(), myRole}, {QStringLiteral("u-other"), otherRole}};
        awaitTask(fx->store->upsertChat(chat));
        return chat.id;
    }

private slots:
    void init() {
        fx = std::make_unique<ChatInfoFixture>();
        QVERIFY(fx->startSeeded());
        groupId = fx->chatIdTitled(kGroupTitle);
        QVERIFY(!groupId.isEmpty());
        // The local copy keeps the member list alive for the loop. The seeded group has two
        // members, so the loop leaves exactly one candidate.
        const Chat group = *fx->stored(groupId);
        for (const User& member : group.members) {
            if (member.id != fx->me()) friendId = member.id;
        }
        QVERIFY(!friendId.isEmpty());
    }
    void cleanup() { fx.reset(); }

    void showsTheStoredGroup() {
        auto state = stateFor(groupId);
        QVERIFY(ready(*state));
        QCOMPARE(state->title(), kGroupTitle);
        QCOMPARE(state->memberCountText(), QStringLiteral("2 участника"));
        QVERIFY(state->isAdmin());
        // The order counts too: the demo user first, then the friend. The extra parentheses keep
        // the comma inside the braces from splitting the macro's arguments.
        QCOMPARE(state->memberIds(), (QStringList{fx->me(), friendId}));
        const QVariantMap mine = rowOf(*state, fx->me());
        QCOMPARE(mine.value(QStringLiteral("isAdmin")).toBool(), true);
        // Being an admin does not make one's own row removable; going out of the group is what
        // leave() is for.
        QCOMPARE(mine.value(QStringLiteral("removable")).toBool(), false);
        const QVariantMap friendRow = rowOf(*state, friendId);
        QCOMPARE(friendRow.value(QStringLiteral("shownName")).toString(),
                 QStringLiteral("Друг Veltro"));
        QCOMPARE(friendRow.value(QStringLiteral("username")).toString(), QStringLiteral("friend"));
        QCOMPARE(friendRow.value(QStringLiteral("removable")).toBool(), true);
        QCOMPARE(
            friendRow.value(QStringLiteral("user")).toMap().value(QStringLiteral("id")).toString(),
            friendId);
    }

    void unknownChatIsMissing() {
        auto state = stateFor(QStringLiteral("no-such-chat"));
        // The status settles after the state is built, so it is waited for; an id that matches no
        // chat must end as missing and not stay loading.
        QTRY_COMPARE(state->status(), QStringLiteral("missing"));
        QVERIFY(state->members().isEmpty());
    }

    void rowsFollowTheRoles_data() {
        QTest::addColumn<QString>("myRole");
        QTest::addColumn<QString>("otherRole");
        QTest::addColumn<bool>("iAmAdmin");
        QTest::addColumn<bool>("otherIsAdmin");
        QTest::addColumn<bool>("otherRemovable");
        // The four rows are all pairings of admin and member. The other person is removable in
        // just this one, where the demo user is an admin and the other is not.
        QTest::newRow("an admin may remove a member") << "admin"
                                                      << "member" << true << false << true;
        QTest::newRow("an admin never removes an admin") << "admin"
                                                         << "admin" << true << true << false;
        QTest::newRow("a member removes nobody") << "member"
                                                 << "member" << false << false << false;
        // The admin mark on a row depends on that member's role alone, whatever the role of the
        // one who looks.
        QTest::newRow("a member sees the admin's chip") << "member"
                                                        << "admin" << false << true << false;
    }
    void rowsFollowTheRoles() {
        QFETCH(QString, myRole);
        QFETCH(QString, otherRole);
        QFETCH(bool, iAmAdmin);
        QFETCH(bool, otherIsAdmin);
        QFETCH(bool, otherRemovable);
        auto state = stateFor(storeLocalGroup(myRole, otherRole));
        QVERIFY(ready(*state));
        QCOMPARE(state->isAdmin(), iAmAdmin);
        const QVariantMap other = rowOf(*state, QStringLiteral("u-other"));
        // A member without a name shows the username.
        QCOMPARE(other.value(QStringLiteral("shownName")).toString(), QStringLiteral("u-other"));
        QCOMPARE(other.value(QStringLiteral("isAdmin")).toBool(), otherIsAdmin);
        QCOMPARE(other.value(QStringLiteral("removable")).toBool(), otherRemovable);
        // Holds in all four rows, including the two where the demo user is an admin.
        QCOMPARE(rowOf(*state, fx->me()).value(QStringLiteral("removable")).toBool(), false);
    }

    // The rename writes the title into the chat as stored when it ends: what else was stored
    // meanwhile stays.
    void renameWritesOnlyTheTitle() {
        auto state = stateFor(groupId);
        QVERIFY(ready(*state));
        // Blanks at both ends are cut before sending: "  Релиз 2.0 " must arrive as "Релиз 2.0" in
        // the store and on the server.
        state->rename(QStringLiteral("  Релиз 2.0 "));
        QVERIFY(state->busy());
        // Changes another field while the rename is under way. Saving a whole chat copied before
        // the request would undo the 42.
        awaitTask(fx->store->updateChat(groupId, [](const Chat&) {
            return std::optional<Chat::Changes>(Chat::Changes{.unreadCount = 42});
        }));
        QTRY_VERIFY(!state->busy());
        QCOMPARE(fx->stored(groupId)->title, QStringLiteral("Релиз 2.0"));
        QCOMPARE(fx->stored(groupId)->unreadCount, 42);
        QCOMPARE(state->title(), QStringLiteral("Релиз 2.0"));
        QCOMPARE(fx->onServer(groupId)->title, QStringLiteral("Релиз 2.0"));
        QCOMPARE(shownMessage(), QString());
    }

    void renameSendsNothing_data() {
        QTest::addColumn<QString>("text");
        // Three blanks trim to an empty title, which is not sent.
        QTest::newRow("blank") << "   ";
        QTest::newRow("unchanged") << kGroupTitle;
        // Equal to the current title once trimmed, so the comparison has to be made after the
        // trimming.
        QTest::newRow("unchanged with blanks")
            << QStringLiteral("  ") + kGroupTitle + QStringLiteral(" ");
    }
    void renameSendsNothing() {
        QFETCH(QString, text);
        auto state = stateFor(groupId);
        QVERIFY(ready(*state));
        // Acts as a trap: if a rename were sent, it would hit this failure and show a message.
        fx->server.faults().failNext(QStringLiteral("/chats/") + groupId, 1, 500);
        state->rename(text);
        // Checked without a wait, since a refused text must not start an action at all.
        QVERIFY(!state->busy());
        // The armed failure is still waiting: no request reached the server.
        QCOMPARE(fx->onServer(groupId)->title, kGroupTitle);
        QCOMPARE(shownMessage(), QString());
    }

    void failuresLeaveTheStoreAsItWas_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("failingPath");  // after "/chats/<group id>"
        QTest::addColumn<QString>("message");
        QTest::newRow("rename") << "rename"
                                << ""
                                << "Не удалось переименовать";
        QTest::newRow("add") << "add"
                             << "/members"
                             << "Не удалось добавить участника";
        QTest::newRow("remove") << "remove"
                                << "/members/{friend}"
                                << "Не удалось удалить участника";
        // Leaving is sent as the removal of one's own id from the members, the same path shape as
        // removing the friend.
        QTest::newRow("leave") << "leave"
                               << "/members/{me}"
                               << "Не удалось выйти";
    }
    void failuresLeaveTheStoreAsItWas() {
        QFETCH(QString, action);
        QFETCH(QString, failingPath);
        QFETCH(QString, message);
        // Adding needs an account that the server knows and that is not yet in the group.
        const server::TestAccount carol = fx->addCarol();
        router().go(QStringLiteral("/groups/") + groupId);
        auto state = stateFor(groupId);
        QVERIFY(ready(*state));
        const Chat before = *fx->stored(groupId);
        QString path = QStringLiteral("/chats/") + groupId + failingPath;
        // QString::replace() edits the string in place and returns it, so the calls can be
        // chained. For the remove row, "/members/{friend}" becomes "/members/" and the friend's
        // id.
        path.replace(QStringLiteral("{friend}"), friendId)
            .replace(QStringLiteral("{me}"), fx->me());
        // Armed after ready() and right before the action, so that the one failure meets the
        // request under test.
        fx->server.faults().failNext(path, 1, 500);
        if (action == QLatin1String("rename")) state->rename(QStringLiteral("Другое"));
        if (action == QLatin1String("add"))
            state->addMember(QVariant::fromValue(person(carol.id, QStringLiteral("Кэрол"))));
        if (action == QLatin1String("remove")) state->removeMember(friendId);
        if (action == QLatin1String("leave")) state->leave();
        QVERIFY(state->busy());
        QTRY_COMPARE(shownMessage(), message);
        // Read without waiting: the action must have ended by the time its message shows, so that
        // the user can try again at once.
        QVERIFY(!state->busy());
        const Chat after = *fx->stored(groupId);
        QCOMPARE(after.title, before.title);
        QCOMPARE(after.members.size(), before.members.size());
        QCOMPARE(after.roles, before.roles);
        // This matters most for leave, which on success moves to the chat list; a failed one must
        // stay on the group's page.
        QCOMPARE(router().location(), QStringLiteral("/groups/") + groupId);
    }

    // Removing acts at the first tap; a second tap while it runs sends nothing (a second request
    // would fail for a member already gone and report a failure).
    void removeActsOnceWhileBusy() {
        auto state = stateFor(groupId);
        QVERIFY(ready(*state));
        state->removeMember(friendId);
        // Called before the event loop runs again, so the first removal cannot have finished yet.
        state->removeMember(friendId);
        QVERIFY(state->busy());
        QTRY_VERIFY(!state->busy());
        QTRY_VERIFY(!ChatInfoFixture::hasMember(*fx->stored(groupId), friendId));
        // The role entry must go together with the member, or the map would keep a role for
        // someone who is not in the group.
        QVERIFY(!fx->stored(groupId)->roles.contains(friendId));
        QCOMPARE(state->memberCountText(), QStringLiteral("1 участник"));
        QVERIFY(!ChatInfoFixture::hasMember(*fx->onServer(groupId), friendId));
        // Leaves time for a late failure message from a second request, had one been sent.
        QTest::qWait(100);
        QCOMPARE(shownMessage(), QString());
    }

    void pickerOffersOnlyNonMembers() {
        const server::TestAccount carol = fx->addCarol();
        auto state = stateFor(groupId);
        QVERIFY(ready(*state));
        UserPickerState picker(fx->services(), fx->chats.get());
        // The ids of the current members are what the search results are filtered by.
        picker.setExcludedIds(state->memberIds());
        QCOMPARE(picker.status(), QStringLiteral("idle"));
        picker.setQuery(QStringLiteral("  friend "));
        QCOMPARE(picker.query(), QStringLiteral("friend"));
        // The friend has this username but is excluded as a member, so the search ends as empty
        // and not as ready.
        QTRY_COMPARE(picker.status(), QStringLiteral("empty"));
        // An excluded user cannot be fetched by id either, so a member cannot be handed to
        // addMember() this way.
        QVERIFY(picker.userAt(friendId).isNull());
        picker.setQuery(QStringLiteral("carol"));
        QTRY_COMPARE(picker.status(), QStringLiteral("ready"));
        QCOMPARE(picker.users().size(), 1);
        QCOMPARE(picker.users().first().toMap().value(QStringLiteral("shownName")).toString(),
                 QStringLiteral("Кэрол"));
        // userAt() returns a variant that holds a whole User, the form addMember() accepts. The
        // query "carol" has found the username "carol_w", so part of a name is enough.
        QCOMPARE(picker.userAt(carol.id).value<User>().username, QStringLiteral("carol_w"));
        // A blank query goes back to idle at once, without a search, so no wait is needed.
        picker.setQuery(QStringLiteral("   "));
        QCOMPARE(picker.status(), QStringLiteral("idle"));
    }

    void pickerShowsAFailedSearch() {
        UserPickerState picker(fx->services(), fx->chats.get());
        fx->server.faults().failNext(QStringLiteral("/users/search"), 1, 500);
        picker.setQuery(QStringLiteral("someone"));
        // A failed search has a status of its own, apart from empty, which means that the search
        // worked and found nobody to offer.
        QTRY_COMPARE(picker.status(), QStringLiteral("error"));
    }

    void addAppendsThePickedUser() {
        const server::TestAccount carol = fx->addCarol();
        auto state = stateFor(groupId);
        QVERIFY(ready(*state));
        UserPickerState picker(fx->services(), fx->chats.get());
        picker.setExcludedIds(state->memberIds());
        picker.setQuery(QStringLiteral("carol_w"));
        QTRY_COMPARE(picker.status(), QStringLiteral("ready"));
        // Taken before the add, because the stored roles must come out unchanged: the new member
        // joins the list without a role entry.
        const QMap<QString, QString> rolesBefore = fx->stored(groupId)->roles;
        state->addMember(picker.userAt(carol.id));
        QTRY_VERIFY(!state->busy());
        const Chat stored = *fx->stored(groupId);
        QCOMPARE(stored.members.size(), 3);
        // The new member goes to the end, so the rows already shown keep their places.
        QCOMPARE(stored.members.last().id, carol.id);
        QCOMPARE(stored.roles, rolesBefore);
        QCOMPARE(state->memberCountText(), QStringLiteral("3 участника"));
        QVERIFY(ChatInfoFixture::hasMember(*fx->onServer(groupId), carol.id));
        QCOMPARE(shownMessage(), QString());
    }

    void leaveShowsTheChatList() {
        router().go(QStringLiteral("/chats/") + groupId);
        // The group's page lies on top of its chat. Leaving must drop both, which the depth of 1
        // checks below.
        router().push(QStringLiteral("/groups/") + groupId);
        auto state = stateFor(groupId);
        QVERIFY(ready(*state));
        state->leave();
        QTRY_COMPARE(router().location(), QStringLiteral("/chats"));
        QCOMPARE(router().depth(), 1);
        QVERIFY(!fx->onServer(groupId));
        QCOMPARE(shownMessage(), QString());
    }

    void goneScreenWritesAndShowsNothing_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("fails");
        QTest::newRow("rename") << "rename" << false;
        QTest::newRow("remove") << "remove" << false;
        QTest::newRow("leave") << "leave" << false;
        // Uses the same path as a rename that works, but the server answers 500, to show that the
        // failure message is held back as well.
        QTest::newRow("failed rename") << "rename" << true;
    }
    void goneScreenWritesAndShowsNothing() {
        QFETCH(QString, action);
        QFETCH(bool, fails);
        // Neither the group's page nor the chat list, so any move made by the destroyed state
        // would show in the location.
        router().go(QStringLiteral("/settings"));
        auto state = stateFor(groupId);
        QVERIFY(ready(*state));
        if (fails) fx->server.faults().failNext(QStringLiteral("/chats/") + groupId, 1, 500);
        if (action == QLatin1String("rename")) state->rename(QStringLiteral("Новое имя"));
        if (action == QLatin1String("remove")) state->removeMember(friendId);
        if (action == QLatin1String("leave")) state->leave();
        QVERIFY(state->busy());
        // Destroyed right after the action has begun, before its answer can be handled.
        state.reset();
        if (!fails) {
            QVERIFY(QTest::qWaitFor(
                [&] {
                    // Looked up afresh on each poll. For rename and remove an empty result counts
                    // as not done yet, which also guards the dereference; for leave the empty
                    // result is the very thing waited for.
                    const std::optional<Chat> remote = fx->onServer(groupId);
                    if (action == QLatin1String("rename"))
                        return remote && remote->title != kGroupTitle;
                    if (action == QLatin1String("remove"))
                        return remote && !ChatInfoFixture::hasMember(*remote, friendId);
                    return !remote.has_value();
                },
                5000));
        }
        QTest::qWait(200);
        // The server has changed by now in the rows that succeed, yet the store must still hold
        // the old title, the friend and, after leaving, the chat itself: writing them was the part
        // of the destroyed state.
        const Chat stored = *fx->stored(groupId);
        QCOMPARE(stored.title, kGroupTitle);
        QVERIFY(ChatInfoFixture::hasMember(stored, friendId));
        QCOMPARE(shownMessage(), QString());
        QCOMPARE(router().location(), QStringLiteral("/settings"));
    }

    // The page that shows a group that leaves the store closes; a page above it stays.
    void removedGroupClosesOnlyItsOwnPage_data() {
        QTest::addColumn<bool>("otherPageOnTop");
        QTest::newRow("its page on top") << false;
        QTest::newRow("another page on top") << true;
    }
    void removedGroupClosesOnlyItsOwnPage() {
        QFETCH(bool, otherPageOnTop);
        const QString localId = storeLocalGroup(QStringLiteral("member"), QStringLiteral("admin"));
        router().go(QStringLiteral("/chats/") + localId);
        router().push(QStringLiteral("/groups/") + localId);
        auto state = stateFor(localId);
        QVERIFY(ready(*state));
        if (otherPageOnTop) router().push(QStringLiteral("/settings"));
        // Read after the optional push, so it counts the settings page when there is one.
        const int depth = router().depth();
        // Removes the chat from the store directly, with no action on the state, so the page has
        // to react to the store alone.
        awaitTask(fx->store->deleteChat(localId));
        QTRY_COMPARE(state->status(), QStringLiteral("missing"));
        if (otherPageOnTop) {
            QCOMPARE(router().location(), QStringLiteral("/settings"));
            QCOMPARE(router().depth(), depth);
        } else {
            QCOMPARE(router().location(), QStringLiteral("/chats/") + localId);
            // Exactly one page is closed, which uncovers the chat page below it.
            QCOMPARE(router().depth(), depth - 1);
        }
    }
};

// QTEST_MAIN supplies main() and runs the private slots as tests. The moc output is included after
// it, because the class is declared in this .cpp and not in a header.
QTEST_MAIN(TestGroupInfoState)
#include "test_group_info_state.moc"
