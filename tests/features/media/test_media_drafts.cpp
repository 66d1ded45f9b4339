// The attachment tray of a chat: items upload at once and side by side, progress is clamped,
// a removed or cleared item's late answer changes nothing, a failure keeps the last progress,
// retry starts again (an older attempt's answer is dropped), and an upload whose signed address
// stops answering times out into an error the user can retry.
#include "await_task.h"
#include "core/api/api_client.h"
#include "core/api/one_shot.h"
#include "core/storage/in_memory_token_storage.h"
#include "features/media/drafts/media_draft_controller.h"
#include "features/media/media_api.h"
#include "raw_http_server.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace veltro;
using veltro::test::awaitTask;

namespace {

// Each upload waits until the test answers it: with an attachment id, or a failure.
class ScriptedUploads final : public UploadService {
public:
    // One started upload. The list and the waiting coroutine share it, so it stays alive for
    // whichever of them needs it longer.
    struct Call {
        UploadItem item;
        Progress progress;
        std::shared_ptr<OneShot> answered = std::make_shared<OneShot>();
        std::optional<QString> attachmentId;  // none: the upload fails
    };
    // In the order the uploads started. Entries are never taken out, so an index keeps naming the
    // same attempt after its item is removed, and a retry appends a new one.
    QList<std::shared_ptr<Call>> calls;

    // Records the call before waiting, so the size of calls tells how many uploads have begun. The
    // item is taken by value because the coroutine goes on after its caller has returned.
    QCoro::Task<QString> upload(UploadItem item, Progress onProgress) override {
        auto call = std::make_shared<Call>();
        call->item = item;
        call->progress = onProgress;
        calls.append(call);
        co_await call->answered->wait();
        // The outcome is read after the wait, from the id alone: set means success, missing means
        // the failure the tray has to handle.
        if (!call->attachmentId) throw std::runtime_error("upload refused");
        co_return *call->attachmentId;
    }

    // The id is stored before finish(), since the coroutine looks at it as soon as it goes on; the
    // other way round a success could be taken for a failure.
    void succeed(int index, const QString& id) {
        calls[index]->attachmentId = id;
        calls[index]->answered->finish();
    }
    // Leaves the id unset, which is what makes upload() throw.
    void fail(int index) { calls[index]->answered->finish(); }
};

// A description with fixed values. The scripted uploads never open the paths, so no such files are
// needed.
PickedMedia picked(const QString& name) {
    PickedMedia media;
    media.kind = QStringLiteral("photo");
    media.localPath = QStringLiteral("/media/") + name;
    media.thumbPath = QStringLiteral("/media/t_") + name;
    media.mime = QStringLiteral("image/jpeg");
    media.size = 1234;
    media.thumbSize = 56;
    media.width = 800;
    media.height = 600;
    return media;
}

// The states in tray order, so one comparison checks the number of items, their order and their
// status. Whatever is neither uploading nor ready reads as "error".
QStringList statuses(const MediaDraftController& tray) {
    QStringList out;
    for (const DraftAttachment& item : tray.items()) {
        out << (item.status == DraftStatus::uploading ? "uploading"
                : item.status == DraftStatus::ready   ? "ready"
                                                      : "error");
    }
    return out;
}

}  // namespace

