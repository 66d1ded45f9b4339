// Attachments from the chat screen against the stand-in server, with the second demo account on
// its own socket: three photos picked into the tray (its last tile picks one more, a badge takes
// it out again) upload while the caption is typed and go
// out as one album with the caption on its first photo; a file from the attach menu goes out
// with its name and its bytes; the attach sheet's rows; a cancelled dialog leaves the composer
// alone; a picked photo that holds no picture is left out with a notice; a voice message recorded
// through the recording bar, answering a message, reaches the friend with its bytes and its reply,
// and a refused microphone says so. Screenshots of the sheet, of the tray and of the recording bar,
// wide and narrow, in both themes.
#include "chat_screens_fixture.h"
#include "core/api/api_client.h"
#include "core/responsive/responsive.h"
#include "core/router/app_router.h"
#include "core/theme/app_fonts.h"
#include "core/theme/theme_mode_provider.h"
#include "features/chats/providers/chat_list_model.h"
#include "features/chats/providers/qml_records.h"
#include "features/chats/ui/shell/chat_opening.h"
#include "features/media/media_api.h"
#include "features/media/media_urls.h"
#include "friend_client.h"
#include "generated_media.h"
#include "quick_helpers.h"
#include "root_screen_window.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace veltro;
using namespace veltro::test;

namespace {

// Window widths for the two layouts; openGroup() passes the width to isWideLayout() to choose how
// the chat is opened.
constexpr int kWide = 1200;
constexpr int kNarrow = 420;
const QString kGroup = QStringLiteral("Команда Veltro");

// A missing key gives an empty object at each step, so frames of other kinds can be passed in and
// simply fail the comparisons made on the result.
QJsonObject messageOf(const QJsonObject& frame) {
    return frame.value(QStringLiteral("payload"))
        .toObject()
        .value(QStringLiteral("message"))
        .toObject();
}
QJsonObject contentOf(const QJsonObject& frame) {
    return messageOf(frame).value(QStringLiteral("content")).toObject();
}

}  // namespace

// Fixture, friend and window are made anew for each test, while the folder of generated files
// serves the whole run. Actions go in through the window or the composer's QML methods, and
// results are read from the item tree, the local store and the frames that the friend's socket
// received.
class TestAttachmentsUi : public QObject {
    Q_OBJECT

    std::unique_ptr<ChatScreensFixture> fx;
    std::unique_ptr<FriendClient> buddy;
    RootScreenWindow ui;
    QTemporaryDir files;

