// Pictures cut to a circle for the avatars: the picture covers the circle, centred, and the
// corners outside it stay clear; the provider's addresses carry signed addresses unchanged.
#include "features/media/round_picture_provider.h"

#include <QTest>

using namespace veltro;

class TestRoundPicture : public QObject {
    Q_OBJECT
private slots:
    void cutToCircle_data() {
        QTest::addColumn<QSize>("pictureSize");
        QTest::newRow("landscape") << QSize(300, 100);
        QTest::newRow("portrait") << QSize(90, 400);
        QTest::newRow("square smaller than the circle") << QSize(10, 10);
    }
    void cutToCircle() {
        QFETCH(QSize, pictureSize);
        // Left half red, right half blue: a centred crop keeps both halves beside the middle.
        QImage picture(pictureSize, QImage::Format_RGB32);
        picture.fill(Qt::red);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = picture.width() / 2; x < picture.width(); ++x)
                picture.setPixelColor(x, y, Qt::blue);
        const QImage circle = RoundPictureProvider::cutToCircle(picture, 48);
        QCOMPARE(circle.size(), QSize(48, 48));
        QCOMPARE(circle.pixelColor(1, 1).alpha(), 0);
        QCOMPARE(circle.pixelColor(46, 46).alpha(), 0);
        QCOMPARE(circle.pixelColor(46, 1).alpha(), 0);
        QCOMPARE(circle.pixelColor(20, 24), QColor(Qt::red));
        QCOMPARE(circle.pixelColor(28, 24), QColor(Qt::blue));
        QCOMPARE(circle.pixelColor(2, 24).alpha(), 255);  // the circle reaches the edges
        QCOMPARE(circle.pixelColor(24, 45).alpha(), 255);
    }

    void sourceKeepsSignedAddressesWhole_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("encoded query")
            << "http://127.0.0.1:8080/media/a%2Fb.jpg?sig=x%2By%3D%3D&exp=1";
        QTest::newRow("plain") << "https://cdn.example.test/p/1.png";
    }
    void sourceKeepsSignedAddressesWhole() {
        QFETCH(QString, address);
        const QUrl picture = QUrl::fromEncoded(address.toLatin1());
        const QUrl source = RoundPictureProvider::sourceFor(picture);
        QCOMPARE(source.scheme(), QStringLiteral("image"));
        QCOMPARE(source.host(), RoundPictureProvider::kName);
        const QString id = source.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
        QCOMPARE(QUrl::fromEncoded(QByteArray::fromHex(id.toLatin1())).toEncoded(),
                 picture.toEncoded());
        QVERIFY(RoundPictureProvider::sourceFor(QUrl()).isEmpty());
    }
};

QTEST_MAIN(TestRoundPicture)
#include "test_round_picture.moc"
