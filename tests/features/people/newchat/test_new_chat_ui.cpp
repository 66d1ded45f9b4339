// The new chat screen offscreen against the stand-in server's demo seed, wide and narrow, in
// both looks: a channel whose username is taken shows why, a group of two members is created and
// opened; screenshots of each tab.
#include "chat_screens_fixture.h"
#include "core/router/app_router.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_mode_provider.h"
#include "features/people/ui/newchat/new_chat_state.h"
#include "quick_helpers.h"
#include "root_screen_window.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace veltro;
using namespace veltro::test;

class TestNewChatUi : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatScreensFixture> fx;
    RootScreenWindow ui;

    bool shown(const QString& key) {
        QQuickItem* item = findItem(ui.window(), key);
        return item && item->isVisible();
    }
    // Opens the screen with a short search pause.
    void openScreen() {
        fx->screens->router().push(QStringLiteral("/chats/new"));
        QQuickItem* screen = ui.waitItem(QStringLiteral("new_chat_screen"));
        QVERIFY(screen);
        auto* state = screen->findChild<NewChatState*>();
        QVERIFY(state);
        state->setSettings({std::chrono::milliseconds(20)});
    }

private slots:
    void initTestCase() { loadAppFonts(); }
    void cleanup() {
        ui.reset();
        fx.reset();
    }

    void channelAndGroup_data() { addLayoutThemeRows(); }
    void channelAndGroup() {
        QFETCH(bool, wide);
        QFETCH(int, theme);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        fx = std::make_unique<ChatScreensFixture>();
        QVERIFY(fx->startDemo());
        const auto amy =
            fx->server.createAccount(QStringLiteral("amy@example.test"), QStringLiteral("team_amy"),
                                     QStringLiteral("secret-pass"), QStringLiteral("Эми Лорен"));
        const auto bob =
            fx->server.createAccount(QStringLiteral("bob@example.test"), QStringLiteral("team_bob"),
                                     QStringLiteral("secret-pass"), QString());
        fx->screens->themeMode().set(ThemeMode(theme));
        ui.show([this](QQmlEngine& engine) { fx->install(engine); },
                wide ? QSize(1200, 800) : QSize(420, 800));
        Router& router = fx->screens->router();
        router.go(QStringLiteral("/chats"));
        openScreen();
        if (QTest::currentTestFailed()) return;

        // The dialog tab takes the keyboard focus in its search field.
        QQuickItem* search = ui.waitItem(QStringLiteral("user_search_field"));
        QVERIFY(search);
        QTRY_VERIFY(search->hasActiveFocus());
        QVERIFY(shown(QStringLiteral("user_search_hint")));
        ui.shoot(QStringLiteral("new_chat_dialog_") + tag);
        typeText(ui.window(), QStringLiteral("team"));
        QVERIFY(ui.waitItem(QStringLiteral("user_") + amy.id));
        QVERIFY(!shown(QStringLiteral("user_mark_") + amy.id));
        ui.shoot(QStringLiteral("new_chat_dialog_found_") + tag);

        // A channel whose username is taken.
        ui.click(QStringLiteral("tab_channel"));
        ui.typeInto(QStringLiteral("channel_title_field"), QStringLiteral("Мой канал"));
        ui.typeInto(QStringLiteral("channel_username_field"), QStringLiteral("Veltro_News"));
        ui.shoot(QStringLiteral("new_chat_channel_") + tag);
        ui.click(QStringLiteral("create_channel_button"));
        QTRY_COMPARE(fx->lastMessage(), QStringLiteral("Этот @username уже занят"));
        // The button makes way for the message rather than hiding under it.
        QQuickItem* bar = ui.waitItem(QStringLiteral("transient_bar"));
        QQuickItem* create = ui.waitItem(QStringLiteral("create_channel_button"));
        QVERIFY(bar && create);
        QTRY_VERIFY(create->mapToScene(QPointF(0, create->height())).y() <=
                    bar->mapToScene(QPointF(0, 0)).y());
        ui.shoot(QStringLiteral("new_chat_channel_taken_") + tag);
        QCOMPARE(router.location(), QStringLiteral("/chats/new"));

        // A group of two: the search survived the change of tab; rows choose members.
        ui.click(QStringLiteral("tab_group"));
        ui.typeInto(QStringLiteral("group_title_field"), QStringLiteral("Команда проекта"));
        QVERIFY(ui.waitItem(QStringLiteral("user_") + bob.id));
        ui.click(QStringLiteral("user_") + bob.id);
        ui.click(QStringLiteral("user_") + amy.id);
        QQuickItem* bobChip = ui.waitItem(QStringLiteral("chip_") + bob.id);
        QQuickItem* amyChip = ui.waitItem(QStringLiteral("chip_") + amy.id);
        QVERIFY(bobChip && amyChip);
        // In the order of choice, once the row has placed them (a click before would land on
        // whichever chip lies on top).
        QTRY_VERIFY(amyChip->x() > bobChip->x());
        QCOMPARE(findItem(ui.window(), QStringLiteral("user_mark_") + amy.id)
                     ->property("name")
                     .toString(),
                 QStringLiteral("check_circle"));
        // A chip's close mark unchooses; the row chooses again.
        ui.click(QStringLiteral("chip_remove_") + bob.id);
        QTRY_VERIFY(!shown(QStringLiteral("chip_") + bob.id));
        QVERIFY(shown(QStringLiteral("chip_") + amy.id));
        ui.click(QStringLiteral("user_") + bob.id);
        QVERIFY(ui.waitItem(QStringLiteral("chip_") + bob.id));
        ui.shoot(QStringLiteral("new_chat_group_") + tag);
        ui.click(QStringLiteral("create_group_button"));
        QTRY_VERIFY(router.location().startsWith(QStringLiteral("/chats/")) &&
                    router.location() != QLatin1String("/chats/new"));
        QCOMPARE(router.depth(), 2);
        const std::optional<Chat> group = awaitTask(fx->store->getChat(router.location().mid(7)));
        QVERIFY(group);
        QCOMPARE(group->title, QStringLiteral("Команда проекта"));
        QCOMPARE(group->members.size(), 3);
        QVERIFY(ui.waitItem(QStringLiteral("chat_screen")));

        // The contacts tile leads to the contact list.
        openScreen();
        ui.click(QStringLiteral("contacts_tile"));
        QTRY_COMPARE(router.location(), QStringLiteral("/contacts"));
        QVERIFY(ui.waitItem(QStringLiteral("contacts_screen")));
    }
};

QTEST_MAIN(TestNewChatUi)
#include "test_new_chat_ui.moc"