    Router& router() { return fx->screens->router(); }
    QString me() { return fx->chats->currentUserId(); }
    // Looks the group up by the name the signed-in user sees. If it is absent, an empty Chat comes
    // back, which openGroup() recognises by its empty id.
    Chat group() {
        for (const Chat& chat : fx->chats->chatsList()->items())
            if (chat.displayName(me()) == kGroup) return chat;
        return {};
    }
    // False for an item that does not exist as well as for a hidden one, so it can be polled
    // before an item is created and after it is gone. isVisible() also takes hidden parents into
    // account.
    bool visible(const QString& key) {
        QQuickItem* item = findItem(ui.window(), key);
        return item && item->isVisible();
    }
    // Needs the running fixture from init(), whose objects are installed in the engine before the
    // window loads its QML. It returns once the chat screen exists.
    void openGroup(QSize size) {
        ui.show([this](QQmlEngine& engine) { fx->install(engine); }, size);
        router().go(QStringLiteral("/chats"));
        const Chat chat = group();
        QVERIFY(!chat.id.isEmpty());
        openChat(router(), isWideLayout(size.width()), chat.id, kGroup);
        QVERIFY(ui.waitItem(QStringLiteral("chat_screen")));
    }
    void openAttachSheet() {
        QQuickItem* composer = ui.waitItem(QStringLiteral("composer_area"));
        QVERIFY(composer);
        // Raises the composer's signal directly, so opening the sheet does not depend on where its
        // button lies in the current layout.
        QVERIFY(QMetaObject::invokeMethod(composer, "attachRequested"));
        QVERIFY(ui.waitItem(QStringLiteral("attach_sheet")));
        // Waits for the last row of the sheet to show, so a caller can click any row straight
        // away.
        QTRY_VERIFY(visible(QStringLiteral("attach_poll")));
    }
    // Saves two pictures per name, for example attach_sheet_wide_light and attach_sheet_wide_dark,
    // and puts the light theme back so that later steps start from the same look.
    void shootBothThemes(const QString& name) {
        for (const auto& [mode, suffix] :
             {std::pair{ThemeMode::Light, "light"}, std::pair{ThemeMode::Dark, "dark"}}) {
            fx->screens->themeMode().set(mode);
            ui.shoot(name + QLatin1Char('_') + QLatin1String(suffix));
        }
        fx->screens->themeMode().set(ThemeMode::Light);
    }
    QStringList pictures(int count) {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            const QString path = files.filePath(QStringLiteral("photo%1.jpg").arg(i));
            // Each picture gets its own width, 1600, 1800 and 2000 for three of them, by which the
            // album test recognises them and their order after download. A repeated call writes to
            // the same paths.
            makePicture(path, QSize(1600 + 200 * i, 1200));
            paths << path;
        }
        return paths;
    }
    // Reads the tray's own count, and takes a missing or hidden tray as zero, so it also serves to
    // wait until the tray is gone.
    int tiles() {
        QQuickItem* tray = findItem(ui.window(), QStringLiteral("media_draft_tray"));
        return tray && tray->isVisible() ? tray->property("count").toInt() : 0;
    }
    // The tray's tiles whose upload has ended well.
    int readyTiles() {
        int ready = 0;
        // Walks the whole item tree below the tray, since the tiles need not be its direct
        // children. Tiles are known by the start of their object name, and their status property
        // tells how the upload stands.
        std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
            if (item->objectName().startsWith(QLatin1String("draft_tile_")) &&
                item->property("status").toString() == QLatin1String("ready"))
                ++ready;
            for (QQuickItem* child : item->childItems()) visit(child);
        };
        if (QQuickItem* tray = findItem(ui.window(), QStringLiteral("media_draft_tray")))
            visit(tray);
        return ready;
    }
    // Whether the tray has laid out a tile for each draft and put its "+" after the last one,
    // where a click on it lands.
    bool addMoreLaidOutAfter(int drafts) {
        // The tray's count can change before its tiles have their places, and a click aimed then
        // could miss the "+". This checks the places themselves.
        QQuickItem* tray = findItem(ui.window(), QStringLiteral("media_draft_tray"));
        QQuickItem* addMore = findItem(ui.window(), QStringLiteral("draft_add_more"));
        if (!tray || !addMore || !addMore->isVisible()) return false;
        // Positions are compared in scene coordinates because the tiles and the "+" may have
        // different parents.
        const qreal addMoreLeft = addMore->mapToScene(QPointF()).x();
        int laidOut = 0;
        std::function<bool(QQuickItem*)> before = [&](QQuickItem* item) {
            if (item->objectName().startsWith(QLatin1String("draft_tile_")) && item->isVisible()) {
                ++laidOut;
                // The right edge of a tile may touch the left edge of the "+" but not pass it; one
                // tile beyond it ends the walk with false.
                if (item->mapToScene(QPointF(item->width(), 0)).x() > addMoreLeft) return false;
            }
            for (QQuickItem* child : item->childItems()) {
                if (!before(child)) return false;
            }
            return true;
        };
        // The count matters too: with two tiles laid out for three drafts, each could lie left of
        // the "+" although the layout is not finished.
        return before(tray) && laidOut == drafts;
    }
    QString textOf(const QString& key) {
        QQuickItem* item = findItem(ui.window(), key);
        // A missing item gives a text that names its key, so a failed comparison shows that the
        // item was not there rather than an empty string.
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(key);
    }
    // The newest message of the chat that the server has confirmed.
    std::optional<Message> newestConfirmed(const QString& chatId) {
        // Polls the local store for up to five seconds and stops at the first look that finds a
        // confirmed message. The result of the wait is dropped because an empty optional already
        // says that none came.
        std::optional<Message> newest;
        (void)QTest::qWaitFor(
            [&] {
                // A seq of zero marks a message without a confirmed place. From seqs 0, 4 and 7
                // this picks 7, whatever order the store returns them in.
                for (const Message& m : awaitTask(fx->store->getMessages(chatId)))
                    if (m.seq > 0 && (!newest || m.seq > newest->seq)) newest = m;
                return newest.has_value();
            },
            5000);
        return newest;
    }
    QString composerText() {
        QQuickItem* input = findItem(ui.window(), QStringLiteral("chat_input"));
        return input ? input->property("text").toString() : QStringLiteral("<no input>");
    }
    // The bytes behind an attachment as the server keeps them: its signed address, then a plain
    // GET.
    QByteArray download(const QString& attachmentId) {
        const MediaUrls urls = awaitTask(fx->media->mediaApi()->getUrls(attachmentId));
        // A network manager of its own, apart from the app's client, so the address has to work by
        // itself.
        QNetworkAccessManager plain;
        QNetworkReply* reply = plain.get(QNetworkRequest(QUrl(urls.url)));
        // On a timeout the caller gets no bytes, which fails its comparison or its decoding. The
        // reply is a child of the manager and goes with it.
        if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000)) return {};
        const QByteArray bytes = reply->readAll();
        reply->deleteLater();
        return bytes;
    }

