// What one hostile picture costs to decode where it is shown (300 x 300): the largest that is
// still decoded, a PNG of zeros at the pixel limit, and one that claims far more, against an
// ordinary sent photo decoded at the same size in the same run. Each figure is the median CPU
// time of a few decodes; the aim is at most a second for any single picture.
#include "features/media/pictures/picture_decoding.h"
#include "picture_bytes.h"
#include "ratio_reporter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace veltro;

namespace {

const QSize kShown(300, 300);
constexpr int kRepetitions = 5;

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The median CPU time of decoding `bytes` at the shown size.
double medianDecodeSeconds(const QByteArray& bytes) {
    std::vector<double> times;
    for (int i = 0; i < kRepetitions; ++i) {
        const double start = cpuSeconds();
        QString error;
        const QImage picture = decodePictureAtSize(bytes, kShown, PictureFit::cover, error);
        times.push_back(cpuSeconds() - start);
        benchmark::DoNotOptimize(picture);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A photo as the picker sends one: 2560 pixels on its longer side, JPEG, with detail to decode.
QByteArray sentPhoto() {
    QImage picture(2560, 1920, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] =
                qRgb((x * 7 + y) & 255, (y * 5 + x * 3) & 255, int(127 + 120 * std::sin(x * 0.05)));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 90);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double photo = medianDecodeSeconds(sentPhoto());
    // The largest square still decoded (its side a multiple of ten, as the maker needs).
    const int side = int(std::sqrt(double(kPictureMaxPixels))) / 10 * 10;
    const double largest = medianDecodeSeconds(test::zeroPngOf(QSize(side, side)));
    const double claiming = medianDecodeSeconds(test::zeroPngOf(QSize(30000, 30000)));
    std::printf("CPU sent photo 2560x1920 = %.3f s\n", photo);
    std::printf("CPU zero PNG %dx%d (the pixel limit) = %.3f s (aim <= 1 s)\n", side, side,
                largest);
    std::printf("CPU zero PNG claiming 30000x30000 = %.3f s (aim <= 1 s)\n", claiming);
    bench::printRatio("picture_at_the_pixel_limit_vs_sent_photo_cpu", largest, photo,
                      "aim: <= 1 s absolute");
    bench::printRatio("picture_claiming_900_megapixels_vs_sent_photo_cpu", claiming, photo,
                      "refused unread: < 1");
    return 0;
}
