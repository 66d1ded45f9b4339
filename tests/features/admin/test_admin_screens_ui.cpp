// The administration panel offscreen over the demo account, the server's administrator, wide and
// narrow, in both looks: reached from the settings, each section with its content, the user
// dialog and its deletion question, the members dialog, the chat deletion question, a report
// resolved from its card and the broadcast's question; screenshots of each.
#include "chat_screens_fixture.h"
#include "core/router/app_router.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_mode_provider.h"
#include "features/chats/data/chats_api.h"
#include "features/moderation/moderation_api.h"
#include "quick_helpers.h"
#include "root_screen_window.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace veltro;
using namespace veltro::test;

// Drives the panel's page in an offscreen window against the fixture's own server and judges it by
// what a user would see. showPanel starts the demo server, adds a second account, sets the look
// and opens the shell page; a test then clicks items found by key, waits for others to appear or
// go, and compares their texts and the last message. The fixture, the window, the account and the
// picture tag are shared by the helpers and set anew for each data row. reachedFromTheSettings
// sets up the same way by hand, because it has to arrive through the router and not open the page
// directly.
class TestAdminScreensUi : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatScreensFixture> fx;
    // Declared after the fixture, so that it is destroyed first even without cleanup(): the page
    // in it uses objects that the fixture installed in its engine.
    std::unique_ptr<RootScreenWindow> ui;
    // The ordinary account that the tests delete, report and put into a group; showPanel fills it
    // in.
    server::TestAccount vera;
    // Name of the current data row, appended to picture names so that each row's pictures stay
    // apart.
    QString tag;

    // Waits up to five seconds until the item is missing or merely hidden. A key that was never
    // shown counts as gone too, so this proves a disappearance only after the same key has been
    // seen.
    bool gone(const QString& key) {
        return QTest::qWaitFor(
            [&] {
                // Looked up again on every poll: the wait lets events run, which may delete the
                // item, so a pointer kept from an earlier poll could dangle.
                QQuickItem* item = findItem(ui->window(), key);
                return !item || !item->isVisible();
            },
            5000);
    }
    // Waits for the item to exist but not for its text to change: it returns the text as it is at
    // that moment, or an empty string when the item does not come. Texts that change later need a
    // retrying compare instead.
    QString textOf(const QString& key) {
        QQuickItem* item = ui->waitItem(key);
        return item ? item->property("text").toString() : QString();
    }
    // Scrolls a table to its right end, where its row actions are in a narrow window.
    void scrollToActions(const QString& tableKey) {
        QQuickItem* table = ui->waitItem(tableKey);
        QVERIFY2(table, qPrintable(tableKey));
        // The right end is the content width less the visible width: a table 900 wide shown in 420
        // moves to 480, and equal widths give 0.
        table->setProperty("contentX", table->property("contentWidth").toReal() - table->width());
    }
    // Builds names such as admin_dashboard_failed_wide_light. It reads the tag, so the tag must be
    // set before the first picture.
    void shoot(const QString& name) {
        ui->shoot(QStringLiteral("admin_") + name + QLatin1Char('_') + tag);
    }

    // `prepare` runs once the server is up, before the panel is made.
    void showPanel(const std::function<void()>& prepare = {}) {
        // These two columns must exist in the data of every test that calls showPanel.
        QFETCH(bool, wide);
        QFETCH(int, theme);
        tag = QString::fromLatin1(QTest::currentDataTag());
        fx = std::make_unique<ChatScreensFixture>();
        // A failed check here returns from showPanel alone, not from the test, which is why the
        // callers ask currentTestFailed() afterwards.
        QVERIFY(fx->startDemo());
        vera =
            fx->server.createAccount(QStringLiteral("vera@example.test"), QStringLiteral("vera"),
                                     QStringLiteral("secret-pass"), QStringLiteral("Вера Петрова"));
        // Set before the window is made, so that the page is built in the look under test.
        fx->screens->themeMode().set(ThemeMode(theme));
        // A fault queued here is in place for the page's first request; after show() it could come
        // too late.
        if (prepare) prepare();
        ui = std::make_unique<RootScreenWindow>();
        ui->show([this](QQmlEngine& engine) { fx->install(engine); },
                 wide ? QSize(1200, 800) : QSize(420, 800),
                 QUrl(QStringLiteral("qrc:/Veltro/Admin/ui/AdminShell.qml")));
    }

