// The gallery over a conversation against the stand-in server, with pictures made in the test:
// the demo's own album (local copies) and the friend's album (signed addresses only) opened as
// one list at its third item, paged in both directions across the boundary between them with
// the mouse (the counter turns once the swipe passes the middle); a single click on a photo
// closes the gallery, a double click zooms it and a click resets it; a drag down fades the
// black and closes only beyond 120 pixels; the back action closes it too. Screenshots wide and
// narrow in both themes.
#include "chat_screens_fixture.h"
#include "core/api/api_exception.h"
#include "core/responsive/responsive.h"
#include "core/router/app_router.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_mode_provider.h"
#include "core/ws/ws_client.h"
#include "features/auth/data/auth_api.h"
#include "features/chats/data/sync_service.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/ui/shell/chat_opening.h"
#include "features/conversation/ui/media/media_bubble_values.h"
#include "features/media/gallery/media_gallery_item.h"
#include "features/media/media_api.h"
#include "friend_client.h"
#include "generated_media.h"
#include "quick_helpers.h"
#include "root_screen_window.h"

#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace veltro;
using namespace veltro::test;

namespace {

constexpr int kWide = 1200;
constexpr int kNarrow = 420;
constexpr int kHeight = 800;
const QString kGroup = QStringLiteral("Команда Veltro");

}  // namespace

class TestMediaGalleryUi : public QObject {
    Q_OBJECT

    std::unique_ptr<ChatScreensFixture> fx;
    std::unique_ptr<FriendClient> buddy;
    RootScreenWindow ui;
    QTemporaryDir files;
    QString chatId;
    // Two photos of the demo's own (local copies), then two of the friend's (signed addresses).
    QList<MediaGalleryItem> items;

    Router& router() { return fx->screens->router(); }
    QString me() { return fx->chats->currentUserId(); }
    QQuickItem* item(const QString& key) { return findItem(ui.window(), key); }
    bool visible(const QString& key) {
        QQuickItem* found = item(key);
        return found && found->isVisible();
    }
    QString picture(int index, QSize size) {
        const QString path = files.filePath(QStringLiteral("photo%1.jpg").arg(index));
        return makePicture(path, size) ? path : QString();
    }

    // The messages of the chat's album `groupId` once the server confirmed all `count`.
    QList<Message> album(const QString& groupId, int count) {
        QList<Message> found;
        (void)QTest::qWaitFor(
            [&] {
                found.clear();
                for (const Message& m : awaitTask(fx->store->getMessages(chatId))) {
                    if (m.seq > 0 && m.media && m.media->mediaGroupId == groupId &&
                        m.media->attachmentId)
                        found << m;
                }
                return found.size() == count;
            },
            20000);
        std::sort(found.begin(), found.end(),
                  [](const Message& a, const Message& b) { return a.seq < b.seq; });
        return found;
    }
    QList<Message> sendOwnAlbum() {
        QList<AlbumItem> album;
        for (int i = 0; i < 2; ++i) {
            const QSize size(1600 + 200 * i, 1200);
            PickedMedia media;
            media.kind = QStringLiteral("photo");
            media.localPath = picture(i, size);
            media.mime = QStringLiteral("image/jpeg");
            media.size = QFileInfo(media.localPath).size();
            media.width = size.width();
            media.height = size.height();
            album << AlbumItem{media, std::nullopt};
        }
        awaitTask(fx->chats->syncService()->sendAlbum(chatId, album));
        QString groupId;
        (void)QTest::qWaitFor(
            [&] {
                for (const Message& m : awaitTask(fx->store->getMessages(chatId)))
                    if (m.senderId == me() && m.media && m.media->mediaGroupId)
                        groupId = *m.media->mediaGroupId;
                return !groupId.isEmpty();
            },
            5000);
        return this->album(groupId, 2);
    }
    QList<Message> receiveFriendsAlbum() {
        // The friend's REST client signs in too, for the uploads.
        const AuthResult signedIn =
            awaitTask(AuthApi(buddy->api)
                          .login(ChatScreensFixture::kFriendLogin, QStringLiteral("friend12345")));
        awaitTask(buddy->api->tokenStorage().writeTokens(signedIn.tokens.accessToken,
                                                         signedIn.tokens.refreshToken));
        MediaApi api(buddy->api);
        const QString groupId = QStringLiteral("friend-album");
        for (int i = 0; i < 2; ++i) {
            const QSize size(1200, 1600 + 200 * i);
            const QString path = picture(10 + i, size);
            UploadRequest request;
            request.kind = QStringLiteral("photo");
            request.mime = QStringLiteral("image/jpeg");
            request.size = QFileInfo(path).size();
            request.width = size.width();
            request.height = size.height();
            const UploadTicket ticket = awaitTask(api.createUpload(request));
            awaitTask(api.putFile(QUrl(ticket.uploadUrl), path, QStringLiteral("image/jpeg")));
            awaitTask(api.completeUpload(ticket.attachmentId));
            nlohmann::ordered_json content = nlohmann::ordered_json::object();
            content["attachmentId"] = ticket.attachmentId.toStdString();
            content["mime"] = "image/jpeg";
            content["width"] = size.width();
            content["height"] = size.height();
            content["mediaGroupId"] = groupId.toStdString();
            awaitTask(buddy->ws->sendMessage(chatId, WsClient::newId(), QString(),
                                             QStringLiteral("photo"), content));
        }
        return album(groupId, 2);
    }

