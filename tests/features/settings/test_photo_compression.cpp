// Photo compression and the photo pick: sizes, no enlargement, JPEG out, non-pictures and
// oversized files refused before anything is stored.
#include "await_task.h"
#include "fake_file_dialogs.h"
#include "features/media/media_picker.h"
#include "features/media/media_storage.h"
#include "features/media/photo_encoder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace veltro;
using namespace veltro::test;

namespace {
// Encodes one flat colour in memory, so a picture of any size can be made without a sample file;
// only its dimensions matter to the callers.
QByteArray pictureBytes(int width, int height, const char* format = "PNG") {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}

// Bytes that do not decode give a null image, whose size is 0 x 0, so a broken result fails the
// size comparison instead of crashing the test.
QSize decodedSize(const QByteArray& jpeg, QByteArray* format = nullptr) {
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Asked before read(), while the device is still at the start and the format can be told from
    // its first bytes.
    if (format) *format = reader.format();
    return reader.read().size();
}

// Counts reads, so that a refusal before reading can be seen.
class CountingStorage final : public MediaStorage {
public:
    explicit CountingStorage(QString dir) : inner(std::move(dir)) {}
    IoMediaStorage inner;
    // Counted on entry, before the inner storage is called, so an attempt that then throws is
    // counted as well. Both write() and copyIn() add to writes, which makes a zero mean that
    // nothing was stored by either way.
    int reads = 0, writes = 0;
    QCoro::Task<QString> write(QString name, QByteArray bytes) override {
        ++writes;
        // Awaiting here, rather than handing the task on, keeps name and bytes alive in this
        // coroutine until the inner write has finished.
        QString path = co_await inner.write(name, bytes);
        co_return path;
    }
    QCoro::Task<QByteArray> read(QString path) override {
        ++reads;
        QByteArray bytes = co_await inner.read(path);
        co_return bytes;
    }
    QCoro::Task<QString> copyIn(QString name, QString sourcePath) override {
        ++writes;
        QString path = co_await inner.copyIn(name, sourcePath);
        co_return path;
    }
};
}  // namespace

class TestPhotoCompression : public QObject {
    Q_OBJECT
private slots:
    void sizes_data() {
        QTest::addColumn<QSize>("input");
        QTest::addColumn<QSize>("main");
        QTest::addColumn<QSize>("thumb");
        // The longer side decides the scale. Here 2560 / 4000 = 0.64 turns 3000 into 1920, and 320
        // / 4000 = 0.08 turns it into 240. The portrait row applies the same factors to its
        // height.
        QTest::newRow("landscape") << QSize(4000, 3000) << QSize(2560, 1920) << QSize(320, 240);
        QTest::newRow("portrait") << QSize(1000, 4000) << QSize(640, 2560) << QSize(80, 320);
        // Below both limits the scale stays at 1, so the thumbnail is as large as the main
        // picture.
        QTest::newRow("small, not enlarged")
            << QSize(300, 200) << QSize(300, 200) << QSize(300, 200);
        // A side of exactly 2560 is still within the limit; only the thumbnail shrinks.
        QTest::newRow("square at the limit")
            << QSize(2560, 2560) << QSize(2560, 2560) << QSize(320, 320);
        // 1000 * 2560 / 3001 is 853.05 and gives 853; 1000 * 320 / 3001 is 106.6 and gives 107,
        // where cutting off the fraction would give 106.
        QTest::newRow("rounded to the nearest pixel")
            << QSize(3001, 1000) << QSize(2560, 853) << QSize(320, 107);
    }
    void sizes() {
        QFETCH(QSize, input);
        QFETCH(QSize, main);
        QFETCH(QSize, thumb);
        const EncodedPhoto out =
            encodeSync(EncodeArgs{pictureBytes(input.width(), input.height())});
        // The reported size is checked apart from the decoded one below, since the two could
        // differ if the encoder reported the input's size.
        QCOMPARE(QSize(out.width, out.height), main);
        QByteArray format;
        QCOMPARE(decodedSize(out.main, &format), main);
        QCOMPARE(format, QByteArray("jpeg"));
        QCOMPARE(decodedSize(out.thumb, &format), thumb);
        QCOMPARE(format, QByteArray("jpeg"));
        QCOMPARE(out.mime, QStringLiteral("image/jpeg"));
    }

