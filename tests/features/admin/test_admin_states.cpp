// The panel's state classes over the demo account, which the demo seed makes the server's
// administrator: the shell's sections and refresh, each section's loading, failure and content,
// every action with its message and its failure after "Ошибка: ", and the broadcast's question.
#include "chat_screens_fixture.h"
#include "core/router/app_router.h"
#include "core/ui/transient_messages.h"
#include "features/admin/admin_providers.h"
#include "features/admin/ui/admin_broadcast_state.h"
#include "features/admin/ui/admin_chats_state.h"
#include "features/admin/ui/admin_dashboard_state.h"
#include "features/admin/ui/admin_reports_state.h"
#include "features/admin/ui/admin_shell_state.h"
#include "features/admin/ui/admin_texts.h"
#include "features/admin/ui/admin_users_state.h"
#include "features/chats/data/chats_api.h"
#include "features/moderation/moderation_api.h"

#include <QSignalSpy>
#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {

// Exercises the objects behind the panel's pages directly, with no window. Each test makes a state
// object over a fresh demo server, calls what the page would call, waits for the status to move on
// and reads back the row maps, texts and messages. The state objects share their lists through the
// AdminProviders of the fixture's chats, which is why a test can hold such a list, watch it reload
// or read the current query from outside. Failures are queued on the server before the call that
// should meet them, and one queued failure hits one request, so the same call repeated succeeds.
QVariantMap rowWith(const QVariantList& rows, const QString& id) {
    for (const QVariant& row : rows) {
        if (row.toMap().value(QStringLiteral("id")).toString() == id) return row.toMap();
    }
    return {};
}

// Keeps the order of the rows, so a comparison with a list also checks the sorting when there is
// more than one id.
QStringList idsOf(const QVariantList& rows) {
    QStringList ids;
    for (const QVariant& row : rows) ids << row.toMap().value(QStringLiteral("id")).toString();
    return ids;
}

}  // namespace

// The state objects are locals of the tests, so they are gone before cleanup() drops the fixture
// whose services they use.
class TestAdminStates : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatScreensFixture> fx;
    server::TestAccount vera;

    // Looked up through the same chats object that the state classes are given, so the tests see
    // the very lists and query that those classes work with.
    AdminProviders& admin() { return AdminProviders::of(*fx->chats); }
    QString message() { return fx->lastMessage(); }
    // Makes the next request to the path, and only that one, answer with status 500 and the code
    // "boom".
    void failNext(const QString& path) {
        fx->server.faults().failNext(path, 1, 500, QStringLiteral("boom"));
    }
    // Matches the prefix shown to the user followed by the queued error's code. The remaining text
    // is not compared.
    bool isErrorMessage(const QString& text) {
        return text.startsWith(QStringLiteral("Ошибка: ApiException(boom): "));
    }

