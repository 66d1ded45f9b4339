// The new chat screen's state against the stand-in server with the demo seed: the user search
// and its pause, choosing group members, every creation with its checks, server failures and
// the title it opens with, a second tap while one runs, and a screen closed while one waits.
#include "chat_screens_fixture.h"
#include "core/router/app_router.h"
#include "features/chats/data/chats_api.h"
#include "features/people/ui/newchat/new_chat_state.h"

#include <QCoroSignal>
#include <QTest>

#include <functional>

using namespace veltro;
using namespace veltro::test;

namespace {

// A store whose chat writes wait while `held`, for a screen closed during the local write.
class HeldChatWrites : public InMemoryStore {
    Q_OBJECT
public:
    // Read once at the start of each write. Setting it later does not stop a write that has
    // already passed.
    bool held = false;
    // Counts the writes that have ever waited and does not go down on release, so a test can wait
    // for it to reach 1.
    int waiting = 0;
    // The chat is taken by value, so the coroutine owns its copy across the wait, even when the
    // caller is destroyed meanwhile.
    QCoro::Task<> upsertChat(Chat chat) override {
        if (held) {
            ++waiting;
            // Only an emission after this point ends the wait. The counter rises and the coroutine
            // suspends without a return to the event loop in between, so a test that sees the
            // count may call release() right away.
            auto release = qCoro(this, &HeldChatWrites::released);
            co_await std::move(release);
        }
        QCoro::Task<> write = InMemoryStore::upsertChat(std::move(chat));
        co_await std::move(write);
    }
    void release() {
        // Cleared before the signal, so a write started by the code that resumes here passes
        // straight through instead of waiting for a second release.
        held = false;
        emit released();
    }
signals:
    void released();
};

// Takes one column out of the rows in their order, so comparing the result checks order as well as
// content. A row without the key gives an empty string.
QStringList field(const QVariantList& rows, const char* name) {
    QStringList values;
    for (const QVariant& row : rows) values << row.toMap().value(QLatin1String(name)).toString();
    return values;
}

using Action = std::function<void(NewChatState&)>;

}  // namespace

// Drives NewChatState without its QML. The tests call the screen's methods and then look at four
// places: the route, the last message shown, the local store and the server's own chat list.
// Resetting the pointer from newScreen() stands for closing the screen.
class TestNewChatState : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatScreensFixture> fx;
    // Not owned: it points into the store that fx holds and is valid only between init() and
    // cleanup().
    HeldChatWrites* store = nullptr;
    // Amy has a display name and Bob an empty one, so together they cover both ways a title is
    // chosen.
    server::TestAccount amy;
    server::TestAccount bob;

    std::unique_ptr<NewChatState> newScreen() {
        // A pause of 20 ms keeps the searches quick. The fixed waits of 50 and 60 ms below are
        // sized against it, so a longer pause here means longer waits there.
        return std::make_unique<NewChatState>(fx->services(), fx->chats.get(),
                                              NewChatSettings{std::chrono::milliseconds(20)});
    }
    // Searches and waits for the answer.
    static bool found(NewChatState& screen, const QString& text) {
        // The query changes only after the pause, so comparing it first rules out the status left
        // by the previous search. An "error" status ends the wait too, and callers check which one
        // they got. Blank text ends in "idle" and would time out here.
        screen.setSearchText(text);
        return QTest::qWaitFor([&] {
            return screen.query() == text.trimmed() &&
                   screen.searchStatus() != QLatin1String("loading") &&
                   screen.searchStatus() != QLatin1String("idle");
        });
    }
    Router& router() { return fx->screens->router(); }
    // Cuts off the prefix, so "/chats/42" gives "42". It means something only once a chat is open,
    // as "/chats/new" would give "new".
    QString openedChatId() { return router().location().mid(QStringLiteral("/chats/").size()); }
    QString openedTitle() { return router().innerArguments().value("title").toString(); }
    QStringList serverTitles() {
        QStringList titles;
        // Asks the server directly and bypasses the local store, so it shows what was really
        // created there, even when no screen took the answer.
        for (const Chat& chat : awaitTask(fx->chats->chatsApi().getChats())) titles << chat.title;
        return titles;
    }
    std::optional<Chat> storedChat(const QString& chatId) {
        return awaitTask(store->getChat(chatId));
    }
    int storedChats() { return int(awaitTask(store->getChats()).size()); }