    // JPEG has no alpha channel. Qt::transparent is black with zero alpha, so merely dropping the
    // alpha would turn the picture black; the encoder has to paint it over white first.
    void pngWithAlphaBecomesJpegOnWhite() {
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const EncodedPhoto out = encodeSync(EncodeArgs{png});
        QImage decoded = QImage::fromData(out.main, "JPEG");
        QVERIFY(!decoded.isNull());
        // The threshold is a little under 255 because JPEG is lossy and white need not come back
        // exactly.
        QVERIFY(qGray(decoded.pixel(20, 20)) > 240);
    }

    // Undecodable input raises nothing at this level: the same bytes come back as both pictures,
    // and the zero width and height are the sign that nothing was decoded. The refusal by
    // exception is tested on the picker, in nonPictureIsRefused().
    void nonPictureComesBackUnchanged() {
        const QByteArray junk("this is not a picture at all");
        const EncodedPhoto out = encodeSync(EncodeArgs{junk});
        QCOMPARE(out.main, junk);
        QCOMPARE(out.thumb, junk);
        QCOMPARE(out.width, 0);
        QCOMPARE(out.height, 0);
    }

    void encodesOnAnotherThread() {
        // The UI thread keeps its event loop while the worker runs: a timer fires meanwhile.
        bool loopRan = false;
        // A zero timer fires only when events are processed, so loopRan can turn true only while
        // awaitTask() waits for the encoder.
        QTimer::singleShot(0, [&] { loopRan = true; });
        const EncodedPhoto out = awaitTask(encodePhoto(pictureBytes(3000, 2000)));
        // 2000 * 2560 / 3000 is 1706.7, rounded up to 1707.
        QCOMPARE(QSize(out.width, out.height), QSize(2560, 1707));
        QVERIFY(loopRan);
    }

