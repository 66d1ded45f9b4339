// The shared pieces of the media views: the gallery item's hero tag, pictures decoded at the
// size they are shown (never whole) and refused unread when their header claims too many pixels,
// and the media folder's pictures read through the storage
// on the thread pool, with a clear error for a missing file or bytes that are no picture.
#include "features/media/gallery/media_gallery_item.h"
#include "features/media/media_storage.h"
#include "features/media/pictures/local_picture_provider.h"
#include "features/media/pictures/picture_decoding.h"
#include "picture_bytes.h"

#include <QAtomicInt>
#include <QBuffer>
#include <QGuiApplication>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace veltro;

namespace {

// Tests the picture path from the inside out: first tags and list conversion, then the size
// arithmetic of decodedSize(), then decodePictureAtSize() on real bytes, and last
// LocalPictureProvider, which joins them to a storage. jpegOf() supplies genuine JPEGs of a known
// size, so a result's dimensions tell which scale was chosen. For the provider, request() turns a
// path into a source address, asks with the id taken from it and waits for the answer, while
// MemoryStorage stands in for the folder.
QByteArray jpegOf(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixelColor(x, y,
                                  QColor(x * 255 / size.width(), y * 255 / size.height(), 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 85);
    return bytes;
}

// A media folder in memory that counts its reads.
class MemoryStorage : public MediaStorage {
public:
    // Keyed by the full path that read() is given. It has no lock, so fill it before the first
    // request.
    QHash<QString, QByteArray> files;
    // Atomic because reads happen on the thread pool while the test's own thread checks the count.
    QAtomicInt reads = 0;

    QCoro::Task<QString> write(QString name, QByteArray bytes) override {
        files.insert(name, bytes);
        co_return name;
    }
    QCoro::Task<QByteArray> read(QString path) override {
        reads.fetchAndAddRelaxed(1);
        // Thrown inside the coroutine, so it surfaces where the read is awaited; its text is what
        // the response must report.
        if (!files.contains(path)) throw std::runtime_error("no such file");
        QByteArray bytes = files.value(path);
        co_return bytes;
    }
    QCoro::Task<QString> copyIn(QString name, QString) override { co_return name; }
};

// One finished request: a null image goes with a text in `error`.
struct Answer {
    QImage image;
    QString error;
};

// Does what the QML engine would: the id is the address's path without its leading slash. The
// caller owns the returned response, hence the unique_ptr. An answer that takes over 5 s becomes
// the error "no answer" instead of a hang, and a missing texture becomes a null image.
Answer request(LocalPictureProvider& provider, const QString& path, QSize size, PictureFit fit) {
    const QUrl source = LocalPictureProvider::sourceFor(path, fit);
    const QString id = source.path().mid(1);
    std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(id, size));
    QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
    if (!finished.wait(5000)) return {{}, QStringLiteral("no answer")};
    std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
    return {texture ? texture->image() : QImage(), response->errorString()};
}

}  // namespace

class TestMediaPictures : public QObject {
    Q_OBJECT
private slots:
    // The attachment id wins when both are there. The "c:" keeps the two kinds of id apart:
    // attachment "c-7" would give media_c-7, client message "c-7" gives media_c:c-7.
    void heroTag_data() {
        QTest::addColumn<QString>("attachmentId");
        QTest::addColumn<QString>("clientMsgId");
        QTest::addColumn<QString>("tag");
        QTest::newRow("attachment id") << "att-1"
                                       << "c-1"
                                       << "media_att-1";
        QTest::newRow("attachment id only") << "att-2"
                                            << ""
                                            << "media_att-2";
        QTest::newRow("pending: client message id") << ""
                                                    << "c-7"
                                                    << "media_c:c-7";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "media_c:";
    }
    void heroTag() {
        QFETCH(QString, attachmentId);
        QFETCH(QString, clientMsgId);
        QFETCH(QString, tag);
        const MediaGalleryItem item(attachmentId, clientMsgId, false);
        QCOMPARE(mediaHeroTag(item), tag);
        QCOMPARE(item.heroTag(), tag);
        // The same item seen as a video keeps its tag: the tag names the attachment.
        QCOMPARE(mediaHeroTag(MediaGalleryItem(attachmentId, clientMsgId, true)), tag);
    }

