// The location bubble on the chat screen against the stand-in server's demo seed: the map drawn
// from the server's test tiles (fetched with the map's User-Agent, which the server demands), or
// its grey background with pin and pill when no tile server is set; a tap opens the web map;
// one's own live share with its badge and the stop button, which ends it. Screenshots in both
// themes, wide and narrow.
#include "chat_screens_fixture.h"
#include "core/responsive/responsive.h"
#include "core/router/app_router.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_mode_provider.h"
#include "features/chats/data/live_location_service.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/ui/shell/chat_opening.h"
#include "quick_helpers.h"
#include "root_screen_window.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {
// Serves both to find the chat in the seeded list and as the title passed when it is opened, so it
// must match the seed's display name exactly.
const QString kDialog = QStringLiteral("Друг Veltro");

// Walks the visual tree depth first and adds an item before its children, so the first hit in a
// branch is the outermost. A null root adds nothing.
void collect(QQuickItem* root, const QString& key, QList<QQuickItem*>& found) {
    if (!root) return;
    if (root->objectName() == key) found << root;
    for (QQuickItem* child : root->childItems()) collect(child, key, found);
}

// Gives an empty list when nothing matches, so absence can be checked by size; first() may be
// called only where the item is known to exist.
QList<QQuickItem*> itemsWithKey(QQuickItem* root, const QString& key) {
    QList<QQuickItem*> found;
    collect(root, key, found);
    return found;
}
}  // namespace

class TestLocationBubbleUi : public QObject {
    Q_OBJECT

    std::unique_ptr<ChatScreensFixture> fx;
    RootScreenWindow ui;

    Router& router() { return fx->screens->router(); }
    // Looks the chat up by its shown name, which depends on the current user. If none matches, the
    // returned chat has an empty id, which openDialog checks before going on.
    Chat dialog() {
        for (const Chat& chat : fx->chats->chatsList()->items())
            if (chat.displayName(fx->chats->currentUserId()) == kDialog) return chat;
        return {};
    }
    // The tile choice is made before startDemo, while the fixture is being set up. The wait for
    // the seed's five chats makes sure that dialog() has a list to search.
    void start(bool tiles) {
        fx = std::make_unique<ChatScreensFixture>();
        fx->mapTilesFromServer = tiles;
        QVERIFY(fx->startDemo());
        QTRY_COMPARE_WITH_TIMEOUT(fx->chats->chatsList()->count(), 5, 10000);
    }
    // The same width sizes the window and picks the wide or narrow way of opening the chat, so the
    // two can't disagree. The router goes to the chat list first and opens the chat from there.
    void openDialog(int width) {
        ui.show([this](QQmlEngine& engine) { fx->install(engine); }, {width, 800});
        router().go(QStringLiteral("/chats"));
        const Chat chat = dialog();
        QVERIFY(!chat.id.isEmpty());
        openChat(router(), isWideLayout(width), chat.id, kDialog);
        QVERIFY(ui.waitItem(QStringLiteral("chat_screen")));
    }
    QQuickItem* bubbleContent() { return ui.waitItem(QStringLiteral("location_bubble_content")); }
    // Adds one for each tile whose image has loaded; tiles that are still loading or have failed
    // don't count, so callers have to poll.
    int readyTiles(QQuickItem* content) {
        int ready = 0;
        for (QQuickItem* tile : itemsWithKey(content, QStringLiteral("location_tile")))
            ready += tile->property("status").toInt() == 1;  // Image.Ready
        return ready;
    }
    void shootBothThemes(const QString& name) {
        for (const auto& [mode, suffix] :
             {std::pair{ThemeMode::Light, "light"}, std::pair{ThemeMode::Dark, "dark"}}) {
            fx->screens->themeMode().set(mode);
            ui.shoot(name + QLatin1Char('_') + QLatin1String(suffix));
        }
        // Leaves the light theme behind, so that whatever runs after the dark shot starts from the
        // same look.
        fx->screens->themeMode().set(ThemeMode::Light);
    }

private slots:
    void initTestCase() { loadAppFonts(); }
    // The window goes first, because its QML engine was set up from the fixture and may still use
    // the fixture's objects while closing.
    void cleanup() {
        ui.reset();
        fx.reset();
    }

