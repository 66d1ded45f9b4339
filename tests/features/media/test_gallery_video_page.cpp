// The gallery's video page over a fake media player: its times, the source (local file, else
// the signed address, else the missing-source text), opening paused unless current, playing
// only while current, the slider's drag and seek, and every failure as the page's error text.
#include "core/api/api_client.h"
#include "core/storage/in_memory_token_storage.h"
#include "fake_media_player.h"
#include "features/media/media_providers.h"
#include "features/media/video/gallery_video_page_state.h"
#include "raw_http_server.h"

#include <QTest>

using namespace veltro;
using namespace veltro::test;
using std::chrono::milliseconds;

namespace {

// Joins the page to a raw test server in place of the API and to a fake engine. The order of the
// members matters: they are destroyed from the last up, so the page goes before the engine it
// points to and the providers whose cache it uses, and the server outlives both.
struct Fixture {
    RawHttpServer raw;
    int requests = 0;
    bool failing = false;
    std::shared_ptr<ApiClient> api;
    std::unique_ptr<MediaProviders> media;
    FakeMediaPlayer engine;
    std::unique_ptr<GalleryVideoPageState> page;

    Fixture() {
        // The lambda keeps a pointer to this fixture, so a Fixture has to stay where it was built;
        // the tests hold it as a local and never move it.
        raw.respond = [this](const RawRequest& r) {
            RawResponse response;
            // Counts address lookups alone. Any other request gets the default response and leaves
            // the counter as it was, so a test can compare requests with an exact number.
            if (r.method == "GET" && r.target.endsWith("/url")) {
                ++requests;
                // Read anew at each lookup, so a test may set it after construction, as long as it
                // does so before open().
                if (failing) {
                    response.status = 404;
                    response.body = "{\"error\":{\"code\":\"not_found\",\"message\":\"gone\"}}";
                } else {
                    response.body = "{\"url\":\"https://media.test/video\"}";
                }
            }
            return response;
        };
        api = std::make_shared<ApiClient>(std::make_shared<InMemoryTokenStorage>(),
                                          ApiClientSettings{QUrl(raw.origin())});
        media = std::make_unique<MediaProviders>(MediaProviders::Inputs{api, nullptr, nullptr});
        page = std::make_unique<GalleryVideoPageState>(
            GalleryVideoPageState::Services{&engine, media->mediaUrlCache()});
    }

    // Sets the inputs as QML would, then completes the page.
    void open(const QString& attachmentId, const QString& localPath, bool active) {
        page->setProperty("attachmentId", attachmentId);
        page->setProperty("localPath", localPath);
        // Set before the page is completed, because the page decides while opening whether the
        // player starts playing or paused.
        page->setActive(active);
        page->classBegin();
        page->componentComplete();
    }
};

}  // namespace

