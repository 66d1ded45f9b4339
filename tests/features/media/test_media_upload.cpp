// The upload protocol against a recording loopback server (ticket, PUTs to the signed
// addresses, completion), and the cache of signed download addresses.
#include "await_task.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/storage/in_memory_token_storage.h"
#include "features/media/media_api.h"
#include "features/media/media_url_cache.h"
#include "features/media/upload_service.h"
#include "raw_http_server.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace veltro;
using veltro::test::awaitTask;
using veltro::test::RawHttpServer;
using veltro::test::RawRequest;
using veltro::test::RawResponse;

namespace {

// Fills the buffer with (i * 7) % 253, so byte 36 is 252 and byte 37 is 259 - 253 = 6. The pattern
// repeats every 253 bytes, which matches no power-of-two block, so a block lost, repeated or
// swapped on the way changes the content and fails the comparison of whole bodies.
QByteArray fileBytes(qint64 size) {
    QByteArray data(size, '\0');
    for (qint64 i = 0; i < size; ++i) data[i] = char(i * 7 % 253);
    return data;
}

// Returns the full path inside `dir`. The QFile is destroyed on return, which flushes and closes
// it, so the caller can read the bytes back at once. The file lives only as long as the
// QTemporaryDir, which must therefore outlast the upload.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& data) {
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(data);
    return file.fileName();
}

// Member order matters here: `client` is built from `tokens` and the origin of `raw`, `media` from
// `client`, and `uploads` from `media`, so each must be declared after what it uses. The responder
// captures `this`, so a Fixture has to stay where it was constructed.
struct Fixture {
    RawHttpServer raw;
    std::shared_ptr<InMemoryTokenStorage> tokens = std::make_shared<InMemoryTokenStorage>();
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<MediaApi> media;
    MediaUploadService uploads;
    bool withThumbUrl = true;
    bool answerPuts = true;
    int urlRequests = 0;
    int urlFailures = 0;               // the next this many URL requests fail
    std::optional<QString> uploadUrl;  // the ticket's addresses, when not the signed ones
    std::optional<QString> thumbUploadUrl;
    std::optional<QByteArray> urlAnswer;  // the answer of the address lookup, when scripted

    explicit Fixture(MediaApiSettings settings = {})
        : client(std::make_shared<ApiClient>(tokens, ApiClientSettings{QUrl(raw.origin())})),
          media(std::make_shared<MediaApi>(client, settings)),
          uploads(media) {
        // The tokens are stored before any request goes out, so the ticket request can carry
        // "Bearer access-1".
        awaitTask(tokens->writeTokens(QStringLiteral("access-1"), QStringLiteral("refresh-1")));
        // The responder reads the switches when a request arrives, not when it is installed, so a
        // test may set them after constructing the Fixture.
        raw.respond = [this](const RawRequest& r) {
            RawResponse response;
            // Matching the end of the target keeps the ticket request apart from
            // "/media/uploads/77/complete", which is also a POST and falls to a later branch.
            if (r.method == "POST" && r.target.endsWith("/media/uploads")) {
                QJsonObject ticket{
                    {"attachmentId", "77"},
                    {"uploadUrl", uploadUrl.value_or(raw.origin() + "/signed/main?sig=abc")}};
                // Without a thumbnail address the key is left out of the ticket altogether, rather
                // than sent as null or empty.
                if (withThumbUrl) {
                    ticket.insert("thumbUploadUrl",
                                  thumbUploadUrl.value_or(raw.origin() + "/signed/thumb?sig=def"));
                }
                response.body = QJsonDocument(ticket).toJson();
            } else if (r.method == "PUT") {
                // With answerPuts off the PUT is left hanging, while the ticket is still answered
                // normally.
                response.never = !answerPuts;
                response.body = "";
            } else if (r.target.endsWith("/complete")) {
                response.body = R"({"attachment":{"id":"77"}})";
            } else if (r.method == "GET" && r.target.endsWith("/url")) {
                // Counted before the answer is chosen, so a failed lookup uses up a number too:
                // after a failure as request 4, the next success is numbered 5. A scripted answer
                // takes precedence over pending failures.
                ++urlRequests;
                if (urlAnswer) {
                    response.body = *urlAnswer;
                } else if (urlFailures > 0) {
                    --urlFailures;
                    response.status = 500;
                    response.body = R"({"error":{"code":"internal","message":"down"}})";
                } else {
                    response.body =
                        QStringLiteral(R"({"url":"https:/x/%1","thumbUrl":"https:/x/t%1"})")
                            .arg(urlRequests)
                            .toUtf8();
                }
            }
            return response;
        };
    }

