// The chat shell offscreen against the stand-in server's demo seed, on both sides of the wide
// layout's 900 logical pixels: the panes, the seeded chats, opening a chat, the way back, a
// chat's information page over its living conversation (what arrives under it is read once
// shown), the settings, a message from the second demo account, and screenshots of the list in
// both looks.
#include "chat_screens_fixture.h"
#include "core/api/api_client.h"
#include "core/responsive/responsive.h"
#include "core/router/app_router.h"
#include "core/storage/in_memory_token_storage.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_mode_provider.h"
#include "core/ws/ws_client.h"
#include "features/auth/data/auth_api.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/providers/folders_provider.h"
#include "features/chats/providers/qml_records.h"
#include "features/chats/ui/shell/chat_list_state.h"
#include "features/chats/ui/shell/chat_opening.h"
#include "quick_helpers.h"
#include "root_screen_window.h"
#include "wait_connected.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace veltro;
using namespace veltro::test;

namespace {

// Drives the whole chat shell in a real Quick window at widths on both sides of the layout
// boundary. Each test gets a newly started fixture with five seeded chats, shows the window,
// navigates through the router or by clicks, and looks items up by object name. Changes made by
// another account go through the server and come back to the store, the models and finally the
// tiles, so these checks poll. The window is torn down before the fixture, whose objects it was
// given. The two constants sit one pixel apart to pin the boundary itself.
constexpr int kWide = 900;
constexpr int kNarrow = 899;

// The second demo account on its own REST client and socket, to send into the demo's chats.
struct FriendClient {
    // Signs in once over REST and gives the socket a copy of the resulting token. The connection
    // is started but not awaited, so callers must wait for it before they send.
    explicit FriendClient(server::StandInServer& server) {
        auto api = std::make_shared<ApiClient>(std::make_shared<InMemoryTokenStorage>(),
                                               ApiClientSettings{server.origin()});
        const AuthResult signedIn = awaitTask(
            AuthApi(api).login(ChatScreensFixture::kFriendLogin, QStringLiteral("friend12345")));
        QUrl base = server.origin();
        base.setPath(QStringLiteral("/api/v1"));
        const QString token = signedIn.tokens.accessToken;
        ws = std::make_unique<WsClient>(
            base, [token]() -> QCoro::Task<std::optional<QString>> { co_return token; });
        ws->start();
    }
    // Runs on every way out of a test, including the early return of a failed QVERIFY.
    ~FriendClient() { ws->dispose(); }
    std::unique_ptr<WsClient> ws;
};

// A local store whose chat reads fail, as a damaged database's would.
class UnreadableChatsStore final : public InMemoryStore {
public:
    // Without a co_await or co_return this is a plain function, not a coroutine: the exception
    // leaves the call itself, before there is a task to await. The override below behaves alike.
    QCoro::Task<QList<Chat>> getChats() override { throw std::runtime_error("chats unreadable"); }
    QCoro::Task<QList<Chat>> getChatsById(QList<QString>) override {
        throw std::runtime_error("chats unreadable");
    }
};

}  // namespace

class TestChatShellUi : public QObject {
    Q_OBJECT

    std::unique_ptr<ChatScreensFixture> fx;
    RootScreenWindow ui;

