// The chat screen offscreen against the stand-in server's demo seed: the header of a channel, a
// group and a dialog in both layouts, the pinned banner, the header's menu with the block
// dialog, the paste key passing through to a text field, and screenshots in both looks.
#include "chat_screens_fixture.h"
#include "core/responsive/responsive.h"
#include "core/router/app_router.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_mode_provider.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/ui/shell/chat_opening.h"
#include "quick_helpers.h"
#include "root_screen_window.h"
#include "screen_test_helpers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {
// The two widths lie on either side of the layout breakpoint that isWideLayout() checks.
constexpr int kWide = 1200;
constexpr int kNarrow = 420;
}  // namespace

// QObject has to stay the first base, as moc requires. The other base brings the fixture, the
// window and the lookup helpers that the tests use without declaring them.
class TestChatScreenUi : public QObject, ChatScreenTestBase {
    Q_OBJECT

    void openAt(QSize size, const QString& title) {
        // Waits until the header shows the title, so the checks that follow cannot run against a
        // screen that is still loading.
        openChatAt(size, title);
        QTRY_COMPARE(textOf(QStringLiteral("chat_title")), title);
    }
    // Computes the expected number for the pill from the chat list itself, not from the screen's
    // state.
    int unreadOutside(const QString& chatId) {
        qint64 sum = 0;
        for (const Chat& chat : fx->chats->chatsList()->items())
            if (chat.id != chatId) sum += chat.unreadCount;
        return int(sum);
    }

private slots:
    // Once for the whole run, before the first window, since texts are measured and drawn with
    // these fonts.
    void initTestCase() { loadAppFonts(); }
    void init() {
        fx = std::make_unique<ChatScreensFixture>();
        QVERIFY(fx->startDemo());
        QTRY_COMPARE_WITH_TIMEOUT(fx->chats->chatsList()->count(), 5, 10000);
    }
    void cleanup() {
        // The window goes first, because what it shows belongs to the fixture.
        ui.reset();
        fx.reset();
    }