    // Copies the recorded requests of one method, keeping their recorded order, so index 0 of
    // "POST" is the ticket and index 1 the completion.
    QList<RawRequest> requests(const QByteArray& method) const {
        QList<RawRequest> out;
        for (const RawRequest& r : raw.requests) {
            if (r.method == method) out << r;
        }
        return out;
    }
};

// Leaves attachmentId and the mime type unset, so the item counts as not yet uploaded and the
// service has to choose the type itself. The id "cm-1" reappears in the error text for an item
// without a file.
UploadItem item(const QString& path, std::optional<QString> thumb = {}) {
    UploadItem i;
    i.clientMsgId = QStringLiteral("cm-1");
    i.kind = QStringLiteral("photo");
    i.localPath = path;
    i.thumbPath = thumb;
    return i;
}

}  // namespace

class TestMediaUpload : public QObject {
    Q_OBJECT
private slots:
    void uploadsTicketThenFilesThenCompletion_data() {
        QTest::addColumn<bool>("withThumbUrl");
        QTest::newRow("thumbnail address given") << true;
        QTest::newRow("no thumbnail address") << false;
    }
    // Both rows hand over a thumbnail file; only the ticket's answer differs. Without an address
    // for it, the thumbnail is still announced in the ticket but not sent, and the upload
    // completes with the main file alone.
    void uploadsTicketThenFilesThenCompletion() {
        QFETCH(bool, withThumbUrl);
        QTemporaryDir dir;
        // 300 * 1024 is 307200, the size the ticket must announce and the content-length the PUT
        // must carry.
        const QByteArray main = fileBytes(300 * 1024);
        const QByteArray thumb = fileBytes(1500);
        Fixture f;
        f.withThumbUrl = withThumbUrl;
        QList<double> fractions;
        const QString id = awaitTask(
            f.uploads.upload(item(writeFile(dir, "a.jpg", main), writeFile(dir, "t.jpg", thumb)),
                             [&](double x) { fractions << x; }));
        QCOMPARE(id, QStringLiteral("77"));

        const QList<RawRequest> posts = f.requests("POST");
        QCOMPARE(posts.size(), 2);
        // Compared as raw text, because a parsed object would hide the order of the keys. The main
        // file is announced as application/octet-stream in spite of its .jpg name, and its PUT
        // must repeat that type.
        QVERIFY(posts[0].body.startsWith(
            R"({"kind":"photo","mime":"application/octet-stream","size":307200)"));
        const QJsonObject ticket = QJsonDocument::fromJson(posts[0].body).object();
        QCOMPARE(ticket.value("thumb").toObject().value("mime").toString(),
                 QStringLiteral("image/jpeg"));
        QCOMPARE(ticket.value("thumb").toObject().value("size").toInt(), 1500);
        QCOMPARE(posts[0].header("authorization"), QByteArray("Bearer access-1"));
        QVERIFY(posts[1].target.endsWith("/media/uploads/77/complete"));

        const QList<RawRequest> puts = f.requests("PUT");
        QCOMPARE(puts.size(), withThumbUrl ? 2 : 1);
        QCOMPARE(puts[0].target, QByteArray("/signed/main?sig=abc"));
        QCOMPARE(puts[0].body, main);  // the bytes arrive whole
        QCOMPARE(puts[0].header("content-length"), QByteArray::number(main.size()));
        QCOMPARE(puts[0].header("content-type"), QByteArray("application/octet-stream"));
        // The signed address carries its own permission in the query, so the user's access token
        // must stay out of these requests.
        for (const RawRequest& put : puts) QVERIFY(!put.hasHeader("authorization"));
        if (withThumbUrl) {
            QCOMPARE(puts[1].body, thumb);
            QCOMPARE(puts[1].header("content-type"), QByteArray("image/jpeg"));
        }
        QVERIFY(!fractions.isEmpty());
        // Zero is not a valid report, and the last one must be the full 1.0, with or without a
        // thumbnail.
        for (double x : fractions) QVERIFY(x > 0 && x <= 1);
        QCOMPARE(fractions.last(), 1.0);
    }

