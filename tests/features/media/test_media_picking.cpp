// Picking through the file dialogs: the size limits and their texts, taken from the files on
// disk without reading them; the media folder's names; the types of documents and videos;
// several files at once; photos and videos from bytes; and videos described through the media
// engine (made here by ffmpeg), or taken undescribed when the engine cannot read them.
#include "await_task.h"
#include "fake_file_dialogs.h"
#include "features/media/media_picker.h"
#include "features/media/media_storage.h"
#include "generated_media.h"
#include "mpv_media_player.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace veltro;
using veltro::test::awaitTask;
using veltro::test::FakeFileDialogs;

namespace {

// A file of `size` bytes that takes no room on disk (nothing in it is ever read by the picks
// that only look at its size).
QString sparseFile(const QString& path, qint64 size) {
    // The file is closed when the local goes out of scope, so the caller gets a path whose full
    // size is already on disk.
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.resize(size);
    return path;
}

// Takes any bytes, not just text, and replaces a file of the same name. As above, leaving the
// scope writes out and closes the file.
QString textFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

// The text of a size refusal, or an empty string when the pick went through. Any other exception
// passes on and fails the test, so it cannot be mistaken for a file that was accepted.
QString refusal(const std::function<void()>& pick) {
    try {
        pick();
    } catch (const MediaTooLargeException& e) {
        return e.message;
    }
    return {};
}

}  // namespace

class TestMediaPicking : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The folder given to the storage. It lies inside the temporary directory but apart from the
    // source files, so what the picker writes can be told from what the tests made.
    QString media() const { return m_dir.filePath(QStringLiteral("media")); }
    // Empty as well when the folder does not exist, so "nothing written" holds whether or not the
    // storage has created it.
    QStringList stored() const { return QDir(media()).entryList(QDir::Files, QDir::Name); }