class TestMediaDrafts : public QObject {
    Q_OBJECT
private slots:
    void addedItemsUploadAtOnceAndSideBySide() {
        auto uploads = std::make_shared<ScriptedUploads>();
        MediaDraftController tray(uploads);
        QSignalSpy changed(&tray, &MediaDraftController::itemsChanged);
        tray.addAll({picked("a.jpg"), picked("b.jpg"), picked("c.jpg")});
        // The items show as uploading as soon as addAll() returns, while the calls themselves are
        // waited for below.
        QCOMPARE(statuses(tray), (QStringList{"uploading", "uploading", "uploading"}));
        // All three have begun before any is answered; uploads run one after another would stop at
        // 1.
        QTRY_COMPARE(uploads->calls.size(), 3);
        // The upload describes the picked file under the item's own id.
        const UploadItem& first = uploads->calls[0]->item;
        QCOMPARE(first.clientMsgId, tray.items()[0].localId);
        QCOMPARE(first.kind, QStringLiteral("photo"));
        QCOMPARE(first.localPath, std::optional<QString>(QStringLiteral("/media/a.jpg")));
        QCOMPARE(first.thumbPath, std::optional<QString>(QStringLiteral("/media/t_a.jpg")));
        QCOMPARE(first.thumbSize, std::optional<qint64>(56));
        QVERIFY(tray.items()[0].localId != tray.items()[1].localId);

        // Answers in any order reach their own item.
        uploads->succeed(2, QStringLiteral("att-c"));
        uploads->fail(0);
        // The last item was answered first and the first one second, while the middle one still
        // waits, so its status must stay untouched.
        QTRY_COMPARE(statuses(tray), (QStringList{"error", "uploading", "ready"}));
        QCOMPARE(tray.items()[2].attachmentId, std::optional<QString>(QStringLiteral("att-c")));
        // No progress was ever reported for this item; success alone fills it to 1.0.
        QCOMPARE(tray.items()[2].progress, 1.0);
        // At least one signal for the adding and one for each of the two answers. The count is a
        // lower bound, as progress or other changes may add more.
        QVERIFY(changed.count() >= 3);
    }

    void progressIsClamped_data() {
        QTest::addColumn<double>("reported");
        QTest::addColumn<double>("stored");
        QTest::newRow("inside") << 0.4 << 0.4;
        QTest::newRow("above one") << 1.7 << 1.0;
        QTest::newRow("below zero") << -0.2 << 0.0;
    }
    void progressIsClamped() {
        QFETCH(double, reported);
        QFETCH(double, stored);
        auto uploads = std::make_shared<ScriptedUploads>();
        MediaDraftController tray(uploads);
        tray.addAll({picked("a.jpg")});
        QTRY_COMPARE(uploads->calls.size(), 1);
        uploads->calls[0]->progress(reported);
        // Compared without waiting, so the tray has to store the clamped value within the callback
        // itself.
        QCOMPARE(tray.items()[0].progress, stored);
    }

    void failureKeepsTheLastProgress() {
        auto uploads = std::make_shared<ScriptedUploads>();
        MediaDraftController tray(uploads);
        tray.addAll({picked("a.jpg")});
        QTRY_COMPARE(uploads->calls.size(), 1);
        uploads->calls[0]->progress(0.6);
        uploads->fail(0);
        QTRY_COMPARE(statuses(tray), QStringList{"error"});
        QCOMPARE(tray.items()[0].progress, 0.6);
        QVERIFY(!tray.items()[0].attachmentId);
    }

    void removedAndClearedItemsIgnoreLateAnswers() {
        auto uploads = std::make_shared<ScriptedUploads>();
        MediaDraftController tray(uploads);
        tray.addAll({picked("a.jpg"), picked("b.jpg"), picked("c.jpg")});
        QTRY_COMPARE(uploads->calls.size(), 3);
        // The id is copied first, because after the removal index 1 of the tray is another item.
        // In calls, index 1 is still the upload of b.jpg.
        const QString removed = tray.items()[1].localId;
        tray.remove(removed);
        uploads->calls[1]->progress(0.5);
        uploads->succeed(1, QStringLiteral("att-b"));
        // Nothing is expected to happen, so there is no condition to poll for; the pause lets a
        // late answer do its damage before the checks.
        QTest::qWait(20);
        QCOMPARE(tray.items().size(), 2);
        for (const DraftAttachment& item : tray.items()) QVERIFY(item.localId != removed);

        tray.clear();
        // Both kinds of late answer are tried on the cleared tray, and neither may bring an item
        // back.
        uploads->succeed(0, QStringLiteral("att-a"));
        uploads->fail(2);
        QTest::qWait(20);
        QVERIFY(tray.isEmpty());
    }

