// Photo, video, album and file bubbles on screen against the stand-in server, with pictures
// made in the test: a photo and an album shown from their local copies, then from their signed
// addresses once the local copies are gone; a stored path whose file is gone; the gallery a tap
// asks for; a file handed to the system's handler and the bars of its failures; and screenshots
// of every kind in both themes, wide and narrow.
#include "bubble_host.h"
#include "chat_screens_fixture.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_mode_provider.h"
#include "generated_media.h"
#include "quick_helpers.h"
#include "screen_test_helpers.h"

#include <QBuffer>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtMath>

using namespace veltro;
using namespace veltro::test;

namespace {

// The two colours tell where a picture came from: stored copies are green, the server's are blue.
// They differ by 80 in green and 120 in blue, 200 together, five times what near() lets pass, so
// one cannot be taken for the other.
const QColor kLocalColour(40, 170, 90);
const QColor kServerColour(40, 90, 210);

// A plain picture of one colour, so any pixel away from its edges will do for a check. The buffer
// has to be open for writing before the save, and it writes straight into the returned array.
QByteArray jpegOf(QColor colour, QSize size = {640, 480}) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 90);
    return bytes;
}

// JPEG coding and scaling shift colours a little, so equality would be too strict. The three
// channel differences are added up: (45, 165, 95) is 15 away from (40, 170, 90) and passes.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue()) <
           40;
}

// The messages of a test share the chat id that dialog() uses. An empty attachment id is left
// unset, and the size of 1600 by 1200 gives the 4:3 box that the tests count on; a test that wants
// another shape overwrites it.
Message mediaMessage(qint64 seq, const QString& sender, MessageKind kind,
                     const QString& attachmentId, int minute = 0) {
    Message m;
    m.chatId = QStringLiteral("chat");
    m.seq = seq;
    m.senderId = sender;
    m.kind = kind;
    // Noon today plus the given minutes, in local time, so that rows can be put in order while
    // they stay on the same day.
    m.createdAt = DateTime::fromQDateTime(
        QDateTime(QDate::currentDate(), QTime(12, 0).addSecs(minute * 60), Qt::LocalTime));
    m.media = MessageMedia{};
    if (!attachmentId.isEmpty()) m.media->attachmentId = attachmentId;
    m.media->width = 1600;
    m.media->height = 1200;
    return m;
}

// Every visible item under `root` with `key`.
QList<QQuickItem*> shownWithKey(QQuickItem* root, const QString& key) {
    QList<QQuickItem*> found;
    if (!root) return found;
    // QQuickItem::isVisible() is false also when a parent is hidden, so an item inside a hidden
    // view does not count as shown.
    if (root->objectName() == key && root->isVisible()) found << root;
    // An item comes before its children, and children in the order of childItems(). The tests that
    // take tiles[2] or tiles[8] depend on this order being the album's.
    for (QQuickItem* child : root->childItems()) found << shownWithKey(child, key);
    return found;
}

// Every item under `root` with `key`, shown or not.
QList<QQuickItem*> allWithKey(QQuickItem* root, const QString& key) {
    QList<QQuickItem*> found;
    if (!root) return found;
    if (root->objectName() == key) found << root;
    for (QQuickItem* child : root->childItems()) found << allWithKey(child, key);
    return found;
}

bool allReady(const QList<QQuickItem*>& pictures, int count) {
    // The count is checked first, so an empty list does not pass as ready. That matters while the
    // test is polling and the picture items may not have been made yet.
    if (pictures.size() != count) return false;
    for (QQuickItem* picture : pictures) {
        if (picture->property("status").toInt() != 1) return false;  // Image.Ready
    }
    return true;
}

}  // namespace

class TestMediaBubblesUi : public QObject {
    Q_OBJECT

    std::unique_ptr<ChatScreensFixture> fx;
    // Kept for the whole class and emptied after each test, whereas the fixture is made anew for
    // each one.
    BubbleHost host;

