// The values behind the photo, video, album and file bubbles: the picture box's proportions,
// where a picture comes from, the upload ring's rule, the album grid and the gallery it opens,
// the album caption, and a file's icon and size text.
#include "features/conversation/ui/media/media_bubble_values.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace veltro;

namespace {

using Size = std::optional<qint64>;

// An empty id leaves its field unset instead of storing an empty string, so the rows can test
// messages that have no id. The media part is present in any case; tests that need a message
// without it build their own or reset it.
Message mediaMessage(qint64 seq, MessageKind kind, QString attachmentId = {},
                     QString clientMsgId = {}) {
    Message m;
    m.seq = seq;
    m.kind = kind;
    m.media = MessageMedia{};
    if (!attachmentId.isEmpty()) m.media->attachmentId = attachmentId;
    if (!clientMsgId.isEmpty()) m.clientMsgId = clientMsgId;
    return m;
}

}  // namespace

class TestMediaBubbleValues : public QObject {
    Q_OBJECT
private slots:
    void aspect_data() {
        QTest::addColumn<bool>("hasMedia");
        QTest::addColumn<Size>("width");
        QTest::addColumn<Size>("height");
        QTest::addColumn<double>("aspect");
        // 4000 / 1000 is 4, which is held at 1.8; the next row's 500 / 2000 is 0.25, held at 0.6.
        // Without the limits a panorama would be a thin strip and a tall screenshot would fill the
        // chat.
        QTest::newRow("wide photo held at 1.8") << true << Size(4000) << Size(1000) << 1.8;
        QTest::newRow("tall photo held at 0.6") << true << Size(500) << Size(2000) << 0.6;
        QTest::newRow("within the range") << true << Size(1600) << Size(1200) << 4.0 / 3.0;
        QTest::newRow("square") << true << Size(800) << Size(800) << 1.0;
        // From here on the proportions cannot be worked out, and the answer is 4:3. A zero or
        // negative side counts as unknown too, so there is no division by zero and no box of
        // negative size.
        QTest::newRow("no width") << true << Size() << Size(1000) << 4.0 / 3.0;
        QTest::newRow("no height") << true << Size(1000) << Size() << 4.0 / 3.0;
        QTest::newRow("zero width") << true << Size(0) << Size(1000) << 4.0 / 3.0;
        QTest::newRow("negative height") << true << Size(1000) << Size(-5) << 4.0 / 3.0;
        QTest::newRow("no media") << false << Size() << Size() << 4.0 / 3.0;
    }
    void aspect() {
        QFETCH(bool, hasMedia);
        QFETCH(Size, width);
        QFETCH(Size, height);
        QFETCH(double, aspect);
        // Stays empty for the row without media, so mediaAspect is also tried with no MessageMedia
        // at all, not just with one whose sizes are unset.
        std::optional<MessageMedia> media;
        if (hasMedia) {
            media = MessageMedia{};
            media->width = width;
            media->height = height;
        }
        QCOMPARE(mediaAspect(media), aspect);
    }