    void headerAndPinnedBanner_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitleKey");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("titleKey");
        QTest::addColumn<QString>("pinned");  // the preview, "" without a banner
        // The subtitle sits under a different key for each kind of chat, so the row names the key
        // as well as the text. A count of 2 also checks the Russian plural form.
        QTest::newRow("channel, narrow") << kNarrow << "Новости Veltro"
                                         << "channel_subscriber_count"
                                         << "2 подписчика"
                                         << "chat_title_channel"
                                         << "Вышла версия 1.1: папки чатов и опросы.";
        QTest::newRow("channel, wide") << kWide << "Новости Veltro"
                                       << "channel_subscriber_count"
                                       << "2 подписчика"
                                       << "chat_title_channel"
                                       << "Вышла версия 1.1: папки чатов и опросы.";
        QTest::newRow("group, narrow") << kNarrow << "Команда Veltro"
                                       << "chat_subtitle"
                                       << "2 участника"
                                       << "chat_title_group"
                                       << "";
        QTest::newRow("dialog, wide") << kWide << "Друг Veltro"
                                      << "presence_subtitle"
                                      << "в сети"
                                      << "chat_title_dialog"
                                      << "";
    }
    void headerAndPinnedBanner() {
        QFETCH(int, width);
        QFETCH(QString, title);
        QFETCH(QString, subtitleKey);
        QFETCH(QString, subtitle);
        QFETCH(QString, titleKey);
        QFETCH(QString, pinned);
        // Uses the application's own breakpoint, so the expectations below follow it if it moves.
        const bool wide = isWideLayout(width);
        openAt({width, 800}, title);
        QVERIFY(ui.waitItem(titleKey));
        const bool dialog = titleKey == QLatin1String("chat_title_dialog");
        // The test emits the sync service's signal itself, so the peer comes online without a
        // second client.
        if (dialog) {  // the peer comes online
            const Chat chat = chatTitled(title);
            emit fx->chats->syncService()->presenceChanged(
                {{chat.peer(me())->id, Presence{true, {}}}});
        }
        QTRY_COMPARE(textOf(subtitleKey), subtitle);
        // The dot belongs to a dialog with its peer online, so a group or a channel must not show
        // it.
        QCOMPARE(visible(QStringLiteral("header_online_dot")), dialog);
        // In the wide layout the list stays beside the chat, so there is no way back to show.
        QCOMPARE(visible(QStringLiteral("chat_back")), !wide);
        QVERIFY(visible(QStringLiteral("chat_background")));
        QVERIFY(visible(QStringLiteral("message_list")));
        // A channel's reader gets the footer in place of the composer.
        const Chat shown = chatTitled(title);
        // Composer and footer exclude each other: for a channel the user does not administer the
        // footer shows, in all other rows the composer.
        const bool reader = shown.isChannel() && !shown.amChannelAdmin();
        QCOMPARE(visible(QStringLiteral("composer_area")), !reader);
        QCOMPARE(visible(QStringLiteral("channel_footer")), reader);
        if (pinned.isEmpty()) {
            QVERIFY(!visible(QStringLiteral("pinned_banner")));
        } else {
            QVERIFY(ui.waitItem(QStringLiteral("pinned_banner")));
            // The banner can appear before its text has been loaded, hence the retry.
            QTRY_COMPARE(textOf(QStringLiteral("pinned_preview")), pinned);
            QVERIFY(!visible(QStringLiteral("pinned_unpin")));  // a subscriber may not unpin
        }
        // The other chats' unread count beside the way back, narrow only.
        const int others = unreadOutside(chatTitled(title).id);
        // The demo's only unread check that matters here is the sum outside this chat: the pill
        // needs both the narrow layout and a sum above zero.
        QCOMPARE(visible(QStringLiteral("appbar_unread_pill")), !wide && others > 0);
        if (!wide) {
            QVERIFY(others > 0);  // the demo dialog's unread messages
            QCOMPARE(textOf(QStringLiteral("appbar_unread_count")), QString::number(others));
            ui.click(QStringLiteral("chat_back"));
            QTRY_COMPARE(router().location(), QStringLiteral("/chats"));
        }
    }

    void menuBlocksThePeerAfterAsking() {
        openAt({kWide, 800}, QStringLiteral("Друг Veltro"));
        ui.click(QStringLiteral("appbar_avatar"));
        for (const char* key : {"menu_profile", "menu_search", "menu_call_audio", "menu_call_video",
                                "peer_report", "peer_block"}) {
            // The key is passed as the failure message, so a failed run names the missing entry.
            QVERIFY2(ui.waitItem(QLatin1String(key)), key);
        }
        ui.shoot(QStringLiteral("chat_screen_dialog_menu_wide_light"));
        ui.click(QStringLiteral("peer_block"));
        QVERIFY(ui.waitItem(QStringLiteral("block_confirm")));
        // Cancelling must send nothing. The pause after the dialog has closed gives a wrong
        // request time to report back before the empty message is checked.
        ui.click(QStringLiteral("block_dialog_cancel"));
        QTRY_VERIFY(!visible(QStringLiteral("block_confirm")));
        QTest::qWait(50);
        QCOMPARE(fx->lastMessage(), QString());

        // Confirmed, the stand-in server records the block and the screen says so.
        ui.click(QStringLiteral("appbar_avatar"));
        // Choosing an entry closed the menu, so it has to be opened again before this click.
        ui.click(QStringLiteral("peer_block"));
        ui.click(QStringLiteral("block_confirm"));
        // A real request to the server this time, so the answer needs waiting for.
        QTRY_COMPARE(fx->lastMessage(), QStringLiteral("Пользователь заблокирован"));
    }

    void theSavedMessagesOfferOnlySearch() {
        openAt({kWide, 800}, QStringLiteral("Избранное"));
        // The header's avatar is the saved-messages mark, as in the chat list.
        QQuickItem* avatar = ui.waitItem(QStringLiteral("appbar_avatar"));
        QVERIFY(avatar);
        // Searched inside the avatar and not in the window, because the chat list beside it shows
        // the same mark.
        QQuickItem* mark = avatar->findChild<QQuickItem*>(QStringLiteral("saved_avatar"));
        QVERIFY(mark && mark->isVisible());
        QCOMPARE(mark->width(), 36.0);
        ui.shoot(QStringLiteral("chat_screen_saved_wide_light"));
        ui.click(QStringLiteral("appbar_avatar"));
        // Waiting for the search entry proves that the menu is open. Otherwise the two absence
        // checks below would pass simply because nothing had opened yet.
        QVERIFY(ui.waitItem(QStringLiteral("menu_search")));
        QVERIFY(!findItem(ui.window(), QStringLiteral("menu_profile")));
        QVERIFY(!findItem(ui.window(), QStringLiteral("peer_block")));
        QVERIFY(!visible(QStringLiteral("chat_subtitle")));
        QVERIFY(!findItem(ui.window(), QStringLiteral("chat_title_dialog")));
    }

    // The paste key reaches the hook and still pastes into the focused field.
    void pasteKeyPassesThrough() {
        // Needs neither the chat screen nor the server's data, only the hook and a text field in a
        // window of their own.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // The hook watches the root item while the focus is in the field, its child. The counter
        // shows how often the hook fired without taking the key away.
        component.setData(
            "import QtQuick\n"
            "import Veltro.Conversation\n"
            "Item {\n"
            "  id: root\n"
            "  width: 300; height: 100\n"
            "  property int hooked: 0\n"
            "  PasteKeyHook { scope: root; onPasteKey: root.hooked++ }\n"
            "  TextInput { objectName: 'field'; anchors.fill: parent; focus: true }\n"
            "}\n",
            QUrl());
        // Owns the root item. setParentItem() below sets only the visual parent, so the window
        // does not take it over. The locals are destroyed in reverse order: window, item,
        // component, engine.
        std::unique_ptr<QObject> created(component.create());
        auto* root = qobject_cast<QQuickItem*>(created.get());
        // A broken import or property name gives a null root, and the component's error text then
        // says which.
        QVERIFY2(root, qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(300, 100);
        root->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* field = root->findChild<QQuickItem*>(QStringLiteral("field"));
        field->forceActiveFocus();
        // Key events go to the item with active focus, and the window may get it a moment after
        // being shown.
        QTRY_VERIFY(field->hasActiveFocus());
        QGuiApplication::clipboard()->setText(QStringLiteral("вставка"));

        QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(root->property("hooked").toInt(), 1);
        // The second half of the rule: the hook has counted the key, and the field has still
        // pasted the text.
        QTRY_COMPARE(field->property("text").toString(), QStringLiteral("вставка"));
        QTest::keyClick(&window, Qt::Key_V);  // a plain V is no paste
        QCOMPARE(root->property("hooked").toInt(), 1);
        // Control with another key must not count either, so the hook depends on the whole
        // combination.
        QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(root->property("hooked").toInt(), 1);
    }

    // Two chats, two sizes and two themes give eight rows. The row's name is also the picture's,
    // for example chat_screen_group_wide_light.
    void screenshots_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        for (const auto& [title, name] :
             {std::pair{"Команда Veltro", "group"}, std::pair{"Друг Veltro", "dialog"}}) {
            for (const auto& [size, sizeName] :
                 {std::pair{QSize(kWide, 800), "wide"}, std::pair{QSize(kNarrow, 800), "narrow"}}) {
                for (const auto& [theme, themeName] : {std::pair{int(ThemeMode::Light), "light"},
                                                       std::pair{int(ThemeMode::Dark), "dark"}}) {
                    const QString shot = QStringLiteral("chat_screen_%1_%2_%3")
                                             .arg(QLatin1String(name), QLatin1String(sizeName),
                                                  QLatin1String(themeName));
                    QTest::newRow(qPrintable(shot))
                        << size << theme << QString::fromUtf8(title) << shot;
                }
            }
        }
    }
    void screenshots() {
        QFETCH(QSize, size);
        QFETCH(int, theme);
        QFETCH(QString, title);
        QFETCH(QString, name);
        const Chat group = chatTitled(QStringLiteral("Команда Veltro"));
        awaitTask(fx->chats->syncService()->pinMessage(group.id, 3));  // the banner with its unpin
        // Set before the window is opened, so the screen is built in the right look from the
        // start.
        fx->screens->themeMode().set(ThemeMode(theme));
        openAt(size, title);
        // A chat opened for the first time lists its history once the sync brings it.
        QTRY_VERIFY(visible(QStringLiteral("message_bubble")));
        // The chat's kind is read from the picture's name, so the name pattern in the data
        // function must keep "_group_".
        if (name.contains(QLatin1String("_group_"))) {
            QTRY_VERIFY(visible(QStringLiteral("pinned_unpin")));
        } else {  // the peer online: the green subtitle and dot
            emit fx->chats->syncService()->presenceChanged(
                {{chatTitled(title).peer(me())->id, Presence{true, {}}}});
            QTRY_VERIFY(visible(QStringLiteral("header_online_dot")));
        }
        if (!isWideLayout(size.width())) {
            // In the narrow layout the page fades in. The opacity belongs to the item two levels
            // above the screen, so a change in that nesting has to be followed here. Shooting
            // earlier would catch a half-transparent page.
            QTRY_COMPARE(findItem(ui.window(), QStringLiteral("chat_screen"))
                             ->parentItem()
                             ->parentItem()
                             ->opacity(),
                         1.0);
        }
        // Two moves: one to the place of the last test's pointer would be dropped.
        QTest::mouseMove(&ui.window(), QPoint(size.width() - 2, size.height() / 2));
        QTest::mouseMove(&ui.window(), QPoint(size.width() - 1, size.height() / 2));
        // The pointer may still rest where an earlier test clicked, and a hovered button looks
        // different. The wide layout shows no back button and skips the wait.
        if (QQuickItem* back = findItem(ui.window(), QStringLiteral("chat_back"));
            back && back->isVisible()) {
            QTRY_VERIFY(!back->property("hovered").toBool());
        }
        ui.shoot(name);
    }
};

// The test class is declared in a .cpp file, so its moc output is included right here for the
// slots to be found.
QTEST_MAIN(TestChatScreenUi)
#include "test_chat_screen_ui.moc"