    void galleryItemsRoundTripThroughQml() {
        const QList<MediaGalleryItem> items{{QStringLiteral("a"), QString(), false},
                                            {QString(), QStringLiteral("c"), true}};
        QVariantList list = galleryItemsToVariant(items);
        // An entry of another type must be skipped on the way back, leaving the two items and not
        // a third, empty one.
        list.append(QStringLiteral("not an item"));
        QCOMPARE(galleryItemsFromVariant(list), items);
    }

    void decodedSize_data() {
        QTest::addColumn<QSize>("original");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<bool>("contain");
        QTest::addColumn<QSize>("decoded");
        // Cover takes the larger factor: 200/4000 = 0.05 against 100/3000 = 0.033, so the height
        // becomes 3000 * 0.05 = 150 and overflows the 100 asked.
        QTest::newRow("cover: the wider side overflows")
            << QSize(4000, 3000) << QSize(200, 100) << false << QSize(200, 150);
        // Contain takes the smaller factor, 100/3000: the width is 133.3, rounded up to 134.
        QTest::newRow("contain: the taller side fits")
            << QSize(4000, 3000) << QSize(200, 100) << true << QSize(134, 100);
        QTest::newRow("portrait cover")
            << QSize(1000, 2000) << QSize(300, 300) << false << QSize(300, 600);
        // The factor would be 5 here, but it is held at 1, so small pictures are not enlarged.
        QTest::newRow("never larger than the picture")
            << QSize(100, 80) << QSize(400, 400) << false << QSize(100, 80);
        QTest::newRow("no size asked: whole")
            << QSize(640, 480) << QSize() << false << QSize(640, 480);
        // A zero side sets no limit; the other alone gives the factor, here 200/800, so 400
        // becomes 100. Cover and contain then agree.
        QTest::newRow("width only") << QSize(800, 400) << QSize(200, 0) << false << QSize(200, 100);
        QTest::newRow("height only") << QSize(800, 400) << QSize(0, 100) << true << QSize(200, 100);
    }
    void decodedSize() {
        QFETCH(QSize, original);
        QFETCH(QSize, requested);
        QFETCH(bool, contain);
        QFETCH(QSize, decoded);
        // The namespace is spelled out because this slot has the same name and would hide the
        // function.
        QCOMPARE(veltro::decodedSize(original, requested,
                                     contain ? PictureFit::contain : PictureFit::cover),
                 decoded);
    }

    void decodesAtTheShownSize() {
        QString error;
        // Factors 160/1600 = 0.1 and 80/1200 = 0.067; cover takes 0.1, giving 160 x 120.
        const QImage cover =
            decodePictureAtSize(jpegOf({1600, 1200}), {160, 80}, PictureFit::cover, error);
        QVERIFY2(!cover.isNull(), qPrintable(error));
        QCOMPARE(cover.size(), QSize(160, 120));
        const QImage whole = decodePictureAtSize(jpegOf({64, 48}), {}, PictureFit::cover, error);
        QCOMPARE(whole.size(), QSize(64, 48));
    }

