// The media services the screens share: every view of an attachment's signed addresses reads
// one value through one cache, asks the server once, and asks again only after a retry or a
// change of user.
#include "core/api/api_client.h"
#include "core/storage/in_memory_token_storage.h"
#include "features/media/media_address.h"
#include "features/media/media_providers.h"
#include "main/screen_composition.h"
#include "raw_http_server.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <memory>

using namespace veltro;
using veltro::test::RawHttpServer;
using veltro::test::RawRequest;
using veltro::test::RawResponse;

namespace {

// A loopback server whose n-th address request is answered with "https://media.test/n".
struct AddressServer {
    RawHttpServer raw;
    int urlRequests = 0;

    AddressServer() {
        raw.respond = [this](const RawRequest& r) {
            RawResponse response;
            if (r.method == "GET" && r.target.endsWith("/url")) {
                ++urlRequests;
                response.body = QStringLiteral(
                                    "{\"url\":\"https://media.test/%1\","
                                    "\"thumbUrl\":\"https://media.test/t%1\"}")
                                    .arg(urlRequests)
                                    .toUtf8();
            }
            return response;
        };
    }
};

// An engine with the media services installed, making QML views of addresses in it.
struct Screens {
    explicit Screens(const QString& origin)
        : api(std::make_shared<ApiClient>(tokens, ApiClientSettings{QUrl(origin)})),
          media(MediaProviders::Inputs{api, nullptr, nullptr}) {
        ScreenComposition::prepareEngine(engine);
        MediaProviders::install(engine, media);
    }
    // One view, as a screen makes it.
    std::unique_ptr<QObject> view(const QString& attachmentId) {
        QQmlComponent component(&engine);
        component.setData(
            QStringLiteral("import Veltro.Media\nMediaAddress { attachmentId: \"%1\" }")
                .arg(attachmentId)
                .toUtf8(),
            QUrl());
        std::unique_ptr<QObject> object(component.create());
        if (!object) qWarning() << component.errors();
        return object;
    }
    static QString urlOf(const std::unique_ptr<QObject>& view) {
        return view->property("url").toUrl().toString();
    }

    std::shared_ptr<InMemoryTokenStorage> tokens = std::make_shared<InMemoryTokenStorage>();
    std::shared_ptr<ApiClient> api;
    QQmlEngine engine;
    MediaProviders media;
};

}  // namespace

class TestMediaProviders : public QObject {
    Q_OBJECT
private slots:
    void viewsOfOneAttachmentShareOneRequest_data() {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("afterAnswer");  // each later view is made once the first shows
        QTest::addColumn<int>("requests");
        QTest::newRow("two views at once") << QStringList{"9", "9"} << false << 1;
        QTest::newRow("a view after the answer") << QStringList{"9", "9"} << true << 1;
        QTest::newRow("three views at once") << QStringList{"9", "9", "9"} << false << 1;
        QTest::newRow("two attachments") << QStringList{"9", "10"} << false << 2;
    }
    void viewsOfOneAttachmentShareOneRequest() {
        QFETCH(QStringList, ids);
        QFETCH(bool, afterAnswer);
        QFETCH(int, requests);
        AddressServer server;
        Screens screens(server.raw.origin());
        std::vector<std::unique_ptr<QObject>> views;
        for (const QString& id : ids) {
            views.push_back(screens.view(id));
            QVERIFY(views.back());
            if (afterAnswer) QTRY_VERIFY(!Screens::urlOf(views.back()).isEmpty());
        }
        for (const auto& view : views) {
            QTRY_VERIFY(!Screens::urlOf(view).isEmpty());
            QVERIFY(!view->property("loading").toBool());
            QCOMPARE(view->property("pictureUrl"), view->property("thumbUrl"));
        }
        QCOMPARE(server.urlRequests, requests);
        // Views of one id show the one answer.
        for (size_t i = 1; i < views.size(); ++i) {
            if (ids[int(i)] == ids[0]) QCOMPARE(Screens::urlOf(views[i]), Screens::urlOf(views[0]));
        }
    }

    void anAnswerOutlivesItsViews() {
        AddressServer server;
        Screens screens(server.raw.origin());
        auto first = screens.view("9");
        QTRY_VERIFY(!Screens::urlOf(first).isEmpty());
        first.reset();
        auto second = screens.view("9");
        QTRY_VERIFY(!Screens::urlOf(second).isEmpty());
        QCOMPARE(server.urlRequests, 1);
    }

    void theServerIsAskedAgain_data() {
        QTest::addColumn<bool>("anotherUser");
        QTest::newRow("after a retry of the view") << false;
        QTest::newRow("after a change of user") << true;
    }
    void theServerIsAskedAgain() {
        QFETCH(bool, anotherUser);
        AddressServer server;
        Screens screens(server.raw.origin());
        auto view = screens.view("9");
        QTRY_COMPARE(Screens::urlOf(view), QStringLiteral("https://media.test/1"));
        if (anotherUser) {
            screens.media.resetUserData();
        } else {
            QMetaObject::invokeMethod(view.get(), "retry");
        }
        QTRY_COMPARE(Screens::urlOf(view), QStringLiteral("https://media.test/2"));
        QCOMPARE(server.urlRequests, 2);
        // A view made now shares the new answer.
        auto later = screens.view("9");
        QTRY_COMPARE(Screens::urlOf(later), QStringLiteral("https://media.test/2"));
        QCOMPARE(server.urlRequests, 2);
    }

    // Whoever hears of a new id reads that id's state, not the previous one's: a view that
    // takes "not loading and no address" for a failure would otherwise flash its error tile.
    void aNewIdIsAskedForBeforeItIsAnnounced_data() {
        QTest::addColumn<QString>("from");
        QTest::newRow("from no attachment") << QString();
        QTest::newRow("from an answered one") << QStringLiteral("9");
    }
    void aNewIdIsAskedForBeforeItIsAnnounced() {
        QFETCH(QString, from);
        AddressServer server;
        Screens screens(server.raw.origin());
        auto view = screens.view(from);
        QVERIFY(view);
        if (!from.isEmpty()) QTRY_VERIFY(!Screens::urlOf(view).isEmpty());
        bool loadingWhenAnnounced = false;
        QString urlWhenAnnounced = QStringLiteral("not announced");
        auto* address = qobject_cast<MediaAddress*>(view.get());
        QVERIFY(address);
        QObject::connect(address, &MediaAddress::attachmentIdChanged, address, [&] {
            loadingWhenAnnounced = address->loading();
            urlWhenAnnounced = address->url().toString();
        });
        address->setAttachmentId(QStringLiteral("10"));
        QVERIFY(loadingWhenAnnounced);
        QCOMPARE(urlWhenAnnounced, QString());
        QTRY_VERIFY(!Screens::urlOf(view).isEmpty());
    }

    void aChangeOfUserDropsAnAnswerStillOnItsWay() {
        AddressServer server;
        Screens screens(server.raw.origin());
        auto asked = screens.media.mediaUrls("9");
        screens.media.resetUserData();
        // The previous user's answer reaches the value it was asked for, and nothing else.
        QTRY_VERIFY(asked->hasValue());
        auto fresh = screens.media.mediaUrls("9");
        QVERIFY(fresh.get() != asked.get());
        QTRY_VERIFY(fresh->hasValue());
        QCOMPARE(server.urlRequests, 2);
        QCOMPARE(screens.media.mediaUrls("9").get(), fresh.get());
    }
};

QTEST_MAIN(TestMediaProviders)
#include "test_media_providers.moc"
