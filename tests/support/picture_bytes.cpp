#include "picture_bytes.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <zlib.h>

namespace veltro::test {

namespace {

constexpr int kRowsPerBand = 10;

QByteArray bigEndian(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(value, bytes.data());
    return bytes;
}

QByteArray pngChunk(const char* type, const QByteArray& data) {
    const QByteArray typed = QByteArray(type) + data;
    const auto crc =
        quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size())));
    return bigEndian(quint32(data.size())) + typed + bigEndian(crc);
}

}  // namespace

QByteArray plainPngOf(QSize size, QColor colour) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// The zlib stream repeats one compressed band of rows, each ended by a full flush, which starts
// the next band afresh on a byte of its own; only two bands are ever compressed.
QByteArray zeroPngOf(QSize size) {
    const qint64 rowBytes = 1 + qint64(size.width()) * 4;  // a filter byte, then the pixels
    QByteArray band(int(rowBytes * kRowsPerBand), '\0');
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    const auto squeezeBand = [&] {
        QByteArray out;
        QByteArray piece(64 * 1024, '\0');
        z.next_in = reinterpret_cast<Bytef*>(band.data());
        z.avail_in = uInt(band.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(piece.data());
            z.avail_out = uInt(piece.size());
            deflate(&z, Z_FULL_FLUSH);
            out.append(piece.constData(), piece.size() - int(z.avail_out));
        } while (z.avail_out == 0);
        return out;
    };
    QByteArray stream = squeezeBand();  // with the zlib header
    const QByteArray nextBand = squeezeBand();
    deflateEnd(&z);
    for (int i = 1; i < size.height() / kRowsPerBand; ++i) stream += nextBand;
    // An empty last block, then the Adler-32 of the zeros: its low sum stays 1, its high one
    // counts the bytes.
    stream += QByteArray("\x03\x00", 2);
    stream += bigEndian(quint32(((rowBytes * size.height()) % 65521) << 16 | 1));

    QByteArray header = bigEndian(quint32(size.width())) + bigEndian(quint32(size.height()));
    header += char(8);              // bits per channel
    header += char(6);              // RGBA
    header += QByteArray(3, '\0');  // deflate, adaptive filters, not interlaced
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", stream) + pngChunk("IEND", {});
}

}  // namespace veltro::test