    // The limit counts the pixels the header claims, not those of the result: 30000 * 30000 is
    // refused even when only 300 x 300 are wanted.
    void refusesAPictureOfTooManyPixels_data() {
        QTest::addColumn<QSize>("claimed");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<bool>("decoded");
        QTest::newRow("900 megapixels at a shown size")
            << QSize(30000, 30000) << QSize(300, 300) << false;
        QTest::newRow("900 megapixels whole") << QSize(30000, 30000) << QSize() << false;
        QTest::newRow("4 megapixels at a shown size")
            << QSize(2000, 2000) << QSize(300, 300) << true;
    }
    void refusesAPictureOfTooManyPixels() {
        QFETCH(QSize, claimed);
        QFETCH(QSize, shown);
        QFETCH(bool, decoded);
        QString error;
        const QImage picture =
            decodePictureAtSize(test::zeroPngOf(claimed), shown, PictureFit::cover, error);
        QCOMPARE(!picture.isNull(), decoded);
        // Image and error exclude each other: a refusal has a text, a success leaves it empty.
        QCOMPARE(!error.isEmpty(), !decoded);
        // Equals the requested size only because both are square, so cover has nothing to
        // overflow.
        if (decoded) QCOMPARE(picture.size(), shown);
    }

    void refusesBytesThatAreNoPicture() {
        QString error;
        QVERIFY(decodePictureAtSize("not a picture at all", {100, 100}, PictureFit::cover, error)
                    .isNull());
        QVERIFY(!error.isEmpty());
    }

    void localPicturesAreReadThroughTheStorage() {
        auto storage = std::make_shared<MemoryStorage>();
        storage->files.insert(QStringLiteral("/media/photo one.jpg"), jpegOf({1200, 900}));
        storage->files.insert(QStringLiteral("/media/notes.txt"), "plain words");
        LocalPictureProvider provider(storage);

        const Answer shown = request(provider, QStringLiteral("/media/photo one.jpg"), {120, 120},
                                     PictureFit::cover);
        QVERIFY2(!shown.image.isNull(), qPrintable(shown.error));
        // 1200 x 900 into 120 x 120: the factors are 0.1 and 0.133, and cover takes the larger,
        // giving 160 x 120. Contain below takes 0.1, giving 120 x 90.
        QCOMPARE(shown.image.size(), QSize(160, 120));
        QCOMPARE(storage->reads.loadRelaxed(), 1);

        const Answer fitted = request(provider, QStringLiteral("/media/photo one.jpg"), {120, 120},
                                      PictureFit::contain);
        QCOMPARE(fitted.image.size(), QSize(120, 90));

        const Answer missing =
            request(provider, QStringLiteral("/media/gone.jpg"), {120, 120}, PictureFit::cover);
        QVERIFY(missing.image.isNull());
        // The storage's own exception text arrives unchanged.
        QCOMPARE(missing.error, QStringLiteral("no such file"));

        // Here the read succeeds and the decoding fails, the other way to end in an error.
        const Answer text =
            request(provider, QStringLiteral("/media/notes.txt"), {120, 120}, PictureFit::cover);
        QVERIFY(text.image.isNull());
        QVERIFY(!text.error.isEmpty());
    }

    void localSourceCarriesThePathWhole() {
        // Holds a space, "?", "#" and a literal "%2F", which a plain URL would cut off or decode
        // into something else.
        const QString path = QStringLiteral("/home/u/media/a b?c#d%2F.jpg");
        const QUrl source = LocalPictureProvider::sourceFor(path, PictureFit::contain);
        QCOMPARE(source.scheme(), QStringLiteral("image"));
        QCOMPARE(source.host(), LocalPictureProvider::kName);
        const QString id = source.path().mid(1);
        QVERIFY(id.startsWith(QStringLiteral("contain/")));
        // Skips the eight characters of "contain/"; the rest is the path's UTF-8 in hex, whose
        // digits need no escaping in a URL.
        QCOMPARE(QString::fromUtf8(QByteArray::fromHex(id.mid(8).toLatin1())), path);
        // An empty path gives an empty address, not one whose id names no file.
        QVERIFY(LocalPictureProvider::sourceFor(QString(), PictureFit::cover).isEmpty());
    }
};

QTEST_MAIN(TestMediaPictures)
#include "test_media_pictures.moc"
