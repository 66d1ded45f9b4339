// Media uploads and signed URLs, the update manifest, the control endpoint and the demo seed.
#include "server_test_client.h"
#include "stand_in_server.h"

#include <QUrlQuery>
#include <QtTest>

using namespace veltro::server;
using namespace veltro::server::testing;

namespace {
// Content with each byte value, zero and line ends included, shows damage that plain text would
// hide. The array may start uninitialized because the loop writes each position; from 256 on the
// pattern repeats.
QByteArray everyByte(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) bytes[i] = char(i % 256);
    return bytes;
}
}  // namespace

class TestServerMedia : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<StandInServer> server;
    std::unique_ptr<HttpClient> http;
    // Alice owns each upload made by the helpers; Bob is the outsider, or the other member of her
    // dialog. Both are refilled by startServer, since accounts and tokens belong to one server
    // instance.
    TestAccount alice, bob;

    // This is a plain helper and not an init slot, because some tests need their own options. Each
    // test that uses the members calls it first, and a second call replaces the server, the client
    // and both accounts.
    void startServer(const ServerOptions& options = {}) {
        server = std::make_unique<StandInServer>();
        QVERIFY(server->start(options));
        http = std::make_unique<HttpClient>(server->origin());
        alice = server->createAccount("alice@veltro.test", "alice", "alice-pass", "Alice");
        bob = server->createAccount("bob@veltro.test", "bob", "bob-pass", "Bob");
    }
    // Asks for an upload as Alice and returns the server's answer, with attachmentId, uploadUrl
    // and, for a thumbnail, thumbUploadUrl. No content is sent yet: only the size of bytes is
    // announced, and the later PUT has to match it.
    QJsonObject ticket(const QByteArray& bytes, bool withThumb = false) {
        QJsonObject body{{"kind", "photo"},
                         {"mime", "image/jpeg"},
                         {"size", bytes.size()},
                         {"width", 640},
                         {"height", 480}};
        // The 3 bytes announced here match the "abc" that the round trip test uploads as the
        // thumbnail.
        if (withThumb) body.insert("thumb", QJsonObject{{"mime", "image/jpeg"}, {"size", 3}});
        return http->call("POST", "/media/uploads", body, alice.accessToken).object();
    }
    // Runs the three steps of an upload in the order the server demands: ticket, PUT, complete.
    // Completing before the PUT would be answered with 409. The answers are not checked here; the
    // round trip test does that for the same steps.
    QString uploaded(const QByteArray& bytes) {
        const QJsonObject t = ticket(bytes);
        // The URL from the ticket is used as it is and without a token: its signature is the
        // permission to write.
        http->callRaw("PUT", QUrl(t.value("uploadUrl").toString()), bytes, "image/jpeg");
        http->call("POST", "/media/uploads/" + t.value("attachmentId").toString() + "/complete", {},
                   alice.accessToken);
        return t.value("attachmentId").toString();
    }

