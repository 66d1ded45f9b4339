/*
 * Makes small media files for tests: sounds and videos by running the `ffmpeg` program on its
 * synthetic sources, pictures with Qt alone. The sound and video makers build an argument list and
 * hand it to `runFfmpeg`, which blocks until the file is written or the run has failed.
 */
#include "generated_media.h"

#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>

namespace veltro::test {

namespace {

// True only for a normal exit with code 0. A program that cannot be started or runs longer than 60
// seconds makes `waitForFinished` return false, so that counts as failure too.
bool runFfmpeg(const QStringList& arguments) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0;
}

}  // namespace

bool makeVideo(const QString& path, QSize size, double seconds, bool withSound) {
    const QString source =
        QStringLiteral("testsrc=size=%1x%2:rate=25").arg(size.width()).arg(size.height());
    QStringList arguments{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                          QStringLiteral("error"),    QStringLiteral("-y"),
                          QStringLiteral("-f"),       QStringLiteral("lavfi"),
                          QStringLiteral("-i"),       source};
    // The tone is a second input and must come before the output options, because ffmpeg applies
    // options to the next file named.
    if (withSound) {
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("sine=frequency=440");
    }
    // Both sources are endless; `-t` as an output option is what ends the file.
    arguments << QStringLiteral("-t") << QString::number(seconds) << QStringLiteral("-pix_fmt")
              << QStringLiteral("yuv420p");
    // WebM does not take H.264, so VP8 is named here; other suffixes leave the codec to ffmpeg.
    if (path.endsWith(QLatin1String(".webm"))) {
        arguments << QStringLiteral("-c:v") << QStringLiteral("libvpx") << QStringLiteral("-b:v")
                  << QStringLiteral("200k");
    }
    arguments << path;
    return runFfmpeg(arguments);
}

bool makeSound(const QString& path, double seconds) {
    return runFfmpeg(
        {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
         QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("sine=frequency=440"), QStringLiteral("-t"), QString::number(seconds),
         QStringLiteral("-c:a"), QStringLiteral("aac"), path});
}

// Here the source itself ends after `seconds`, and `-f mp4` fixes the container whatever suffix
// `path` has.
bool makeVoiceClip(const QString& path, double seconds) {
    const QString source = QStringLiteral("sine=frequency=440:duration=%1").arg(seconds);
    return runFfmpeg({QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                      QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                      QStringLiteral("lavfi"), QStringLiteral("-i"), source, QStringLiteral("-c:a"),
                      QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("128k"),
                      QStringLiteral("-ar"), QStringLiteral("44100"), QStringLiteral("-ac"),
                      QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("mp4"), path});
}

bool makePicture(const QString& path, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, Qt::darkBlue);
    gradient.setColorAt(0.5, Qt::yellow);
    gradient.setColorAt(1, Qt::darkRed);
    painter.fillRect(image.rect(), gradient);
    // Some detail, so that the encoder has work as with a real photo.
    QRandomGenerator random(7);
    // The generator has a fixed seed, so runs draw from the same number sequence. `bounded` needs
    // a width and height above zero.
    for (int i = 0; i < 400; ++i) {
        painter.setPen(QColor::fromRgb(random.generate()));
        painter.drawLine(random.bounded(size.width()), random.bounded(size.height()),
                         random.bounded(size.width()), random.bounded(size.height()));
    }
    // Painting has to be finished before the image is read by the writer.
    painter.end();
    QImageWriter writer(path);
    writer.setQuality(92);
    return writer.write(image);
}

}  // namespace veltro::test
