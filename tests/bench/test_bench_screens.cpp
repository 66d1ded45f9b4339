// What the chat list benchmarks read off a painted frame: the tiles on screen in a clipped list
// (not the ones it keeps made above or below), the chat each one holds, the text it shows, and
// the bare list they are measured against.
#include "bare_list_window.h"
#include "chat_screen_window.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/providers/qml_records.h"
#include "features/chats/ui/list/tile_mark.h"
#include "painted_frames.h"
#include "quick_helpers.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

using namespace veltro;
using namespace veltro::bench;

namespace {

// Checks the helpers that tell what a painted chat list shows, using small windows with known
// contents. TilesWindow builds a QML list from a ChatListModel, and the tests scroll it or patch
// the model and then read the tiles back through itemsOnScreen, chatOfTile and showsText. One test
// feeds showsText a row made of marks without any window, and another types into the bare list.
// Layout and painting happen later in the event loop, so most checks retry until the expected
// state appears. The constant must equal the delegate height of 72 written in the QML text.
constexpr int kTileHeight = 72;

// A clipped list of chat tiles below a header, keeping many tiles made beyond its edges.
constexpr auto kTilesQml =
    "import QtQuick\n"
    "Item {\n"
    "    anchors.fill: parent\n"
    "    required property var chats\n"
    "    Rectangle { objectName: 'header'; width: parent.width; height: 100 }\n"
    "    ListView {\n"
    "        objectName: 'list'\n"
    "        y: 100; width: parent.width; height: 360\n"
    "        clip: true\n"
    "        cacheBuffer: 720\n"
    "        model: parent.chats\n"
    "        delegate: Item {\n"
    "            objectName: 'chat_tile'\n"
    "            required property var record\n"
    "            property var chat: record\n"
    "            width: ListView.view.width; height: 72\n"
    "            Text { text: chat.title + ' ' + (chat.lastMessage ? chat.lastMessage.text : '') "
    "}\n"
    "        }\n"
    "    }\n"
    "}\n";

// `at` is in milliseconds and is multiplied by 1000 for fromMicros. The title and text carry the
// index, so chat 3 reads "Room 3 hello 3" and can be told from its neighbours.
Chat chatAt(int i, qint64 at) {
    Chat chat;
    chat.id = QStringLiteral("chat-%1").arg(i);
    chat.type = QStringLiteral("group");
    chat.title = QStringLiteral("Room %1").arg(i);
    chat.lastSeq = 1;
    chat.lastMessage =
        LastMessagePreview{1, QStringLiteral("peer"), MessageKind::text,
                           QStringLiteral("hello %1").arg(i), DateTime::fromMicros(at * 1000)};
    return chat;
}

// The model and the engine are declared before the window and the root item, so they are destroyed
// after the items that use them.
struct TilesWindow {
    ChatListModel chats;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window = std::make_unique<QQuickWindow>();
    std::unique_ptr<QQuickItem> root;

    explicit TilesWindow(int count) {
        QList<Chat> list;
        // Each chat is one second older than the one before it, which makes chat-0 the newest.
        for (int i = 0; i < count; ++i) list << chatAt(i, 1'765'000'000'000 - i * 1000);
        chats.setChats(list);
        QQmlComponent component(&engine);
        component.setData(QByteArray(kTilesQml), QUrl(QStringLiteral("tiles.qml")));
        root.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("chats"), QVariant::fromValue<QObject*>(&chats)}})));
        // Broken QML leaves root null; the constructor only logs the reason, so each test checks
        // root before going on.
        if (!root) qWarning() << component.errorString();
        window->resize(400, 600);
        if (root) root->setParentItem(window->contentItem());
        window->show();
    }
    ~TilesWindow() {
        // The root item goes before the window whose content item is its visual parent.
        root.reset();
        window.reset();
    }
    QQuickItem* list() const {
        return findItemUnder(root.get(), [](QQuickItem* item) {
            return item->objectName() == QLatin1String("list");
        });
    }
    QStringList idsOnScreen() {
        QStringList ids;
        for (QQuickItem* tile : itemsOnScreen(*window, QStringLiteral("chat_tile")))
            ids << chatOfTile(tile).id();
        return ids;
    }
};

}  // namespace

class TestBenchScreens : public QObject {
    Q_OBJECT
private slots:
    void tilesOnScreenAreTheShownOnesTopToBottom();
    void aFrameShowsAChatMovedToTheTop();
    void aPaintedRowShowsTheTextsOfItsVisibleMarks();
    void theBareListFiltersOnEveryKeystroke();
};