    // An address the server picks is written to only when the client would send its own
    // requests there; a file: address must never turn the upload into a local write.
    void uploadToAddressOffTheWebFails_data() {
        QTest::addColumn<QString>("main");   // "{file}" stands for a local file of the user
        QTest::addColumn<QString>("thumb");  // empty: the signed thumbnail address
        QTest::newRow("file address") << "file://{file}"
                                      << "";
        QTest::newRow("file address for the thumbnail") << ""
                                                        << "file://{file}";
        QTest::newRow("plain http to another host") << "http://upload.example/x"
                                                    << "";
        QTest::newRow("other scheme") << "ftp://127.0.0.1/x"
                                      << "";
        QTest::newRow("no scheme") << "/signed/main"
                                   << "";
        QTest::newRow("resource") << "qrc:/x"
                                  << "";
    }
    // Both addresses must be checked before the first byte is sent: in the thumbnail row the main
    // address is good, yet no PUT at all may arrive.
    void uploadToAddressOffTheWebFails() {
        QFETCH(QString, main);
        QFETCH(QString, thumb);
        QTemporaryDir dir;
        const QString victim = writeFile(dir, "keep.txt", "the user's own file");
        Fixture f;
        if (!main.isEmpty()) f.uploadUrl = QString(main).replace("{file}", victim);
        if (!thumb.isEmpty()) f.thumbUploadUrl = QString(thumb).replace("{file}", victim);
        try {
            awaitTask(f.uploads.upload(item(writeFile(dir, "a.jpg", fileBytes(2048)),
                                            writeFile(dir, "t.jpg", fileBytes(512)))));
            QFAIL("the upload went to a refused address");
        } catch (const ApiException& e) {
            // A refused address is reported as "unknown", which keeps it apart from the "network"
            // code of a stalled upload.
            QCOMPARE(e.code(), QStringLiteral("unknown"));
        }
        // Read back from disk, since a write to a file address would leave no trace among the
        // server's requests.
        QFile kept(victim);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("the user's own file"));
        QCOMPARE(f.requests("PUT").size(), 0);
        QCOMPARE(f.requests("POST").size(), 1);  // the ticket only, never its completion
    }

    // Image views load the looked-up addresses: only web addresses come through.
    void downloadAddressOffTheWebFails_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << QByteArray("{\"url\":\"https://cdn.example/a\"}") << true;
        // Plain http to another host is accepted for downloads, although the same kind of address
        // is refused for an upload.
        QTest::newRow("http") << QByteArray("{\"url\":\"http://cdn.example/a\"}") << true;
        QTest::newRow("file") << QByteArray("{\"url\":\"file:///etc/passwd\"}") << false;
        // One bad address fails the whole lookup; the good main address is not returned without
        // its thumbnail.
        QTest::newRow("file thumbnail")
            << QByteArray("{\"url\":\"https://cdn.example/a\",\"thumbUrl\":\"file:///tmp/x\"}")
            << false;
        QTest::newRow("resource") << QByteArray("{\"url\":\"qrc:/icons/x.png\"}") << false;
        QTest::newRow("no scheme") << QByteArray("{\"url\":\"/etc/passwd\"}") << false;
    }
    void downloadAddressOffTheWebFails() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, accepted);
        Fixture f;
        f.urlAnswer = answer;
        try {
            const MediaUrls urls = awaitTask(f.media->getUrls(QStringLiteral("9")));
            // On a wrongly accepted row the failure message shows the address that came through.
            QVERIFY2(accepted, qPrintable(urls.url));
        } catch (const ApiException& e) {
            QVERIFY(!accepted);
            QCOMPARE(e.code(), QStringLiteral("unknown"));
        }
    }

    // Three items that must be settled before the ticket is requested; the single check at the end
    // covers them all.
    void itemWithAttachmentOrWithoutFileSendsNothing() {
        Fixture f;
        // The path points nowhere on purpose: an existing attachment id must be returned without
        // the file being opened, as opening it would throw like the last case here.
        UploadItem done = item(QStringLiteral("/nonexistent"));
        done.attachmentId = QStringLiteral("55");
        QCOMPARE(awaitTask(f.uploads.upload(done)), QStringLiteral("55"));
        UploadItem noPath = item(QString());
        // item() wraps even a null string in the optional, so only reset() makes the path truly
        // absent.
        noPath.localPath.reset();
        try {
            awaitTask(f.uploads.upload(noPath));
            QFAIL("an item without a file was uploaded");
        } catch (const std::exception& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("upload: localPath is null for cm-1"));
        }
        QVERIFY_THROWS_EXCEPTION(
            std::exception, awaitTask(f.uploads.upload(item(QStringLiteral("/no/such/file")))));
        QVERIFY(f.raw.requests.isEmpty());
    }

    void stalledUploadFailsAsNetworkError() {
        QTemporaryDir dir;
        // A 100 ms limit lets the unanswered PUT give up quickly.
        Fixture f(MediaApiSettings{std::chrono::milliseconds(100)});
        f.answerPuts = false;
        try {
            awaitTask(f.uploads.upload(item(writeFile(dir, "a.jpg", fileBytes(4096)))), 5000);
            QFAIL("a stalled upload succeeded");
        } catch (const ApiException& e) {
            QCOMPARE(e.code(), QStringLiteral("network"));
        }
        QCOMPARE(f.requests("POST").size(), 1);  // nothing is confirmed for the abandoned ticket
    }

    void urlCacheSharesRequestsAndForgets() {
        Fixture f;
        // The cache reads this variable through the lambda, so the test moves time by assigning to
        // it. It is declared before the cache and so outlives it.
        std::chrono::milliseconds now{0};
        ServerMediaUrlCache cache(f.media, ServerMediaUrlCache::defaultLifetime,
                                  [&] { return now; });

        // Three lookups at once share one request.
        auto three = [](ServerMediaUrlCache& c) -> QCoro::Task<QStringList> {
            // A QCoro task starts running when it is called, so all three lookups are under way
            // before the first co_await. The later two must join the request already in flight, as
            // there is no stored answer yet.
            auto a = c.urls(QStringLiteral("9"));
            auto b = c.urls(QStringLiteral("9"));
            auto d = c.urls(QStringLiteral("9"));
            QStringList urls;
            urls << (co_await std::move(a)).url << (co_await std::move(b)).url
                 << (co_await std::move(d)).url;
            co_return urls;
        };
        QCOMPARE(awaitTask(three(cache)), QStringList(3, QStringLiteral("https:/x/1")));
        QCOMPARE(f.urlRequests, 1);

        // The first answer was stored at time 0, so this is one second before its lifetime ends
        // and the next step one second after. The first must be served from the cache, the second
        // must cost request 2.
        now = std::chrono::seconds(39600 - 1);
        QCOMPARE(awaitTask(cache.urls(QStringLiteral("9"))).url, QStringLiteral("https:/x/1"));
        QCOMPARE(f.urlRequests, 1);
        now = std::chrono::seconds(39600 + 1);
        QCOMPARE(awaitTask(cache.urls(QStringLiteral("9"))).url, QStringLiteral("https:/x/2"));
        QCOMPARE(f.urlRequests, 2);

        // The clock has not moved since answer 2 was stored, so only the invalidation can explain
        // a third request.
        cache.invalidate(QStringLiteral("9"));
        QCOMPARE(awaitTask(cache.urls(QStringLiteral("9"))).thumbUrl,
                 std::optional<QString>(QStringLiteral("https:/x/t3")));
        QCOMPARE(f.urlRequests, 3);

        // A failure is not remembered.
        f.urlFailures = 1;
        QVERIFY_THROWS_EXCEPTION(ApiException, awaitTask(cache.urls(QStringLiteral("10"))));
        QCOMPARE(awaitTask(cache.urls(QStringLiteral("10"))).url, QStringLiteral("https:/x/5"));
        QCOMPARE(f.urlRequests, 5);
    }
};

// Supplies the application object whose event loop both the client and the loopback server need.
QTEST_MAIN(TestMediaUpload)
#include "test_media_upload.moc"