    // Reads the signed-in user from the fixture, so it works from init() on and not before.
    QString me() const { return fx->user().id; }
    // The other member's id is "peer", the same text the tests pass as the sender of incoming
    // messages.
    Chat dialog() const {
        Chat chat;
        chat.id = QStringLiteral("chat");
        chat.type = QStringLiteral("dialog");
        User peer;
        peer.id = QStringLiteral("peer");
        peer.name = QStringLiteral("Анна");
        chat.members = {fx->user(), peer};
        return chat;
    }
    bool show(const QList<BubbleRow>& rows, QSize size = {480, 900}) {
        // The callback lets the fixture put its objects into the engine that the host will load
        // the bubbles with. A test that calls show() twice has to look up its items again
        // afterwards.
        const bool shown = host.show(rows, dialog(), me(), size,
                                     [this](QQmlEngine& engine) { fx->install(engine); });
        // A QVERIFY on the result would just say false, so the host's own error is printed here.
        if (!shown) qWarning().noquote() << host.error;
        return shown;
    }
    QString storeLocal(const QString& key, const QString& name, const QByteArray& bytes,
                       bool asThumb) {
        // The file goes into the fixture's media folder and its path into the store under the key,
        // which is an attachment id or, for a message still being sent, a pending key.
        const QString path = fx->mediaDir.filePath(name);
        QFile file(path);
        // An empty path tells the caller that the file could not be written in full; nothing is
        // stored then.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
        // Closing flushes the bytes to disk before the store names the path, so a bubble cannot
        // read half a picture.
        file.close();
        MediaLocalPaths paths;
        if (asThumb)
            paths.thumbPath = path;
        else
            paths.localPath = path;
        awaitTask(fx->store->putMediaLocal(key, paths));
        return path;
    }
    // The photo (seq 1) and an album of four (seqs 2 to 5), all uploaded to the server.
    QList<BubbleRow> photoAndAlbum(QStringList& ids) {
        ids.clear();
        // ids[0] belongs to the photo and ids[1] to ids[4] to the album. The tests use these
        // positions to store local copies and to spell out the gallery's tags.
        for (int i = 0; i < 5; ++i) ids << fx->server.createAttachment(me(), jpegOf(kServerColour));
        QList<BubbleRow> rows;
        rows << BubbleRow{mediaMessage(1, me(), MessageKind::photo, ids[0]), {}};
        QVariantList album;
        Message first;
        for (int i = 1; i < 5; ++i) {
            // The album's seqs are 2 to 5, because the photo has 1.
            Message item =
                mediaMessage(1 + i, QStringLiteral("peer"), MessageKind::photo, ids[i], 1);
            item.media->mediaGroupId = QStringLiteral("group-1");
            // The row is made from the album's first message, which is why the tests find the
            // whole album with bubbleOf(2).
            if (i == 1) first = item;
            album << recordOf(item);
        }
        rows << BubbleRow{first, {{QStringLiteral("album"), album}}};
        return rows;
    }
    QColor colourAt(QQuickItem* item) {
        // Takes a new picture of the window at each call, so the colour is that of the moment and
        // not of an earlier frame.
        const QImage shot = host.window().grabWindow();
        return shot.pixelColor(centreOf(item));
    }

private slots:
    // Runs once, before the first test; the fonts then stay loaded for the rest.
    void initTestCase() { loadAppFonts(); }
    void init() {
        // A new fixture for each test, so files in the store, refused openings and messages on
        // screen do not carry over to the next.
        fx = std::make_unique<ChatScreensFixture>();
        QVERIFY(fx->startDemo());
    }
    void cleanup() {
        // The bubbles go first: their engine was given the fixture's objects and must not outlive
        // them. Qt Test calls this after a failed test as well.
        host.reset();
        fx.reset();
    }