    void mapFromTheTileServerOrGrey_data() {
        QTest::addColumn<bool>("tiles");
        QTest::addColumn<int>("width");
        QTest::newRow("tiles, wide") << true << 1200;
        QTest::newRow("tiles, narrow") << true << 420;
        QTest::newRow("no tile server, wide") << false << 1200;
        QTest::newRow("no tile server, narrow") << false << 420;
    }
    void mapFromTheTileServerOrGrey() {
        QFETCH(bool, tiles);
        QFETCH(int, width);
        start(tiles);
        openDialog(width);
        QQuickItem* content = bubbleContent();
        QVERIFY(content);
        // The seed's point lies near a tile's edge across: two tiles cover the preview.
        if (tiles)
            QTRY_COMPARE(readyTiles(content), 2);
        else
            QCOMPARE(itemsWithKey(content, QStringLiteral("location_tile")).size(), 0);
        QList<QQuickItem*> pins = itemsWithKey(content, QStringLiteral("location_pin"));
        QCOMPARE(pins.size(), 1);
        QVERIFY(pins.first()->isVisible());
        QVERIFY(itemsWithKey(content, QStringLiteral("location_open_pill")).first()->isVisible());
        // The two checks differ on purpose: the badge item exists in a plain location and is
        // merely hidden, whereas the stop button must not exist at all.
        QVERIFY(!itemsWithKey(content, QStringLiteral("location_live_badge")).first()->isVisible());
        QVERIFY(itemsWithKey(content, QStringLiteral("stop_live_location")).isEmpty());

        clickItem(*itemsWithKey(content, QStringLiteral("location_preview")).first());
        QTRY_COMPARE(fx->urlOpener.opened.size(), 1);
        // The longitude comes before the latitude in both parameters, 37.6173 and then 55.7558;
        // swapped, the link would point to another place.
        QCOMPARE(
            fx->urlOpener.opened.first().toString(),
            QStringLiteral("https://maps.test/maps/?ll=37.6173,55.7558&z=16&pt=37.6173,55.7558"));
        shootBothThemes(QStringLiteral("location_bubble_%1_%2")
                            .arg(tiles ? "tiles" : "no_tiles", width >= 900 ? "wide" : "narrow"));
    }

    void ownLiveShareCountsDownAndStops() {
        start(true);
        openDialog(1200);
        QVERIFY(bubbleContent());  // the seeded history is in
        const Chat chat = dialog();
        std::shared_ptr<LiveLocationService> live = fx->chats->liveLocationService();
        QVERIFY(awaitTask(live->start(chat.id, std::chrono::minutes(15))));

        // The chat also holds the seeded location bubble, so the stop button serves as the
        // landmark for the live one.
        QQuickItem* stop = ui.waitItem(QStringLiteral("stop_live_location"));
        QVERIFY(stop);
        QQuickItem* liveBubble = stop;
        // Climbs from the button to the bubble around it, so that the badge is read from the live
        // bubble and not the seeded one. Without such a parent the loop ends at null.
        while (liveBubble && liveBubble->objectName() != QLatin1String("location_bubble_content"))
            liveBubble = liveBubble->parentItem();
        QVERIFY(liveBubble);
        // value(0) gives null for an empty list, which the next check reports, where first() would
        // not be allowed.
        QQuickItem* text = itemsWithKey(liveBubble, QStringLiteral("location_live_text")).value(0);
        QVERIFY(text);
        // Whole minutes are rounded down: moments after the start of a 15 minute share, 14 full
        // minutes are left.
        QTRY_COMPARE(text->property("text").toString(), QStringLiteral("В эфире · 14 мин"));
        QVERIFY(findItem(ui.window(), QStringLiteral("location_pin_live")));
        shootBothThemes(QStringLiteral("location_bubble_live_wide"));

        // Stopping finishes later, so each result is polled: first the service drops the share,
        // then the button and the live pin vanish. The button's pointer must not be used after
        // this click.
        clickItem(*stop);
        QTRY_VERIFY(!live->isSharing(chat.id));
        QTRY_VERIFY(!findItem(ui.window(), QStringLiteral("stop_live_location")));
        QTRY_VERIFY(!findItem(ui.window(), QStringLiteral("location_pin_live")));
    }
};

QTEST_MAIN(TestLocationBubbleUi)
#include "test_location_bubble_ui.moc"