private slots:
    // There is no init beside it, so both pointers may still be null, as after demoSeed; resetting
    // a null pointer does nothing.
    void cleanup() {
        http.reset();
        server.reset();
    }

    void uploadAndDownloadRoundTrip() {
        startServer();
        // At 300000 bytes the body arrives in many pieces, so the server has to put it together,
        // and the download has to return it whole.
        const QByteArray bytes = everyByte(300000);
        const QJsonObject t = ticket(bytes, true);
        const QUrl uploadUrl(t.value("uploadUrl").toString());
        // The ticket must give an absolute URL that leads back to this very server, port included,
        // because the client sends to it unchanged.
        QCOMPARE(uploadUrl.scheme(), QStringLiteral("http"));
        QCOMPARE(uploadUrl.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(uploadUrl.port(), int(server->port()));
        QVERIFY(t.value("thumbUploadUrl").isString());
        const QString id = t.value("attachmentId").toString();

        // Completing before the bytes arrive is refused.
        QCOMPARE(
            http->call("POST", "/media/uploads/" + id + "/complete", {}, alice.accessToken).status,
            409);
        // Only 10 of the announced 300000 bytes are sent, which gives 400. The failed try does not
        // use up the ticket: the full PUT to the same URL succeeds right after.
        QCOMPARE(http->callRaw("PUT", uploadUrl, bytes.left(10), "image/jpeg").status, 400);
        QCOMPARE(http->callRaw("PUT", uploadUrl, bytes, "image/jpeg").status,
                 200);  // no Authorization
        QCOMPARE(
            http->callRaw("PUT", QUrl(t.value("thumbUploadUrl").toString()), "abc", "image/jpeg")
                .status,
            200);
        // All bytes are there by now, so only the account can be the reason. Bob gets 404 and not
        // 403, as if the id did not exist.
        QCOMPARE(
            http->call("POST", "/media/uploads/" + id + "/complete", {}, bob.accessToken).status,
            404);
        const auto done =
            http->call("POST", "/media/uploads/" + id + "/complete", {}, alice.accessToken);
        QCOMPARE(done.status, 200);
        // The size reported is that of the main content alone, 300000, without the 3 bytes of the
        // thumbnail.
        QCOMPARE(done.object().value("attachment").toObject().value("size").toInteger(),
                 bytes.size());

        // Nobody else sees an upload that no chat of theirs refers to.
        QCOMPARE(http->call("GET", "/media/" + id + "/url", {}, bob.accessToken).status, 404);
        // The owner gets one signed URL for the content and one for the thumbnail. Both are then
        // fetched with no token, as the PUTs were.
        const auto urls =
            http->call("GET", "/media/" + id + "/url", {}, alice.accessToken).object();
        const auto main = http->callRaw("GET", QUrl(urls.value("url").toString()), {}, {});
        QCOMPARE(main.status, 200);
        QCOMPARE(main.contentType, QByteArray("image/jpeg"));
        QVERIFY(main.body == bytes);
        QCOMPARE(http->callRaw("GET", QUrl(urls.value("thumbUrl").toString()), {}, {}).body,
                 QByteArray("abc"));
        // A finished upload cannot be overwritten.
        QCOMPARE(http->callRaw("PUT", uploadUrl, bytes, "image/jpeg").status, 409);
    }

    void rangeRequests() {
        startServer();
        const QByteArray bytes = everyByte(1000);
        const QString id = uploaded(bytes);
        const QUrl url(http->call("GET", "/media/" + id + "/url", {}, alice.accessToken)
                           .object()
                           .value("url")
                           .toString());
        // The callRaw arguments used in these tests leave no place for a Range header, so this
        // request goes through Qt's own classes.
        QNetworkAccessManager nam;
        QNetworkRequest request(url);
        // Both ends of an HTTP byte range are inclusive: 10-19 means 10 bytes, which is why the
        // body is compared with mid(10, 10). The 1000 in Content-Range is the full size, not the
        // size of the part.
        request.setRawHeader("Range", "bytes=10-19");
        QNetworkReply* reply = nam.get(request);
        // The spy may be attached after get(), because the reply finishes only once the event loop
        // runs, and that happens in wait().
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 206);
        QCOMPARE(reply->rawHeader("Content-Range"), QByteArray("bytes 10-19/1000"));
        QCOMPARE(reply->readAll(), bytes.mid(10, 10));
        reply->deleteLater();
    }

    void attachmentIdsAreUnguessable() {
        startServer();
        QSet<QString> ids;
        for (int i = 0; i < 3; ++i) {
            // A ticket already assigns the id, so no content has to be uploaded here.
            const QString id = ticket("x").value("attachmentId").toString();
            // The flag turns true only when the whole text is a number that fits 64 bits, which is
            // what a plain row counter would give.
            bool decimal = false;
            id.toLongLong(&decimal);
            // At 6 bits a character, as in base64, 21 characters hold 126 bits and 22 hold 132, so
            // 22 is the shortest text with room for 128.
            QVERIFY2(!decimal && id.size() >= 22, qPrintable(id));  // 128 random bits
            ids << id;
        }
        QCOMPARE(ids.size(), 3);
    }

    // Each place that takes an attachment id refuses someone else's, so it never becomes
    // visible to the one who named it.
    void othersAttachmentsAreRefused_data() {
        // The value picks the branch of the test below; the last three rows share one branch and
        // differ only in the message content.
        QTest::addColumn<QString>("use");
        QTest::newRow("own avatar") << "profile";
        QTest::newRow("group avatar") << "group";
        QTest::newRow("photo message") << "photo";
        QTest::newRow("forward with an invented origin") << "forward";
        QTest::newRow("text message carrying the id") << "text";
    }
    void othersAttachmentsAreRefused() {
        QFETCH(QString, use);
        startServer();
        // Bob is handed the real id directly. The refusals therefore have to come from ownership
        // and cannot rest on the id being hard to guess.
        const QString secret = uploaded("alice's private photo");
        if (use == "profile") {
            const auto r = http->call("PATCH", "/users/me", QJsonObject{{"avatarKey", secret}},
                                      bob.accessToken);
            QCOMPARE(r.status, 403);
            // Reading the profile back shows that the refused change left nothing behind: the
            // avatar is still null.
            QVERIFY(http->call("GET", "/users/me", {}, bob.accessToken)
                        .object()
                        .value("avatarKey")
                        .isNull());
        } else if (use == "group") {
            // Bob creates the group himself, so he has the right to change its avatar, and the 403
            // can only be about the attachment.
            const QString group =
                http->call(
                        "POST", "/chats",
                        QJsonObject{{"type", "group"}, {"title", "G"}, {"memberIds", QJsonArray{}}},
                        bob.accessToken)
                    .object()
                    .value("id")
                    .toString();
            QCOMPARE(http->call("PATCH", "/chats/" + group, QJsonObject{{"avatarKey", secret}},
                                bob.accessToken)
                         .status,
                     403);
        } else {
            // The saved chat is Bob's own, so he may write there and the error cannot come from a
            // missing membership.
            const QString saved = http->call("POST", "/chats/saved", {}, bob.accessToken)
                                      .object()
                                      .value("id")
                                      .toString();
            QJsonObject content{{"attachmentId", secret}};
            // The origin names Alice, the true owner, but no chat and no message. Such a claim
            // must not open her attachment to Bob.
            if (use == "forward")
                content.insert("forwardedFrom",
                               QJsonObject{{"senderId", alice.id}, {"senderName", "Alice"}});
            if (use == "text") content.insert("text", "look");
            WsClient ws(server->origin());
            QVERIFY(ws.open());
            ws.authenticate(bob.accessToken);
            // Only the "text" row has the kind "text", with the id as an extra field; the other
            // two send a photo.
            const auto reply =
                ws.request("send_message", QJsonObject{{"chatId", saved},
                                                       {"clientMsgId", newId()},
                                                       {"kind", use == "text" ? "text" : "photo"},
                                                       {"content", content}});
            // Only the type is compared, because the code depends on the case: a foreign photo is
            // "forbidden", while an attachment on a text is a "validation_error".
            QCOMPARE(reply.value("type").toString(), QStringLiteral("error"));
        }
        // This is the result that counts: after the attempt Bob still has no access. The 200 for
        // Alice on the next line proves that the id is valid, so his 404 is not due to a failed
        // upload.
        QCOMPARE(http->call("GET", "/media/" + secret + "/url", {}, bob.accessToken).status, 404);
        QCOMPARE(http->call("GET", "/media/" + secret + "/url", {}, alice.accessToken).status, 200);
    }

    void downloadsAreServedAsAttachments() {
        startServer();
        // A page with a script is the telling case: shown inline by a browser, it would run under
        // the server's origin.
        const QByteArray page("<html><script>steal()</script></html>");
        // Unlike the ticket helper, this request announces no size for the thumbnail, and its
        // upload URL is given all the same.
        const QJsonObject t =
            http->call("POST", "/media/uploads",
                       QJsonObject{{"kind", "file"},
                                   {"mime", "text/html"},
                                   {"size", page.size()},
                                   {"thumb", QJsonObject{{"mime", "image/jpeg"}}}},
                       alice.accessToken)
                .object();
        const QString id = t.value("attachmentId").toString();
        http->callRaw("PUT", QUrl(t.value("uploadUrl").toString()), page, "text/html");
        http->callRaw("PUT", QUrl(t.value("thumbUploadUrl").toString()), "jpg", "image/jpeg");
        http->call("POST", "/media/uploads/" + id + "/complete", {}, alice.accessToken);
        const auto urls =
            http->call("GET", "/media/" + id + "/url", {}, alice.accessToken).object();
        for (const char* key : {"url", "thumbUrl"}) {
            const auto r = http->callRaw("GET", QUrl(urls.value(key).toString()), {}, {});
            QCOMPARE(r.status, 200);
            // "attachment" makes a browser save the content instead of showing it, and "nosniff"
            // keeps it from guessing another type than the declared one. Both are required for the
            // thumbnail too, although it is declared as an image.
            QCOMPARE(r.headers.value("content-disposition"), QByteArray("attachment"));
            QCOMPARE(r.headers.value("x-content-type-options"), QByteArray("nosniff"));
        }
    }

    void ticketRejectsBadInput_data() {
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("unknown kind") << QJsonObject{{"kind", "hologram"}, {"size", 1}};
        QTest::newRow("negative size") << QJsonObject{{"kind", "file"}, {"size", -1}};
        // The text "1" is refused even though it could be read as a number: the JSON type itself
        // has to be right.
        QTest::newRow("size not a number") << QJsonObject{{"kind", "file"}, {"size", "1"}};
        QTest::newRow("bad mime") << QJsonObject{{"kind", "file"}, {"size", 1}, {"mime", "text"}};
        QTest::newRow("thumb not an object")
            << QJsonObject{{"kind", "photo"}, {"size", 1}, {"thumb", 5}};
    }
    void ticketRejectsBadInput() {
        startServer();
        QFETCH(QJsonObject, body);
        const auto r = http->call("POST", "/media/uploads", body, alice.accessToken);
        QCOMPARE(r.status, 400);
        QCOMPARE(r.errorCode(), QStringLiteral("validation_error"));
        // The same bad body without a token gets 401 and not 400, so the account is checked before
        // the content.
        QCOMPARE(http->call("POST", "/media/uploads", body).status, 401);
    }

    // Three of the values are names of query items in the signed URL. The fourth, "id", stands for
    // the path, which has to be covered by the signature as well.
    void signedUrlsAreChecked_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("signature") << "sig";
        QTest::newRow("expiry moved") << "expires";
        QTest::newRow("get URL used to put") << "op";
        QTest::newRow("other media id") << "id";
    }
    void signedUrlsAreChecked() {
        startServer();
        QFETCH(QString, change);
        const QByteArray bytes("hello");
        const QJsonObject t = ticket(bytes);
        QUrl url(t.value("uploadUrl").toString());
        QUrlQuery query(url);
        if (change == "id") {
            // The slashes on both sides limit the replacement to the whole path segment that holds
            // the id.
            url.setPath(
                url.path().replace("/" + t.value("attachmentId").toString() + "/", "/999/"));
        } else {
            const QString value = query.queryItemValue(change);
            query.removeQueryItem(change);
            // One item gets a new value while the others stay: op turns from "put" to "get",
            // expires moves 1000 later, and sig has its first two characters overwritten without
            // changing its length. Moving the expiry later must fail, or a holder could extend a
            // URL at will.
            query.addQueryItem(change, change == "op" ? "get"
                                       : change == "expires"
                                           ? QString::number(value.toLongLong() + 1000)
                                           : QString(value).replace(0, 2, "00"));
            url.setQuery(query);
        }
        const auto r = http->callRaw("PUT", url, bytes, "image/jpeg");
        // All four rows expect the same answer. In the "id" row no attachment 999 was made, yet
        // the answer is 403 and not 404, so it says nothing about which ids exist.
        QCOMPARE(r.status, 403);
        QCOMPARE(r.errorCode(), QStringLiteral("invalid_signature"));
    }

    void expiredUrlsAreRefused() {
        ServerOptions options;
        // With a lifetime of 0 a URL has already run out when it is issued, so the test needs no
        // waiting.
        options.mediaUrlLifetimeSeconds = 0;
        startServer(options);
        const QJsonObject t = ticket("x");
        const auto r =
            http->callRaw("PUT", QUrl(t.value("uploadUrl").toString()), "x", "image/jpeg");
        QCOMPARE(r.status, 403);
        // The URL is unchanged and its signature is right, so the code has to differ from the
        // "invalid_signature" of an altered one.
        QCOMPARE(r.errorCode(), QStringLiteral("url_expired"));
    }

    void messagesCarryAttachmentMetadata() {
        startServer();
        const QString id = uploaded(everyByte(64));
        const QString dialog =
            http->call("POST", "/chats", QJsonObject{{"type", "dialog"}, {"userId", bob.id}},
                       alice.accessToken)
                .object()
                .value("id")
                .toString();
        // Both connections are authenticated before anything is sent, so that Bob is online when
        // Alice's message goes out and gets it as an event.
        WsClient a(server->origin()), b(server->origin());
        QVERIFY(a.open() && b.open());
        a.authenticate(alice.accessToken);
        b.authenticate(bob.accessToken);
        // The sender gives nothing but the id and a caption. The type, the dimensions and the size
        // checked further down can therefore only come from the upload.
        const auto photo = QJsonObject{{"attachmentId", id}, {"caption", "look"}};
        // Someone else's attachment cannot be sent as one's own.
        QCOMPARE(b.request("send_message", QJsonObject{{"chatId", dialog},
                                                       {"clientMsgId", "b1"},
                                                       {"kind", "photo"},
                                                       {"content", photo}})
                     .value("payload")
                     .toObject()
                     .value("code")
                     .toString(),
                 QStringLiteral("forbidden"));
        // The same content that Bob was refused is accepted from Alice, so ownership of the
        // attachment decides and not the form of the message.
        QCOMPARE(a.request("send_message", QJsonObject{{"chatId", dialog},
                                                       {"clientMsgId", "a1"},
                                                       {"kind", "photo"},
                                                       {"content", photo}})
                     .value("type")
                     .toString(),
                 QStringLiteral("message_ack"));
        const auto content = b.takeEvent("message")
                                 .value("payload")
                                 .toObject()
                                 .value("message")
                                 .toObject()
                                 .value("content")
                                 .toObject();
        // These values repeat the ticket: 640 by 480 is what the helper announces, and 64 is the
        // length passed to everyByte.
        QCOMPARE(content.value("mime").toString(), QStringLiteral("image/jpeg"));
        QCOMPARE(content.value("width").toInteger(), 640);
        QCOMPARE(content.value("height").toInteger(), 480);
        QCOMPARE(content.value("size").toInteger(), 64);
        QCOMPARE(content.value("caption").toString(), QStringLiteral("look"));
        // Once sent, the dialog's other member may download it, and forward it.
        QCOMPARE(http->call("GET", "/media/" + id + "/url", {}, bob.accessToken).status, 200);
        // This origin has the same form as the one refused in othersAttachmentsAreRefused. It
        // passes here because Alice's message has made the attachment readable for Bob.
        const QJsonObject forwarded{
            {"attachmentId", id},
            {"forwardedFrom", QJsonObject{{"senderId", alice.id}, {"senderName", "Alice"}}}};
        QCOMPARE(b.request("send_message", QJsonObject{{"chatId", dialog},
                                                       {"clientMsgId", "b2"},
                                                       {"kind", "photo"},
                                                       {"content", forwarded}})
                     .value("type")
                     .toString(),
                 QStringLiteral("message_ack"));
    }

    void updateManifest() {
        startServer();
        // The built-in manifest has to be fetched before setUpdateManifest replaces it. It is
        // public: no token is sent.
        const auto builtIn =
            http->callRaw("GET", http->absolute("/downloads/version.json"), {}, {});
        QCOMPARE(builtIn.status, 200);
        QVERIFY(builtIn.object().value("latest").isObject());
        QVERIFY(builtIn.object().value("windows").toObject().value("buildNumber").isDouble());
        // The new manifest is served at once, without a restart. The value 42 is read back through
        // the same URL.
        server->setUpdateManifest(
            QJsonDocument(QJsonObject{{"windows", QJsonObject{{"buildNumber", 42}}}}).toJson());
        QCOMPARE(http->callRaw("GET", http->absolute("/downloads/version.json"), {}, {})
                     .object()
                     .value("windows")
                     .toObject()
                     .value("buildNumber")
                     .toInteger(),
                 42);
    }

    void controlEndpoint() {
        startServer();
        // With default options the route answers 404, as if it did not exist; it has to be
        // switched on explicitly.
        QCOMPARE(http->callRaw("POST", http->absolute("/control/reset"), "{}", "application/json")
                     .status,
                 404);

        ServerOptions options;
        options.enableControlEndpoint = true;
        // This replaces the first server, and with it Alice's token, so the calls below use the
        // new account data.
        startServer(options);
        auto control = [&](const QString& name, const QJsonObject& body) {
            return http->callRaw("POST", http->absolute("/control/" + name),
                                 QJsonDocument(body).toJson(QJsonDocument::Compact),
                                 "application/json");
        };
        // The failure is tied to a path and a count. With a count of 1 the next request to
        // /users/me gets "bad_gateway", and the one after it is answered normally with the same
        // token.
        QCOMPARE(control("fail-next", QJsonObject{{"path", "/users/me"},
                                                  {"count", 1},
                                                  {"status", 502},
                                                  {"code", "bad_gateway"}})
                     .status,
                 200);
        QCOMPARE(http->call("GET", "/users/me", {}, alice.accessToken).errorCode(),
                 QStringLiteral("bad_gateway"));
        QCOMPARE(http->call("GET", "/users/me", {}, alice.accessToken).status, 200);
        // 42 is not an HTTP status, so the order itself is refused with 400.
        QCOMPARE(
            control("fail-next", QJsonObject{{"path", "/users/me"}, {"count", 1}, {"status", 42}})
                .status,
            400);

        // Registering the address makes the server issue a code, which is then read in two ways:
        // over HTTP, with the @ written as %40, and directly from the server object. Both have to
        // agree.
        http->call("POST", "/auth/register", QJsonObject{{"email", "code@veltro.test"}});
        const auto code = http->callRaw(
            "GET", http->absolute("/control/email-code?email=code%40veltro.test"), {}, {});
        QCOMPARE(code.object().value("code").toString(), server->lastEmailCode("code@veltro.test"));

        QCOMPARE(control("refuse-auth", QJsonObject{}).status, 200);
        WsClient ws(server->origin());
        QVERIFY(ws.open());
        // Alice's token has just worked over HTTP, so the error comes from the refuse-auth order
        // and not from the token.
        QCOMPARE(ws.authenticate(alice.accessToken).value("type").toString(),
                 QStringLiteral("error"));
        QCOMPARE(control("reset", QJsonObject{}).status, 200);
        QCOMPARE(control("expire-tokens", QJsonObject{}).status, 200);
        // The same token was answered with 200 earlier in this test, so the control calls are what
        // ended it.
        QCOMPARE(http->call("GET", "/users/me", {}, alice.accessToken).status, 401);
    }

    void demoSeed() {
        // The directory is declared before the servers, so it outlives them and is deleted with
        // the database only after both runs.
        QTemporaryDir dir;
        ServerOptions options;
        options.seedDemo = true;
        options.databasePath = dir.filePath("demo.db");
        for (int run = 0; run < 2; ++run) {  // a second start over the same file adds nothing
            // The server lives inside the loop and is destroyed at the end of each run, so the
            // second one opens a file that is no longer in use.
            StandInServer demo;
            QVERIFY2(demo.start(options), qPrintable(demo.errorString()));
            HttpClient client(demo.origin());
            const auto login =
                client.call("POST", "/auth/login",
                            QJsonObject{{"login", "demo@veltro.test"}, {"password", "demo12345"}});
            QCOMPARE(login.status, 200);
            QCOMPARE(
                client
                    .call("POST", "/auth/login",
                          QJsonObject{{"login", "friend@veltro.test"}, {"password", "friend12345"}})
                    .status,
                200);
            const auto chats =
                client.call("GET", "/chats", {}, login.object().value("accessToken").toString())
                    .array();
            // The same number in both runs is the proof that seeding is not repeated: chats added
            // by the second start would raise it above 5.
            QCOMPARE(chats.size(), 5);
            QSet<QString> types;
            for (const QJsonValue& chat : chats) {
                types << chat.toObject().value("type").toString();
                // A lastSeq of at least 1 means that the chat holds a message; no seeded chat may
                // be empty.
                QVERIFY(chat.toObject().value("lastSeq").toInteger() >= 1);
            }
            // The set folds the five chats into their three types. The extra parentheses keep the
            // macro from splitting its argument at the commas inside the braces.
            QCOMPARE(types, (QSet<QString>{"dialog", "group", "channel"}));
        }
    }
};

QTEST_GUILESS_MAIN(TestServerMedia)
#include "test_server_media.moc"