    void pickStoresPhotoAndThumbnail() {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("source.png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pictureBytes(1200, 800));
        file.close();
        FakeFileDialogs dialogs;
        dialogs.answer = file.fileName();
        // Neither media nor deep exists yet, so the pick also depends on the storage creating the
        // missing directories.
        auto storage =
            std::make_shared<CountingStorage>(dir.filePath(QStringLiteral("media/deep")));
        MediaPicker picker(&dialogs, storage);
        const std::optional<PickedMedia> picked = awaitTask(picker.pickPhoto());
        QVERIFY(picked);
        QCOMPARE(dialogs.lastGroup.label, QStringLiteral("Изображения"));
        QCOMPARE(dialogs.lastGroup.extensions,
                 (QStringList{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                              QStringLiteral("webp")}));
        QCOMPARE(picked->kind, QStringLiteral("photo"));
        QCOMPARE(picked->mime, QStringLiteral("image/jpeg"));
        QCOMPARE(picked->width, 1200);
        QCOMPARE(picked->height, 800);
        // thumbPath and thumbSize are optional; for a photo both must be set, and the test
        // dereferences them on that ground.
        const QFileInfo main(picked->localPath), thumb(*picked->thumbPath);
        QVERIFY(main.fileName().startsWith(QStringLiteral("img_")) &&
                main.fileName().endsWith(QStringLiteral(".jpg")));
        // Both files share the part after the prefix: mid(4) cuts off "img_", so img_7.jpg must
        // have thumb_7.jpg beside it.
        QCOMPARE(thumb.fileName(), QStringLiteral("thumb_") + main.fileName().mid(4));
        QCOMPARE(main.size(), picked->size);
        QCOMPARE(thumb.size(), *picked->thumbSize);
        // A missing file yields empty bytes and so a size of 0 x 0, which fails the comparison.
        // 1200 x 800 is under the limit and must be stored at its own size.
        QCOMPARE(decodedSize(QFile(picked->localPath).exists() ? [&] {
            QFile f(picked->localPath);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }() : QByteArray()), QSize(1200, 800));
    }

    void cancelledPickStoresNothing() {
        QTemporaryDir dir;
        // With no answer set, the fake dialog acts as cancelled. The call count below shows that
        // it was really opened, so the empty result does not come from an earlier exit.
        FakeFileDialogs dialogs;
        auto storage = std::make_shared<CountingStorage>(dir.path());
        MediaPicker picker(&dialogs, storage);
        QVERIFY(!awaitTask(picker.pickPhoto()));
        QCOMPARE(dialogs.calls, 1);
        QCOMPARE(storage->writes, 0);
    }

    void nonPictureIsRefused() {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("fake.jpg")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("plain text dressed as a photo");
        file.close();
        auto storage = std::make_shared<CountingStorage>(dir.filePath(QStringLiteral("media")));
        // processImage() takes a path and asks nothing, so no dialogs are needed. The name ends in
        // .jpg, so the refusal has to come from the content and not from the extension.
        MediaPicker picker(nullptr, storage);
        QVERIFY_THROWS_EXCEPTION(NotAnImageException,
                                 awaitTask(picker.processImage(file.fileName())));
        QCOMPARE(storage->writes, 0);
    }

    void oversizedFileRefusedBeforeReading() {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("big.png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pictureBytes(50, 50));
        file.close();
        auto storage = std::make_shared<CountingStorage>(dir.filePath(QStringLiteral("media")));
        MediaPickerSettings settings;
        // One byte under the file's real size. The file is a valid picture, so its size is the
        // only ground for refusing it.
        settings.maxPhotoFileBytes = file.size() - 1;
        MediaPicker picker(nullptr, storage, settings);
        try {
            awaitTask(picker.processImage(file.fileName()));
            QFAIL("an oversized file was accepted");
        } catch (const MediaTooLargeException& e) {
            QCOMPARE(e.message, QStringLiteral("Фото превышает 15 МБ после сжатия"));
        }
        // Zero reads prove that the size was taken from the file itself, before its bytes were
        // loaded into memory.
        QCOMPARE(storage->reads, 0);
        QCOMPARE(storage->writes, 0);
    }

    void compressedLimitIsInclusive() {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("p.png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pictureBytes(64, 64));
        file.close();
        // Encoding the same bytes beforehand gives the exact compressed size. This relies on the
        // encoder giving the same output for the same input.
        const qint64 size = encodeSync(EncodeArgs{pictureBytes(64, 64)}).main.size();
        auto storage = std::make_shared<CountingStorage>(dir.filePath(QStringLiteral("media")));
        MediaPickerSettings exact;
        exact.maxPhotoBytes = size;
        QCOMPARE(awaitTask(MediaPicker(nullptr, storage, exact).processImage(file.fileName())).size,
                 size);
        // Together the two pickers fix the boundary: a result of exactly maxPhotoBytes is
        // accepted, and one byte more than the limit is refused.
        MediaPickerSettings below;
        below.maxPhotoBytes = size - 1;
        MediaPicker picker(nullptr, storage, below);
        QVERIFY_THROWS_EXCEPTION(MediaTooLargeException,
                                 awaitTask(picker.processImage(file.fileName())));
    }

    void storageReplacesAndRefusesPaths() {
        QTemporaryDir dir;
        IoMediaStorage storage(dir.filePath(QStringLiteral("a/b/media")));
        const QString first = awaitTask(storage.write(QStringLiteral("x.jpg"), "one"));
        const QString second = awaitTask(storage.write(QStringLiteral("x.jpg"), "two"));
        // Writing a name again keeps its path and replaces the content, so the read below must
        // return the second text alone.
        QCOMPARE(first, second);
        QCOMPARE(awaitTask(storage.read(second)), QByteArray("two"));
        // A name that climbs out of the storage directory is an error for the caller, not
        // something to be cleaned up and stored elsewhere.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 awaitTask(storage.write(QStringLiteral("../x.jpg"), "no")));
    }
};

QTEST_MAIN(TestPhotoCompression)
#include "test_photo_compression.moc"