    void openChatAt(QSize size) {
        ui.show([this](QQmlEngine& engine) { fx->install(engine); }, size);
        router().go(QStringLiteral("/chats"));
        openChat(router(), isWideLayout(size.width()), chatId, kGroup);
        QVERIFY(ui.waitItem(QStringLiteral("chat_screen")));
    }
    void openGallery(int index) {
        QQuickItem* screen = item(QStringLiteral("chat_screen"));
        QVERIFY(screen);
        QVERIFY(QMetaObject::invokeMethod(screen, "openGallery",
                                          Q_ARG(QVariant, QVariant(galleryItemsToVariant(items))),
                                          Q_ARG(QVariant, QVariant(index))));
        QVERIFY(ui.waitItem(QStringLiteral("media_gallery")));
    }
    bool galleryOpen() { return item(QStringLiteral("media_gallery")) != nullptr; }
    QString counter() {
        QQuickItem* text = item(QStringLiteral("gallery_counter"));
        return text ? text->property("text").toString() : QString();
    }
    QQuickItem* pager() { return item(QStringLiteral("gallery_pager")); }
    QQuickItem* page(int index) { return item(QStringLiteral("gallery_page_%1").arg(index)); }
    // The picture item of page `index` ("local" or "remote") and whether it has decoded.
    QString pageShows(int index) {
        QQuickItem* slot = page(index);
        if (!slot) return QStringLiteral("<no page>");
        for (QQuickItem* found : slot->findChildren<QQuickItem*>()) {
            if (found->objectName() == QLatin1String("gallery_local_picture") &&
                found->property("ready").toBool())
                return QStringLiteral("local");
            if (found->objectName() == QLatin1String("gallery_remote_picture") &&
                found->property("status").toInt() == 1 /* Image.Ready */ &&
                found->property("opacity").toReal() == 1.0)
                return QStringLiteral("remote");
            if (found->objectName() == QLatin1String("gallery_broken_picture"))
                return QStringLiteral("broken");
        }
        return QStringLiteral("<loading>");
    }
    QPoint galleryCentre() {
        QQuickItem* gallery = item(QStringLiteral("media_gallery"));
        return gallery->mapToScene(QPointF(gallery->width() / 2, gallery->height() / 2)).toPoint();
    }
    // A mouse drag over the gallery by `delta` in `steps` moves; `held` runs before the release.
    void drag(QPoint delta, int steps = 12, const std::function<void()>& held = {}) {
        const QPoint from = galleryCentre() - delta / 2;
        QTest::mousePress(&ui.window(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= steps; ++step)
            QTest::mouseMove(&ui.window(), from + delta * step / steps, 16);
        if (held) held();
        QTest::mouseRelease(&ui.window(), Qt::LeftButton, {}, from + delta, 16);
    }
    bool pagerSettled() { return pager() && !pager()->property("moving").toBool(); }

private slots:
    void initTestCase() {
        loadAppFonts();
        QVERIFY(files.isValid());
    }
    void init() {
        fx = std::make_unique<ChatScreensFixture>();
        buddy = startDemoWithFriend(*fx);
        QVERIFY(buddy);
        for (const Chat& chat : fx->chats->chatsList()->items())
            if (chat.displayName(me()) == kGroup) chatId = chat.id;
        QVERIFY(!chatId.isEmpty());
        items.clear();
        for (const Message& m : sendOwnAlbum()) items << galleryItemOf(m);
        try {
            for (const Message& m : receiveFriendsAlbum()) items << galleryItemOf(m);
        } catch (const ApiException& e) {
            QFAIL(
                qPrintable(QStringLiteral("the friend's album: %1 %2").arg(e.code(), e.message())));
        }
        QCOMPARE(items.size(), 4);
    }
    void cleanup() {
        ui.reset();
        buddy.reset();
        fx.reset();
    }

    void pagesBothWaysAcrossLocalAndRemote_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << kWide;
        QTest::newRow("narrow") << kNarrow;
    }
    void pagesBothWaysAcrossLocalAndRemote() {
        QFETCH(int, width);
        openChatAt({width, kHeight});
        openGallery(2);
        QCOMPARE(counter(), QStringLiteral("3 / 4"));
        QTRY_COMPARE_WITH_TIMEOUT(pageShows(2), QStringLiteral("remote"), 10000);
        // Only the pages in view exist.
        QVERIFY(!page(0));

        // Back to the second (the demo's own): the counter turns while the mouse still holds
        // the page past the middle (the pager starts moving one mouse step in).
        const int pageWidth = int(pager()->width());
        QString heldCounter;
        drag(QPoint(pageWidth * 3 / 4, 0), 12, [&] { heldCounter = counter(); });
        QCOMPARE(heldCounter, QStringLiteral("2 / 4"));
        QTRY_VERIFY(pagerSettled());
        QCOMPARE(counter(), QStringLiteral("2 / 4"));
        QTRY_COMPARE_WITH_TIMEOUT(pageShows(1), QStringLiteral("local"), 10000);

        // Forward twice, over the boundary again, to the friend's last photo.
        for (const QString& expected : {QStringLiteral("3 / 4"), QStringLiteral("4 / 4")}) {
            drag(QPoint(-pageWidth * 3 / 4, 0));
            QTRY_VERIFY(pagerSettled());
            QCOMPARE(counter(), expected);
        }
        QTRY_COMPARE_WITH_TIMEOUT(pageShows(3), QStringLiteral("remote"), 10000);
        // The gallery covers the conversation: the content pane in a wide window, the whole
        // window in a narrow one.
        QQuickItem* gallery = item(QStringLiteral("media_gallery"));
        const QRectF covered =
            gallery->mapRectToScene(QRectF(0, 0, gallery->width(), gallery->height()));
        QCOMPARE(covered.right(), qreal(width));
        QCOMPARE(covered.left(), width >= 900 ? qreal(76 + 1 + 360 + 1) : 0.0);
        QCOMPARE(covered.height(), qreal(kHeight));
    }

