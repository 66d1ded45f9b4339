// The blocked users screen offscreen in the application's root over the demo account, wide and
// narrow, in both looks: the list, an unblock that takes the row away, the empty list and the
// failed load with its retry; screenshots of each.
#include "chat_screens_fixture.h"
#include "core/router/app_router.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_mode_provider.h"
#include "features/moderation/moderation_providers.h"
#include "quick_helpers.h"
#include "root_screen_window.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace veltro;
using namespace veltro::test;

// Takes the blocked users screen through one long sequence: two blocked accounts listed, each
// unblocked in turn, the empty list, then a failed reload and its retry. The steps build on each
// other within a single test function, which runs once per layout and theme row with its own
// fixture and window. Blocks are made through the moderation API and the failure comes from the
// server's fault settings, while unblocking and retrying are done by clicks.
class TestBlockedUsersUi : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatScreensFixture> fx;
    // Made inside the test, after the theme and route are set, so the window's first picture
    // already has both.
    std::unique_ptr<RootScreenWindow> ui;

    // Polls for up to five seconds and accepts either a removed item or one that is only hidden;
    // false means the row was still visible at the end.
    bool gone(const QString& key) {
        return QTest::qWaitFor(
            [&] {
                QQuickItem* item = findItem(ui->window(), key);
                return !item || !item->isVisible();
            },
            5000);
    }

private slots:
    void initTestCase() { loadAppFonts(); }
    void cleanup() {
        ui.reset();
        fx.reset();
    }

    void listUnblockAndRetry_data() { addLayoutThemeRows(); }
    void listUnblockAndRetry() {
        QFETCH(bool, wide);
        const QSize size = wide ? QSize(1200, 800) : QSize(420, 800);
        QFETCH(int, theme);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        fx = std::make_unique<ChatScreensFixture>();
        QVERIFY(fx->startDemo());
        const auto vera =
            fx->server.createAccount(QStringLiteral("vera@example.test"), QStringLiteral("vera"),
                                     QStringLiteral("secret-pass"), QStringLiteral("Вера Петрова"));
        // Created with an empty display name, so the list also has a row without one.
        const auto oleg =
            fx->server.createAccount(QStringLiteral("oleg@example.test"), QStringLiteral("oleg_k"),
                                     QStringLiteral("secret-pass"), QString());
        ModerationApi& api = ModerationProviders::of(*fx->chats).api();
        // Both blocks are awaited before the screen opens, so its first load finds two rows.
        awaitTask(api.block(vera.id));
        awaitTask(api.block(oleg.id));
        fx->screens->themeMode().set(ThemeMode(theme));
        fx->screens->router().go(QStringLiteral("/settings"));
        // Pushed on top of /settings so that there is a screen to return to; the back button is
        // looked for below.
        fx->screens->router().push(QStringLiteral("/settings/blocked"));
        ui = std::make_unique<RootScreenWindow>();
        ui->show([this](QQmlEngine& engine) { fx->install(engine); }, size);
        // A failed check inside show returns only from show, so the test has to stop itself here.
        if (QTest::currentTestFailed()) return;

        QVERIFY(ui->waitItem(QStringLiteral("blocked_") + vera.id));
        QVERIFY(ui->waitItem(QStringLiteral("blocked_") + oleg.id));
        QVERIFY(ui->waitItem(QStringLiteral("back_button")));
        ui->shoot(QStringLiteral("blocked_list_") + tag);

        ui->click(QStringLiteral("unblock_") + vera.id);
        QVERIFY(gone(QStringLiteral("blocked_") + vera.id));
        QCOMPARE(fx->lastMessage(), QStringLiteral("Пользователь разблокирован"));
        QVERIFY(ui->waitItem(QStringLiteral("blocked_") + oleg.id));
        ui->shoot(QStringLiteral("blocked_unblocked_") + tag);

        // The last row goes: the list is empty.
        ui->click(QStringLiteral("unblock_") + oleg.id);
        QVERIFY(ui->waitItem(QStringLiteral("blocked_empty")));
        ui->shoot(QStringLiteral("blocked_empty_") + tag);

        // A failed reload shows the retry, which loads again.
        awaitTask(api.block(oleg.id));
        // Set after the block call has finished and before the reload, so the reload meets the
        // fault. The count of 1 uses it up there, and the retry gets through.
        fx->server.faults().failNext(QStringLiteral("/blocks"), 1, 500, QStringLiteral("boom"));
        ModerationProviders::of(*fx->chats).invalidateBlockedUsers();
        QVERIFY(ui->waitItem(QStringLiteral("blocked_failed")));
        ui->shoot(QStringLiteral("blocked_failed_") + tag);
        ui->click(QStringLiteral("blocked_retry"));
        QVERIFY(ui->waitItem(QStringLiteral("blocked_") + oleg.id));
    }
};

QTEST_MAIN(TestBlockedUsersUi)
#include "test_blocked_users_ui.moc"