private slots:
    void init() {
        fx = std::make_unique<ChatScreensFixture>();
        auto held = std::make_unique<HeldChatWrites>();
        // The raw pointer has to be taken before the move, which leaves `held` empty.
        store = held.get();
        // Swapped in before startDemo(), so the fixture does not start on one store and continue
        // on another.
        fx->store = std::move(held);
        QVERIFY(fx->startDemo());
        amy =
            fx->server.createAccount(QStringLiteral("amy@example.test"), QStringLiteral("team_amy"),
                                     QStringLiteral("secret-pass"), QStringLiteral("Эми"));
        bob =
            fx->server.createAccount(QStringLiteral("bob@example.test"), QStringLiteral("team_bob"),
                                     QStringLiteral("secret-pass"), QString());
        // Builds the stack that the depth checks count on: the list with the new chat page over
        // it, two in all. A creation that replaces the page leaves the depth at 2.
        router().go(QStringLiteral("/chats"));
        router().push(QStringLiteral("/chats/new"));
    }
    void cleanup() {
        // Destroys the store too, so the plain pointer is cleared right after.
        fx.reset();
        store = nullptr;
    }

    void theSearchWaitsForAPauseAndAsksTrimmedQueries() {
        auto screen = newScreen();
        QStringList queries;
        // Records each query as it takes effect, which shows how many were asked and not only the
        // last one.
        connect(screen.get(), &NewChatState::queryChanged, this,
                [&] { queries << screen->query(); });
        QCOMPARE(screen->searchStatus(), QStringLiteral("idle"));
        screen->setSearchText(QStringLiteral("t"));
        screen->setSearchText(QStringLiteral("te"));
        // The three calls run without a return to the event loop, so the pause cannot end between
        // them however slow the machine is.
        screen->setSearchText(QStringLiteral("  team "));
        QCOMPARE(screen->query(), QString());  // nothing asked while typing goes on
        QTRY_COMPARE(screen->searchStatus(), QStringLiteral("ready"));
        // One entry proves that "t" and "te" were dropped and that "  team " lost its blanks
        // before it was asked.
        QCOMPARE(queries, QStringList{QStringLiteral("team")});
        QCOMPARE(field(screen->users(), "id"), (QStringList{amy.id, bob.id}));
        // The title is the name, else the username.
        QCOMPARE(field(screen->users(), "title"),
                 (QStringList{QStringLiteral("Эми"), QStringLiteral("team_bob")}));
        QCOMPARE(field(screen->users(), "username"),
                 (QStringList{QStringLiteral("team_amy"), QStringLiteral("team_bob")}));

        // The same query with other blanks around it is not asked again.
        screen->setSearchText(QStringLiteral("team  "));
        // Three times the pause, long enough for a wrongly repeated query to show up in the list.
        QTest::qWait(60);
        QCOMPARE(queries.size(), 1);
        // Blanks ask nothing and show the hint again.
        screen->setSearchText(QStringLiteral("   "));
        QTRY_COMPARE(screen->searchStatus(), QStringLiteral("idle"));
        QVERIFY(screen->users().isEmpty());
        // A search without matches is "ready" with no rows, unlike blank input, which is "idle"
        // with no rows.
        QVERIFY(found(*screen, QStringLiteral("nobody_here")));
        QCOMPARE(screen->searchStatus(), QStringLiteral("ready"));
        QVERIFY(screen->users().isEmpty());
    }

    void aFailedSearchShowsAndIsAskedAgainLater() {
        auto screen = newScreen();
        // Fails just the next search with status 500; the ones after it reach the server normally.
        fx->server.faults().failNext(QStringLiteral("/users/search"), 1, 500);
        QVERIFY(found(*screen, QStringLiteral("team")));
        QCOMPARE(screen->searchStatus(), QStringLiteral("error"));
        // A different query has to come between, because the same query twice in a row is not
        // asked again.
        QVERIFY(found(*screen, QStringLiteral("team_a")));
        QCOMPARE(field(screen->users(), "id"), QStringList{amy.id});
        // Typed again, the failed query is asked again rather than failing for good.
        QVERIFY(found(*screen, QStringLiteral("team")));
        QCOMPARE(screen->searchStatus(), QStringLiteral("ready"));
        QCOMPARE(screen->users().size(), 2);
    }

    void membersAreChosenInOrderAndSurviveTabChanges() {
        auto screen = newScreen();
        // The tab decides what chooseUser() does: here it adds or removes a member, on the dialog
        // tab it opens a dialog.
        screen->setTab(NewChatState::GroupTab);
        QVERIFY(found(*screen, QStringLiteral("team")));
        // Bob is chosen first although the results list Amy first, so the comparison can tell the
        // order of choosing from the order of the rows.
        screen->chooseUser(bob.id);
        screen->chooseUser(amy.id);
        QCOMPARE(field(screen->selectedUsers(), "id"), (QStringList{bob.id, amy.id}));
        QCOMPARE(field(screen->selectedUsers(), "title"),
                 (QStringList{QStringLiteral("team_bob"), QStringLiteral("Эми")}));
        // The ids come from a separate property and have to stay in step with the rows, in the
        // same order.
        QCOMPARE(screen->selectedIds(), (QStringList{bob.id, amy.id}));
        screen->chooseUser(bob.id);  // a chosen row unchooses
        QCOMPARE(field(screen->selectedUsers(), "id"), QStringList{amy.id});
        QCOMPARE(screen->selectedIds(), QStringList{amy.id});
        screen->toggleSelected(bob.id);  // chosen again: at the end
        QCOMPARE(field(screen->selectedUsers(), "id"), (QStringList{amy.id, bob.id}));
        screen->toggleSelected(amy.id);  // a chip's close mark
        QCOMPARE(field(screen->selectedUsers(), "id"), QStringList{bob.id});

        // On the dialog tab the choice is kept and a row opens a dialog instead.
        screen->setGroupTitle(QStringLiteral("Команда"));
        screen->setTab(NewChatState::DialogTab);
        screen->setTab(7);  // no such tab
        QCOMPARE(screen->tab(), NewChatState::DialogTab);
        screen->chooseUser(amy.id);
        QTRY_VERIFY(!screen->busy());
        QCOMPARE(openedTitle(), QStringLiteral("Эми"));
        // Amy was opened as a dialog, not chosen: the selection still holds Bob alone, as it was
        // left on the group tab.
        QCOMPARE(field(screen->selectedUsers(), "id"), QStringList{bob.id});
        QCOMPARE(screen->groupTitle(), QStringLiteral("Команда"));
    }

    void creationsStoreTheChatAndOpenItInPlaceOfTheScreen_data() {
        // `kind` picks the branch in the test below, where a value it does not know falls through
        // to the channel branch. `title` is what the opened chat is called and `type` what is
        // stored.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("type");
        QTest::newRow("dialog, by the peer's name") << "dialog"
                                                    << "Эми"
                                                    << "dialog";
        QTest::newRow("dialog, by the peer's username") << "dialog without name"
                                                        << "team_bob"
                                                        << "dialog";
        QTest::newRow("saved messages") << "saved"
                                        << "Избранное"
                                        << "dialog";
        QTest::newRow("group, trimmed title") << "group"
                                              << "Команда"
                                              << "group";
        QTest::newRow("channel") << "channel"
                                 << "Новости"
                                 << "channel";
    }
    void creationsStoreTheChatAndOpenItInPlaceOfTheScreen() {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, type);
        auto screen = newScreen();
        if (kind == QLatin1String("dialog")) {
            QVERIFY(found(*screen, QStringLiteral("team")));
            // A new screen starts on the dialog tab, so choosing a row opens a dialog. The next
            // case reaches the same action through openDialog().
            screen->chooseUser(amy.id);
        } else if (kind == QLatin1String("dialog without name")) {
            QVERIFY(found(*screen, QStringLiteral("team")));
            screen->openDialog(bob.id);
        } else if (kind == QLatin1String("saved")) {
            screen->openSaved();
        } else if (kind == QLatin1String("group")) {
            screen->setTab(NewChatState::GroupTab);
            QVERIFY(found(*screen, QStringLiteral("team")));
            screen->chooseUser(bob.id);
            screen->chooseUser(amy.id);
            screen->setGroupTitle(QStringLiteral("  Команда "));
            screen->createGroup();
        } else {
            screen->setChannelTitle(QStringLiteral(" Новости "));
            screen->createChannel();
        }
        // The flag is set inside the call itself, before any answer can arrive. Without this check
        // the wait below would also pass for an action that never started.
        QVERIFY(screen->busy());
        QTRY_VERIFY(!screen->busy());
        QCOMPARE(fx->lastMessage(), QString());
        // The new-chat page made way: the chat is pushed over the list.
        QCOMPARE(router().depth(), 2);
        QVERIFY(router().location().startsWith(QStringLiteral("/chats/")));
        // The title travels with the route, so the chat page has one to show when it opens: "
        // Команда " arrives as "Команда".
        QCOMPARE(openedTitle(), title);
        const std::optional<Chat> stored = storedChat(openedChatId());
        QVERIFY(stored);
        QCOMPARE(stored->type, type);
        if (kind == QLatin1String("group")) {
            QStringList members;
            for (const User& member : stored->members) members << member.id;
            // Both lists are sorted because the order of members is not part of the check. The
            // creator is expected too, although only Bob and Amy were chosen.
            members.sort();
            QStringList expected{fx->chats->currentUserId(), amy.id, bob.id};
            expected.sort();
            QCOMPARE(members, expected);
        }
    }

    void theGroupIsCheckedBeforeAnythingIsSent_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("withMember");
        QTest::addColumn<QString>("message");
        // With both missing, the title's message wins, which fixes the order of the two checks.
        QTest::newRow("neither") << "" << false << "Введите название группы";
        QTest::newRow("blank title, a member") << "   " << true << "Введите название группы";
        QTest::newRow("title, no member")
            << "Команда" << false << "Добавьте хотя бы одного участника";
    }
    void theGroupIsCheckedBeforeAnythingIsSent() {
        QFETCH(QString, title);
        QFETCH(bool, withMember);
        QFETCH(QString, message);
        const QStringList before = serverTitles();
        auto screen = newScreen();
        screen->setTab(NewChatState::GroupTab);
        if (withMember) {
            QVERIFY(found(*screen, QStringLiteral("team")));
            screen->chooseUser(amy.id);
        }
        screen->setGroupTitle(title);
        screen->createGroup();
        // The checks run inside createGroup(), so a refusal leaves the screen idle at once and the
        // message can be compared without waiting.
        QVERIFY(!screen->busy());
        QCOMPARE(fx->lastMessage(), message);
        QCOMPARE(router().location(), QStringLiteral("/chats/new"));
        // The same titles as before show that the refused group never reached the server.
        QCOMPARE(serverTitles(), before);
    }

    void theChannelUsernameIsTrimmedAndLowerCasedOrRefused_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("typed");
        // "-" stands for a stored chat with no username at all, which keeps it apart from one with
        // an empty username. Refused rows leave this empty, as the test returns before using it.
        QTest::addColumn<QString>("sent");     // the channel's username; "-" for none
        QTest::addColumn<QString>("message");  // when refused
        const QString refusal = QStringLiteral("Username: 3–32 символа, латиница/цифры/_");
        QTest::newRow("blank: no username") << "Канал"
                                            << "   "
                                            << "-"
                                            << "";
        QTest::newRow("capitals and blanks") << "Канал"
                                             << "  My_Channel1 "
                                             << "my_channel1"
                                             << "";
        QTest::newRow("three characters") << "Канал"
                                          << "abc"
                                          << "abc"
                                          << "";
        // With "abc" above and the two refusals below, this pins both limits: 3 and 32 characters
        // pass, 2 and 33 do not.
        QTest::newRow("32 characters") << "Канал" << QString(32, 'x') << QString(32, 'x') << "";
        QTest::newRow("two characters") << "Канал"
                                        << "ab"
                                        << "" << refusal;
        QTest::newRow("33 characters") << "Канал" << QString(33, 'x') << "" << refusal;
        QTest::newRow("hyphen") << "Канал"
                                << "my-channel"
                                << "" << refusal;
        QTest::newRow("Cyrillic") << "Канал"
                                  << "канал_1"
                                  << "" << refusal;
        QTest::newRow("inner blank") << "Канал"
                                     << "my channel"
                                     << "" << refusal;
        // "abc" alone would pass, so this row makes sure the whole text is checked and not just
        // the first line.
        QTest::newRow("line break") << "Канал"
                                    << "abc\nd"
                                    << "" << refusal;
        // Both fields are wrong here, and the expected message shows that the title is checked
        // before the username.
        QTest::newRow("title first") << "  "
                                     << "ab"
                                     << ""
                                     << "Введите название канала";
    }
    void theChannelUsernameIsTrimmedAndLowerCasedOrRefused() {
        QFETCH(QString, title);
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QFETCH(QString, message);
        const QStringList before = serverTitles();
        auto screen = newScreen();
        screen->setTab(NewChatState::ChannelTab);
        screen->setChannelTitle(title);
        screen->setChannelUsername(typed);
        screen->createChannel();
        // A refusal is complete when createChannel() returns, so this branch does not wait, and it
        // ends before a chat is looked for.
        if (!message.isEmpty()) {
            QVERIFY(!screen->busy());
            QCOMPARE(fx->lastMessage(), message);
            QCOMPARE(serverTitles(), before);
            return;
        }
        QTRY_VERIFY(!screen->busy());
        QCOMPARE(fx->lastMessage(), QString());
        const std::optional<Chat> stored = storedChat(openedChatId());
        QVERIFY(stored);
        // "  My_Channel1 " has to be stored as "my_channel1". An absent username becomes "-" to
        // match the blank row.
        QCOMPARE(stored->username.value_or(QStringLiteral("-")), sent);
    }

    void failuresShowTheActionsMessage_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        const QString taken = QStringLiteral("Этот @username уже занят");
        const QString failed = QStringLiteral("Не удалось создать канал");
        QTest::newRow("dialog") << "dialog" << 500 << "internal"
                                << "Не удалось создать диалог";
        QTest::newRow("saved") << "saved" << 500 << "internal"
                               << "Не удалось открыть «Избранное»";
        QTest::newRow("group") << "group" << 500 << "internal"
                               << "Не удалось создать группу";
        // Status 0 means no injected fault: the real request is sent, and the server refuses the
        // name by itself.
        QTest::newRow("channel, taken on the server") << "taken" << 0 << "" << taken;
        // This row and the next three pin how a taken name is recognised: by status 409 with any
        // code, or by "conflict" inside the code in any letter case. Digits do not count, so
        // status 500 with "error_4090" gives the general message.
        QTest::newRow("channel, code conflict") << "channel" << 409 << "conflict" << taken;
        QTest::newRow("channel, Conflict in another code")
            << "channel" << 400 << "Username_Conflict" << taken;
        QTest::newRow("channel, 409 without envelope code")
            << "channel" << 409 << "unknown" << taken;
        QTest::newRow("channel, 409 only inside a code")
            << "channel" << 500 << "error_4090" << failed;
        QTest::newRow("channel, other failure") << "channel" << 500 << "internal" << failed;
    }
    void failuresShowTheActionsMessage() {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, message);
        auto screen = newScreen();
        QVERIFY(found(*screen, QStringLiteral("team")));
        // Every field is filled whatever the case, so each action passes its own checks and gets
        // as far as the server.
        screen->setTab(NewChatState::GroupTab);
        screen->chooseUser(amy.id);
        screen->setGroupTitle(QStringLiteral("Команда"));
        screen->setChannelTitle(QStringLiteral("Новости"));
        screen->setChannelUsername(kind == QLatin1String("taken") ? QStringLiteral("Veltro_News")
                                                                  : QStringLiteral("fresh_name"));
        // Saved messages use a path of their own, and the fault has to sit on the path that the
        // action really calls.
        const QString path = kind == QLatin1String("saved") ? QStringLiteral("/chats/saved")
                                                            : QStringLiteral("/chats");
        if (status != 0) fx->server.faults().failNext(path, 1, status, code);
        if (kind == QLatin1String("dialog")) {
            // Called directly, since the group tab is showing and chooseUser() would take Amy out
            // of the selection instead.
            screen->openDialog(amy.id);
        } else if (kind == QLatin1String("saved")) {
            screen->openSaved();
        } else if (kind == QLatin1String("group")) {
            screen->createGroup();
        } else {
            screen->createChannel();
        }
        QTRY_VERIFY(!screen->busy());
        QCOMPARE(fx->lastMessage(), message);
        // The screen stays with its fields and choice.
        QCOMPARE(router().location(), QStringLiteral("/chats/new"));
        QCOMPARE(field(screen->selectedUsers(), "id"), QStringList{amy.id});
        QCOMPARE(screen->channelTitle(), QStringLiteral("Новости"));
        // Nothing was written locally for the failed action. It also shows that the demo start
        // leaves the store empty, which the later counts of 1 build on.
        QCOMPARE(storedChats(), 0);
    }

    void secondTapsAreIgnoredWhileOneRuns() {
        auto screen = newScreen();
        QVERIFY(found(*screen, QStringLiteral("team")));
        screen->openSaved();
        QVERIFY(screen->busy());
        screen->openDialog(amy.id);
        // A blank title would bring up the title message if the check ran, so the empty message
        // below proves that the call was dropped before its checks.
        screen->setChannelTitle(QString());
        screen->createChannel();  // not even checked while busy
        screen->createGroup();
        QCOMPARE(fx->lastMessage(), QString());
        // Members can still be chosen on the group tab.
        screen->setTab(NewChatState::GroupTab);
        // Only the creating actions are blocked while one runs; the tab and the selection still
        // change.
        screen->chooseUser(bob.id);
        QCOMPARE(field(screen->selectedUsers(), "id"), QStringList{bob.id});
        QTRY_VERIFY(!screen->busy());
        // The first tap wins: one chat opened in place of the page and one stored, with nothing
        // queued up from the ignored calls.
        QCOMPARE(openedTitle(), QStringLiteral("Избранное"));
        QCOMPARE(router().depth(), 2);
        QCOMPARE(storedChats(), 1);
        QCOMPARE(fx->lastMessage(), QString());
    }

    void aScreenClosedWhileTheServerWaitsGetsNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("serverTitle");  // what the server made anyway
        QTest::addColumn<bool>("fails");
        // No server title is expected here, since a dialog has none of its own to look for. In the
        // failing row it is empty because the server makes nothing.
        QTest::newRow("dialog") << "dialog"
                                << "" << false;
        QTest::newRow("group") << "group"
                               << "Тайная группа" << false;
        QTest::newRow("channel") << "channel"
                                 << "Тайный канал" << false;
        QTest::newRow("failing channel") << "channel"
                                         << "" << true;
    }
    void aScreenClosedWhileTheServerWaitsGetsNothing() {
        QFETCH(QString, kind);
        QFETCH(QString, serverTitle);
        QFETCH(bool, fails);
        auto gone = newScreen();
        QVERIFY(found(*gone, QStringLiteral("team")));
        gone->setTab(NewChatState::GroupTab);
        gone->chooseUser(bob.id);
        gone->setGroupTitle(QStringLiteral("Тайная группа"));
        gone->setChannelTitle(QStringLiteral("Тайный канал"));
        // Set after the search and meant for a single request, so it hits the closed screen's
        // creation and not the control screen's.
        if (fails) fx->server.faults().failNext(QStringLiteral("/chats"), 1, 500);
        if (kind == QLatin1String("dialog")) {
            gone->openDialog(bob.id);
        } else if (kind == QLatin1String("group")) {
            gone->createGroup();
        } else {
            gone->createChannel();
        }
        QVERIFY(gone->busy());
        // Destroyed before the event loop runs again, so the answer cannot have been handled yet
        // and arrives with no screen to take it.
        gone.reset();
        // Sent after the closed screen's request: once it has opened, that one was answered.
        auto control = newScreen();
        control->openSaved();
        QTRY_VERIFY(!control->busy());
        // Gives a late effect of the closed screen time to show up before the checks.
        QTest::qWait(50);
        QCOMPARE(openedTitle(), QStringLiteral("Избранное"));
        QCOMPARE(router().depth(), 2);
        // The one stored chat is the control's. The closed screen's chat is not written locally,
        // even where the server did create it.
        QCOMPARE(storedChats(), 1);
        QCOMPARE(fx->lastMessage(), QString());
        // Confirms that the request really went out, so the test cannot pass just because closing
        // the screen stopped it from being sent.
        if (!serverTitle.isEmpty()) QVERIFY(serverTitles().contains(serverTitle));
    }

    void aScreenClosedDuringTheLocalWriteOpensNothing() {
        auto screen = newScreen();
        // Unlike the test above, this holds the step after the server's answer, when the chat is
        // already on its way into the local store.
        store->held = true;
        screen->openSaved();
        // Once one write waits, the server has answered and the screen is in the middle of its
        // local step, which is the moment to close it.
        QTRY_COMPARE(store->waiting, 1);
        screen.reset();
        store->release();
        // Reading the chats is not held, only writing is, so the count can be polled while the
        // released write finishes.
        QTRY_COMPARE(storedChats(), 1);  // written, as the write had begun
        QTest::qWait(50);
        // The route still shows the new chat page: the code that would have opened the chat after
        // the write did not go on without its screen.
        QCOMPARE(router().location(), QStringLiteral("/chats/new"));
        QCOMPARE(fx->lastMessage(), QString());
    }
};

// The generated file included below holds the meta-object code for both Q_OBJECT classes of this
// source, so it has to come after their definitions.
QTEST_MAIN(TestNewChatState)
#include "test_new_chat_state.moc"