    void pictureSource_data() {
        QTest::addColumn<bool>("video");
        QTest::addColumn<QString>("attachmentId");
        QTest::addColumn<QString>("thumbPath");
        QTest::addColumn<QString>("localPath");
        QTest::addColumn<bool>("albumTile");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("path");
        // The enum values travel through the table as plain integers, and the test casts the
        // answer the same way before comparing.
        const int localThumb = int(PictureSource::localThumb),
                  localMain = int(PictureSource::localMain),
                  remoteThumb = int(PictureSource::remoteThumb),
                  remotePoster = int(PictureSource::remotePoster),
                  placeholder = int(PictureSource::placeholder);
        // The sources are tried from the cheapest: a stored thumbnail, then for a photo its stored
        // file, then a signed address if there is an attachment id, and last the placeholder. Here
        // the first three are possible and the thumbnail wins.
        QTest::newRow("photo: stored thumbnail first")
            << false << "a1"
            << "/m/t.jpg"
            << "/m/p.jpg" << false << localThumb << "/m/t.jpg";
        QTest::newRow("photo: stored file") << false << "a1"
                                            << ""
                                            << "/m/p.jpg" << false << localMain << "/m/p.jpg";
        QTest::newRow("photo: signed picture") << false << "a1"
                                               << ""
                                               << "" << false << remoteThumb << "";
        QTest::newRow("photo without attachment id") << false << ""
                                                     << ""
                                                     << "" << false << placeholder << "";
        // A photo still being sent has no attachment id, so the stored copies must be looked at
        // before the id is; otherwise the sender would see a placeholder.
        QTest::newRow("pending photo, stored file")
            << false << ""
            << ""
            << "/m/p.jpg" << false << localMain << "/m/p.jpg";
        QTest::newRow("video: stored poster") << true << "a2"
                                              << "/m/v.jpg"
                                              << "/m/v.mp4" << false << localThumb << "/m/v.jpg";
        // An .mp4 cannot be drawn as a still picture, so the stored file is passed over and the
        // poster is asked of the server. The expected path is empty, which checks that the video's
        // path does not slip into the answer.
        QTest::newRow("video: never its own file") << true << "a2"
                                                   << ""
                                                   << "/m/v.mp4" << false << remotePoster << "";
        QTest::newRow("video without attachment id") << true << ""
                                                     << ""
                                                     << "" << false << placeholder << "";
        QTest::newRow("album photo: signed picture") << false << "a3"
                                                     << ""
                                                     << "" << true << remoteThumb << "";
        // The same video in a bubble of its own would ask for its remote poster, as it has an
        // attachment id. The album flag is what turns the answer into the placeholder; a stored
        // poster, as in the next row, is still used.
        QTest::newRow("album video: black tile, no poster") << true << "a4"
                                                            << ""
                                                            << "" << true << placeholder << "";
        QTest::newRow("album video: stored poster") << true << "a4"
                                                    << "/m/v.jpg"
                                                    << "" << true << localThumb << "/m/v.jpg";
    }
    void pictureSource() {
        QFETCH(bool, video);
        QFETCH(QString, attachmentId);
        QFETCH(QString, thumbPath);
        QFETCH(QString, localPath);
        QFETCH(bool, albumTile);
        QFETCH(int, source);
        QFETCH(QString, path);
        const Message m =
            mediaMessage(1, video ? MessageKind::video : MessageKind::photo, attachmentId);
        // With neither path in the row there is no record at all, the case of a message whose
        // media was never stored. With one path the other field stays unset.
        std::optional<MediaLocalPaths> paths;
        if (!thumbPath.isEmpty() || !localPath.isEmpty()) {
            paths = MediaLocalPaths{};
            if (!thumbPath.isEmpty()) paths->thumbPath = thumbPath;
            if (!localPath.isEmpty()) paths->localPath = localPath;
        }
        const PictureChoice choice = choosePicture(m, paths, albumTile);
        QCOMPARE(int(choice.source), source);
        // The field holds whichever stored path was chosen, the thumbnail's as well as the main
        // file's, and is empty for the remote sources and the placeholder.
        QCOMPARE(choice.localPath, path);
    }

    void pictureWithoutMediaIsThePlaceholder() {
        // The media part is left unset on purpose, so choosePicture has to check for it before
        // reading an attachment id.
        Message m;
        m.kind = MessageKind::photo;
        QCOMPARE(int(choosePicture(m, std::nullopt, false).source),
                 int(PictureSource::placeholder));
    }

    void uploadFraction_data() {
        using Fraction = std::optional<double>;
        QTest::addColumn<Fraction>("fraction");
        QTest::addColumn<Fraction>("shown");
        // An empty result means a ring that spins without showing progress. A fraction is shown
        // just when it lies strictly between 0 and 1.
        QTest::newRow("no report yet: spins") << Fraction() << Fraction();
        QTest::newRow("0: spins") << Fraction(0.0) << Fraction();
        QTest::newRow("under way") << Fraction(0.42) << Fraction(0.42);
        // The value is passed on as it is, without rounding, so 0.999 does not become a full ring.
        QTest::newRow("nearly done") << Fraction(0.999) << Fraction(0.999);
        // With all bytes sent the ring would stand full and still while the message is not yet
        // confirmed, so it goes back to spinning.
        QTest::newRow("1: spins again") << Fraction(1.0) << Fraction();
        QTest::newRow("over 1") << Fraction(1.5) << Fraction();
        QTest::newRow("negative") << Fraction(-0.2) << Fraction();
        // Comparisons with NaN are false, so a test for "at most 0 or at least 1" would let it
        // through. The rule has to ask whether the value is above 0 and below 1.
        QTest::newRow("not a number")
            << Fraction(std::numeric_limits<double>::quiet_NaN()) << Fraction();
    }
    void uploadFraction() {
        QFETCH(std::optional<double>, fraction);
        QFETCH(std::optional<double>, shown);
        QCOMPARE(shownUploadFraction(fraction), shown);
    }