private slots:
    void initTestCase() {
        // Fonts are loaded once, before the first window is shown, so that texts and screenshots
        // use them from the start.
        loadAppFonts();
        QVERIFY(files.isValid());
    }
    void init() {
        fx = std::make_unique<ChatScreensFixture>();
        // Starts the demo on the fixture as well as the friend's client, so startDemo() is not
        // called here; a null result means that the setup failed.
        buddy = startDemoWithFriend(*fx);
        QVERIFY(buddy);
    }
    void cleanup() {
        // The window goes first because its QML engine uses objects that the fixture installed;
        // the fixture goes last.
        ui.reset();
        buddy.reset();
        fx.reset();
    }

    void sheetRows_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << kWide;
        QTest::newRow("narrow") << kNarrow;
    }
    // Checks each row by its object name and exact title, so a renamed or missing row is reported
    // by its key.
    void sheetRows() {
        QFETCH(int, width);
        openGroup({width, 800});
        openAttachSheet();
        const QList<std::pair<QString, QString>> rows{{"attach_photo", "Фото или видео"},
                                                      {"attach_video_note", "Видео-сообщение"},
                                                      {"attach_file", "Файл"},
                                                      {"attach_location", "Геопозиция"},
                                                      {"attach_poll", "Голосование"}};
        for (const auto& [key, title] : rows) {
            QQuickItem* row = findItem(ui.window(), key);
            QVERIFY2(row && row->isVisible(), qPrintable(key));
            QCOMPARE(row->property("title").toString(), title);
        }
        QCOMPARE(
            findItem(ui.window(), QStringLiteral("attach_file"))->property("subtitle").toString(),
            QStringLiteral("документ, до 100 МБ"));
        shootBothThemes(QStringLiteral("attach_sheet_") + (width == kWide ? "wide" : "narrow"));

        // A location row opens the second sheet.
        ui.click(QStringLiteral("attach_location"));
        // Choosing a place takes a second step: the row sends nothing itself but leads to the
        // sheet with the one-time and the live choices.
        QVERIFY(ui.waitItem(QStringLiteral("location_sheet")));
        QTRY_VERIFY(visible(QStringLiteral("loc_once")));
        QVERIFY(visible(QStringLiteral("loc_live_15")));
    }

    // Where no position can be had, both location rows say so and send nothing.
    void aLocationWithoutAPositionSaysSo_data() {
        // Pairs the row to click with the notice expected for it; the row's tag also ends up in
        // the screenshot names.
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("message");
        QTest::newRow("once") << "loc_once"
                              << "Не удалось определить геопозицию";
        QTest::newRow("live") << "loc_live_15"
                              << "Не удалось начать трансляцию геопозиции";
    }
    void aLocationWithoutAPositionSaysSo() {
        QFETCH(QString, row);
        QFETCH(QString, message);
        // Takes away both the location service and the position, so neither row can obtain one.
        fx->geolocation.serviceEnabled = false;
        fx->geolocation.position.reset();
        openGroup({kWide, 800});
        const QString chatId = group().id;
        openAttachSheet();
        ui.click(QStringLiteral("attach_location"));
        QVERIFY(ui.waitItem(QStringLiteral("location_sheet")));
        QTRY_VERIFY(visible(row));
        ui.click(row);
        // Waiting for the notice first means that the attempt is over when the request count and
        // the store are checked below.
        QTRY_COMPARE_WITH_TIMEOUT(fx->lastMessage(), message, 5000);
        QVERIFY(visible(QStringLiteral("transient_bar")));
        shootBothThemes(QStringLiteral("location_unavailable_") +
                        QString::fromLatin1(QTest::currentDataTag()));
        QCOMPARE(fx->geolocation.positionRequests, 1);
        // Looks through the whole chat and not only at new messages, which relies on the seeded
        // group holding no location.
        for (const Message& m : awaitTask(fx->store->getMessages(chatId)))
            QVERIFY2(m.kind != MessageKind::location, "a location went out");
    }

    void cancelledDialogsLeaveTheComposerAlone() {
        openGroup({kWide, 800});
        // Typed before the dialogs open, so that the text would show any change they make to the
        // composer.
        ui.typeInto(QStringLiteral("chat_input"), QStringLiteral("не трогать"));
        for (const QString& row : {QStringLiteral("attach_file"), QStringLiteral("attach_photo")}) {
            openAttachSheet();
            ui.click(row);
            QTRY_VERIFY(!visible(QStringLiteral("attach_sheet")));
            QTRY_VERIFY(fx->dialogs.calls > 0);
        }
        QCOMPARE(composerText(), QStringLiteral("не трогать"));
        QCOMPARE(tiles(), 0);
    }

    // A photo that holds no picture is left out of the tray with a notice; the others go in.
    void aBrokenPhotoIsLeftOutOfThePick() {
        openGroup({kWide, 800});
        QStringList chosen = pictures(2);
        const QString broken = files.filePath(QStringLiteral("broken.jpg"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("no picture in here");
        file.close();
        // The broken file goes between the two good ones, so the pick has to carry on after a
        // failure and not merely keep what came before it.
        chosen.insert(1, broken);
        fx->dialogs.answers = chosen;
        openAttachSheet();
        ui.click(QStringLiteral("attach_photo"));
        // Two tiles out of three chosen files. The long timeout leaves room for preparing the
        // pictures.
        QTRY_COMPARE_WITH_TIMEOUT(tiles(), 2, 15000);
        QTRY_COMPARE(fx->lastMessage(), QStringLiteral("Не удалось выбрать медиа"));
        ui.shoot(QStringLiteral("attachment_tray_broken_photo_left_out"));
    }

    // One run covers the way from picking to delivery: fill the tray, add and remove a photo, send
    // the album, compare what the friend and the server got, then send a plain file in the same
    // chat.
    void albumWithCaptionAndAFileReachTheFriend() {
        openGroup({kWide, 800});
        const QString chatId = group().id;
        fx->dialogs.answers = pictures(3);
        openAttachSheet();
        ui.click(QStringLiteral("attach_photo"));
        QTRY_COMPARE_WITH_TIMEOUT(tiles(), 3, 15000);
        // The tray's last tile picks more into it; a tile's badge takes one out again.
        const QString extra = files.filePath(QStringLiteral("extra.jpg"));
        makePicture(extra, QSize(800, 600));
        // Replaces the earlier three answers, so the "+" brings in exactly one photo and the tray
        // goes from three tiles to four.
        fx->dialogs.answers = {extra};
        // The tile count alone is not enough here: the click needs the "+" at its final place.
        QTRY_VERIFY(addMoreLaidOutAfter(3));
        ui.click(QStringLiteral("draft_add_more"));
        QTRY_COMPARE_WITH_TIMEOUT(tiles(), 4, 15000);
        QQuickItem* strip = findItem(ui.window(), QStringLiteral("media_draft_tray"));
        QList<QQuickItem*> badges;
        std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
            // The badges all share one object name, so they are gathered here and told apart by
            // position.
            if (item->objectName() == QLatin1String("draft_remove")) badges << item;
            for (QQuickItem* child : item->childItems()) collect(child);
        };
        collect(strip);
        QVERIFY(!badges.isEmpty());
        // The newest tile stands last in the strip.
        QQuickItem* last =
            *std::max_element(badges.begin(), badges.end(), [](QQuickItem* a, QQuickItem* b) {
                // Compares scene positions, since the order of items in the tree need not be their
                // order on screen.
                return a->mapToScene(QPointF()).x() < b->mapToScene(QPointF()).x();
            });
        // Clicks the centre of this very badge, because the name passed to ui.click() would fit
        // several items.
        QTest::mouseClick(
            &ui.window(), Qt::LeftButton, {},
            last->mapToScene(QPointF(last->width() / 2, last->height() / 2)).toPoint());
        // The three first photos should be left. The widths checked after the download confirm it,
        // as the extra photo is only 800 wide.
        QTRY_COMPARE(tiles(), 3);
        // The tray uploads while the caption is typed.
        ui.typeInto(QStringLiteral("chat_input"), QStringLiteral("Фото с прогулки"));
        // Waits until the three uploads are done, so the screenshots show finished tiles and the
        // send has its attachments ready.
        QTRY_COMPARE_WITH_TIMEOUT(readyTiles(), 3, 15000);
        shootBothThemes(QStringLiteral("attachment_tray_wide"));
        ui.window().resize(QSize(kNarrow, 800));
        // The new size may take effect only after the event loop has run, so a screenshot taken at
        // once could still show the wide layout.
        QTRY_COMPARE(ui.window().width(), kNarrow);
        shootBothThemes(QStringLiteral("attachment_tray_narrow"));
        ui.window().resize(QSize(kWide, 800));
        QTRY_COMPARE(ui.window().width(), kWide);
        ui.click(QStringLiteral("send_button"));
        QTRY_COMPARE(tiles(), 0);
        QTRY_COMPARE(composerText(), QString());

        // Three photo messages in tray order, one group, the caption on the first.
        const auto photoIn = [chatId](const QJsonObject& frame) {
            const QJsonObject m = messageOf(frame);
            return m.value(QStringLiteral("chatId")).toString() == chatId &&
                   m.value(QStringLiteral("kind")).toString() == QLatin1String("photo");
        };
        // Counts the friend's frames again until exactly three photo messages for this chat are
        // there. Frames of other types and from other chats do not count.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::count_if(buddy->frames.cbegin(), buddy->frames.cend(),
                          [&](const QJsonObject& f) {
                              return f.value(QStringLiteral("type")).toString() ==
                                         QLatin1String("message") &&
                                     photoIn(f);
                          }) == 3,
            20000);
        // Keeps the order of arrival, which the checks below take as the order of the album.
        QList<QJsonObject> album;
        for (const QJsonObject& frame : buddy->frames) {
            if (frame.value(QStringLiteral("type")).toString() == QLatin1String("message") &&
                photoIn(frame))
                album << contentOf(frame);
        }
        const QString groupId = album[0].value(QStringLiteral("mediaGroupId")).toString();
        // Three messages that all lack a group would also be equal to each other, so the id must
        // first be shown to exist.
        QVERIFY(!groupId.isEmpty());
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(album[i].value(QStringLiteral("mediaGroupId")).toString(), groupId);
            // The caption belongs to the first photo alone; on the other two it must be empty, or
            // the friend would read it three times.
            QCOMPARE(album[i].value(QStringLiteral("caption")).toString(),
                     i == 0 ? QStringLiteral("Фото с прогулки") : QString());
        }
        // The photos are the compressed ones, in order (told apart by their widths).
        for (int i = 0; i < 3; ++i) {
            const QByteArray jpeg =
                download(album[i].value(QStringLiteral("attachmentId")).toString());
            QImage picture;
            QVERIFY(picture.loadFromData(jpeg, "JPEG"));
            // Expects 1600, 1800 and 2000 in turn, so both a swapped order and a changed width
            // would be noticed.
            QCOMPARE(picture.width(), 1600 + 200 * i);
        }

        // Then a file from the attach menu.
        const QString document = files.filePath(QStringLiteral("Отчёт.pdf"));
        // The content is kept in memory, 9 bytes of header and 204800 of filler, to be compared
        // with the download byte for byte.
        QByteArray pdf("%PDF-1.4\n");
        pdf.append(QByteArray(200 * 1024, 'z'));
        QFile out(document);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(pdf);
        // Closing writes out what is still buffered, so the app reads the complete file.
        out.close();
        // The file row reads the single answer, whereas the photo row above took its files from
        // the list.
        fx->dialogs.answer = document;
        openAttachSheet();
        ui.click(QStringLiteral("attach_file"));
        const QJsonObject file = buddy->waitForEvent(
            QStringLiteral("message"),
            [chatId](const QJsonObject& f) {
                const QJsonObject m = messageOf(f);
                return m.value(QStringLiteral("chatId")).toString() == chatId &&
                       m.value(QStringLiteral("kind")).toString() == QLatin1String("file");
            },
            20000);
        // waitForEvent() gives an empty object when no matching frame came in time.
        QVERIFY2(!file.isEmpty(), "the friend never saw the file");
        QCOMPARE(contentOf(file).value(QStringLiteral("name")).toString(),
                 QStringLiteral("Отчёт.pdf"));
        // Unlike the photos, which are compressed, a file has to arrive unchanged.
        QCOMPARE(download(contentOf(file).value(QStringLiteral("attachmentId")).toString()), pdf);
    }

    // First tries with the microphone refused, then records a reply in the same chat and follows
    // it to the friend. The refusal comes first so that the later recording also shows that the
    // composer recovered from it.
    void voiceMessageThroughTheBarReachesTheFriend() {
        const QString clip = files.filePath(QStringLiteral("voice.m4a"));
        QVERIFY(makeVoiceClip(clip, 1.5));
        QFile recorded(clip);
        QVERIFY(recorded.open(QIODevice::ReadOnly));
        fx->audioRecording.recordedBytes = recorded.readAll();
        openGroup({kWide, 800});
        const QString chatId = group().id;

        // Without a microphone the composer stays and says why.
        fx->audioRecording.microphone = false;
        QTRY_VERIFY(visible(QStringLiteral("voice_button")));
        ui.click(QStringLiteral("voice_button"));
        QTRY_COMPARE(fx->lastMessage(), QStringLiteral("Нет доступа к микрофону"));
        QVERIFY(visible(QStringLiteral("chat_composer")));
        QVERIFY(!visible(QStringLiteral("voice_recording_bar")));
        // Gives the microphone back and clears the notice, so the recording starts from a clean
        // state and the old text is not in the screenshots.
        fx->audioRecording.microphone = true;
        fx->screens->messages().dismiss();
        QTRY_VERIFY(!fx->screens->messages().showing());

        // The answered message's bar stays above the recording bar.
        const std::optional<Message> answered = newestConfirmed(chatId);
        // The reply is checked by the server's sequence number, so the answered message must be
        // one that has been confirmed.
        QVERIFY(answered);
        QQuickItem* area = ui.waitItem(QStringLiteral("composer_area"));
        // Starts the reply through the composer's QML method. An untyped QML parameter is passed
        // as a QVariant, so the record is wrapped in one.
        QVERIFY(QMetaObject::invokeMethod(
            area, "startReply", Q_ARG(QVariant, QVariant::fromValue(MessageRecord(*answered)))));
        QTRY_VERIFY(visible(QStringLiteral("reply_bar")));
        ui.click(QStringLiteral("voice_button"));
        QTRY_VERIFY(visible(QStringLiteral("voice_recording_bar")));
        // The recording bar takes the place of the composer, while the reply bar stays.
        QVERIFY(!visible(QStringLiteral("chat_composer")));
        QVERIFY(visible(QStringLiteral("reply_bar")));
        // Read straight after the bar appears, as the clock moves on after the first second.
        QCOMPARE(textOf(QStringLiteral("voice_elapsed")), QStringLiteral("0:00"));
        QCOMPARE(textOf(QStringLiteral("voice_hint")), QStringLiteral("Запись…"));
        QCOMPARE(
            findItem(ui.window(), QStringLiteral("voice_cancel"))->property("tooltip").toString(),
            QStringLiteral("Отменить"));
        QCOMPARE(
            findItem(ui.window(), QStringLiteral("voice_send"))->property("tooltip").toString(),
            QStringLiteral("Отправить"));
        shootBothThemes(QStringLiteral("voice_recording_bar_wide"));
        ui.window().resize(QSize(kNarrow, 800));
        QTRY_COMPARE(ui.window().width(), kNarrow);
        QTRY_VERIFY(visible(QStringLiteral("voice_recording_bar")));
        shootBothThemes(QStringLiteral("voice_recording_bar_narrow"));
        // Back to the wide layout before sending. The recording runs on through both changes of
        // size, so the bar must survive them.
        ui.window().resize(QSize(kWide, 800));
        QTRY_COMPARE(ui.window().width(), kWide);
        // The clock runs; by then the recording is long enough to be sent.
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("voice_elapsed")), QStringLiteral("0:01"),
                                  3000);
        // Sending ends the recording: the composer returns, and the reply bar goes because the
        // reply has been used up.
        ui.click(QStringLiteral("voice_send"));
        QTRY_VERIFY(visible(QStringLiteral("chat_composer")));
        QVERIFY(!visible(QStringLiteral("voice_recording_bar")));
        QTRY_VERIFY(!visible(QStringLiteral("reply_bar")));

        const QJsonObject voice = buddy->waitForEvent(
            QStringLiteral("message"),
            [chatId](const QJsonObject& f) {
                const QJsonObject m = messageOf(f);
                return m.value(QStringLiteral("chatId")).toString() == chatId &&
                       m.value(QStringLiteral("kind")).toString() == QLatin1String("voice");
            },
            20000);
        QVERIFY2(!voice.isEmpty(), "the friend never saw the voice message");
        const QJsonObject content = contentOf(voice);
        // Ties the message the friend received to the one answered above, using the number they
        // share on the server.
        QCOMPARE(content.value(QStringLiteral("replyToSeq")).toInteger(), answered->seq);
        // The bar's clock and the recorder's measure may differ by up to a second.
        QVERIFY2(content.value(QStringLiteral("durationMs")).toInteger() >= 500,
                 QJsonDocument(content).toJson().constData());
        // Compares the stored voice message with the recorder's bytes, so it must arrive without
        // being encoded again.
        QCOMPARE(download(content.value(QStringLiteral("attachmentId")).toString()),
                 fx->audioRecording.recordedBytes);
        // The copy that went out stays in the media folder.
        QCOMPARE(QDir(fx->mediaDir.path())
                     .entryList({QStringLiteral("voice_*.m4a")}, QDir::Files)
                     .size(),
                 1);
    }
};

QTEST_MAIN(TestAttachmentsUi)
#include "test_attachments_ui.moc"