void TestBenchScreens::tilesOnScreenAreTheShownOnesTopToBottom() {
    TilesWindow tiles(100);
    QVERIFY(tiles.root);
    QVERIFY(QTest::qWaitForWindowExposed(tiles.window.get()));
    // The list is 360 high and a tile 72, so exactly five tiles fit. The cacheBuffer of 720 keeps
    // up to ten more made beyond the edge, and these must not be counted.
    const QStringList first = {QStringLiteral("chat-0"), QStringLiteral("chat-1"),
                               QStringLiteral("chat-2"), QStringLiteral("chat-3"),
                               QStringLiteral("chat-4")};
    QTRY_COMPARE(tiles.idsOnScreen(), first);

    // Scrolled by three and a half tiles: the tiles made above the list's top edge, under the
    // header, are not on screen; the half-shown one is.
    tiles.list()->setProperty("contentY", 3.5 * kTileHeight);
    QTRY_COMPARE(tiles.idsOnScreen().value(0), QStringLiteral("chat-3"));
    QCOMPARE(tiles.idsOnScreen().size(), 6);
    QQuickItem* top = itemsOnScreen(*tiles.window, QStringLiteral("chat_tile")).value(0);
    QVERIFY(showsText(top, QStringLiteral("hello 3")));
    // "hello 4" is drawn by the next tile, so finding it here would mean the text search reaches
    // beyond the given tile.
    QVERIFY(!showsText(top, QStringLiteral("hello 4")));
}

void TestBenchScreens::aFrameShowsAChatMovedToTheTop() {
    TilesWindow tiles(100);
    QVERIFY(tiles.root);
    QVERIFY(QTest::qWaitForWindowExposed(tiles.window.get()));
    QTRY_COMPARE(tiles.idsOnScreen().value(0), QStringLiteral("chat-0"));

    // chat-99 starts far below the visible part. Its new time is later than chat-0's
    // 1'765'000'000'000, which should bring it to the top.
    Chat moved = chatAt(99, 1'766'000'000'000);
    moved.lastMessage->text = QStringLiteral("probe");
    moved.lastSeq = 2;
    moved.lastMessage->seq = 2;
    tiles.chats.applyPatch(ChatRowsPatch{{moved}, {}});
    QVERIFY(waitForPaintedFrame(
        *tiles.window,
        [&] {
            QQuickItem* first = itemsOnScreen(*tiles.window, QStringLiteral("chat_tile")).value(0);
            // Both conditions are needed: the id shows that the row has moved, the text that the
            // tile shows the new message and not "hello 99".
            return chatOfTile(first).id() == moved.id && showsText(first, QStringLiteral("probe"));
        },
        5000));
}

// A row drawn as one picture keeps what it draws in marks, child objects that are no items.
void TestBenchScreens::aPaintedRowShowsTheTextsOfItsVisibleMarks() {
    QQuickItem row;
    TileMark line(QStringLiteral("chat_preview"), &row);
    QVERIFY(!showsText(&row, QStringLiteral("probe 3")));
    line.show({true, QStringLiteral("Bob: probe 3"), Qt::black, QRectF(0, 0, 200, 20)});
    QVERIFY(showsText(&row, QStringLiteral("probe 3")));
    QVERIFY(!showsText(&row, QStringLiteral("probe 4")));
    // Same text as before with only the visible flag cleared, so the result can change for no
    // other reason.
    line.show({false, QStringLiteral("Bob: probe 3"), Qt::black, QRectF(0, 0, 200, 20)});
    QVERIFY(!showsText(&row, QStringLiteral("probe 3")));
    // Now the mark is visible again but its row is hidden, and hidden rows show no text.
    row.setVisible(false);
    line.show({true, QStringLiteral("Bob: probe 3"), Qt::black, QRectF(0, 0, 200, 20)});
    QVERIFY(!showsText(&row, QStringLiteral("probe 3")));
}

void TestBenchScreens::theBareListFiltersOnEveryKeystroke() {
    QStringList names;
    for (int i = 0; i < 500; ++i) names << QStringLiteral("Room %1").arg(i);
    BareListWindow bare(names, QSize(400, 600), kTileHeight);
    QTRY_COMPARE(bare.rowsOnScreen().value(0), QStringLiteral("Room 0"));
    bare.queryField().forceActiveFocus();
    // Keys go to the item with focus, so typing has to wait until the field really has it.
    QTRY_VERIFY(bare.queryField().hasActiveFocus());

    test::typeText(bare.window(), QStringLiteral("12"));
    // After "1" alone the first match would be Room 1, so Room 12 at the top proves that the
    // second key was applied as well. Of the 500 names, 15 contain "12": 12, 112, 120 to 129, 212,
    // 312 and 412.
    QTRY_COMPARE(bare.rowsOnScreen().value(0), QStringLiteral("Room 12"));
    for (const QString& row : bare.rowsOnScreen())
        QVERIFY2(row.contains(QStringLiteral("12")), qPrintable(row));
}

// Runs each private slot as one test. The moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(TestBenchScreens)
#include "test_bench_screens.moc"