    // The fixture is installed into the engine through the callback given to show, and the route
    // is set after that. A fixture must therefore exist before this is called.
    void showAt(int width) {
        ui.show([this](QQmlEngine& engine) { fx->install(engine); }, {width, 800});
        fx->screens->router().go(QStringLiteral("/chats"));
    }
    Router& router() { return fx->screens->router(); }
    // Looks once, without waiting, and gives false both for an item that does not exist and for
    // one that is hidden, by itself or by a parent. A state that takes time to appear needs a QTRY
    // macro around it.
    bool visible(const QString& key) {
        QQuickItem* item = findItem(ui.window(), key);
        return item && item->isVisible();
    }
    // The state is found as a child object of the list item, so it belongs to the list shown now;
    // a list built later has another one. Gives null if no list appears.
    ChatListState* listState() {
        QQuickItem* list = ui.waitItem(QStringLiteral("chat_list"));
        return list ? list->findChild<ChatListState*>() : nullptr;
    }
    // The tiles the list shows, by chat id.
    QHash<QString, QQuickItem*> tiles() {
        QHash<QString, QQuickItem*> found;
        collectTiles(ui.window().contentItem(), found);
        return found;
    }
    // A list's rows are the delegates of its indexes (and what its header holds): a row that
    // left keeps its item, hidden, for the next chat that scrolls in.
    void collectTiles(QQuickItem* item, QHash<QString, QQuickItem*>& found) {
        if (item->objectName() == QLatin1String("chat_tile") && item->isVisible()) {
            const QVariant chat = item->property("chat");
            found.insert(chat.value<ChatRecord>().id(), item);
        }
        if (item->inherits("QQuickListView")) {
            // The archive section stands in the header, which has no index of its own and so is
            // visited separately.
            if (auto* header = item->property("headerItem").value<QQuickItem*>())
                collectTiles(header, found);
            for (int index = 0; index < item->property("count").toInt(); ++index) {
                QQuickItem* row = nullptr;
                // The list view's class is not public in Qt, so its itemAtIndex is called by name.
                // It gives null for a row that has no delegate at the moment, such as one far
                // outside the view; the expected tile counts rely on a window tall enough for all
                // rows.
                QMetaObject::invokeMethod(item, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row),
                                          Q_ARG(int, index));
                if (row) collectTiles(row, found);
            }
            // Stops here, because the list's child items would include the kept, unused rows.
            return;
        }
        for (QQuickItem* child : item->childItems()) collectTiles(child, found);
    }
    // The texts an item shows, its own and its children's.
    void collectTexts(QQuickItem* item, QStringList& found) {
        // A hidden item ends the walk for its whole subtree, so texts that the user cannot see are
        // not collected.
        if (!item->isVisible()) return;
        if (item->inherits("QQuickText")) found << item->property("text").toString();
        for (QQuickItem* child : item->childItems()) collectTexts(child, found);
    }
    // The displayed name is computed for the signed-in user, as a dialog is named after the other
    // person. Gives the first match, or an empty string if there is none, which callers may check
    // before going on.
    QString chatIdTitled(const QString& title) {
        const ChatListModel* list = fx->chats->chatsList();
        for (const Chat& chat : list->items()) {
            if (chat.displayName(fx->user().id) == title) return chat.id;
        }
        return {};
    }
    // The demo seed has five chats, and the list counts as ready once all of them are there.
    // Allows up to ten seconds for it.
    bool seeded() {
        return QTest::qWaitFor([this] { return fx->chats->chatsList()->count() == 5; }, 10000);
    }

