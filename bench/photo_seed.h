#pragma once
// Photo messages of the sender written straight into the stand-in server's database, as if they
// had been uploaded and sent: each photo's picture and thumbnail in the media table, and one
// message per photo, the photos of an album sharing a media group id.

#include <QByteArray>
#include <QList>
#include <QString>

namespace veltro::bench {

struct SeededPhoto {
    QByteArray picture;    // JPEG
    QByteArray thumbnail;  // JPEG
    int width = 0;
    int height = 0;
};

// One bubble per entry of `albumSizes` in the chat, oldest first: 1 is a single photo, more an
// album of that many. The photos take `pictures` in turn. Throws on a database error.
void seedServerPhotos(const QString& databasePath, const QString& chatId, const QString& senderId,
                      const QList<int>& albumSizes, const QList<SeededPhoto>& pictures);

// A photo of `size` made in the process (a gradient with detail), with its thumbnail of the
// longer side `thumbSide`.
SeededPhoto makeSeededPhoto(int width, int height, int thumbSide, int variant);

}  // namespace veltro::bench