    void singleClickClosesAndDoubleClickZooms() {
        openChatAt({kWide, kHeight});
        openGallery(1);
        QTRY_COMPARE_WITH_TIMEOUT(pageShows(1), QStringLiteral("local"), 10000);
        QQuickItem* photo =
            page(1)->findChild<QQuickItem*>(QStringLiteral("gallery_photo_content"));
        QVERIFY(photo);

        // A double click zooms 2.5 times, and the pager stops paging while it is zoomed.
        QTest::mouseDClick(&ui.window(), Qt::LeftButton, {}, galleryCentre());
        QTRY_COMPARE(photo->mapRectToScene(QRectF(0, 0, photo->width(), photo->height())).width(),
                     photo->width() * 2.5);
        QVERIFY(galleryOpen());
        QVERIFY(!pager()->property("interactive").toBool());
        // A click resets it and leaves the gallery open.
        QTest::mouseClick(&ui.window(), Qt::LeftButton, {}, galleryCentre());
        QTRY_COMPARE(photo->mapRectToScene(QRectF(0, 0, photo->width(), photo->height())).width(),
                     photo->width());
        QTest::qWait(600);
        QVERIFY(galleryOpen());
        QVERIFY(pager()->property("interactive").toBool());

        // A click on the unzoomed photo closes the gallery, back to the conversation.
        QTest::mouseClick(&ui.window(), Qt::LeftButton, {}, galleryCentre());
        QTRY_VERIFY(!galleryOpen());
        QVERIFY(visible(QStringLiteral("chat_screen")));
    }

    void dragDownFadesAndClosesBeyond120() {
        openChatAt({kNarrow, kHeight});
        openGallery(2);
        QQuickItem* background = item(QStringLiteral("gallery_background"));
        QVERIFY(background);
        qreal heldOpacity = -1;
        drag(QPoint(0, 100), 10, [&] { heldOpacity = background->opacity(); });
        QVERIFY2(qAbs(heldOpacity - 0.75) < 0.02, qPrintable(QString::number(heldOpacity)));
        // Released there, the page returns at once.
        QVERIFY(galleryOpen());
        QCOMPARE(background->opacity(), 1.0);
        QCOMPARE(pager()->y(), 0.0);

        drag(QPoint(0, -150), 10);
        QTRY_VERIFY(!galleryOpen());
        QVERIFY(visible(QStringLiteral("chat_screen")));
    }

    void closeButtonAndTheBackActionClose() {
        openChatAt({kWide, kHeight});
        openGallery(0);
        QCOMPARE(counter(), QStringLiteral("1 / 4"));
        ui.click(QStringLiteral("gallery_close"));
        QTRY_VERIFY(!galleryOpen());

        openGallery(0);
        QTest::keyClick(&ui.window(), Qt::Key_Escape);
        QTRY_VERIFY(!galleryOpen());
        // The back action closed only the gallery: the conversation is still open.
        QCOMPARE(router().path(), QStringLiteral("/chats/") + chatId);
    }

    void screenshots_data() { addLayoutThemeRows(); }
    void screenshots() {
        QFETCH(bool, wide);
        QFETCH(int, theme);
        fx->screens->themeMode().set(ThemeMode(theme));
        openChatAt({wide ? kWide : kNarrow, kHeight});
        openGallery(2);
        QTRY_COMPARE_WITH_TIMEOUT(pageShows(2), QStringLiteral("remote"), 10000);
        ui.shoot(QStringLiteral("media_gallery_") + QLatin1String(QTest::currentDataTag()));
    }
};

QTEST_MAIN(TestMediaGalleryUi)
#include "test_media_gallery_ui.moc"