private slots:
    void initTestCase() { loadAppFonts(); }
    // A new fixture for each test and each data row, so chats, read marks and folders changed by
    // one do not reach the next. If a check here fails, the test function is not run.
    void init() {
        fx = std::make_unique<ChatScreensFixture>();
        QVERIFY(fx->startDemo());
        QVERIFY(seeded());
    }
    // The window goes first, since its engine works with objects installed from the fixture.
    void cleanup() {
        ui.reset();
        fx.reset();
    }

    void layoutAtTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("899: the list alone") << kNarrow;
        QTest::newRow("900: three panes") << kWide;
    }
    void layoutAtTheWidth() {
        QFETCH(int, width);
        const bool wide = width >= kWide;
        showAt(width);
        QVERIFY(ui.waitItem(QStringLiteral("chat_rows")));
        // Waits for all the rows before the single looks below, which do not poll.
        QTRY_COMPARE(tiles().size(), 5);  // the seeded chats
        QCOMPARE(visible(QStringLiteral("folder_rail")), wide);
        QCOMPARE(visible(QStringLiteral("panel_header")), wide);
        QCOMPARE(visible(QStringLiteral("chats_app_bar")), !wide);
        QCOMPARE(visible(QStringLiteral("folder_strip")), !wide);
        QCOMPARE(visible(QStringLiteral("empty_right_panel")), wide);
        if (wide) {
            QCOMPARE(ui.waitItem(QStringLiteral("chats_screen"))->width(), 360.0);
            // At 900 pixels this leaves 900 - 76 - 360 - 2 = 462 for the content, where 360 is the
            // width of the chats screen checked above.
            QCOMPARE(ui.waitItem(QStringLiteral("shell_content"))->width(),
                     double(width - 76 - 360 - 2));
        }
        // No chat is open yet, so no tile may be marked as selected.
        for (QQuickItem* tile : tiles()) QVERIFY(!tile->property("selected").toBool());

        // Crossing 900 switches the layout at once.
        ui.window().resize(wide ? kNarrow : kWide, 800);
        QTRY_COMPARE(visible(QStringLiteral("folder_rail")), !wide);
        QCOMPARE(visible(QStringLiteral("chats_app_bar")), wide);
        QTRY_COMPARE(tiles().size(), 5);
    }

    void opensAChat_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow: pushed over the list") << kNarrow;
        QTest::newRow("wide: in the content pane") << kWide;
    }
    void opensAChat() {
        QFETCH(int, width);
        const bool wide = width >= kWide;
        showAt(width);
        QTRY_COMPARE(tiles().size(), 5);
        const QString group = chatIdTitled(QStringLiteral("Команда Veltro"));
        QVERIFY(!group.isEmpty());

        // Whether the layout is wide is passed in by the caller, taken from the window's real
        // width.
        openChat(router(), isWideLayout(ui.window().width()), group,
                 QStringLiteral("Команда Veltro"));
        QCOMPARE(router().location(), QStringLiteral("/chats/") + group);
        // Wide, the chat takes the place of the empty pane and the stack keeps one entry. Narrow,
        // it is pushed over the list, which makes two.
        QCOMPARE(router().depth(), wide ? 1 : 2);
        QVERIFY(ui.waitItem(QStringLiteral("chat_screen")));
        QTRY_COMPARE(ui.waitItem(QStringLiteral("chat_title"))->property("text").toString(),
                     QStringLiteral("Команда Veltro"));
        QCOMPARE(visible(QStringLiteral("chats_screen")), wide);
        if (wide) {
            QVERIFY(!visible(QStringLiteral("empty_right_panel")));
            const auto shown = tiles();
            // Every tile is compared, so the open chat must be selected and all the others must
            // not be.
            for (auto it = shown.begin(); it != shown.end(); ++it) {
                QCOMPARE(it.value()->property("selected").toBool(), it.key() == group);
            }
        }

        // The wide header has no back arrow: the list stands beside the chat.
        if (wide) {
            QVERIFY(ui.waitItem(QStringLiteral("chat_title")));
            // With no back arrow, Esc is the way to close the chat here; both ways must end at the
            // same location.
            QTest::keyClick(&ui.window(), Qt::Key_Escape);
        } else {
            ui.click(QStringLiteral("chat_back"));
        }
        QTRY_COMPARE(router().location(), QStringLiteral("/chats"));
        QTRY_COMPARE(tiles().size(), 5);
        if (wide) QVERIFY(ui.waitItem(QStringLiteral("empty_right_panel")));
    }

    // Narrow: the list leaves the window while a chat is shown; the new list on the way back
    // has the same filter, folder and search text, with its search bar closed.
    void backPathKeepsFilterFolderAndSearch() {
        showAt(kNarrow);
        QTRY_COMPARE(tiles().size(), 5);
        const QString dialog = chatIdTitled(QStringLiteral("Друг Veltro"));
        const QString group = chatIdTitled(QStringLiteral("Команда Veltro"));
        // The folder is created and filled before it is selected, since an id that matches no
        // folder would not filter the list.
        const Folder folder = awaitTask(fx->chats->folders()->create(QStringLiteral("Работа")));
        awaitTask(fx->chats->folders()->setChats(folder.id, {dialog, group}));
        fx->chats->selectedFolder()->select(folder.id);
        ui.click(QStringLiteral("filter_unread"));
        // The folder holds two chats, and the unread filter leaves the dialog alone. The later
        // checks look for this same single tile, which shows that folder and filter are both still
        // applied.
        QTRY_COMPARE(tiles().keys(), QList<QString>{dialog});  // the group was read

        ui.click(QStringLiteral("chat_search_open"));
        QVERIFY(ui.waitItem(QStringLiteral("chat_search_close")));
        // The stored query keeps its spaces, while the results get the trimmed word: "  Друг "
        // becomes "Друг". The untrimmed text is what has to come back after the chat is closed.
        fx->chats->setChatSearchQuery(QStringLiteral("  Друг "));
        QVERIFY(ui.waitItem(QStringLiteral("search_results")));
        QCOMPARE(
            findItem(ui.window(), QStringLiteral("search_results"))->property("query").toString(),
            QStringLiteral("Друг"));
        // In the narrow layout the button gives way to the search results.
        QVERIFY(!visible(QStringLiteral("new_chat_button")));

        openChat(router(), isWideLayout(ui.window().width()), dialog,
                 QStringLiteral("Друг Veltro"));
        QVERIFY(ui.waitItem(QStringLiteral("chat_screen")));
        QVERIFY(!visible(QStringLiteral("chats_screen")));
        ui.click(QStringLiteral("chat_back"));

        QVERIFY(ui.waitItem(QStringLiteral("search_results")));
        QVERIFY(
            ui.waitItem(QStringLiteral("chat_search_open")));  // a new screen: search bar closed
        QCOMPARE(fx->chats->chatSearchQuery(), QStringLiteral("  Друг "));
        // The new screen starts with its search bar closed, so it must be opened again before
        // there is a close button to click.
        ui.click(QStringLiteral("chat_search_open"));
        ui.click(QStringLiteral("chat_search_close"));  // closing clears the text
        QCOMPARE(fx->chats->chatSearchQuery(), QString());
        QVERIFY(ui.waitItem(QStringLiteral("new_chat_button")));
        QTRY_COMPARE(tiles().keys(), QList<QString>{dialog});
        // Clearing the search must leave the other two choices alone: the filter and the folder
        // are read again from the new list and from the providers.
        QCOMPARE(listState()->filter(), QStringLiteral("unread"));
        QCOMPARE(fx->chats->selectedFolder()->selectedId(), std::optional<QString>(folder.id));
    }

    void newChatButtonStaysInTheWideListWhileSearching() {
        showAt(kWide);
        QVERIFY(ui.waitItem(QStringLiteral("new_chat_button")));
        fx->chats->setChatSearchQuery(QStringLiteral("Друг"));
        QVERIFY(ui.waitItem(QStringLiteral("search_results")));
        // Wide, the button stays beside the results and still works, unlike in the narrow layout.
        QVERIFY(visible(QStringLiteral("new_chat_button")));
        ui.click(QStringLiteral("new_chat_button"));
        QTRY_COMPARE(router().location(), QStringLiteral("/chats/new"));
    }

    // Scrolled to its end, the list's last row stands above the floating new-chat button, in a
    // window too low for every row, on both sides of 900 pixels and in both looks.
    void lastRowClearsTheNewChatButton_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("theme");
        QTest::newRow("899 light") << kNarrow << int(ThemeMode::Light);
        QTest::newRow("899 dark") << kNarrow << int(ThemeMode::Dark);
        QTest::newRow("900 light") << kWide << int(ThemeMode::Light);
        QTest::newRow("900 dark") << kWide << int(ThemeMode::Dark);
    }
    void lastRowClearsTheNewChatButton() {
        QFETCH(int, width);
        QFETCH(int, theme);
        fx->screens->themeMode().set(ThemeMode(theme));
        // Shown directly instead of through showAt, because the height must be 380 here and not
        // 800.
        ui.show([this](QQmlEngine& engine) { fx->install(engine); }, {width, 380});
        router().go(QStringLiteral("/chats"));
        QQuickItem* rows = ui.waitItem(QStringLiteral("chat_rows"));
        QVERIFY(rows);
        QTRY_COMPARE(tiles().size(), 5);
        // If the rows fitted, the list could not scroll and the position check below would prove
        // nothing.
        QVERIFY2(rows->property("contentHeight").toReal() > rows->height(),
                 "the rows must overflow the list");
        // As far as the list scrolls: its content and the room under it.
        auto real = [rows](const char* name) { return rows->property(name).toReal(); };
        // The furthest position is the end of the content plus the bottom margin, less the visible
        // height. For example, an origin of 0, a content of 400, a margin of 80 and a height of
        // 300 give 180. Leaving the margin out would stop the list too early.
        rows->setProperty("contentY", real("originY") + real("contentHeight") +
                                          real("bottomMargin") - rows->height());
        QTRY_VERIFY(rows->property("atYEnd").toBool());
        QTest::mouseMove(&ui.window(), QPoint(1, 1));
        QQuickItem* last = nullptr;
        // After the jump the last delegate may not exist yet, so the call is repeated until it
        // both succeeds and returns an item.
        QTRY_VERIFY(QMetaObject::invokeMethod(rows, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, last),
                                              Q_ARG(int, rows->property("count").toInt() - 1)) &&
                    last);
        QQuickItem* button = ui.waitItem(QStringLiteral("new_chat_button"));
        QVERIFY(button);
        // The row and the button have different parents, so both edges are mapped into the scene
        // before they are compared.
        const qreal rowBottom = last->mapToScene({0, last->height()}).y();
        const qreal buttonTop = button->mapToScene({0, 0}).y();
        QVERIFY2(rowBottom <= buttonTop,
                 qPrintable(QStringLiteral("the last row ends at %1, the button starts at %2")
                                .arg(rowBottom)
                                .arg(buttonTop)));
        // The row must also end inside the list's own area, or it would be cut off at the bottom.
        QVERIFY(rowBottom <= rows->mapToScene({0, rows->height()}).y());
        if (width < kWide) {  // the narrow page transition has ended
            QTRY_COMPARE(findItem(ui.window(), QStringLiteral("shell_narrow_list"))->opacity(),
                         1.0);
        }
        ui.shoot(QStringLiteral("chat_list_end_%1_%2")
                     .arg(width >= kWide ? QStringLiteral("wide") : QStringLiteral("narrow"),
                          theme == int(ThemeMode::Dark) ? QStringLiteral("dark")
                                                        : QStringLiteral("light")));
    }

    // A message from the second demo account moves its dialog to the top and raises its unread
    // count by row changes alone.
    void incomingMessageMovesItsChatToTheTop() {
        showAt(kWide);
        QTRY_COMPARE(tiles().size(), 5);
        ChatListState* state = listState();
        QVERIFY(state);
        const QString dialog = chatIdTitled(QStringLiteral("Друг Veltro"));
        // The dialog must not be first already, or its move to the top could not be seen.
        QVERIFY(state->activeChats()->at(0).id != dialog);
        // The expected count is relative to this value, so the test does not depend on how many
        // unread messages the seed gives.
        const qint64 unreadBefore = state->activeChats()->chatById(dialog)->unreadCount;
        // Both the filtered rows and the full list behind them are watched, as a reset in either
        // would make the views build their rows again and lose their place.
        QSignalSpy activeReset(state->activeChats(), &QAbstractItemModel::modelReset);
        QSignalSpy listReset(fx->chats->chatsList(), &QAbstractItemModel::modelReset);
        QSignalSpy moved(state->activeChats(), &QAbstractItemModel::rowsMoved);

        FriendClient buddy(fx->server);
        // The socket connects in the background, so the message is not sent until it is up.
        QVERIFY(waitConnected(*buddy.ws));
        awaitTask(buddy.ws->sendMessage(dialog, WsClient::newId(), QStringLiteral("Ты где?")));

        QTRY_COMPARE_WITH_TIMEOUT(state->activeChats()->at(0).id, dialog, 10000);
        QTRY_COMPARE(state->activeChats()->at(0).unreadCount, unreadBefore + 1);
        // Reads the record held by the tile itself, so the new count must have passed from the
        // model into the delegate.
        QTRY_COMPARE(tiles().value(dialog)->property("chat").value<ChatRecord>().unreadCount(),
                     unreadBefore + 1);
        // A move may be reported in more than one step, so at least one is asked for, whereas not
        // a single reset is allowed.
        QVERIFY(moved.count() >= 1);
        QCOMPARE(activeReset.count(), 0);
        QCOMPARE(listReset.count(), 0);
    }

    void settingsFromBothLayouts_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("key");
        QTest::newRow("narrow app bar") << kNarrow << QStringLiteral("chats_settings");
        QTest::newRow("wide panel avatar") << kWide << QStringLiteral("panel_settings");
    }
    void settingsFromBothLayouts() {
        QFETCH(int, width);
        QFETCH(QString, key);
        showAt(width);
        ui.click(key);
        QVERIFY(ui.waitItem(QStringLiteral("settings_screen")));
        QCOMPARE(router().location(), QStringLiteral("/settings"));
        // Going back through the router has to bring the chats screen up again, whichever button
        // opened the settings.
        router().pop();
        QVERIFY(ui.waitItem(QStringLiteral("chats_screen")));
    }

    // A list that could not be read, and an account without chats, each say so in place of the
    // list, in both layouts.
    void listInPlaceOfTheChats_data() {
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("texts");
        const QStringList failed{"Не удалось загрузить чаты"};
        const QStringList empty{"Пока нет чатов", "Нажмите кнопку, чтобы начать диалог"};
        QTest::newRow("unreadable narrow") << true << kNarrow << "chats_load_error" << failed;
        QTest::newRow("unreadable wide") << true << kWide << "chats_load_error" << failed;
        QTest::newRow("empty narrow") << false << kNarrow << "empty_chats" << empty;
        QTest::newRow("empty wide") << false << kWide << "empty_chats" << empty;
    }
    void listInPlaceOfTheChats() {
        QFETCH(bool, unreadable);
        QFETCH(int, width);
        QFETCH(QString, shown);
        QFETCH(QStringList, texts);
        // Replaces the fixture that init has already started, because the store must be exchanged
        // before the start reads from it, and an empty account needs another start.
        fx = std::make_unique<ChatScreensFixture>();
        if (unreadable) {
            // Put in between construction and start, so that the first reading of the chats
            // already fails. The seeded count is not awaited here: this list does not reach five.
            fx->store = std::make_unique<UnreadableChatsStore>();
            QVERIFY(fx->startDemo());
        } else {
            QVERIFY(fx->startWithoutChats());
        }
        showAt(width);
        QTRY_VERIFY(visible(shown));
        const QString other =
            unreadable ? QStringLiteral("empty_chats") : QStringLiteral("chats_load_error");
        // A failed read must not look like an empty account, nor the reverse, so the other message
        // is checked to be absent.
        QVERIFY(!visible(other));
        QVERIFY(!visible(QStringLiteral("chat_rows")));
        QCOMPARE(tiles().size(), 0);
        QStringList seen;
        collectTexts(findItem(ui.window(), shown), seen);
        // Each expected text is looked for by itself, and a failure prints the one that is
        // missing.
        for (const QString& text : texts) QVERIFY2(seen.contains(text), qPrintable(text));
        QTest::mouseMove(&ui.window(), QPoint(width - 1, 400));
        if (width < kWide)
            QTRY_COMPARE(findItem(ui.window(), QStringLiteral("shell_narrow_list"))->opacity(),
                         1.0);
        ui.shoot(QStringLiteral("chat_list_%1_%2")
                     .arg(unreadable ? QStringLiteral("unreadable") : QStringLiteral("empty"),
                          width >= kWide ? QStringLiteral("wide") : QStringLiteral("narrow")));
    }

    // The information page of a group or a channel, opened from the chat's title, covers the
    // conversation, which stays alive beneath: back by its button, Esc or the router, the same
    // screen shows again, scrolled where it was and with its reply bar, and the composer has the
    // keyboard again. In each layout and look, with a screenshot of the page over the chat.
    void infoPageCoversTheLivingConversation_data() {
        // Four rows cover both layouts and both looks, with each way back used at least once and a
        // recording running in two of them.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("theme");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("titleKey");
        QTest::addColumn<QString>("back");    // "button", "escape" or "router"
        QTest::addColumn<bool>("recording");  // a voice message records meanwhile
        QTest::newRow("wide light group") << 1200 << int(ThemeMode::Light) << "Команда Veltro"
                                          << "chat_title_group"
                                          << "button" << false;
        QTest::newRow("wide dark channel") << 1200 << int(ThemeMode::Dark) << "Заметки демо"
                                           << "chat_title_channel"
                                           << "escape" << true;
        QTest::newRow("narrow light channel") << 420 << int(ThemeMode::Light) << "Заметки демо"
                                              << "chat_title_channel"
                                              << "router" << false;
        QTest::newRow("narrow dark group") << 420 << int(ThemeMode::Dark) << "Команда Veltro"
                                           << "chat_title_group"
                                           << "escape" << true;
    }
    void infoPageCoversTheLivingConversation() {
        QFETCH(int, width);
        QFETCH(int, theme);
        QFETCH(QString, title);
        QFETCH(QString, titleKey);
        QFETCH(QString, back);
        QFETCH(bool, recording);
        const bool wide = width >= kWide;
        const QString chatId = chatIdTitled(title);
        QVERIFY(!chatId.isEmpty());
        WsClient& ws = fx->chats->wsClient();
        // The messages below are sent on the demo user's own socket, so it has to be connected
        // first.
        QVERIFY(waitConnected(ws));
        // Forty messages make the conversation longer than the window, so that there is something
        // to scroll. Each send is awaited before the next, which keeps them in order.
        for (int i = 1; i <= 40; ++i)
            awaitTask(
                ws.sendMessage(chatId, WsClient::newId(), QStringLiteral("Сообщение %1").arg(i)));
        QList<Message> stored;
        const auto allStored = [&] {
            stored = awaitTask(fx->store->getMessages(chatId));
            return !stored.isEmpty() && stored.last().text == QStringLiteral("Сообщение 40");
        };
        // Finished sends do not show that the store has the messages, so this polls until the
        // newest stored one is number 40. A failure prints how many had arrived.
        QVERIFY2(QTest::qWaitFor(allStored, 10000), qPrintable(QString::number(stored.size())));
        // Counted from the end: the last entry is message 40, so the one at size - 20 is message
        // 21, whatever the seed put before them.
        const Message answered = stored.at(stored.size() - 20);
        fx->screens->themeMode().set(ThemeMode(theme));
        showAt(width);
        QTRY_COMPARE(tiles().size(), 5);
        openChat(router(), wide, chatId, title);
        // The QPointer turns null if the screen is destroyed. That is how the checks below tell a
        // screen that stayed alive from a new one with the same name.
        const QPointer<QQuickItem> chatScreen = ui.waitItem(QStringLiteral("chat_screen"));
        QVERIFY(chatScreen);
        QQuickItem* view = ui.waitItem(QStringLiteral("message_list_view"));
        QVERIFY(view);
        QTRY_VERIFY_WITH_TIMEOUT(view->property("count").toInt() >= 40, 10000);
        QObject* controller =
            ui.waitItem(QStringLiteral("message_list"))->property("controller").value<QObject*>();
        // The list's own first jump must be over, or it could still move the position after the
        // test has scrolled.
        QTRY_VERIFY(controller->property("initialJumpDone").toBool() &&
                    !controller->property("jumpingToUnread").toBool());

        // Scrolled up, as a wheel would, and answering one of the messages.
        for (int step = 0; step < 4; ++step) {
            // Four steps of 150 move the view up by 600 pixels, with a short pause so that each is
            // handled as a scroll of its own.
            view->setProperty("contentY", view->property("contentY").toReal() - 150);
            QTest::qWait(5);
        }
        QTest::qWait(100);
        // A list at its end could come back to the right place just by jumping to the end, so the
        // position has to be somewhere else.
        QVERIFY(!view->property("atYEnd").toBool());
        // A function written in QML takes its arguments as QVariant, so the record is wrapped
        // before the call by name.
        QVERIFY(QMetaObject::invokeMethod(
            ui.waitItem(QStringLiteral("composer_area")), "startReply",
            Q_ARG(QVariant, QVariant::fromValue(MessageRecord(answered)))));
        QTRY_VERIFY(visible(QStringLiteral("reply_bar")));
        QTRY_VERIFY(ui.waitItem(QStringLiteral("chat_input"))->hasActiveFocus());
        if (recording) {
            ui.click(QStringLiteral("voice_button"));
            QTRY_VERIFY(visible(QStringLiteral("voice_recording_bar")));
        }
        QTest::qWait(50);
        // Measured last, after the reply bar and the recording bar have appeared, since either may
        // change the room left for the list.
        const qreal scrolledTo = view->property("contentY").toReal();
        QVERIFY(!view->property("atYEnd").toBool());

        ui.click(titleKey);
        const QString page = titleKey == QLatin1String("chat_title_group")
                                 ? QStringLiteral("group_info_screen")
                                 : QStringLiteral("channel_info_screen");
        QQuickItem* info = ui.waitItem(page);
        QVERIFY(info);
        // The page adds one entry to the stack: the chat and the page when wide, and the list, the
        // chat and the page when narrow.
        QCOMPARE(router().depth(), wide ? 2 : 3);
        QTest::qWait(50);
        QVERIFY2(chatScreen, "the conversation stays alive beneath");
        QQuickItem* cover = findItem(ui.window(), QStringLiteral("chat_shell_cover"));
        // The page must sit inside the cover laid over the shell, not in the place of the
        // conversation.
        QVERIFY(cover && cover->isAncestorOf(info));
        QTRY_COMPARE(cover->opacity(), 1.0);  // the narrow page transition has ended
        // Alive but hidden: the pointer is still set while the item is no longer visible.
        QTRY_VERIFY(!chatScreen->isVisible());
        QCOMPARE(visible(QStringLiteral("chats_screen")), wide);
        QQuickItem* focused = ui.window().activeFocusItem();
        // The keyboard must be with the cover or something in it. Otherwise keys such as Esc would
        // go to the conversation beneath.
        QVERIFY2(focused && (focused == cover || cover->isAncestorOf(focused)),
                 qPrintable(focused ? focused->objectName() : QStringLiteral("nothing")));
        QTest::mouseMove(&ui.window(), QPoint(width - 1, 799));
        ui.shoot(QStringLiteral("info_page_over_chat_%1_%2")
                     .arg(wide ? QStringLiteral("wide") : QStringLiteral("narrow"),
                          theme == int(ThemeMode::Dark) ? QStringLiteral("dark")
                                                        : QStringLiteral("light")));

        if (back == QLatin1String("button"))
            ui.click(QStringLiteral("back_button"));
        else if (back == QLatin1String("escape"))
            QTest::keyClick(&ui.window(), Qt::Key_Escape);
        else
            QVERIFY(router().pop());
        QTRY_COMPARE(router().location(), QStringLiteral("/chats/") + chatId);
        // Leaving the page destroys it, so the lookup must find nothing, not just a hidden item.
        QTRY_VERIFY(!findItem(ui.window(), page));
        QVERIFY(chatScreen);
        // The same object, not one of equal name: a rebuilt screen would have lost its scroll
        // position, reply and recording.
        QCOMPARE(ui.waitItem(QStringLiteral("chat_screen")), chatScreen.data());
        QTRY_VERIFY(chatScreen->isVisible());
        // Leaves time for a late scroll correction to happen, so that the comparison of positions
        // below would notice it.
        QTest::qWait(100);
        QCOMPARE(ui.waitItem(QStringLiteral("message_list_view")), view);
        QCOMPARE(view->property("contentY").toReal(), scrolledTo);
        QVERIFY(visible(QStringLiteral("reply_bar")));
        // The reply must still quote the chosen message; a visible bar alone would not show that.
        QCOMPARE(
            findItem(ui.window(), QStringLiteral("reply_preview"))->property("text").toString(),
            answered.text);
        // Checked in both directions: a running recording goes on through the visit, and none
        // appears where none was started.
        QCOMPARE(visible(QStringLiteral("voice_recording_bar")), recording);
        if (recording) {  // no field to type in: the screen takes the keys
            QTRY_VERIFY(chatScreen->hasActiveFocus());
        } else {
            QTRY_VERIFY(ui.waitItem(QStringLiteral("chat_input"))->hasActiveFocus());
        }
    }

    // A message that arrives while the information page covers the conversation, scrolled to
    // its end, is not seen there: it is read only once the conversation shows again.
    void messageUnderTheInfoPageIsReadOnceShown_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1200;
        QTest::newRow("narrow") << 420;
    }
    void messageUnderTheInfoPageIsReadOnceShown() {
        QFETCH(int, width);
        const QString group = chatIdTitled(QStringLiteral("Команда Veltro"));
        FriendClient buddy(fx->server);
        QVERIFY(waitConnected(*buddy.ws));
        showAt(width);
        QTRY_COMPARE(tiles().size(), 5);
        openChat(router(), isWideLayout(width), group, QStringLiteral("Команда Veltro"));
        QQuickItem* list = ui.waitItem(QStringLiteral("message_list"));
        QVERIFY(list);
        QObject* controller = list->property("controller").value<QObject*>();
        QTRY_VERIFY(controller->property("initialJumpDone").toBool() &&
                    !controller->property("jumpingToUnread").toBool());
        // At its end, a visible conversation would read a new message at once. This makes the
        // cover the only reason for the message to stay unread.
        QTRY_VERIFY(ui.waitItem(QStringLiteral("message_list_view"))->property("atYEnd").toBool());
        const qint64 readBefore = controller->property("lastMarkedReadSeq").toLongLong();

        ui.click(QStringLiteral("chat_title_group"));
        QVERIFY(ui.waitItem(QStringLiteral("group_info_screen")));
        // The message is sent after the list is really hidden; during the transition it could
        // still count as seen.
        QTRY_VERIFY(!list->isVisible());  // the narrow page transition has ended
        awaitTask(buddy.ws->sendMessage(group, WsClient::newId(), QStringLiteral("Ты где?")));
        qint64 arrived = 0;
        // The lambda is called again on each poll and stores the new message's seq in arrived. It
        // gives 0 while the store is empty or its newest message is another one, so the wait goes
        // on.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QList<Message> stored = awaitTask(fx->store->getMessages(group));
                arrived = stored.isEmpty() || stored.last().text != QStringLiteral("Ты где?")
                              ? 0
                              : stored.last().seq;
                return arrived > 0;
            }(),
            10000);
        // Checks that something does not happen, so it first allows time for a wrong read mark to
        // be set.
        QTest::qWait(200);
        QCOMPARE(controller->property("lastMarkedReadSeq").toLongLong(), readBefore);

        QVERIFY(router().pop());
        // The mark must land on the seq of the message that arrived under the page, which shows
        // that it was read on return and not skipped.
        QTRY_COMPARE(controller->property("lastMarkedReadSeq").toLongLong(), arrived);
    }

    void screenshots_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("theme");
        QTest::newRow("wide light") << QSize(1200, 800) << int(ThemeMode::Light);
        QTest::newRow("wide dark") << QSize(1200, 800) << int(ThemeMode::Dark);
        QTest::newRow("narrow light") << QSize(420, 800) << int(ThemeMode::Light);
        QTest::newRow("narrow dark") << QSize(420, 800) << int(ThemeMode::Dark);
    }
    void screenshots() {
        QFETCH(QSize, size);
        QFETCH(int, theme);
        const QString dialog = chatIdTitled(QStringLiteral("Друг Veltro"));
        const QString group = chatIdTitled(QStringLiteral("Команда Veltro"));
        const QString news = chatIdTitled(QStringLiteral("Новости Veltro"));
        const QString notes = chatIdTitled(QStringLiteral("Заметки демо"));
        std::shared_ptr<SyncService> sync = fx->chats->syncService();
        awaitTask(sync->setChatState(group, true));
        awaitTask(sync->setChatState(news, std::nullopt, true));
        // The fourth argument archives a chat. With the dialog and the notes archived, three of
        // the five seeded chats remain in the list.
        awaitTask(sync->setChatState(dialog, std::nullopt, std::nullopt, true));  // with unread
        awaitTask(sync->setChatState(notes, std::nullopt, std::nullopt, true));
        fx->screens->themeMode().set(ThemeMode(theme));
        ui.show([this](QQmlEngine& engine) { fx->install(engine); }, size);
        router().go(QStringLiteral("/chats"));
        // Three tiles before the archive is opened and five after it, since the archived ones are
        // shown inside the list's header.
        QTRY_COMPARE(tiles().size(), 3);
        ui.click(QStringLiteral("archive_header"));
        QTRY_COMPARE(tiles().size(), 5);
        // The badge has something to show because the archived dialog has unread messages.
        QTRY_VERIFY(visible(QStringLiteral("archive_unread")));
        QTest::mouseMove(&ui.window(), QPoint(size.width() - 1, size.height() / 2));
        if (size.width() < kWide) {  // the narrow page transition has ended
            QTRY_COMPARE(findItem(ui.window(), QStringLiteral("shell_narrow_list"))->opacity(),
                         1.0);
        }
        const QString name =
            QStringLiteral("chat_list_%1_%2")
                .arg(size.width() >= kWide ? QStringLiteral("wide") : QStringLiteral("narrow"),
                     theme == int(ThemeMode::Dark) ? QStringLiteral("dark")
                                                   : QStringLiteral("light"));
        ui.shoot(name);
        // A selected tile can be seen only where the list stands beside the open chat, so the
        // second picture is taken in the wide layout alone.
        if (size.width() >= kWide) {
            openChat(router(), isWideLayout(size.width()), group, QStringLiteral("Команда Veltro"));
            QVERIFY(ui.waitItem(QStringLiteral("chat_screen")));
            ui.shoot(name + QStringLiteral("_selected"));
        }
    }
};

QTEST_MAIN(TestChatShellUi)
#include "test_chat_shell_ui.moc"