private slots:
    // Runs before every data row, so what one row bans or deletes is back for the next. Vera comes
    // on top of the two seeded accounts and makes three users.
    void init() {
        fx = std::make_unique<ChatScreensFixture>();
        QVERIFY(fx->startDemo());
        vera =
            fx->server.createAccount(QStringLiteral("vera@example.test"), QStringLiteral("vera"),
                                     QStringLiteral("secret-pass"), QStringLiteral("Вера \"В\""));
    }
    void cleanup() { fx.reset(); }

    void shellSections_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("refresh");
        QTest::newRow("dashboard") << 0 << "Дашборд"
                                   << "Админка · Дашборд" << true;
        QTest::newRow("users") << 1 << "Люди"
                               << "Админка · Пользователи" << true;
        QTest::newRow("chats") << 2 << "Чаты"
                               << "Админка · Чаты" << true;
        QTest::newRow("reports") << 3 << "Жалобы"
                                 << "Админка · Жалобы" << true;
        QTest::newRow("broadcast has no refresh") << 4 << "Рассылка"
                                                  << "Админка · Рассылка" << false;
    }
    void shellSections() {
        QFETCH(int, index);
        QFETCH(QString, label);
        QFETCH(QString, title);
        QFETCH(bool, refresh);
        // A new shell starts at the dashboard, whatever section an earlier one showed.
        AdminShellState shell(fx->services(), fx->chats.get());
        QCOMPARE(shell.index(), 0);
        shell.setIndex(index);
        QCOMPARE(shell.index(), index);
        QCOMPARE(shell.sections().at(index).toMap().value(QStringLiteral("label")).toString(),
                 label);
        QCOMPARE(shell.title(), title);
        QCOMPARE(shell.canRefresh(), refresh);
        // The sections run from 0 to 4, so 5 and -1 are both just outside. Neither may move the
        // shell: with section 4 chosen it must still be at 4 afterwards.
        shell.setIndex(5);
        shell.setIndex(-1);
        QCOMPARE(shell.index(), index);
    }

    // The refresh button fetches only the shown section's list.
    void refreshFetchesOnlyItsSection() {
        // All four lists are held for the whole test, so they stay alive although no section
        // object uses them.
        auto stats = admin().stats();
        auto users = admin().users();
        auto chats = admin().chats();
        auto reports = admin().reports();
        // The first loads must be over before the spies are made, or their changes would be
        // counted as refreshes.
        QTRY_VERIFY(stats->hasValue() && users->hasValue() && chats->hasValue() &&
                    reports->hasValue());
        QSignalSpy statsChanged(stats.get(), &AsyncState::changed);
        QSignalSpy usersChanged(users.get(), &AsyncState::changed);
        QSignalSpy chatsChanged(chats.get(), &AsyncState::changed);
        QSignalSpy reportsChanged(reports.get(), &AsyncState::changed);
        // In the order of the sections, so that a section's index finds its own spy.
        QList<QSignalSpy*> spies{&statsChanged, &usersChanged, &chatsChanged, &reportsChanged};
        AdminShellState shell(fx->services(), fx->chats.get());
        for (int index = 0; index < 5; ++index) {
            shell.setIndex(index);
            shell.refresh();
            // Section 4, the broadcast, has no list to wait for. Each of the others is awaited
            // before the next refresh, so that a change can be put down to its section.
            if (index < 4) QTRY_COMPARE(spies[index]->size(), 1);
        }
        // Gives a stray second reload time to show; the check below then demands exactly one
        // change for each list, the refresh of the broadcast section included.
        QTest::qWait(100);
        for (QSignalSpy* spy : spies) QCOMPARE(spy->size(), 1);
    }

    void backGoesToTheChats() {
        // Starts away from the chats, so that arriving there is a real change.
        fx->screens->router().go(QStringLiteral("/settings"));
        AdminShellState shell(fx->services(), fx->chats.get());
        shell.back();
        QTRY_COMPARE(fx->screens->router().location(), QStringLiteral("/chats"));
    }

    void dashboardCardsAndPull() {
        AdminDashboardState dashboard(fx->services(), fx->chats.get());
        // Read before the event loop has run, so no answer can have arrived yet.
        QCOMPARE(dashboard.status(), QStringLiteral("loading"));
        QTRY_COMPARE(dashboard.status(), QStringLiteral("content"));
        // A copy of the first load's cards; the reload below is checked on a newly read list.
        const QVariantList cards = dashboard.cards();
        QCOMPARE(cards.size(), 9);
        const auto card = [&](int i, const char* key) {
            return cards.at(i).toMap().value(QString::fromLatin1(key)).toString();
        };
        QCOMPARE(card(0, "label"), QStringLiteral("Пользователей"));
        QCOMPARE(card(0, "value"), QStringLiteral("3"));  // demo, friend, vera
        QCOMPARE(card(1, "iconColor"), QStringLiteral("online"));
        QCOMPARE(card(5, "label"), QStringLiteral("Групп"));
        QCOMPARE(card(5, "value"), QStringLiteral("1"));
        QCOMPARE(card(6, "value"), QStringLiteral("3"));
        QCOMPARE(card(8, "value"), QStringLiteral("0 Б"));

        // Added behind the panel's back, so that only a real reload can raise the count from 3 to
        // 4.
        fx->server.createAccount(QStringLiteral("oleg@example.test"), QStringLiteral("oleg"),
                                 QStringLiteral("secret-pass"), QStringLiteral("Олег"));
        dashboard.pullToRefresh();
        // Set by the call itself, before any answer. This is what lets the page show a reload
        // without falling back to its loading state.
        QVERIFY(dashboard.refreshing());
        QCOMPARE(dashboard.status(), QStringLiteral("content"));  // the cards stay meanwhile
        QTRY_VERIFY(!dashboard.refreshing());
        QCOMPARE(dashboard.cards().first().toMap().value(QStringLiteral("value")).toString(),
                 QStringLiteral("4"));
    }

    void loadFailureAndRetry() {
        // Queued before the state object is made, because making it already starts the load.
        failNext(QStringLiteral("/admin/stats"));
        AdminDashboardState dashboard(fx->services(), fx->chats.get());
        QTRY_COMPARE(dashboard.status(), QStringLiteral("failed"));
        QVERIFY2(dashboard.errorText().startsWith(QStringLiteral("ApiException(boom): ")),
                 qPrintable(dashboard.errorText()));
        // The single fault is used up, so this load succeeds.
        dashboard.retry();
        QTRY_COMPARE(dashboard.status(), QStringLiteral("content"));
    }

    void sizes_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // 1023 is the last value below 1024 and stays in whole bytes, without a decimal.
        QTest::newRow("bytes") << qint64(1023) << "1023 Б";
        QTest::newRow("one kilobyte") << qint64(1024) << "1.0 КБ";
        // 1536 / 1024 = 1.5, shown with one decimal like the megabytes.
        QTest::newRow("one and a half") << qint64(1536) << "1.5 КБ";
        QTest::newRow("one megabyte") << qint64(1048576) << "1.0 МБ";
        // The unit is chosen before rounding: one byte short of 1024 megabytes is still counted in
        // megabytes, and 1023.999999 then rounds to 1024.0.
        QTest::newRow("just under a gigabyte") << qint64(1073741823) << "1024.0 МБ";
        // From 1073741824 bytes, which is 1024 × 1024 × 1024, the unit changes and two decimals
        // are shown.
        QTest::newRow("one gigabyte") << qint64(1073741824) << "1.00 ГБ";
        QTest::newRow("zero") << qint64(0) << "0 Б";
    }
    void sizes() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(admin_texts::bytes(bytes), text);
    }

    void usersSearch() {
        AdminUsersState users(fx->services(), fx->chats.get());
        QTRY_COMPARE(users.status(), QStringLiteral("content"));
        QCOMPARE(users.users().size(), 3);

        // The spaces around the word are trimmed before it becomes the query, as the check of
        // userQuery() shows.
        users.search(QStringLiteral("  vera "));
        // A new query goes back to loading at once, unlike a pull to refresh, which keeps the old
        // content.
        QCOMPARE(users.status(), QStringLiteral("loading"));
        QCOMPARE(admin().userQuery(), QStringLiteral("vera"));
        QTRY_COMPARE(users.status(), QStringLiteral("content"));
        QCOMPARE(idsOf(users.users()), QStringList{vera.id});

        users.search(QStringLiteral("nobody-like-that"));
        QTRY_COMPARE(users.status(), QStringLiteral("empty"));
        // With no rows the export is empty altogether, without even the header line.
        QCOMPARE(users.csv(), QString());

        users.search(QStringLiteral("   "));  // no "q": everyone again
        QCOMPARE(admin().userQuery(), QString());
        QTRY_COMPARE(users.users().size(), 3);
    }

    // A section made anew starts without the search of the one before.
    void searchIsDroppedWithTheSection() {
        // Held by pointer, so that the section can be destroyed in the middle of the test.
        auto users = std::make_unique<AdminUsersState>(fx->services(), fx->chats.get());
        users->search(QStringLiteral("vera"));
        QTRY_COMPARE(users->users().size(), 1);
        users.reset();
        QTest::qWait(10);  // the list is released on the next turn
        AdminUsersState again(fx->services(), fx->chats.get());
        QTRY_COMPARE(again.status(), QStringLiteral("content"));
        // Three users again: the query, kept outside the section object, has been cleared along
        // with it.
        QCOMPARE(again.users().size(), 3);
    }

    void userRowsShowStatus() {
        AdminUsersState users(fx->services(), fx->chats.get());
        QTRY_COMPARE(users.status(), QStringLiteral("content"));
        const QVariantMap demo = rowWith(users.users(), fx->auth->state().user()->id);
        QVERIFY(demo.value(QStringLiteral("isAdmin")).toBool());
        // The name and the username are joined by a dot with two spaces on either side.
        QCOMPARE(demo.value(QStringLiteral("dialogTitle")).toString(),
                 QStringLiteral("Демо Пользователь  ·  @demo"));
        QVERIFY(!demo.value(QStringLiteral("createdText")).toString().isEmpty());
        const QVariantMap row = rowWith(users.users(), vera.id);
        // The counterpart to the demo row: an ordinary account must not be marked.
        QVERIFY(!row.value(QStringLiteral("isAdmin")).toBool());
    }

    void userActions_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("done");
        QTest::addColumn<QString>("status");  // the row's status after it, "" when the row is gone
        QTest::addColumn<bool>("isAdmin");
        QTest::newRow("ban") << "ban"
                             << "Забанен"
                             << "banned" << false;
        // This row and "rights taken" undo something, so the test first has to bring vera into
        // that condition.
        QTest::newRow("unban") << "unban"
                               << "Разбанен"
                               << "offline" << false;
        QTest::newRow("rights given") << "admin"
                                      << "Назначен админом"
                                      << "offline" << true;
        QTest::newRow("rights taken") << "unadmin"
                                      << "Права админа сняты"
                                      << "offline" << false;
        QTest::newRow("deletion") << "delete"
                                  << "Пользователь удалён"
                                  << "" << false;
    }
    void userActions() {
        QFETCH(QString, action);
        QFETCH(QString, done);
        QFETCH(QString, status);
        QFETCH(bool, isAdmin);
        AdminUsersState users(fx->services(), fx->chats.get());
        QTRY_COMPARE(users.status(), QStringLiteral("content"));
        // Done on the API and not through `users`, so that the call under test is the only one
        // made through the state object.
        if (action == QLatin1String("unban")) awaitTask(admin().api().ban(vera.id));
        if (action == QLatin1String("unadmin")) awaitTask(admin().api().setAdmin(vera.id, true));
        auto stats = admin().stats();
        // The first load is awaited before the spy is made, so that the spy counts only what the
        // action causes.
        QTRY_VERIFY(stats->hasValue());
        QSignalSpy statsReloaded(stats.get(), &AsyncState::changed);
        // Called twice with identical arguments: the first run meets the queued failure, the
        // second goes through.
        const auto run = [&] {
            if (action == QLatin1String("ban"))
                users.ban(vera.id);
            else if (action == QLatin1String("unban"))
                users.unban(vera.id);
            else if (action == QLatin1String("admin"))
                users.setAdmin(vera.id, true);
            else if (action == QLatin1String("unadmin"))
                users.setAdmin(vera.id, false);
            else
                users.deleteUser(vera.id);
        };

        // A failure says why and changes nothing.
        const QString path =
            action == QLatin1String("delete")
                ? QStringLiteral("/admin/users/") + vera.id
                : QStringLiteral("/admin/users/") + vera.id + QLatin1Char('/') +
                      (action.endsWith(QLatin1String("admin")) ? QStringLiteral("admin") : action);
        // The path must be the one the action will request. For "delete" it ends at the id;
        // "admin" and "unadmin" both end in "admin" and share /admin; "ban" and "unban" append
        // their own name.
        failNext(path);
        // The whole row is kept, so that the comparison after the failure covers each of its
        // fields and not just the status.
        const QVariantMap before = rowWith(users.users(), vera.id);
        run();
        QTRY_VERIFY2(isErrorMessage(message()), qPrintable(message()));
        QCOMPARE(rowWith(users.users(), vera.id), before);
        // Clears the error, so that the next message read belongs to the second run.
        fx->screens->messages().dismiss();

        run();
        QTRY_COMPARE(message(), done);
        // The statistics count users, so a successful action reloads them as well. One change in
        // all: the failed run must not add another.
        QTRY_COMPARE(statsReloaded.size(), 1);
        // A deleted user has no row left to compare, so its absence is checked instead.
        if (status.isEmpty()) {
            QTRY_VERIFY(!idsOf(users.users()).contains(vera.id));
        } else {
            QTRY_COMPARE(rowWith(users.users(), vera.id).value(QStringLiteral("status")).toString(),
                         status);
            QCOMPARE(rowWith(users.users(), vera.id).value(QStringLiteral("isAdmin")).toBool(),
                     isAdmin);
        }
    }

    // Leaving the section while an action waits: no message, but the shared lists reload.
    void actionAfterTheSectionIsGone() {
        auto users = std::make_unique<AdminUsersState>(fx->services(), fx->chats.get());
        QTRY_COMPARE(users->status(), QStringLiteral("content"));
        // Keeps the shared list alive after the section is gone; otherwise it could be released
        // and there would be no reload to see.
        auto held = admin().users();
        QSignalSpy reloaded(held.get(), &AsyncState::changed);
        users->ban(vera.id);
        // Destroyed straight after the call, before the event loop has run, so the ban is
        // certainly still unanswered.
        users.reset();
        QTRY_COMPARE(reloaded.size(), 1);
        // Leaves time for a late message, so that the empty text below means none was sent.
        QTest::qWait(50);
        QCOMPARE(message(), QString());
    }

    void usersCsv() {
        AdminUser ann;
        ann.name = QStringLiteral("Анна \"Кошка\"");
        ann.username = QStringLiteral("ann");
        ann.email = QStringLiteral("a@b.c");
        ann.isAdmin = true;
        ann.chatCount = 12;
        // Local time on purpose: the expected text has the same 10:30:05, so the export writes
        // local time and the test passes in any time zone.
        const QDateTime local(QDate(2024, 5, 1), QTime(10, 30, 5, 120), Qt::LocalTime);
        // QDateTime stops at milliseconds, so 7 microseconds are added by hand: .120 becomes
        // .120007.
        ann.createdAt = DateTime::fromMicros(DateTime::fromQDateTime(local).micros() + 7);
        AdminUser bob;
        bob.username = QStringLiteral("bob");
        bob.banned = true;
        bob.online = true;
        // Text fields are quoted and a quote inside them is doubled; yes/no values and numbers
        // stand bare. Bob has no name, address or creation time: the first two give "" and the
        // last an empty field after the final comma.
        QCOMPARE(adminUsersCsv({ann, bob}),
                 QStringLiteral("Имя,Username,Email,Админ,Бан,Онлайн,Чатов,Регистрация\n"
                                "\"Анна \"\"Кошка\"\"\",\"ann\",\"a@b.c\",да,нет,нет,12,"
                                "2024-05-01T10:30:05.120007\n"
                                "\"\",\"bob\",\"\",нет,да,да,0,\n"));
        // With no microseconds left over, the fraction has three digits instead of six.
        ann.createdAt = DateTime::fromQDateTime(local);
        QVERIFY(adminUsersCsv({ann}).endsWith(QStringLiteral(",12,2024-05-01T10:30:05.120\n")));
    }

    void chatRowsAndDeletion() {
        AdminChatsState chats(fx->services(), fx->chats.get());
        QTRY_COMPARE(chats.status(), QStringLiteral("content"));
        chats.search(QStringLiteral("Команда"));
        QCOMPARE(chats.status(), QStringLiteral("loading"));
        // The size is waited for, as the new query's rows arrive only with the server's answer.
        QTRY_COMPARE(chats.chats().size(), 1);
        const QVariantMap group = chats.chats().first().toMap();
        QCOMPARE(group.value(QStringLiteral("typeText")).toString(), QStringLiteral("Группа"));
        QCOMPARE(group.value(QStringLiteral("name")).toString(), QStringLiteral("Команда Veltro"));
        QCOMPARE(group.value(QStringLiteral("membersCount")).toLongLong(), 2);
        QCOMPARE(
            group.value(QStringLiteral("deleteQuestion")).toString(),
            QStringLiteral("Удалить чат «Команда Veltro»? Все сообщения удалятся безвозвратно."));

        const QString id = group.value(QStringLiteral("id")).toString();
        failNext(QStringLiteral("/admin/chats/") + id);
        chats.deleteChat(id);
        QTRY_VERIFY2(isErrorMessage(message()), qPrintable(message()));
        // The refused deletion must leave the row where it was.
        QCOMPARE(chats.chats().size(), 1);
        fx->screens->messages().dismiss();
        chats.deleteChat(id);
        QTRY_COMPARE(message(), QStringLiteral("Чат удалён"));
        // The search is still active and its only match has been deleted, so the section shows as
        // empty although other chats exist.
        QTRY_COMPARE(chats.status(), QStringLiteral("empty"));
    }

    // A dialog has neither title nor username.
    void untitledChat() {
        AdminChatsState chats(fx->services(), fx->chats.get());
        QTRY_COMPARE(chats.status(), QStringLiteral("content"));
        // Stays empty when the list has no dialog, which the check after the loop turns into a
        // clear failure.
        QVariantMap dialog;
        for (const QVariant& row : chats.chats()) {
            if (row.toMap().value(QStringLiteral("typeText")) == QStringLiteral("Диалог"))
                dialog = row.toMap();
        }
        QVERIFY(!dialog.isEmpty());
        // Each text has its own replacement for the missing title: a dash in the table, "Чат" as
        // the dialog's heading, and the chat's id in the question, so that the user can still tell
        // which chat would be deleted.
        QCOMPARE(dialog.value(QStringLiteral("name")).toString(), QStringLiteral("—"));
        QCOMPARE(dialog.value(QStringLiteral("dialogTitle")).toString(), QStringLiteral("Чат"));
        QCOMPARE(dialog.value(QStringLiteral("deleteQuestion")).toString(),
                 QStringLiteral("Удалить чат «") + dialog.value(QStringLiteral("id")).toString() +
                     QStringLiteral("»? Все сообщения удалятся безвозвратно."));
    }

    void chatMembers() {
        // The demo account creates the group, so it is the owner and the first row.
        const Chat group =
            awaitTask(ChatsApi(fx->client).createGroup({vera.id}, QStringLiteral("Клуб")));
        AdminChatMembersState members(fx->services(), fx->chats.get());
        // Without a chat id it already reports loading; the request starts once the id is set.
        QCOMPARE(members.status(), QStringLiteral("loading"));
        members.setChatId(group.id);
        QTRY_COMPARE(members.status(), QStringLiteral("list"));
        const QVariantList rows = members.members();
        QCOMPARE(rows.size(), 2);
        // The initial is the first letter of the display name: "Д" from "Демо Пользователь", "В"
        // from "Вера".
        QCOMPARE(rows[0].toMap().value(QStringLiteral("initial")).toString(), QStringLiteral("Д"));
        QCOMPARE(rows[0].toMap().value(QStringLiteral("roleText")).toString(),
                 QStringLiteral("владелец"));
        QCOMPARE(rows[1].toMap().value(QStringLiteral("initial")).toString(), QStringLiteral("В"));
        // An ordinary member gets no role text; the owner above does.
        QCOMPARE(rows[1].toMap().value(QStringLiteral("roleText")).toString(), QString());

        failNext(QStringLiteral("/admin/chats/") + group.id);
        // A second object, because the first has already loaded this chat. Its failure is kept in
        // the object's own errorMessage, to be shown in place of the list.
        AdminChatMembersState failing(fx->services(), fx->chats.get());
        failing.setChatId(group.id);
        QTRY_COMPARE(failing.status(), QStringLiteral("failed"));
        QVERIFY2(isErrorMessage(failing.errorMessage()), qPrintable(failing.errorMessage()));
    }

    void reportCardsAndResolutions_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("done");
        QTest::newRow("dismiss") << "dismiss"
                                 << "Жалоба отклонена";
        QTest::newRow("delete") << "delete"
                                << "Контент удалён";
        QTest::newRow("delete and ban") << "delete_and_ban"
                                        << "Контент удалён, юзер забанен";
    }
    void reportCardsAndResolutions() {
        QFETCH(QString, action);
        QFETCH(QString, done);
        ModerationApi moderation(fx->client);
        // The signed-in demo account reports vera, which gives "@demo" as the reporter and "@vera"
        // as the target on the card.
        awaitTask(moderation.report(QStringLiteral("user"), QStringLiteral("csam"),
                                    QStringLiteral("плохой"), vera.id, std::nullopt, std::nullopt));
        AdminReportsState reports(fx->services(), fx->chats.get());
        QTRY_COMPARE(reports.status(), QStringLiteral("content"));
        QCOMPARE(reports.reports().size(), 1);
        const QVariantMap card = reports.reports().first().toMap();
        QCOMPARE(card.value(QStringLiteral("targetText")).toString(),
                 QStringLiteral("Пользователь"));
        // The card shows a label for the reason, not the code that was sent.
        QCOMPARE(card.value(QStringLiteral("reasonText")).toString(),
                 QStringLiteral("Несовершеннолетние"));
        QCOMPARE(card.value(QStringLiteral("reporterLine")).toString(),
                 QStringLiteral("Жалоба от @demo"));
        QCOMPARE(card.value(QStringLiteral("targetLine")).toString(),
                 QStringLiteral("Цель: @vera"));
        QCOMPARE(card.value(QStringLiteral("comment")).toString(), QStringLiteral("плохой"));
        QVERIFY(!card.value(QStringLiteral("createdText")).toString().isEmpty());

        const QString id = card.value(QStringLiteral("id")).toString();
        // The report's id is part of the path, so the failure can only be queued once the card has
        // been read.
        failNext(QStringLiteral("/admin/reports/") + id + QStringLiteral("/resolve"));
        reports.resolve(id, action);
        QTRY_VERIFY2(isErrorMessage(message()), qPrintable(message()));
        // A failed resolution keeps the card, so that it can be tried again.
        QCOMPARE(reports.reports().size(), 1);
        fx->screens->messages().dismiss();
        reports.resolve(id, action);
        QTRY_COMPARE(message(), done);
        // The only report is resolved, whichever action was chosen, so the section ends up empty
        // in each row.
        QTRY_COMPARE(reports.status(), QStringLiteral("empty"));
    }

    void broadcastAsksThenSends() {
        AdminBroadcastState broadcast(fx->services(), fx->chats.get());
        // send() sends nothing by itself: it emits the question, and answer() then decides.
        QSignalSpy asked(&broadcast, &AdminBroadcastState::confirmationRequested);
        broadcast.setText(QStringLiteral("   "));
        broadcast.send();
        // Blank text does not even raise the question.
        QCOMPARE(asked.size(), 0);

        broadcast.setText(QStringLiteral("  Обновление сегодня \n"));
        broadcast.send();
        QCOMPARE(asked.size(), 1);
        // The signal carries the finished question, with the text trimmed of its spaces and line
        // break and put in quotes.
        QCOMPARE(asked.first().first().toString(),
                 QStringLiteral("Сообщение получат все пользователи в личном чате с «veltro».\n\n"
                                "«Обновление сегодня»"));
        // Answering "no" must leave no trace; the short wait gives a message that was sent after
        // all time to arrive.
        broadcast.answer(false);
        QTest::qWait(50);
        QCOMPARE(message(), QString());

        failNext(QStringLiteral("/admin/broadcast"));
        // The earlier question has been answered, so a new one is asked before the next answer.
        broadcast.send();
        broadcast.answer(true);
        // Busy as soon as the answer is given, before the server has replied.
        QVERIFY(broadcast.busy());
        QTRY_VERIFY(!broadcast.busy());
        QVERIFY2(isErrorMessage(message()), qPrintable(message()));
        QCOMPARE(broadcast.text(),
                 QStringLiteral("  Обновление сегодня \n"));  // kept for another try
        fx->screens->messages().dismiss();

        // The text kept from the failed attempt is sent without being entered again.
        broadcast.send();
        broadcast.answer(true);
        // Three recipients, the two seeded accounts and vera. Only after this success is the text
        // cleared.
        QTRY_COMPARE(message(), QStringLiteral("Доставлено: 3"));
        QCOMPARE(broadcast.text(), QString());
        QVERIFY(!broadcast.busy());
    }
};

// Creates the application whose event loop the waits above depend on. The moc file follows because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestAdminStates)
#include "test_admin_states.moc"
