// A picture's signed address that has gone stale (the server restarted with other keys, the file
// moved) answers 403 or 404: whatever view shows it, its attachment's cached addresses are
// dropped and asked for once more, and the picture at the fresh address shows; when that one is
// refused too, the view keeps its failure and nothing is asked again.
#include "core/api/api_client.h"
#include "core/storage/in_memory_token_storage.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_mode_provider.h"
#include "core/ui/screen_services.h"
#include "features/media/media_providers.h"
#include "main/screen_composition.h"
#include "picture_bytes.h"
#include "quick_helpers.h"
#include "raw_http_server.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace veltro;
using veltro::test::RawHttpServer;
using veltro::test::RawRequest;
using veltro::test::RawResponse;

namespace {

// An Image's `status`.
constexpr int kReady = 1;
constexpr int kError = 3;

// A loopback server whose n-th answer for an attachment's addresses names pictures of round n
// ("/pictures/full/n", "/pictures/thumb/n") on itself; the first `refusedRounds` rounds'
// pictures (of `refusedKind` only, when set) are refused with `refusal`.
struct MediaServer {
    RawHttpServer raw;
    int refusal = 403;
    int refusedRounds = 1;
    QByteArray refusedKind;
    int addressRequests = 0;
    QList<int> pictureRounds;  // the round of each picture asked for

    MediaServer() {
        raw.respond = [this](const RawRequest& request) {
            RawResponse response;
            if (request.target.endsWith("/url")) {
                ++addressRequests;
                response.body =
                    QStringLiteral(
                        "{\"url\":\"%1/pictures/full/%2\",\"thumbUrl\":\"%1/pictures/thumb/%2\"}")
                        .arg(raw.origin())
                        .arg(addressRequests)
                        .toUtf8();
            } else if (request.target.startsWith("/pictures/")) {
                const QList<QByteArray> parts = request.target.split('/');
                const int round = parts.last().toInt();
                pictureRounds << round;
                if (round <= refusedRounds &&
                    (refusedKind.isEmpty() || parts.value(2) == refusedKind)) {
                    response.status = refusal;
                    response.contentType = "text/plain";
                    response.body = "no";
                } else {
                    response.contentType = "image/png";
                    response.body = veltro::test::plainPngOf(QSize(80, 60));
                }
            }
            return response;
        };
    }
};

// An engine with the media services installed and one window to show a view in.
struct Screen {
    explicit Screen(const QString& origin)
        : api(std::make_shared<ApiClient>(tokens, ApiClientSettings{QUrl(origin)})),
          media(MediaProviders::Inputs{api, nullptr, nullptr}),
          services(ScreenServices::Members{.theme = &theme}) {
        ScreenComposition::prepareEngine(engine);
        ScreenServices::install(engine, services);
        MediaProviders::install(engine, media);
        window.resize(200, 200);
        window.show();
    }
    QQuickItem* show(const QString& qml) {
        QQmlComponent component(&engine);
        component.setData(qml.toUtf8(), QUrl());
        view.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!view) {
            qWarning() << component.errors();
            return nullptr;
        }
        view->setParentItem(window.contentItem());
        return view.get();
    }

    std::shared_ptr<InMemoryTokenStorage> tokens = std::make_shared<InMemoryTokenStorage>();
    std::shared_ptr<ApiClient> api;
    ThemeModeNotifier mode{nullptr, ThemeMode::Light};
    ThemeController theme{&mode, nullptr};
    QQmlEngine engine;
    MediaProviders media;
    ScreenServices services;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> view;
};

const QString kPhoto = QStringLiteral(
    "import Veltro.Media\nRemoteMediaImage { attachmentId: \"att-1\"; width: 120; height: 90 }");
const QString kAlbumTile = QStringLiteral(
    "import Veltro.Conversation\nRemoteAlbumThumb { attachmentId: \"att-1\"; width: 100; height: "
    "100 }");
const QString kAvatar = QStringLiteral(
    "import Veltro.Media\nUserAvatar { avatarKey: \"att-1\"; seed: \"u\"; width: 48; height: 48 }");

}  // namespace