class TestGalleryVideoPage : public QObject {
    Q_OBJECT
private slots:
    void times_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00";
        // Milliseconds are cut off, not rounded: 7900 ms is 7 whole seconds, where rounding would
        // show 00:08.
        QTest::newRow("7 s") << qint64(7900) << "00:07";
        QTest::newRow("65 s") << qint64(65000) << "01:05";
        QTest::newRow("12:05") << qint64(725000) << "12:05";
        // The last millisecond of the short form. Rounding up to 3600 s would already switch to
        // the form with hours.
        QTest::newRow("just under an hour") << qint64(3599999) << "59:59";
        QTest::newRow("an hour") << qint64(3600000) << "1:00:00";
        // 3725 s is 1 hour (3600), 2 minutes (120) and 5 seconds. The hour has no leading zero,
        // while minutes after it keep two digits.
        QTest::newRow("3725 s") << qint64(3725000) << "1:02:05";
        QTest::newRow("ten hours") << qint64(36000000) << "10:00:00";
    }
    void times() {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(GalleryVideoPageState::formatTime(ms), text);
    }

    void source_data() {
        QTest::addColumn<QString>("attachmentId");
        QTest::addColumn<QString>("localPath");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<int>("lookups");
        // The local file wins although an attachment id is there too, so no lookup is made.
        QTest::newRow("local file, current") << "v-1"
                                             << "/media/v.mp4" << true << "/media/v.mp4" << 0;
        QTest::newRow("signed address, current") << "v-1"
                                                 << "" << true << "https://media.test/video" << 1;
        // A neighbour is looked up and loaded in advance like the current page; the playing flag
        // is the one thing that differs.
        QTest::newRow("signed address, a neighbour")
            << "v-1"
            << "" << false << "https://media.test/video" << 1;
    }
    void source() {
        QFETCH(QString, attachmentId);
        QFETCH(QString, localPath);
        QFETCH(bool, active);
        QFETCH(QString, opened);
        QFETCH(int, lookups);
        Fixture f;
        f.open(attachmentId, localPath, active);
        // The signed address arrives through the event loop, so the player is inspected after the
        // page reports ready, not straight after open().
        QTRY_VERIFY(f.page->ready());
        QCOMPARE(f.engine.player->openedSource, opened);
        QCOMPARE(f.engine.player->openedPlaying, active);  // a neighbour loads paused
        QCOMPARE(f.requests, lookups);
        QVERIFY(f.page->error().isEmpty());
        QVERIFY(f.page->renderer());
    }

    // With neither an id nor a path the error is there as soon as open() returns, and the engine
    // is not even asked for a player.
    void noSourceAtAll() {
        Fixture f;
        f.open(QString(), QString(), true);
        QCOMPARE(f.page->error(), QStringLiteral("Нет источника видео"));
        QVERIFY(!f.page->ready());
        QCOMPARE(f.engine.playersMade, 0);
    }

    void waitsForTheLocalPaths() {
        Fixture f;
        f.page->setPathsReady(false);
        f.open(QStringLiteral("v-1"), QString(), true);
        // Gives a premature lookup time to come back and make a player, which the next check would
        // then notice.
        QTest::qWait(50);
        QCOMPARE(f.engine.playersMade, 0);
        // The path goes in before the flag. Once the paths are ready the page chooses its source,
        // and an empty path at that moment would send it to the signed address.
        f.page->setProperty("localPath", QStringLiteral("/media/v.mp4"));
        f.page->setPathsReady(true);
        QTRY_VERIFY(f.page->ready());
        QCOMPARE(f.engine.player->openedSource, QStringLiteral("/media/v.mp4"));
    }

    void failuresShowCannotOpen_data() {
        QTest::addColumn<bool>("lookupFails");
        QTest::addColumn<bool>("noEngine");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("reported");  // the player reports an error once open
        QTest::newRow("the lookup fails") << true << false << false << false;
        QTest::newRow("no media engine") << false << true << false << false;
        QTest::newRow("the source is refused") << false << false << true << false;
        QTest::newRow("the player reports an error") << false << false << false << true;
    }
    // Each row switches on one cause, and all four have to end in the same text.
    void failuresShowCannotOpen() {
        QFETCH(bool, lookupFails);
        QFETCH(bool, noEngine);
        QFETCH(bool, refused);
        QFETCH(bool, reported);
        Fixture f;
        f.failing = lookupFails;
        f.engine.noEngine = noEngine;
        f.engine.refuseSources = refused;
        f.open(QStringLiteral("v-1"), QString(), true);
        // This failure comes after a successful opening, so the page must be ready first. The
        // player's own wording is not what the page shows.
        if (reported) {
            QTRY_VERIFY(f.page->ready());
            f.engine.player->reportFailure(QStringLiteral("unrecognized file format"));
        }
        QTRY_COMPARE(f.page->error(), QStringLiteral("Не удалось открыть видео"));
    }

    void playsOnlyWhileCurrent() {
        Fixture f;
        f.open(QStringLiteral("v-1"), QStringLiteral("/media/v.mp4"), false);
        QTRY_VERIFY(f.page->ready());
        FakeVideoPlayer* player = f.engine.player;
        f.page->setActive(true);
        // The page was opened as a neighbour, so this one play comes from becoming current and not
        // from the opening.
        QCOMPARE(player->plays, 1);
        // The fake counts requests but changes no state by itself; playing() follows what the
        // player reports.
        player->reportPlaying(true);
        QVERIFY(f.page->playing());
        f.page->setActive(false);
        QCOMPARE(player->pauses, 1);

        // No stop has been reported since setActive(false), so the page still takes the video as
        // playing and the toggle asks for a second pause.
        f.page->togglePlay();  // playing as reported: pause
        QCOMPARE(player->pauses, 2);
        player->reportPlaying(false);
        f.page->togglePlay();
        QCOMPARE(player->plays, 2);
    }

    void sliderFollowsTheDragAndSeeksOnRelease() {
        Fixture f;
        f.open(QStringLiteral("v-1"), QStringLiteral("/media/v.mp4"), true);
        QTRY_VERIFY(f.page->ready());
        FakeVideoPlayer* player = f.engine.player;
        f.page->seek(0.5);  // no duration yet: nothing to seek in
        QVERIFY(player->seeks.empty());
        player->reportDuration(milliseconds(3725000));
        player->reportPosition(milliseconds(7000));
        QCOMPARE(f.page->durationText(), QStringLiteral("1:02:05"));
        QCOMPARE(f.page->positionText(), QStringLiteral("00:07"));
        QVERIFY(qAbs(f.page->progress() - 7000.0 / 3725000.0) < 1e-12);

        // A quarter of 3725000 ms is 931250. The shown position moves with the drag, but the
        // player is not told yet.
        f.page->dragTo(0.25);
        QCOMPARE(f.page->position(), qint64(931250));
        f.page->seek(1.0 / 3.0);
        // 3725000 / 3 is 1241666.67, rounded to 1241667. The list holds this single entry, so
        // neither the seek without a duration nor the drag reached the player.
        QCOMPARE(player->seeks, std::vector<qint64>{1241667});
    }
};

QTEST_MAIN(TestGalleryVideoPage)
#include "test_gallery_video_page.moc"