    void retryStartsAgainAndDropsTheOlderAttempt() {
        auto uploads = std::make_shared<ScriptedUploads>();
        MediaDraftController tray(uploads);
        tray.addAll({picked("a.jpg")});
        QTRY_COMPARE(uploads->calls.size(), 1);
        uploads->calls[0]->progress(0.3);
        uploads->fail(0);
        QTRY_COMPARE(statuses(tray), QStringList{"error"});

        // An unknown id is ignored, without an error and without a new upload.
        tray.retry(QStringLiteral("no-such-item"));
        QCOMPARE(uploads->calls.size(), 1);
        tray.retry(tray.items()[0].localId);
        QCOMPARE(statuses(tray), QStringList{"uploading"});
        // Back from 0.3 to 0.0: unlike a failure, a retry does not keep the earlier progress.
        QCOMPARE(tray.items()[0].progress, 0.0);
        QTRY_COMPARE(uploads->calls.size(), 2);
        QCOMPARE(uploads->calls[1]->item.localPath, uploads->calls[0]->item.localPath);

        // A second retry while the first runs: only the newest attempt's answer counts.
        tray.retry(tray.items()[0].localId);
        QTRY_COMPARE(uploads->calls.size(), 3);
        // Index 1 is the attempt the second retry replaced, index 2 the newest. The old failure
        // must not turn the running item into an error.
        uploads->fail(1);
        QTest::qWait(20);
        QCOMPARE(statuses(tray), QStringList{"uploading"});
        uploads->succeed(2, QStringLiteral("att-new"));
        QTRY_COMPARE(statuses(tray), QStringList{"ready"});
        QCOMPARE(tray.items()[0].attachmentId, std::optional<QString>(QStringLiteral("att-new")));
    }

    // Uses the real upload service instead of the scripted one: the server hands out an address on
    // itself, takes the PUT and leaves it unanswered, so the stall timeout is what ends the
    // upload.
    void stalledUploadTimesOutIntoAnError() {
        test::RawHttpServer raw;
        raw.respond = [&raw](const test::RawRequest& r) {
            test::RawResponse response;
            if (r.method == "POST" && r.target.endsWith("/media/uploads")) {
                response.body =
                    QJsonDocument(QJsonObject{{"attachmentId", "9"},
                                              {"uploadUrl", raw.origin() + "/signed/main"}})
                        .toJson();
            } else if (r.method == "PUT") {
                response.never = true;  // the storage takes the file and never answers
            }
            return response;
        };
        auto tokens = std::make_shared<InMemoryTokenStorage>();
        awaitTask(tokens->writeTokens(QStringLiteral("a"), QStringLiteral("r")));
        auto client = std::make_shared<ApiClient>(tokens, ApiClientSettings{QUrl(raw.origin())});
        MediaApiSettings settings;
        // Short enough for the error to arrive well within the 5000 ms waited for at the end.
        settings.uploadStallTimeout = std::chrono::milliseconds(300);
        auto uploads =
            std::make_shared<MediaUploadService>(std::make_shared<MediaApi>(client, settings));

        // The real service reads the file from disk, so here the path has to lead to one.
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("p.jpg")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64 * 1024, 'x'));
        // Closing flushes the 64 KiB, so the upload finds the whole file.
        file.close();
        PickedMedia media = picked("p.jpg");
        media.localPath = file.fileName();
        // picked() names a thumbnail that does not exist on disk; without the path the main file
        // is the one thing to send.
        media.thumbPath.reset();
        MediaDraftController tray(uploads);
        tray.addAll({media});
        QTRY_COMPARE_WITH_TIMEOUT(statuses(tray), QStringList{"error"}, 5000);
    }
};

// No window is needed, but the coroutines and the network still need the event loop of the core
// application.
QTEST_GUILESS_MAIN(TestMediaDrafts)
#include "test_media_drafts.moc"