    void photoAndAlbumFromTheLocalCopyThenFromTheServer() {
        QStringList ids;
        const QList<BubbleRow> rows = photoAndAlbum(ids);
        QStringList paths;
        // The photo is stored as its main file and the album's pictures as thumbnails, so one test
        // covers both kinds of local copy.
        paths << storeLocal(ids[0], QStringLiteral("photo.jpg"), jpegOf(kLocalColour), false);
        for (int i = 1; i < 5; ++i)
            paths << storeLocal(ids[i], QStringLiteral("album-%1-thumb.jpg").arg(i),
                                jpegOf(kLocalColour, {160, 120}), true);

        QVERIFY(show(rows));
        QQuickItem* photo =
            shownChildWithKey(host.bubbleOf(1), QStringLiteral("media_bubble_content"));
        QVERIFY(photo);
        // Loading takes place in the background, so the list of items is built again at each try
        // until the picture is there and decoded.
        QTRY_VERIFY_WITH_TIMEOUT(
            allReady(shownWithKey(photo, QStringLiteral("local_media_picture")), 1), 5000);
        QQuickItem* grid = shownChildWithKey(host.bubbleOf(2), QStringLiteral("album_grid"));
        QVERIFY(grid);
        QTRY_VERIFY_WITH_TIMEOUT(
            allReady(shownWithKey(grid, QStringLiteral("local_media_picture")), 4), 5000);
        QTest::qWait(50);
        // Green at the centre means the stored copy is on screen, although the server has a
        // picture for the same id. The second argument prints the colour found when the check
        // fails.
        QVERIFY2(near(colourAt(photo), kLocalColour), qPrintable(colourAt(photo).name()));
        for (QQuickItem* tile : shownWithKey(grid, QStringLiteral("album_tile")))
            QVERIFY2(near(colourAt(tile), kLocalColour), qPrintable(colourAt(tile).name()));
        // Nothing was asked of the server.
        QVERIFY(shownWithKey(host.root(), QStringLiteral("remote_media_picture")).isEmpty());
        // A 4:3 photo in a box of its proportions; an album of four in two rows of two.
        QCOMPARE(qRound(photo->width() / photo->height() * 100), 133);
        QCOMPARE(grid->property("columns").toInt(), 2);
        // The bubble leaves the grid's height open for it.
        QQuickItem* box = shownChildWithKey(host.bubbleOf(2), QStringLiteral("media_box"));
        QVERIFY(box);
        // The box's height is worked out apart from the grid's, so up to a pixel and a half of
        // rounding is let through. A larger gap would cut tiles off or leave an empty strip.
        QVERIFY2(std::abs(box->height() - grid->height()) < 1.5,
                 qPrintable(QStringLiteral("%1 / %2").arg(box->height()).arg(grid->height())));
        QVERIFY(host.shoot(QStringLiteral("media_local_copies")));

        // The local copies are gone: the store knows no files of them any more.
        for (const QString& path : paths) QVERIFY(QFile::remove(path));
        // Removing the files is not enough: a path that is still stored leads to the error tile,
        // as missingLocalFileShowsTheErrorTile checks. Empty paths are what sends the bubble to
        // the server.
        for (const QString& id : ids) awaitTask(fx->store->putMediaLocal(id, MediaLocalPaths{}));
        QVERIFY(show(rows));
        photo = shownChildWithKey(host.bubbleOf(1), QStringLiteral("media_bubble_content"));
        // Longer than for local copies, since the signed address has to be asked for before the
        // picture can be fetched.
        QTRY_VERIFY_WITH_TIMEOUT(
            allReady(shownWithKey(photo, QStringLiteral("remote_media_picture")), 1), 10000);
        grid = shownChildWithKey(host.bubbleOf(2), QStringLiteral("album_grid"));
        // Tiles in an album use another object name for a remote picture than a single photo does,
        // so the two lookups cannot be swapped.
        QTRY_VERIFY_WITH_TIMEOUT(
            allReady(shownWithKey(grid, QStringLiteral("album_remote_picture")), 4), 10000);
        QTest::qWait(50);
        // Blue now, so the old green picture was not kept from the first showing.
        QVERIFY2(near(colourAt(photo), kServerColour), qPrintable(colourAt(photo).name()));
        for (QQuickItem* tile : shownWithKey(grid, QStringLiteral("album_tile")))
            QVERIFY2(near(colourAt(tile), kServerColour), qPrintable(colourAt(tile).name()));
        QVERIFY(host.shoot(QStringLiteral("media_from_server")));
    }

    // A picture on screen whose box changes size (the window made wide) is decoded again at
    // the new size, pixel for pixel.
    void shownPictureFollowsItsBoxSize() {
        QStringList ids;
        // Nothing is stored locally here, so the picture is the remote one that the rest of the
        // test looks for.
        QVERIFY(show(photoAndAlbum(ids), {480, 900}));
        QQuickItem* photo =
            shownChildWithKey(host.bubbleOf(1), QStringLiteral("media_bubble_content"));
        QVERIFY(photo);
        QTRY_VERIFY_WITH_TIMEOUT(
            allReady(shownWithKey(photo, QStringLiteral("remote_media_picture")), 1), 10000);
        QQuickItem* picture = shownWithKey(photo, QStringLiteral("remote_media_picture")).first();
        const qreal ratio = host.window().devicePixelRatio();
        // Compares the decoded size with the item's size in device pixels, rounded up. An item
        // 300.5 wide at a ratio of 2 needs 601 pixels; a smaller picture would be stretched and
        // look soft.
        const auto decodedAtItsSize = [&] {
            const QSize decoded = picture->property("sourceSize").toSize();
            return decoded ==
                   QSize(qCeil(picture->width() * ratio), qCeil(picture->height() * ratio));
        };
        QVERIFY(decodedAtItsSize());
        const qreal narrowWidth = picture->width();
        // The window is resized without another show(), so the same picture item has to follow the
        // change.
        host.window().resize(1280, 900);
        // This wait has to come first. Until the layout has run, the old picture still fits the
        // old box and the next check would pass without showing anything.
        QTRY_VERIFY(picture->width() != narrowWidth);
        QTRY_VERIFY(decodedAtItsSize());
        // Decoding at another size loads the picture again, so the test ends once it is ready and
        // not while it is still being replaced.
        QTRY_COMPARE(picture->property("status").toInt(), 1);  // Image.Ready
    }

