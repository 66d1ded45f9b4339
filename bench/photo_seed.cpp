/*
 * Paints synthetic JPEG photos and writes them straight into a server's SQLite database as
 * completed uploads with their messages. Each photo becomes one media row and one message row that
 * refers to it by attachment id, and the given pictures are reused in turn. Everything goes into
 * one transaction on a connection of its own. The chat's last_seq must stay untouched until the
 * last message is in, because the message numbers are computed from it.
 */
#include "photo_seed.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRandomGenerator>

#include <sqlite3.h>

#include <stdexcept>

namespace veltro::bench {

namespace {

QByteArray jpegOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 88);
    return bytes;
}

// Owns one prepared statement for its lifetime; parameter positions count from 1. Bind the
// parameters, then call run, which resets the statement for the next row. A reset keeps the old
// bindings, so a parameter left unbound would repeat the previous row's value.
struct Statement {
    sqlite3_stmt* st = nullptr;
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(st); }
    void text(int at, const QByteArray& value) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary such as the toJson result
        // may be gone before the statement runs.
        sqlite3_bind_text(st, at, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    void blob(int at, const QByteArray& value) {
        sqlite3_bind_blob(st, at, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    }
    void integer(int at, qint64 value) { sqlite3_bind_int64(st, at, value); }
    void run(sqlite3* db) {
        if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_reset(st);
    }
};

}  // namespace

// The variant fixes both the colours and the random lines, so the same arguments paint the same
// picture again.
SeededPhoto makeSeededPhoto(int width, int height, int thumbSide, int variant) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    // The modulo keeps the hue within 0 to 359: variant 4 runs from 188 to 308.
    gradient.setColorAt(0, QColor::fromHsv((variant * 47) % 360, 160, 120));
    gradient.setColorAt(1, QColor::fromHsv((variant * 47 + 120) % 360, 200, 220));
    painter.fillRect(image.rect(), gradient);
    // Some detail, so that the pictures compress and decode like photos.
    QRandomGenerator random(quint32(variant + 1));
    for (int i = 0; i < 300; ++i) {
        painter.setPen(QColor::fromRgb(random.generate()));
        painter.drawLine(random.bounded(width), random.bounded(height), random.bounded(width),
                         random.bounded(height));
    }
    painter.end();
    // thumbSide bounds the longer side: with 320, a 1600 by 1200 picture gives 320 by 240.
    const QImage thumb =
        image.scaled(thumbSide, thumbSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return {jpegOf(image), jpegOf(thumb), width, height};
}

void seedServerPhotos(const QString& databasePath, const QString& chatId, const QString& senderId,
                      const QList<int>& albumSizes, const QList<SeededPhoto>& pictures) {
    if (pictures.isEmpty()) throw std::runtime_error("no pictures to seed");
    sqlite3* db = nullptr;
    if (sqlite3_open(databasePath.toUtf8().constData(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot open the server database");
    // Another connection may hold the database's lock, so a blocked statement retries for up to
    // five seconds before it fails.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    {
        // The statements live in this inner block so that they are finalized before the commit and
        // the close; sqlite3_close refuses a connection that still has unfinalized statements.
        Statement media(
            db,
            "INSERT INTO media (attachment_id, owner_id, kind, mime, size, width, height,"
            " thumb_mime, data, thumb, completed, created_at)"
            " VALUES (?, ?, 'photo', 'image/jpeg', ?, ?, ?, 'image/jpeg', ?, ?, 1, ?)");
        // The number is the chat's stored last_seq plus the photo's position: with last_seq at 5,
        // the first three photos get 6, 7 and 8.
        Statement message(
            db,
            "INSERT INTO messages (chat_id, seq, sender_id, kind, content, plain_text,"
            " created_at, updated_at) VALUES (?, (SELECT last_seq FROM chats WHERE id"
            " = ?) + ?, ?, 'photo', ?, '', ?, ?)");
        const qint64 chat = chatId.toLongLong();
        // Dates start an hour back and advance one second per photo, so up to 3,600 photos none is
        // dated after the moment of seeding.
        const qint64 start = QDateTime::currentMSecsSinceEpoch() - 3'600'000;
        int seq = 0;
        for (int group = 0; group < albumSizes.size(); ++group) {
            for (int item = 0; item < albumSizes[group]; ++item) {
                ++seq;
                // seq is already 1 for the first photo, so four pictures are used in the order 1,
                // 2, 3, 0.
                const SeededPhoto& photo = pictures[seq % pictures.size()];
                const QByteArray attachmentId =
                    QStringLiteral("seeded-%1-%2").arg(chatId).arg(seq).toUtf8();
                const qint64 at = start + seq * 1000;
                media.text(1, attachmentId);
                media.integer(2, senderId.toLongLong());
                media.integer(3, photo.picture.size());
                media.integer(4, photo.width);
                media.integer(5, photo.height);
                media.blob(6, photo.picture);
                media.blob(7, photo.thumbnail);
                media.integer(8, at);
                media.run(db);
                QJsonObject content{
                    {QStringLiteral("attachmentId"), QString::fromUtf8(attachmentId)},
                    {QStringLiteral("mime"), QStringLiteral("image/jpeg")},
                    {QStringLiteral("size"), photo.picture.size()},
                    {QStringLiteral("width"), photo.width},
                    {QStringLiteral("height"), photo.height}};
                // Photos of one album are separate messages joined by a shared mediaGroupId. With
                // sizes 1 and 3, the first message has none and the next three carry album-1.
                if (albumSizes[group] > 1)
                    content.insert(QStringLiteral("mediaGroupId"),
                                   QStringLiteral("album-%1").arg(group));
                message.integer(1, chat);
                message.integer(2, chat);
                message.integer(3, seq);
                message.integer(4, senderId.toLongLong());
                message.text(5, QJsonDocument(content).toJson(QJsonDocument::Compact));
                message.integer(6, at);
                message.integer(7, at);
                message.run(db);
            }
        }
        // Moves the chat's counter past all the seeded messages at once, so that it matches the
        // highest number given out.
        Statement advance(db, "UPDATE chats SET last_seq = last_seq + ? WHERE id = ?");
        advance.integer(1, seq);
        advance.integer(2, chat);
        advance.run(db);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

}  // namespace veltro::bench