private slots:
    // Runs before each test and each of its data rows, so stored() sees the files of one row
    // alone. The source files beside the folder stay until the whole class is done.
    void init() { QDir(media()).removeRecursively(); }

    void limitsAreInclusiveAndRefusedWithTheirText_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("refused");
        // The LL keeps the product a 64-bit value, the type of the size column; QTest checks the
        // type of what is put into a row.
        const qint64 video = 512LL * 1024 * 1024;
        const qint64 file = 100LL * 1024 * 1024;
        QTest::newRow("video of exactly 512 MiB") << "video" << video << QString();
        QTest::newRow("video one byte over")
            << "video" << video + 1 << QStringLiteral("Видео превышает 512 МБ");
        QTest::newRow("video of 600 MiB")
            << "video" << 600LL * 1024 * 1024 << QStringLiteral("Видео превышает 512 МБ");
        // The accepted size for documents has a test of its own with a smaller limit, because a
        // document is copied and a full 100 MiB would have to be written out.
        QTest::newRow("file one byte over")
            << "file" << file + 1 << QStringLiteral("Файл превышает 100 МБ");
    }
    void limitsAreInclusiveAndRefusedWithTheirText() {
        QFETCH(QString, kind);
        QFETCH(qint64, size);
        QFETCH(QString, refused);
        const QString path =
            sparseFile(m_dir.filePath(kind == "video" ? "big.mp4" : "big.bin"), size);
        // No dialogs are given, as processVideo and processFile start from a path and have nothing
        // to ask the user.
        MediaPicker picker(nullptr, std::make_shared<IoMediaStorage>(media()));
        // Stays empty when the pick throws, since the assignment is then never reached. That is
        // how the check below tells a refusal from a result.
        std::optional<PickedMedia> picked;
        const QString text = refusal([&] {
            picked =
                awaitTask(kind == "video" ? picker.processVideo(path) : picker.processFile(path));
        });
        QCOMPARE(text, refused);
        // Exactly one of the two has to be there: a refusal text or a picked file.
        QCOMPARE(picked.has_value(), refused.isEmpty());
        if (picked) {
            QCOMPARE(picked->size, size);
            QCOMPARE(picked->localPath, path);  // a video stays where it lies
        }
        QVERIFY(stored().isEmpty());  // nothing written for a refusal, nor for a video
    }

    void documentOfExactlyTheLimitIsCopiedWhole() {
        MediaPickerSettings settings;
        settings.maxFileBytes = 3 * 1024 * 1024 + 17;  // more than one piece of the copy
        QByteArray data(settings.maxFileBytes, Qt::Uninitialized);
        // The pattern repeats after 251 bytes, which does not divide a power of two. If a copy
        // made in such pieces lost or swapped one, the bytes after it would no longer match:
        // 1048576 leaves 149 when divided by 251.
        for (qsizetype i = 0; i < data.size(); ++i) data[i] = char(i * 7 % 251);
        // The capitals and the Cyrillic letters test two things at once: the type is found
        // whatever the case of the extension, and the shown name is kept exactly as it was.
        const QString path = textFile(m_dir.filePath(QStringLiteral("Отчёт.PDF")), data);
        MediaPicker picker(nullptr, std::make_shared<IoMediaStorage>(media()), settings);
        const PickedMedia picked = awaitTask(picker.processFile(path));
        QCOMPARE(picked.kind, QStringLiteral("file"));
        QCOMPARE(picked.mime, QStringLiteral("application/pdf"));
        QCOMPARE(picked.name, std::optional<QString>(QStringLiteral("Отчёт.PDF")));
        QCOMPARE(picked.size, data.size());
        // The stored name is made of 16 digits and the extension in small letters, with nothing of
        // the original name in it.
        QVERIFY(QRegularExpression(QStringLiteral("/media/file_\\d{16}\\.pdf$"))
                    .match(picked.localPath)
                    .hasMatch());
        QFile copy(picked.localPath);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QVERIFY(copy.readAll() == data);
    }

    void documentWithoutExtension() {
        MediaPicker picker(nullptr, std::make_shared<IoMediaStorage>(media()));
        const PickedMedia picked =
            awaitTask(picker.processFile(textFile(m_dir.filePath("README"), "x")));
        // Without an extension the name ends after the digits, with no dot left hanging.
        QVERIFY(QRegularExpression(QStringLiteral("/media/file_\\d{16}$"))
                    .match(picked.localPath)
                    .hasMatch());
        QCOMPARE(picked.mime, QStringLiteral("application/octet-stream"));
    }

    // Each name goes through all three functions, also those meant for another kind of file, so
    // the rows show the fallbacks too: octet-stream for a file, mp4 for a video.
    void types_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileMime");
        QTest::addColumn<QString>("videoMime");
        QTest::addColumn<bool>("video");
        QTest::newRow("pdf") << "a.pdf"
                             << "application/pdf"
                             << "video/mp4" << false;
        QTest::newRow("docx")
            << "a.DOCX"
            << "application/vnd.openxmlformats-officedocument.wordprocessingml.document"
            << "video/mp4" << false;
        QTest::newRow("xlsx") << "b.xlsx"
                              << "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"
                              << "video/mp4" << false;
        QTest::newRow("csv") << "c.csv"
                             << "text/csv"
                             << "video/mp4" << false;
        QTest::newRow("mp3") << "d.mp3"
                             << "audio/mpeg"
                             << "video/mp4" << false;
        QTest::newRow("unknown") << "e.xyz"
                                 << "application/octet-stream"
                                 << "video/mp4" << false;
        // The file types do not include videos, so the same name is octet-stream as a document and
        // video/mp4 as a video.
        QTest::newRow("mov is mp4") << "clip.mov"
                                    << "application/octet-stream"
                                    << "video/mp4" << true;
        // The one extension here that gives a video type other than mp4, and it is recognised in
        // capitals.
        QTest::newRow("webm in capitals") << "CLIP.WEBM"
                                          << "application/octet-stream"
                                          << "video/webm" << true;
        QTest::newRow("mkv") << "x.mkv"
                             << "application/octet-stream"
                             << "video/mp4" << true;
        QTest::newRow("photo") << "p.jpeg"
                               << "application/octet-stream"
                               << "video/mp4" << false;
    }
    void types() {
        QFETCH(QString, name);
        QFETCH(QString, fileMime);
        QFETCH(QString, videoMime);
        QFETCH(bool, video);
        QCOMPARE(MediaPicker::fileMime(name), fileMime);
        QCOMPARE(MediaPicker::videoMime(name), videoMime);
        QCOMPARE(MediaPicker::isVideoName(name), video);
    }

    // No answer is set in the fake, so each pick returns empty as it would after a cancelled
    // dialog, and what remains to check is which types were asked for.
    void dialogsAskForTheirTypes() {
        FakeFileDialogs dialogs;
        MediaPicker picker(&dialogs, std::make_shared<IoMediaStorage>(media()));
        QVERIFY(!awaitTask(picker.pickVideo()));
        QCOMPARE(dialogs.lastGroup.label, QStringLiteral("Видео"));
        QCOMPARE(dialogs.lastGroup.extensions, (QStringList{"mp4", "webm"}));
        QVERIFY(!awaitTask(picker.pickVideoNote()));
        // A video note also offers mov, which the plain video dialog above does not.
        QCOMPARE(dialogs.lastGroup.extensions, (QStringList{"mp4", "webm", "mov"}));
        QVERIFY(!awaitTask(picker.pickFile()));
        // An empty list sets no limit on the type of a document.
        QVERIFY(dialogs.lastGroup.extensions.isEmpty());
        QVERIFY(awaitTask(picker.pickMultipleMedia()).items.isEmpty());
        QCOMPARE(dialogs.lastGroup.label, QStringLiteral("Фото и видео"));
        QCOMPARE(dialogs.lastGroup.extensions,
                 (QStringList{"jpg", "jpeg", "png", "webp", "mp4", "webm", "mov"}));
        QVERIFY(stored().isEmpty());
    }

    // Of three files the middle one is left out: a video over its limit without a word, a photo
    // that holds no picture counted for the notice.
    void severalFilesLeaveOutTheMiddleOne_data() {
        QTest::addColumn<bool>("tooLarge");
        QTest::addColumn<int>("unreadable");
        QTest::newRow("a 600 MiB video") << true << 0;
        QTest::newRow("a photo that holds no picture") << false << 1;
    }
    void severalFilesLeaveOutTheMiddleOne() {
        QFETCH(bool, tooLarge);
        QFETCH(int, unreadable);
        FakeFileDialogs dialogs;
        // The two good pictures differ in width, 400 and 300, so the widths below prove which
        // files were kept and that their order did not change.
        const QString first = m_dir.filePath(QStringLiteral("one.png"));
        const QString third = m_dir.filePath(QStringLiteral("three.jpg"));
        QVERIFY(test::makePicture(first, QSize(400, 300)));
        QVERIFY(test::makePicture(third, QSize(300, 400)));
        // The large file is refused by its size; the small one has a photo's extension but fails
        // when it is decoded.
        const QString second =
            tooLarge ? sparseFile(m_dir.filePath(QStringLiteral("two.mp4")), 600LL * 1024 * 1024)
                     : textFile(m_dir.filePath(QStringLiteral("two.jpg")), "not a picture");
        dialogs.answers = {first, second, third};
        MediaPicker picker(&dialogs, std::make_shared<IoMediaStorage>(media()));
        const MultiplePick picked = awaitTask(picker.pickMultipleMedia());
        // The large video leaves this at 0, so the notice speaks of photos that could not be read
        // and not of everything left out.
        QCOMPARE(picked.unreadablePhotos, unreadable);
        QCOMPARE(picked.items.size(), 2);
        QCOMPARE(picked.items[0].width, std::optional<qint64>(400));
        QCOMPARE(picked.items[1].width, std::optional<qint64>(300));
        for (const PickedMedia& item : picked.items) QCOMPARE(item.kind, QStringLiteral("photo"));
    }

    void severalFilesFailOnAnyOtherFailure() {
        FakeFileDialogs dialogs;
        const QString photo = m_dir.filePath(QStringLiteral("ok.png"));
        QVERIFY(test::makePicture(photo, QSize(40, 30)));
        // The second file was never created. This is neither a size refusal nor a broken photo, so
        // it is not skipped: the whole pick fails, and the good photo before it is not returned.
        dialogs.answers = {photo, m_dir.filePath(QStringLiteral("gone.mp4"))};
        MediaPicker picker(&dialogs, std::make_shared<IoMediaStorage>(media()));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(picker.pickMultipleMedia()));
    }

    void bytesFromOutside_data() {
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("webm") << "video/webm"
                              << ".webm";
        QTest::newRow("any other video is written as mp4") << "video/quicktime"
                                                           << ".mp4";
    }
    void bytesFromOutside() {
        QFETCH(QString, mime);
        QFETCH(QString, suffix);
        MediaPicker picker(nullptr, std::make_shared<IoMediaStorage>(media()));
        const PickedMedia video = awaitTask(picker.fromBytes("video bytes", mime));
        QCOMPARE(video.kind, QStringLiteral("video"));
        // The type stays as it was given even where the file is written as .mp4, so for
        // video/quicktime the type and the extension differ.
        QCOMPARE(video.mime, mime);
        // The length of "video bytes": 5 letters, a space and 5 letters.
        QCOMPARE(video.size, 11);
        QVERIFY(QRegularExpression(QStringLiteral("/vid_\\d{16}") +
                                   QRegularExpression::escape(suffix) + "$")
                    .match(video.localPath)
                    .hasMatch());
        // No engine was given to this picker, so a video from bytes comes without a still, a size
        // in pixels or a duration.
        QVERIFY(!video.thumbPath && !video.width && !video.durationMs);
    }

    void photoFromBytes() {
        const QString path = m_dir.filePath(QStringLiteral("pasted.png"));
        // Wider than the 2560 that a photo is scaled down to, so the test covers the scaling as
        // well as the change from PNG to JPEG.
        QVERIFY(test::makePicture(path, QSize(3000, 1000)));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        MediaPicker picker(nullptr, std::make_shared<IoMediaStorage>(media()));
        const PickedMedia photo =
            awaitTask(picker.fromBytes(file.readAll(), QStringLiteral("image/png")));
        QCOMPARE(photo.kind, QStringLiteral("photo"));
        QCOMPARE(photo.mime, QStringLiteral("image/jpeg"));
        QCOMPARE(photo.width, std::optional<qint64>(2560));
        // The sides keep their ratio: 1000 * 2560 / 3000 is 853.3, rounded to 853.
        QCOMPARE(photo.height, std::optional<qint64>(853));
        // Skips the 4 characters of "img_" and takes the 16 digits. The photo and its thumbnail
        // must carry the same digits, so the two files can be matched by name.
        const QString t = QFileInfo(photo.localPath).fileName().mid(4, 16);
        QCOMPARE(QFileInfo(photo.localPath).fileName(), "img_" + t + ".jpg");
        QCOMPARE(QFileInfo(*photo.thumbPath).fileName(), "thumb_" + t + ".jpg");
        // The thumbnail is 320 wide, and a third of that is 106.7, rounded to 107.
        QCOMPARE(QImageReader(*photo.thumbPath).size(), QSize(320, 107));
    }

    // Runs the real engine on a generated clip, first as a video and then as a video note, because
    // the two keep different parts of the description.
    void videoDescribedByTheEngine() {
        const QString path = m_dir.filePath(QStringLiteral("clip.mp4"));
        QVERIFY(test::makeVideo(path, QSize(320, 180), 1.5));
        FakeFileDialogs dialogs;
        dialogs.answer = path;
        plugins::MpvMediaPlayer engine;
        MediaPicker picker(&dialogs, std::make_shared<IoMediaStorage>(media()), {}, &engine);
        const std::optional<PickedMedia> video = awaitTask(picker.pickVideo(), 30000);
        QVERIFY(video);
        QCOMPARE(video->kind, QStringLiteral("video"));
        QCOMPARE(video->localPath, path);
        QCOMPARE(video->mime, QStringLiteral("video/mp4"));
        QCOMPARE(video->size, QFileInfo(path).size());
        QCOMPARE(video->width, std::optional<qint64>(320));
        QCOMPARE(video->height, std::optional<qint64>(180));
        // The duration may be off by up to 60 ms from the 1500 asked for, since a clip consists of
        // whole frames.
        QVERIFY(video->durationMs && qAbs(*video->durationMs - 1500) <= 60);
        QVERIFY(video->thumbPath);
        QVERIFY(QRegularExpression(QStringLiteral("/vthumb_\\d{16}\\.jpg$"))
                    .match(*video->thumbPath)
                    .hasMatch());
        // The clip is already 320 wide, so its still keeps the size of the frame.
        QCOMPARE(QImageReader(*video->thumbPath).size(), QSize(320, 180));
        QCOMPARE(video->thumbSize, std::optional<qint64>(QFileInfo(*video->thumbPath).size()));

        // The dialog fake still holds the same answer, so the same clip is picked again.
        const std::optional<PickedMedia> note = awaitTask(picker.pickVideoNote(), 30000);
        QVERIFY(note);
        QCOMPARE(note->kind, QStringLiteral("video_note"));
        QCOMPARE(note->localPath, path);
        QVERIFY(note->durationMs);
        // A note keeps its duration but has neither a still nor a size in pixels.
        QVERIFY(!note->thumbPath && !note->thumbSize && !note->width && !note->height);
    }

    void unreadableVideoIsTakenUndescribed_data() {
        QTest::addColumn<bool>("engine");
        QTest::newRow("the engine cannot read it") << true;
        QTest::newRow("no media engine") << false;
    }
    void unreadableVideoIsTakenUndescribed() {
        QFETCH(bool, engine);
        // The extension promises a video but the content has no frames. The type comes from the
        // name, so it is still video/webm below.
        const QString path =
            textFile(m_dir.filePath(QStringLiteral("broken.webm")), "no frames in here");
        plugins::MpvMediaPlayer player;
        MediaPickerSettings settings;
        // Limits how long the picker waits for a first frame that will not come, so the row with
        // the engine ends soon.
        settings.videoStill.firstFrameTimeout = std::chrono::milliseconds(1500);
        // The player exists in both rows but is handed over in one. Both rows expect the same
        // result: a failed description does not refuse the video.
        MediaPicker picker(nullptr, std::make_shared<IoMediaStorage>(media()), settings,
                           engine ? &player : nullptr);
        const PickedMedia video = awaitTask(picker.processVideo(path), 20000);
        QCOMPARE(video.kind, QStringLiteral("video"));
        QCOMPARE(video.mime, QStringLiteral("video/webm"));
        QVERIFY(!video.thumbPath && !video.width && !video.height && !video.durationMs);
        // A failed description must not leave a still behind in the media folder either.
        QVERIFY(stored().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMediaPicking)
#include "test_media_picking.moc"