    void albumGrid_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("hidden");
        // Up to four items go in two columns, from five on in three. The rows are the shown tiles
        // divided by the columns, rounded up: 3 items in 2 columns make 2 rows, 5 in 3 columns
        // also 2.
        QTest::newRow("2") << 2 << 2 << 1 << 2 << 0;
        QTest::newRow("3") << 3 << 2 << 2 << 3 << 0;
        QTest::newRow("4: 2 by 2") << 4 << 2 << 2 << 4 << 0;
        QTest::newRow("5: 3 columns") << 5 << 3 << 2 << 5 << 0;
        QTest::newRow("9") << 9 << 3 << 3 << 9 << 0;
        // Nine tiles is the limit. The tenth item is counted as hidden, so shown and hidden
        // together still give the album's size.
        QTest::newRow("10") << 10 << 3 << 3 << 9 << 1;
        QTest::newRow("12: nine tiles, +3") << 12 << 3 << 3 << 9 << 3;
    }
    void albumGrid() {
        QFETCH(int, size);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(int, shown);
        QFETCH(int, hidden);
        // The namespace is needed because the slot has the same name and would be found first.
        const AlbumGrid grid = veltro::albumGrid(size);
        QCOMPARE(grid.columns, columns);
        QCOMPARE(grid.rows, rows);
        QCOMPARE(grid.shown, qsizetype(shown));
        QCOMPARE(grid.hidden, qsizetype(hidden));
        // Square tiles 2 pixels apart across a width of 302.
        const qreal tile = (302 - (columns - 1) * 2.0) / columns;
        // Two columns give tiles of (302 - 2) / 2 = 150, so four items are 2 * 150 + 2 = 302 high.
        // Three columns give (302 - 4) / 3 = 99.33, so five items are about 200.67 high. The gaps
        // lie between tiles, one fewer than the rows or columns.
        QCOMPARE(albumGridHeight(size, 302), rows * tile + (rows - 1) * 2.0);
    }

    void galleryOfAnAlbum_data() {
        QTest::addColumn<QList<Message>>("album");
        QTest::addColumn<qint64>("tapped");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<int>("index");
        const QList<Message> plain{mediaMessage(1, MessageKind::photo, "a1"),
                                   mediaMessage(2, MessageKind::video, "a2"),
                                   mediaMessage(3, MessageKind::photo, "a3")};
        QTest::newRow("tapped the second")
            << plain << qint64(2) << QStringList{"media_a1", "media_a2", "media_a3"} << 1;
        QTest::newRow("tapped the first")
            << plain << qint64(1) << QStringList{"media_a1", "media_a2", "media_a3"} << 0;
        // A seq that is not in the album opens the gallery at its first item instead of failing.
        QTest::newRow("unknown tile: the first")
            << plain << qint64(99) << QStringList{"media_a1", "media_a2", "media_a3"} << 0;
        // With neither an attachment id nor a client id this message cannot be told apart in the
        // gallery, so it is left out of the pages.
        Message nameless = mediaMessage(10, MessageKind::photo);
        const QList<Message> firstNameless{nameless, mediaMessage(11, MessageKind::photo, "b1"),
                                           mediaMessage(12, MessageKind::photo, {}, "c-12")};
        // The index counts the pages that are left, not the album's tiles. Seq 12 is third in the
        // album, but with the first dropped it is the second page, index 1. The position in the
        // album, 2, would be past the end of the two pages.
        QTest::newRow("first item has neither id: third tile at 1")
            << firstNameless << qint64(12) << QStringList{"media_b1", "media_c:c-12"} << 1;
        QList<Message> twelve;
        for (int i = 1; i <= 12; ++i)
            twelve << mediaMessage(i, MessageKind::photo, QStringLiteral("p%1").arg(i));
        QStringList all;
        for (int i = 1; i <= 12; ++i) all << QStringLiteral("media_p%1").arg(i);
        // The grid draws nine tiles, yet the gallery gets the twelve items, so the ones behind the
        // "+3" can be reached by paging on from index 8.
        QTest::newRow("hidden items are paged too") << twelve << qint64(9) << all << 8;
    }
    void galleryOfAnAlbum() {
        QFETCH(QList<Message>, album);
        QFETCH(qint64, tapped);
        QFETCH(QStringList, tags);
        QFETCH(int, index);
        const GalleryOpening opening = albumGallery(album, tapped);
        QStringList shown;
        // The tag stands for the item's identity: "media_" with the attachment id, or "media_c:"
        // with the client id where there is no attachment id. Comparing the list of tags checks
        // the choice of items and their order at once.
        for (const MediaGalleryItem& item : opening.items) shown << mediaHeroTag(item);
        QCOMPARE(shown, tags);
        QCOMPARE(opening.index, index);
    }

    void albumWithoutIdsOpensNothing() {
        const QList<Message> album{mediaMessage(1, MessageKind::photo),
                                   mediaMessage(2, MessageKind::video)};
        // An empty list is the sign that there is nothing to open; a caller has to look at it
        // before using the index.
        QVERIFY(albumGallery(album, 1).items.isEmpty());
    }

    void galleryItemOfAMessage() {
        const MediaGalleryItem video =
            galleryItemOf(mediaMessage(5, MessageKind::video, "v1", "c-5"));
        QCOMPARE(video.attachmentId(), QStringLiteral("v1"));
        QCOMPARE(video.clientMsgId(), QStringLiteral("c-5"));
        QVERIFY(video.isVideo());
        // No media part and no ids: building the item must still work. The tag ends after
        // "media_c:", the same for any such message, which is why the album's gallery drops them.
        Message bare;
        bare.kind = MessageKind::photo;
        QCOMPARE(mediaHeroTag(galleryItemOf(bare)), QStringLiteral("media_c:"));
    }

    void albumCaption() {
        QList<Message> album{mediaMessage(1, MessageKind::photo, "a"),
                             mediaMessage(2, MessageKind::photo, "b"),
                             mediaMessage(3, MessageKind::photo, "c")};
        QCOMPARE(albumCaptionOf(album), QString());
        // An empty caption is not the same as an unset one, but it must be skipped too, or it
        // would hide the second photo's text.
        album[0].media->caption = QString();
        album[1].media->caption = QStringLiteral("Вторая");
        album[2].media->caption = QStringLiteral("Третья");
        QCOMPARE(albumCaptionOf(album), QStringLiteral("Вторая"));
        // An item that has lost its media part is stepped over, and the search goes on to the
        // third.
        album[1].media.reset();
        QCOMPARE(albumCaptionOf(album), QStringLiteral("Третья"));
    }

    void fileIcon_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        // The ending is compared without regard to case; the .RAR and .WAV rows rely on this as
        // well.
        QTest::newRow("pdf in capitals") << "Report.PDF"
                                         << "picture_as_pdf";
        QTest::newRow("zip") << "backup.zip"
                             << "archive";
        QTest::newRow("rar") << "a.RAR"
                             << "archive";
        QTest::newRow("7z") << "x.7z"
                            << "archive";
        QTest::newRow("doc") << "letter.doc"
                             << "description";
        QTest::newRow("docx") << "letter.docx"
                              << "description";
        QTest::newRow("xls") << "t.xls"
                             << "table_chart";
        QTest::newRow("xlsx") << "t.xlsx"
                              << "table_chart";
        QTest::newRow("csv") << "data.csv"
                             << "table_chart";
        QTest::newRow("mp3") << "song.mp3"
                             << "audiotrack";
        QTest::newRow("wav") << "take.WAV"
                             << "audiotrack";
        QTest::newRow("m4a") << "memo.m4a"
                             << "audiotrack";
        QTest::newRow("other") << "notes.txt"
                               << "insert_drive_file";
        // What counts is the text after the last dot, here "notes". A search for "pdf" anywhere in
        // the name would give the wrong icon.
        QTest::newRow("ending only counts") << "pdf.notes"
                                            << "insert_drive_file";
        QTest::newRow("no name") << ""
                                 << "insert_drive_file";
    }
    void fileIcon() {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QCOMPARE(fileIconFor(name), icon);
    }

    void fileBytes_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0 Б";
        // Units go by 1024, so this is the last size in bytes. Kilobytes are written without
        // decimals, megabytes with one and gigabytes with two.
        QTest::newRow("1023") << qint64(1023) << "1023 Б";
        QTest::newRow("1024") << qint64(1024) << "1 КБ";
        QTest::newRow("1536: half away from zero") << qint64(1536) << "2 КБ";
        // 2559 / 1024 is 2.499, just below the half, so it rounds down.
        QTest::newRow("2559") << qint64(2559) << "2 КБ";
        // The unit is chosen from the byte count before rounding. 1023.999 KB therefore reads
        // "1024 КБ" and does not jump to "1.0 МБ"; the row just under a gigabyte shows the same
        // one unit higher.
        QTest::newRow("1048575: just under a megabyte") << qint64(1048575) << "1024 КБ";
        QTest::newRow("1048576") << qint64(1048576) << "1.0 МБ";
        // Exactly 1.25, which a double holds without error. Formatting that rounds halves to the
        // even digit would give 1.2, so this row pins halves going away from zero.
        QTest::newRow("1.25 MB rounds up") << qint64(1310720) << "1.3 МБ";
        QTest::newRow("just under a gigabyte") << qint64(1073741823) << "1024.0 МБ";
        QTest::newRow("1073741824") << qint64(1073741824) << "1.00 ГБ";
        QTest::newRow("2147483648") << qint64(2147483648LL) << "2.00 ГБ";
        // 1.005 times 1024³ is 1079110533.12, so this is the first whole byte count above the
        // half, and it must round up to 1.01.
        QTest::newRow("1.005 GB") << qint64(1079110534LL) << "1.01 ГБ";
    }
    void fileBytes() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(formatFileBytes(bytes), text);
    }
};

QTEST_MAIN(TestMediaBubbleValues)
#include "test_media_bubble_values.moc"