private slots:
    void initTestCase() { loadAppFonts(); }
    // Runs after each data row, a failed one included. The window goes first, while the fixture's
    // objects that its page uses still exist.
    void cleanup() {
        ui.reset();
        fx.reset();
    }

    void dashboardAndUsers_data() { addLayoutThemeRows(); }
    void dashboardAndUsers() {
        showPanel();
        // Without this stop a failed start would leave the window pointer null for the lines
        // below.
        if (QTest::currentTestFailed()) return;
        QCOMPARE(textOf(QStringLiteral("admin_title")), QStringLiteral("Админка · Дашборд"));
        // Cards are numbered from 0, so number 8 is the last of nine and its presence shows that
        // the statistics have arrived.
        QVERIFY(ui->waitItem(QStringLiteral("admin_card_8")));
        // Three users: the two from the demo seed and vera.
        QCOMPARE(textOf(QStringLiteral("admin_card_value_0")), QStringLiteral("3"));
        QVERIFY(ui->waitItem(QStringLiteral("admin_refresh")));
        shoot(QStringLiteral("dashboard"));

        ui->click(QStringLiteral("admin_section_1"));
        QCOMPARE(textOf(QStringLiteral("admin_title")), QStringLiteral("Админка · Пользователи"));
        QVERIFY(ui->waitItem(QStringLiteral("admin_user_") + vera.id));
        // The shield is looked for on the signed-in account, the one known to be an administrator.
        QVERIFY(ui->waitItem(QStringLiteral("admin_user_shield_") + fx->auth->state().user()->id));
        shoot(QStringLiteral("users"));

        // The deletion question: "no" leaves the user's dialog open, "yes" closes it and deletes.
        scrollToActions(QStringLiteral("admin_users_table"));
        ui->click(QStringLiteral("admin_user_more_") + vera.id);
        QCOMPARE(textOf(QStringLiteral("admin_user_dialog_title")),
                 QStringLiteral("Вера Петрова  ·  @vera"));
        shoot(QStringLiteral("user_dialog"));
        ui->click(QStringLiteral("admin_user_delete"));
        QVERIFY(ui->waitItem(QStringLiteral("admin_user_delete_confirm")));
        shoot(QStringLiteral("user_delete_question"));
        ui->click(QStringLiteral("admin_user_delete_dialog_cancel"));
        QVERIFY(gone(QStringLiteral("admin_user_delete_confirm")));
        QVERIFY(ui->waitItem(QStringLiteral("admin_user_dialog_title")));
        ui->click(QStringLiteral("admin_user_delete"));
        ui->click(QStringLiteral("admin_user_delete_confirm"));
        QVERIFY(gone(QStringLiteral("admin_user_dialog_title")));
        // Retried, because the message comes only with the server's answer.
        QTRY_COMPARE(fx->lastMessage(), QStringLiteral("Пользователь удалён"));
        // The row leaves when the list has been loaded again, which can be later than the message.
        QVERIFY(gone(QStringLiteral("admin_user_") + vera.id));

        ui->typeInto(QStringLiteral("admin_users_search"), QStringLiteral("никого"));
        QVERIFY(ui->waitItem(QStringLiteral("admin_users_empty")));
        shoot(QStringLiteral("users_empty"));

        // Another section and back: the search is gone.
        ui->click(QStringLiteral("admin_section_4"));
        // The broadcast section has no refresh button, so its absence shows that the users section
        // was really left before the way back.
        QVERIFY(gone(QStringLiteral("admin_refresh")));
        ui->click(QStringLiteral("admin_section_1"));
        // The earlier search had filtered this row out, so seeing it again proves that the query
        // did not survive.
        QVERIFY(ui->waitItem(QStringLiteral("admin_user_") + fx->auth->state().user()->id));
    }

    void chatsAndMembers_data() { addLayoutThemeRows(); }
    void chatsAndMembers() {
        showPanel();
        if (QTest::currentTestFailed()) return;
        // The signed-in demo account creates the group and so belongs to it; with vera that makes
        // the two members counted below.
        const Chat group =
            awaitTask(ChatsApi(fx->client).createGroup({vera.id}, QStringLiteral("Клуб")));
        ui->click(QStringLiteral("admin_section_2"));
        QVERIFY(ui->waitItem(QStringLiteral("admin_chat_") + group.id));
        QCOMPARE(textOf(QStringLiteral("admin_chat_name_") + group.id), QStringLiteral("Клуб"));
        shoot(QStringLiteral("chats"));

        scrollToActions(QStringLiteral("admin_chats_table"));
        ui->click(QStringLiteral("admin_chat_members_") + group.id);
        QVERIFY(ui->waitItem(QStringLiteral("admin_member_") + vera.id));
        QCOMPARE(textOf(QStringLiteral("admin_members_title")), QStringLiteral("Клуб"));
        QCOMPARE(textOf(QStringLiteral("admin_members_state")), QStringLiteral("Участников: 2"));
        shoot(QStringLiteral("members"));
        ui->click(QStringLiteral("admin_members_close"));
        QVERIFY(gone(QStringLiteral("admin_members_title")));

        // No second scroll is needed: the table still stands at its right end from the step before
        // the members dialog.
        ui->click(QStringLiteral("admin_chat_delete_") + group.id);
        QCOMPARE(textOf(QStringLiteral("admin_chat_delete_question")),
                 QStringLiteral("Удалить чат «Клуб»? Все сообщения удалятся безвозвратно."));
        shoot(QStringLiteral("chat_delete_question"));
        ui->click(QStringLiteral("admin_chat_delete_confirm"));
        QTRY_COMPARE(fx->lastMessage(), QStringLiteral("Чат удалён"));
        QVERIFY(gone(QStringLiteral("admin_chat_") + group.id));
    }

    void reportsAndBroadcast_data() { addLayoutThemeRows(); }
    void reportsAndBroadcast() {
        showPanel();
        if (QTest::currentTestFailed()) return;
        // The reports are filed by the demo account itself. The keys below count on them getting
        // the ids 1 and 2 in this order, which holds because each row starts a new server.
        ModerationApi moderation(fx->client);
        awaitTask(moderation.report(QStringLiteral("user"), QStringLiteral("spam"),
                                    QStringLiteral("Рассылает рекламу в личку"), vera.id,
                                    std::nullopt, std::nullopt));
        // Filed without a comment, so the section shows one card with a comment and one without.
        awaitTask(moderation.report(QStringLiteral("user"), QStringLiteral("violence"),
                                    std::nullopt, vera.id, std::nullopt, std::nullopt));
        ui->click(QStringLiteral("admin_section_3"));
        QVERIFY(ui->waitItem(QStringLiteral("report_ban_2")));
        shoot(QStringLiteral("reports"));
        ui->click(QStringLiteral("report_dismiss_1"));
        QTRY_COMPARE(fx->lastMessage(), QStringLiteral("Жалоба отклонена"));
        QVERIFY(gone(QStringLiteral("report_dismiss_1")));
        ui->click(QStringLiteral("report_delete_2"));
        QTRY_COMPARE(fx->lastMessage(), QStringLiteral("Контент удалён"));
        QVERIFY(ui->waitItem(QStringLiteral("admin_reports_empty")));

        ui->click(QStringLiteral("admin_section_4"));
        QVERIFY(gone(QStringLiteral("admin_refresh")));
        ui->typeInto(QStringLiteral("admin_broadcast_text_input"),
                     QStringLiteral("Завтра обновление"));
        shoot(QStringLiteral("broadcast"));
        ui->click(QStringLiteral("admin_broadcast_send"));
        // Sending only opens the question; the broadcast leaves with the confirmation.
        QVERIFY(ui->waitItem(QStringLiteral("admin_broadcast_confirm")));
        shoot(QStringLiteral("broadcast_question"));
        ui->click(QStringLiteral("admin_broadcast_confirm"));
        // Still three recipients: deleting the content of a report about a user has not removed
        // vera's account.
        QTRY_COMPARE(fx->lastMessage(), QStringLiteral("Доставлено: 3"));
        // The field is emptied after the delivery, hence the retry.
        QTRY_COMPARE(findItem(ui->window(), QStringLiteral("admin_broadcast_text_input"))
                         ->property("text")
                         .toString(),
                     QString());
    }

    // A failed load shows its text and the retry loads again.
    // The demo account is an administrator: its settings offer "Администрирование", which opens
    // the panel at its dashboard.
    void reachedFromTheSettings_data() { addLayoutThemeRows(); }
    void reachedFromTheSettings() {
        QFETCH(bool, wide);
        QFETCH(int, theme);
        tag = QString::fromLatin1(QTest::currentDataTag());
        fx = std::make_unique<ChatScreensFixture>();
        QVERIFY(fx->startDemo());
        fx->screens->themeMode().set(ThemeMode(theme));
        ui = std::make_unique<RootScreenWindow>();
        // No page address is given here, unlike in showPanel, so the window starts at the app's
        // root and the router decides what is shown.
        ui->show([this](QQmlEngine& engine) { fx->install(engine); },
                 wide ? QSize(1200, 800) : QSize(420, 800));
        // The chats are placed first and the settings pushed on top, so that the panel is entered
        // from a real stack of pages.
        fx->screens->router().go(QStringLiteral("/chats"));
        fx->screens->router().push(QStringLiteral("/settings"));
        QVERIFY(ui->waitItem(QStringLiteral("settings_admin")));
        shoot(QStringLiteral("entry_in_settings"));
        ui->click(QStringLiteral("settings_admin"));
        QVERIFY(ui->waitItem(QStringLiteral("admin_shell")));
        QCOMPARE(fx->screens->router().location(), QStringLiteral("/admin"));
        QVERIFY(ui->waitItem(QStringLiteral("admin_card_8")));
        shoot(QStringLiteral("dashboard_from_settings"));
        ui->click(QStringLiteral("admin_back"));
        // Asks only that the panel is left, not which page follows.
        QTRY_VERIFY(fx->screens->router().location() != QStringLiteral("/admin"));
    }

    // Two rows are enough to cover both widths and both looks once each.
    void failedSection_data() {
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("theme");
        QTest::newRow("wide_light") << true << int(ThemeMode::Light);
        QTest::newRow("narrow_dark") << false << int(ThemeMode::Dark);
    }
    void failedSection() {
        showPanel([this] {
            // One failure only: the panel's first load takes it, and the load after the retry
            // finds a working route.
            fx->server.faults().failNext(QStringLiteral("/admin/stats"), 1, 500,
                                         QStringLiteral("boom"));
        });
        if (QTest::currentTestFailed()) return;
        QVERIFY(ui->waitItem(QStringLiteral("admin_retry")));
        // Only the start is compared; the text after the code is left open.
        QVERIFY(textOf(QStringLiteral("admin_error_text"))
                    .startsWith(QStringLiteral("ApiException(boom): ")));
        shoot(QStringLiteral("dashboard_failed"));
        ui->click(QStringLiteral("admin_retry"));
        QVERIFY(ui->waitItem(QStringLiteral("admin_card_8")));
    }
};

// Items and windows need a GUI application, which this macro creates. The moc file is included
// below because the Q_OBJECT class lives in this source file.
QTEST_MAIN(TestAdminScreensUi)
#include "test_admin_screens_ui.moc"
