// A picture on the web costs no more than its limits: an answer that is endless, claims a size
// past the cap, drips or falls silent ends in a failure as soon as that is known, and the memory
// it took stays small; a picture within the limits still arrives.
#include "features/media/network_picture.h"
#include "features/media/pictures/picture_decoding.h"
#include "picture_bytes.h"
#include "raw_http_server.h"

#include <QFile>
#include <QGuiApplication>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace veltro;
using veltro::test::RawHttpServer;
using veltro::test::RawRequest;
using veltro::test::RawResponse;

namespace {

constexpr qint64 kMiB = 1024 * 1024;
// Far past any picture's cap, and the most the fixture sends when nothing stops the reading.
constexpr qint64 kEndlessBytes = 300 * kMiB;
#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed memory resident in its quarantine, the fixture's own writes
// included.
constexpr qint64 kAllowedGrowth = 120 * kMiB;
#else
constexpr qint64 kAllowedGrowth = 50 * kMiB;
#endif

// A field of /proc/self/status ("VmRSS", "VmHWM") in bytes.
qint64 processMemory(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Starts the peak of resident memory (VmHWM) over from what is resident now.
void resetMemoryPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// Writes a byte every 50 ms for as long as the connection lasts.
void drip(QTcpSocket* socket) {
    auto* timer = new QTimer(socket);
    QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write("\0", 1); });
    timer->start(50);
}

// A picture source on loopback, one kind of answer per path.
struct PictureSource {
    RawHttpServer raw;

    PictureSource() {
        raw.respond = [](const RawRequest& request) {
            RawResponse response;
            response.contentType = "image/png";
            const QByteArray path = request.target;
            if (path == "/endless") {
                response.headers = {{"Connection", "close"}};
                response.streamBody = [](QTcpSocket* socket) {
                    veltro::test::pourZeros(socket, kEndlessBytes);
                };
            } else if (path == "/claims-huge") {
                response.headers = {{"Content-Length", QByteArray::number(100 * 1024 * kMiB)}};
                response.streamBody = [](QTcpSocket* socket) {
                    veltro::test::pourZeros(socket, kEndlessBytes);
                };
            } else if (path == "/drip") {
                response.headers = {{"Connection", "close"}};
                response.streamBody = drip;
            } else if (path == "/silent") {
                response.headers = {{"Content-Length", "100000"}};
                response.streamBody = [](QTcpSocket*) {};
            } else {
                response.body = veltro::test::plainPngOf(QSize(64, 48));
            }
            return response;
        };
    }
};

}  // namespace

class TestPictureFetch : public QObject {
    Q_OBJECT
private slots:
    void endsAtItsLimits_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("timeLimitMs");     // 0: the default
        QTest::addColumn<int>("silenceLimitMs");  // 0: the default
        QTest::addColumn<bool>("arrives");
        QTest::newRow("an endless body") << "/endless" << 0 << 0 << false;
        QTest::newRow("a huge told size") << "/claims-huge" << 0 << 0 << false;
        QTest::newRow("a slow drip") << "/drip" << 1500 << 0 << false;
        QTest::newRow("a silent server") << "/silent" << 0 << 700 << false;
        QTest::newRow("a picture within the limits") << "/picture" << 0 << 0 << true;
    }
    void endsAtItsLimits() {
        QFETCH(QString, path);
        QFETCH(int, timeLimitMs);
        QFETCH(int, silenceLimitMs);
        QFETCH(bool, arrives);
        PictureSource source;
        PictureFetchLimits limits;
        if (timeLimitMs > 0) limits.maxTime = std::chrono::milliseconds(timeLimitMs);
        if (silenceLimitMs > 0) limits.maxSilence = std::chrono::milliseconds(silenceLimitMs);

        resetMemoryPeak();
        const qint64 before = processMemory("VmRSS");
        std::unique_ptr<QQuickImageResponse> response(fetchNetworkPicture(
            QNetworkRequest(QUrl(source.raw.origin() + path)),
            [](const QByteArray& bytes, QString& error) {
                return decodePictureAtSize(bytes, QSize(100, 100), PictureFit::cover, error);
            },
            nullptr, limits));
        QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
        QVERIFY2(finished.wait(20000), "no answer");
        const qint64 growth = processMemory("VmHWM") - before;

        std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
        QCOMPARE(texture != nullptr, arrives);
        QCOMPARE(response->errorString().isEmpty(), arrives);
        QVERIFY2(growth < kAllowedGrowth,
                 qPrintable(QStringLiteral("grew %1 MiB").arg(growth / kMiB)));
    }
};

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    TestPictureFetch test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_picture_fetch.moc"