    // An album on screen handed another album (a reused row) covers its tiles with their plain
    // box for a frame, then shows the new album's tiles and uncovers them.
    void albumOnScreenTakesANewAlbum() {
        QStringList ids;
        const QList<BubbleRow> rows = photoAndAlbum(ids);
        QVERIFY(show(rows));
        QQuickItem* bubble = host.bubbleOf(2);
        QQuickItem* grid = shownChildWithKey(bubble, QStringLiteral("album_grid"));
        QVERIFY(grid);
        QTRY_VERIFY_WITH_TIMEOUT(
            allReady(shownWithKey(grid, QStringLiteral("album_remote_picture")), 4), 10000);
        QVariantList three = rows[1].extra.value(QStringLiteral("album")).toList();
        three.removeLast();
        // Sets the property on the living bubble instead of showing new rows, which is what
        // happens to a row that is reused while scrolling.
        bubble->setProperty("album", three);
        // Checked at once, before the event loop runs again: the cover lasts about a frame, and a
        // waiting check could miss it.
        QVERIFY(shownChildWithKey(bubble, QStringLiteral("album_tiles_pending")));
        QTRY_VERIFY(!shownChildWithKey(bubble, QStringLiteral("album_tiles_pending")));
        // The grid is the same item as before, so the fourth tile has to disappear from it.
        QTRY_COMPARE(shownWithKey(grid, QStringLiteral("album_tile")).size(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(
            allReady(shownWithKey(grid, QStringLiteral("album_remote_picture")), 3), 10000);
        QTest::qWait(50);
        // Blue at the centres also shows that the cover is really off the tiles and not just
        // marked as hidden.
        for (QQuickItem* tile : shownWithKey(grid, QStringLiteral("album_tile")))
            QVERIFY2(near(colourAt(tile), kServerColour), qPrintable(colourAt(tile).name()));
    }

    // A bubble keeps its other kind of view hidden for the message a reused row shows next,
    // each with its picture item already made, so that scrolling makes none.
    void hiddenViewsHoldTheirPictureItems() {
        QStringList ids;
        QVERIFY(show(photoAndAlbum(ids)));
        // Looks with allWithKey, as shownWithKey would leave out the very view this test is about.
        const QList<QQuickItem*> singleInAlbumRow =
            allWithKey(host.bubbleOf(2), QStringLiteral("media_bubble_content"));
        QCOMPARE(singleInAlbumRow.size(), 1);
        QVERIFY(!singleInAlbumRow[0]->isVisible());
        // The picture item is there although its view is hidden and this row has no single photo
        // to show.
        QCOMPARE(allWithKey(singleInAlbumRow[0], QStringLiteral("remote_media_picture")).size(), 1);
        const QList<QQuickItem*> tilesInPhotoRow =
            allWithKey(host.bubbleOf(1), QStringLiteral("album_tile"));
        // Nine is the most an album grid shows, so the hidden view of a photo's row is prepared
        // for an album of any size.
        QCOMPARE(tilesInPhotoRow.size(), 9);
        for (QQuickItem* tile : tilesInPhotoRow)
            QCOMPARE(allWithKey(tile, QStringLiteral("album_remote_picture")).size(), 1);
    }

    // A stored path whose file is gone shows the error tile, without a retry.
    void missingLocalFileShowsTheErrorTile() {
        // The server does have this picture, so a quiet fallback to it would work. The test makes
        // sure that it does not happen.
        const QString id = fx->server.createAttachment(me(), jpegOf(kServerColour));
        const QString path = storeLocal(id, QStringLiteral("lost.jpg"), jpegOf(kLocalColour), true);
        // Just the file goes; the store still names its path. Clearing the store too would be the
        // other case, where the bubble asks the server.
        QVERIFY(QFile::remove(path));
        QVERIFY(show({BubbleRow{mediaMessage(1, me(), MessageKind::photo, id), {}}}));
        QQuickItem* bubble = host.bubbleOf(1);
        QTRY_VERIFY(shownChildWithKey(bubble, QStringLiteral("media_error_view")));
        QQuickItem* error = shownChildWithKey(bubble, QStringLiteral("media_error_view"));
        // Reading the same path again cannot bring the file back, so a retry would be of no use.
        QVERIFY(!error->property("retryable").toBool());
        QVERIFY(shownWithKey(bubble, QStringLiteral("remote_media_picture")).isEmpty());
    }

    // A signed address that cannot be had: the error tile with a retry, which asks again.
    void unknownAttachmentShowsARetry() {
        // No attachment was made under this id, so asking for its addresses fails.
        QVERIFY(show({BubbleRow{mediaMessage(1, QStringLiteral("peer"), MessageKind::photo,
                                             QStringLiteral("no-such-id")),
                                {}}}));
        QQuickItem* bubble = host.bubbleOf(1);
        QTRY_VERIFY_WITH_TIMEOUT(shownChildWithKey(bubble, QStringLiteral("media_error_view")),
                                 5000);
        // Unlike a lost local file, a failed request may work the next time, so this tile can be
        // tapped.
        QVERIFY(shownChildWithKey(bubble, QStringLiteral("media_error_view"))
                    ->property("retryable")
                    .toBool());
        clickItem(*shownChildWithKey(bubble, QStringLiteral("media_error_view")));
        QTRY_VERIFY_WITH_TIMEOUT(shownChildWithKey(bubble, QStringLiteral("media_error_view")),
                                 5000);
    }

    // A video without a poster from someone else: the dark placeholder with the play badge.
    void videoWithoutPosterShowsThePlaceholder() {
        // The bytes are no real video, so there is no frame from which a poster could be made.
        const QString id =
            fx->server.createAttachment(me(), "not really a video", QStringLiteral("video/mp4"));
        QVERIFY(
            show({BubbleRow{mediaMessage(1, QStringLiteral("peer"), MessageKind::video, id), {}}}));
        QQuickItem* bubble = host.bubbleOf(1);
        // This may already pass before the server has answered, which is why the same check is
        // made again after the wait below.
        QTRY_VERIFY(shownChildWithKey(bubble, QStringLiteral("video_placeholder")));
        QVERIFY(shownChildWithKey(bubble, QStringLiteral("media_play_badge")));
        QTest::qWait(300);  // the addresses have come, without a thumbnail
        QVERIFY(shownChildWithKey(bubble, QStringLiteral("video_placeholder")));
        QVERIFY(!shownChildWithKey(bubble, QStringLiteral("video_poster")));
    }

    // A pending photo shows its stored thumbnail under the upload's ring.
    void pendingPhotoShowsTheRing() {
        // A message still being sent has no seq from the server yet; here it has a negative one,
        // which cannot clash with the others, and the host finds the bubble by it.
        Message pending = mediaMessage(-1700000000000000, me(), MessageKind::photo, QString());
        pending.status = MessageStatus::pending;
        pending.clientMsgId = QStringLiteral("c-pending");
        // Without an attachment id the local copy is kept under a key made from the client id, and
        // the bubble has to look it up by the same key.
        storeLocal(MediaLocalPaths::pendingKey(QStringLiteral("c-pending")),
                   QStringLiteral("pending.jpg"), jpegOf(kLocalColour), true);
        QVERIFY(show({BubbleRow{pending, {}}}));
        QQuickItem* bubble = host.bubbleOf(pending.seq);
        QTRY_VERIFY(shownChildWithKey(bubble, QStringLiteral("media_progress")));
        QTRY_VERIFY(allReady(shownWithKey(bubble, QStringLiteral("local_media_picture")), 1));
        // No upload runs in this test, so no fraction is ever reported and the ring has to spin.
        QVERIFY(!shownChildWithKey(bubble, QStringLiteral("media_progress"))
                     ->property("determinate")
                     .toBool());
    }

    // A tap on the photo opens the gallery at it; a tap on an album tile over the whole album.
    void tapsAskForTheGallery() {
        QStringList ids;
        const QList<BubbleRow> rows = photoAndAlbum(ids);
        QVERIFY(show(rows));
        QQuickItem* photo =
            shownChildWithKey(host.bubbleOf(1), QStringLiteral("media_bubble_content"));
        QVERIFY(photo);
        QTest::mouseClick(&host.window(), Qt::LeftButton, {}, centreOf(photo));
        // The event lists the tags of the gallery's items and, after the "@", the index it opens
        // at. A single photo gives one tag and index 0.
        QTRY_COMPARE(host.events(), QStringList{QStringLiteral("gallery media_%1 @0").arg(ids[0])});
        // Without this the photo's event would still be in the list, and the comparison for the
        // album tile would fail.
        host.clearEvents();
        const QList<QQuickItem*> tiles =
            shownWithKey(host.bubbleOf(2), QStringLiteral("album_tile"));
        QCOMPARE(tiles.size(), 4);
        // The third tile, so the gallery opens at 2. It holds the album's four pictures in order
        // and not the photo of the row above.
        QTest::mouseClick(&host.window(), Qt::LeftButton, {}, centreOf(tiles[2]));
        QTRY_COMPARE(host.events(),
                     QStringList{QStringLiteral("gallery media_%1,media_%2,media_%3,media_%4 @2")
                                     .arg(ids[1], ids[2], ids[3], ids[4])});
        // A right click on the picture still opens the bubble's menu.
        host.clearEvents();
        QTest::mouseClick(&host.window(), Qt::RightButton, {}, centreOf(photo));
        // The start of the event is enough, the menu and the seq of its message; what follows is
        // left open.
        QTRY_VERIFY(!host.events().isEmpty() &&
                    host.events().first().startsWith(QStringLiteral("menu 1 ")));
    }

    void albumOfTwelveShowsNineTiles() {
        QList<BubbleRow> rows;
        QVariantList album;
        Message first;
        for (int i = 1; i <= 12; ++i) {
            Message item = mediaMessage(i, QStringLiteral("peer"), MessageKind::photo, QString());
            // These messages have a client id but no attachment id. Their tags therefore read
            // "media_c:c-1" to "media_c:c-12", which the last check counts.
            item.clientMsgId = QStringLiteral("c-%1").arg(i);
            item.media->mediaGroupId = QStringLiteral("big");
            if (i == 1) first = item;
            album << recordOf(item);
        }
        rows << BubbleRow{first, {{QStringLiteral("album"), album}}};
        QVERIFY(show(rows));
        QQuickItem* grid = shownChildWithKey(host.bubbleOf(1), QStringLiteral("album_grid"));
        QVERIFY(grid);
        // Five items or more go in three columns, and nine tiles then fill three rows.
        QCOMPARE(grid->property("columns").toInt(), 3);
        const QList<QQuickItem*> tiles = shownWithKey(grid, QStringLiteral("album_tile"));
        QCOMPARE(tiles.size(), 9);
        // The count lies on one tile only, the last: 12 - 9 = 3 items have no tile of their own.
        QCOMPARE(shownWithKey(grid, QStringLiteral("album_extra_count")).size(), 1);
        QCOMPARE(shownChildWithKey(tiles[8], QStringLiteral("album_extra_count"))
                     ->property("text")
                     .toString(),
                 QStringLiteral("+3"));
        QTest::mouseClick(&host.window(), Qt::LeftButton, {}, centreOf(tiles[8]));
        QTRY_COMPARE(host.events().size(), 1);
        const QString event = host.events().first();
        // The ninth tile opens its own picture, index 8, not the first hidden one.
        QVERIFY(event.endsWith(QStringLiteral(" @8")));
        // The tags are counted to show that the three items without a tile are in the gallery too.
        QCOMPARE(event.count(QStringLiteral("media_c:c-")), 12);
    }

    void fileOpensWithTheSystemHandler() {
        const QString id = fx->server.createAttachment(me(), "%PDF-1.4 a report",
                                                       QStringLiteral("application/pdf"));
        Message file = mediaMessage(1, me(), MessageKind::file, id);
        file.media->name = QStringLiteral("Report.PDF");
        // 1536 bytes are 1.5 KB and round up to the "2 КБ" expected below.
        file.media->size = 1536;
        // The id does not exist on the server and no size is set, so this file serves two checks:
        // the word shown in place of a size, and the failed download.
        Message unknown = mediaMessage(2, me(), MessageKind::file, QStringLiteral("no-such-file"));
        unknown.media->name = QStringLiteral("archive.zip");
        Message pending = mediaMessage(-1700000000000000, me(), MessageKind::file, QString());
        pending.status = MessageStatus::pending;
        pending.media->name = QStringLiteral("draft.docx");
        QVERIFY(show({BubbleRow{file, {}}, BubbleRow{unknown, {}}, BubbleRow{pending, {}}}));

        QCOMPARE(host.textOf(1, QStringLiteral("file_name")), QStringLiteral("Report.PDF"));
        QCOMPARE(host.textOf(1, QStringLiteral("file_size")), QStringLiteral("2 КБ"));
        QCOMPARE(host.textOf(1, QStringLiteral("file_icon")), QStringLiteral("picture_as_pdf"));
        QCOMPARE(host.textOf(2, QStringLiteral("file_size")), QStringLiteral("файл"));
        clickItem(*shownChildWithKey(host.bubbleOf(1), QStringLiteral("file_open")));
        // The opener in the fixture records the address instead of starting a program. The address
        // has to name this attachment, and no error bar may show.
        QTRY_COMPARE(fx->urlOpener.opened.size(), 1);
        QVERIFY(fx->urlOpener.opened.first().toString().contains(id));
        QVERIFY(fx->lastMessage().isEmpty());

        // The system cannot open it.
        fx->urlOpener.refuse = true;
        clickItem(*shownChildWithKey(host.bubbleOf(1), QStringLiteral("file_open")));
        // The address was fetched this time too, and the failure comes from the system's handler,
        // so the text differs from that of a failed download.
        QTRY_COMPARE(fx->lastMessage(), QStringLiteral("Не удалось открыть файл"));
        // The bar is put away so that the next check cannot be confused by an old message.
        fx->screens->messages().dismiss();
        // Back to normal, so the failure that follows can come just from the unknown id.
        fx->urlOpener.refuse = false;

        // Its addresses cannot be had.
        clickItem(*shownChildWithKey(host.bubbleOf(2), QStringLiteral("file_open")));
        QTRY_COMPARE(fx->lastMessage(), QStringLiteral("Не удалось скачать файл"));
        fx->screens->messages().dismiss();

        // A pending file shows the ring and does not react.
        QQuickItem* sending = host.bubbleOf(pending.seq);
        QVERIFY(shownChildWithKey(sending, QStringLiteral("file_progress")));
        // The ring takes the place of the icon tile; the two are not shown together.
        QVERIFY(!shownChildWithKey(sending, QStringLiteral("file_icon_tile")));
        clickItem(*shownChildWithKey(sending, QStringLiteral("file_open")));
        // That nothing happens cannot be waited for, so the test gives a wrong reaction 200 ms to
        // appear.
        QTest::qWait(200);
        // Still the one address from the first click: the refused opening was not recorded, and
        // the pending file added none.
        QCOMPARE(fx->urlOpener.opened.size(), 1);
        QVERIFY(fx->lastMessage().isEmpty());
    }

    // A name that turns its ending around ("invoice<RLO>fdp.zip" drawn as "invoicepiz.pdf")
    // shows its real ending, and its icon follows it.
    void fileNamesShowTheirRealEnding() {
        // U+202E is the right-to-left override: the text after it is drawn backwards, though the
        // characters keep their order in the string.
        const QString rlo(QChar(0x202E));
        Message file =
            mediaMessage(1, QStringLiteral("peer"), MessageKind::file, QStringLiteral("doc-1"));
        file.media->name = "invoice" + rlo + "fdp.zip";
        file.media->size = 2048;
        file.media->caption = "счёт" + rlo + " за май";
        Message controlsOnly =
            mediaMessage(2, QStringLiteral("peer"), MessageKind::file, QStringLiteral("doc-2"), 1);
        // Nothing but direction controls, so the name is empty once they are taken out, and the
        // general word for a file has to stand in.
        controlsOnly.media->name = rlo + QChar(0x2066);
        QVERIFY(show({BubbleRow{file, {}}, BubbleRow{controlsOnly, {}}}));
        QCOMPARE(host.textOf(1, QStringLiteral("file_name")), QStringLiteral("invoicefdp.zip"));
        // The icon is chosen from the ending .zip and not from the "pdf" that the name would seem
        // to end in.
        QCOMPARE(host.textOf(1, QStringLiteral("file_icon")), QStringLiteral("archive"));
        QCOMPARE(host.textOf(1, QStringLiteral("file_caption")), QStringLiteral("счёт за май"));
        QCOMPARE(host.textOf(2, QStringLiteral("file_name")), QStringLiteral("Файл"));
        QVERIFY(host.shoot(QStringLiteral("file_name_direction_controls")));
    }

    // Every kind of media bubble, with pictures made in the test, in both themes, narrow and wide.
    void screenshotsOfEveryKind() {
        // An empty path means that the picture could not be made; the check after the three calls
        // then stops the test.
        const auto picture = [this](const QString& name, QSize size) {
            const QString path = fx->mediaDir.filePath(name);
            return makePicture(path, size) ? path : QString();
        };
        const QString landscape = picture(QStringLiteral("landscape.jpg"), {1600, 1000});
        const QString portrait = picture(QStringLiteral("portrait.jpg"), {900, 1600});
        const QString square = picture(QStringLiteral("square.jpg"), {800, 800});
        QVERIFY(!landscape.isEmpty() && !portrait.isEmpty() && !square.isEmpty());
        // Unlike storeLocal, this writes no file: it enters a picture already made under another
        // key, so three pictures serve many messages.
        const auto stored = [this](const QString& key, const QString& path, bool thumb) {
            MediaLocalPaths paths;
            if (thumb)
                paths.thumbPath = path;
            else
                paths.localPath = path;
            awaitTask(fx->store->putMediaLocal(key, paths));
        };

        QList<BubbleRow> rows;
        Message photo = mediaMessage(1, me(), MessageKind::photo, QStringLiteral("shot-1"), 0);
        photo.media->width = 1600;
        photo.media->height = 1000;
        // The server knows nothing of the ids in this test. The stored copies are what fills the
        // bubbles.
        stored(QStringLiteral("shot-1"), landscape, false);
        rows << BubbleRow{photo, {}};

        Message captioned = mediaMessage(2, QStringLiteral("peer"), MessageKind::photo,
                                         QStringLiteral("shot-2"), 1);
        // 900 / 1600 is 0.56, below the narrowest shape allowed, so this bubble shows a tall photo
        // held at 0.6.
        captioned.media->width = 900;
        captioned.media->height = 1600;
        captioned.media->caption = QStringLiteral("Вид с балкона утром, пока все спят");
        stored(QStringLiteral("shot-2"), portrait, true);
        rows << BubbleRow{captioned, {}};

        Message video = mediaMessage(3, QStringLiteral("peer"), MessageKind::video,
                                     QStringLiteral("clip-1"), 2);
        stored(QStringLiteral("clip-1"), square, true);
        rows << BubbleRow{video, {}};
        // No id and no stored poster, so this one shows the dark placeholder next to the video
        // with a poster above it.
        Message bareVideo =
            mediaMessage(4, QStringLiteral("peer"), MessageKind::video, QString(), 3);
        rows << BubbleRow{bareVideo, {}};

        Message sending = mediaMessage(-1700000000000000, me(), MessageKind::photo, QString(), 4);
        sending.status = MessageStatus::pending;
        sending.clientMsgId = QStringLiteral("c-shot");
        stored(MediaLocalPaths::pendingKey(QStringLiteral("c-shot")), square, true);
        rows << BubbleRow{sending, {}};

        // The seqs run on from firstSeq, and both the ids and the group are named after it.
        // Starting at 10, 20 and 30 with 4, 5 and 12 items keeps the three albums apart.
        const auto album = [&](qint64 firstSeq, int count, const QString& sender, int minute) {
            QVariantList items;
            Message first;
            for (int i = 0; i < count; ++i) {
                // Items 3, 7 and 11 are videos.
                const bool isVideo = i % 4 == 3;
                const QString id = QStringLiteral("al-%1-%2").arg(firstSeq).arg(i);
                Message item =
                    mediaMessage(firstSeq + i, sender,
                                 isVideo ? MessageKind::video : MessageKind::photo, id, minute);
                item.media->mediaGroupId = QStringLiteral("g-%1").arg(firstSeq);
                // Photos get a picture, and so do the videos at 3 and 11. The one at 7 gets none,
                // so the largest album shows a video tile with a poster and a black one among its
                // nine.
                if (!isVideo || i % 8 == 3)
                    stored(id, i % 3 == 0 ? landscape : i % 3 == 1 ? portrait : square, true);
                if (i == 0) first = item;
                items << recordOf(item);
            }
            return BubbleRow{first, {{QStringLiteral("album"), items}}};
        };
        // Four items make two columns, five make three, and twelve fill the nine tiles with a
        // count of three more.
        rows << album(10, 4, me(), 5);
        rows << album(20, 5, QStringLiteral("peer"), 6);
        rows << album(30, 12, me(), 7);

        Message report =
            mediaMessage(50, QStringLiteral("peer"), MessageKind::file, QStringLiteral("doc-1"), 8);
        report.media->name =
            QStringLiteral("Квартальный отчёт по продажам и закупкам за третий квартал.pdf");
        // 2456789 / 1048576 is 2.34, shown as "2.3 МБ".
        report.media->size = 2'456'789;
        report.media->caption = QStringLiteral("Посмотри до пятницы, пожалуйста");
        rows << BubbleRow{report, {}};
        Message archive = mediaMessage(51, me(), MessageKind::file, QStringLiteral("doc-2"), 9);
        archive.media->name = QStringLiteral("photos.zip");
        // Exactly 3 * 1024³, shown as "3.00 ГБ". It does not fit a signed 32-bit integer, hence
        // the LL.
        archive.media->size = 3'221'225'472LL;
        rows << BubbleRow{archive, {}};
        // One lower than the pending photo's seq, as two rows with the same one could not be told
        // apart.
        Message draft = mediaMessage(-1700000000000001, me(), MessageKind::file, QString(), 10);
        draft.status = MessageStatus::pending;
        draft.media->name = QStringLiteral("draft.docx");
        draft.media->size = 800;
        rows << BubbleRow{draft, {}};

        for (const QSize size : {QSize(420, 1000), QSize(1200, 1000)}) {
            for (const ThemeMode mode : {ThemeMode::Light, ThemeMode::Dark}) {
                // Set before the rows are shown, so the bubbles are built in the theme they are
                // photographed in.
                fx->screens->themeMode().set(mode);
                // Width and theme go into the file name, as in "media_bubbles_420_dark", so the
                // twelve screenshots do not overwrite one another.
                const QString suffix = QStringLiteral("_%1_%2")
                                           .arg(size.width())
                                           .arg(mode == ThemeMode::Dark ? QStringLiteral("dark")
                                                                        : QStringLiteral("light"));
                QVERIFY(show(rows, size));
                QVERIFY(host.bubbleOf(1));
                // Waits until no pulsing box is left on screen, so that a screenshot does not
                // catch a picture half loaded.
                QTRY_VERIFY_WITH_TIMEOUT(
                    shownWithKey(host.root(), QStringLiteral("media_pulse")).isEmpty(), 10000);
                QVERIFY(host.shoot(QStringLiteral("media_bubbles") + suffix));
                auto* flick = findItem(host.window(), QStringLiteral("bubble_flick"));
                // The furthest the list can scroll: with a content of 5000 in a window 1000 high
                // it is 4000, and the middle is 2000. If the rows fit the window it is zero or
                // less, which is why both uses hold it at 0.
                const double end = flick->property("contentHeight").toDouble() - size.height();
                flick->setProperty("contentY", std::max(0.0, end / 2));
                // Waits again after the scroll, in case the rows that have come into view are
                // still loading.
                QTRY_VERIFY_WITH_TIMEOUT(
                    shownWithKey(host.root(), QStringLiteral("media_pulse")).isEmpty(), 10000);
                QVERIFY(host.shoot(QStringLiteral("media_bubbles_middle") + suffix));
                flick->setProperty("contentY", std::max(0.0, end));
                QTRY_VERIFY_WITH_TIMEOUT(
                    shownWithKey(host.root(), QStringLiteral("media_pulse")).isEmpty(), 10000);
                QVERIFY(host.shoot(QStringLiteral("media_bubbles_end") + suffix));
            }
        }
    }
};

// These tests open real windows, so they need the application object with a GUI that QTEST_MAIN
// makes.
QTEST_MAIN(TestMediaBubblesUi)
#include "test_media_bubbles_ui.moc"