class TestStalePictureAddresses : public QObject {
    Q_OBJECT
private slots:
    void freshAddressesAreAskedForOnce_data() {
        QTest::addColumn<QString>("qml");
        QTest::addColumn<QString>("pictureKey");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<int>("refusedRounds");
        QTest::newRow("photo, 403") << kPhoto << "remote_media_picture" << 403 << 1;
        QTest::newRow("photo, 404") << kPhoto << "remote_media_picture" << 404 << 1;
        QTest::newRow("album tile, 403") << kAlbumTile << "album_remote_picture" << 403 << 1;
        QTest::newRow("avatar, 403") << kAvatar << "avatar_picture" << 403 << 1;
        QTest::newRow("photo, fresh address refused too")
            << kPhoto << "remote_media_picture" << 403 << 2;
        QTest::newRow("avatar, fresh address refused too")
            << kAvatar << "avatar_picture" << 404 << 2;
    }
    void freshAddressesAreAskedForOnce() {
        QFETCH(QString, qml);
        QFETCH(QString, pictureKey);
        QFETCH(int, refusal);
        QFETCH(int, refusedRounds);
        MediaServer server;
        server.refusal = refusal;
        server.refusedRounds = refusedRounds;
        Screen screen(server.raw.origin());
        QQuickItem* view = screen.show(qml);
        QVERIFY(view);

        // The first round's picture refused, the addresses asked for again, the second round's
        // picture asked for.
        QTRY_VERIFY_WITH_TIMEOUT(server.pictureRounds.contains(2), 10000);
        QCOMPARE(server.addressRequests, 2);
        QQuickItem* picture = view->findChild<QQuickItem*>(pictureKey);
        QVERIFY(picture);
        const bool arrives = refusedRounds < 2;
        QTRY_COMPARE_WITH_TIMEOUT(picture->property("status").toInt(), arrives ? kReady : kError,
                                  10000);
        // Nothing more is asked for, the refused fresh address included.
        QTest::qWait(300);
        QCOMPARE(server.addressRequests, 2);
        QCOMPARE(server.pictureRounds.count(1), 1);
        QCOMPARE(server.pictureRounds.count(2), 1);
        if (!arrives && pictureKey == QLatin1String("remote_media_picture"))
            QVERIFY(view->findChild<QQuickItem*>(QStringLiteral("media_error_view")));
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(veltro::test::saveScreenshot(
            screen.window, QStringLiteral("stale_address_") +
                               tag.split(QRegularExpression(QStringLiteral("\\W+"))).join('_')));
    }

    // A photo's thumbnail that loads at its fresh address does not make its full picture, gone
    // for good, ask again.
    void aLoadedThumbnailDoesNotAskAgainForAGoneFullPicture() {
        MediaServer server;
        server.refusedRounds = 1000;
        server.refusedKind = "full";
        Screen screen(server.raw.origin());
        QQuickItem* view =
            screen.show(QStringLiteral("import QtQuick\nimport Veltro.Media\nItem {\n"
                                       "  RemoteMediaImage { objectName: \"thumb\"; attachmentId: "
                                       "\"att-1\"; width: 90; height: 90 }\n"
                                       "  RemoteMediaImage { objectName: \"full\"; x: 100; "
                                       "attachmentId: \"att-1\"; preferThumb: false;"
                                       " width: 90; height: 90 }\n}"));
        QVERIFY(view);
        QQuickItem* thumb = view->findChild<QQuickItem*>(QStringLiteral("thumb"));
        QQuickItem* full = view->findChild<QQuickItem*>(QStringLiteral("full"));
        QVERIFY(thumb && full);
        QTRY_VERIFY_WITH_TIMEOUT(server.pictureRounds.count(2) == 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(full->property("failed").toBool(), true, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(thumb->property("ready").toBool(), true, 10000);
        QTest::qWait(300);
        QCOMPARE(server.addressRequests, 2);
    }
};

QTEST_MAIN(TestStalePictureAddresses)
#include "test_stale_picture_addresses.moc"
