// Changing a chat's avatar against the stand-in server with the demo seed: picked, uploaded, set
// and written into the stored chat; a cancelled pick sends nothing; every failure shows one
// message and leaves the stored chat; one change at a time; nothing written once it is gone.
#include "chat_info_fixture.h"
#include "core/ui/transient_messages.h"
#include "features/media/media_picker.h"
#include "features/media/media_storage.h"
#include "features/media/media_url_cache.h"
#include "features/people/ui/avatar/editable_chat_avatar_state.h"
#include "held_uploads.h"

#include <QImage>
#include <QTest>

using namespace veltro;
using namespace veltro::test;

// Starts avatar changes with pick() and compares three results: the shown message, the key in the
// store and the key on the server. init() saves a real PNG whose path the tests hand to the
// fixture's dialog as its answer. The success case runs on the fixture's own media services; tests
// that must count uploads or stop one midway pass in HeldUploads. pick() returns while the change
// is still running, so results are read after a wait.
class TestEditableChatAvatarState : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatInfoFixture> fx;
    QString groupId;
    QString photoPath;

    EditableChatAvatarState::Media realMedia() {
        return {fx->media->mediaPicker(), fx->media->uploadService(), fx->media->mediaUrlCache()};
    }
    std::unique_ptr<EditableChatAvatarState> avatarWith(EditableChatAvatarState::Media media) {
        auto avatar = std::make_unique<EditableChatAvatarState>(fx->services(), fx->chats.get(),
                                                                std::move(media));
        avatar->setChatId(groupId);
        return avatar;
    }
    // Both key lookups dereference the chat unchecked, so the group must be in the store and on
    // the server. A chat without an avatar gives an empty optional.
    std::optional<QString> storedKey() { return fx->stored(groupId)->avatarKey; }
    std::optional<QString> serverKey() { return fx->onServer(groupId)->avatarKey; }
    QString shownMessage() { return fx->screens->messages().current(); }

private slots:
    void init() {
        fx = std::make_unique<ChatInfoFixture>();
        QVERIFY(fx->startSeeded());
        groupId = fx->chatIdTitled(QStringLiteral("Команда Veltro"));
        QVERIFY(!groupId.isEmpty());
        QImage picture(64, 48, QImage::Format_RGB32);
        // QImage leaves new pixels uninitialised; the fill gives the saved file a known content.
        picture.fill(Qt::darkCyan);
        photoPath = fx->mediaDir.filePath(QStringLiteral("source.png"));
        QVERIFY(picture.save(photoPath));
    }
    // Runs after the test function has returned, so the avatar, a local there, is destroyed before
    // the fixture it was built on.
    void cleanup() { fx.reset(); }

    void outboxOfAPickedPhoto() {
        PickedMedia picked;
        picked.kind = QStringLiteral("photo");
        picked.localPath = QStringLiteral("/media/photo.jpg");
        picked.mime = QStringLiteral("image/jpeg");
        picked.size = 1234;
        picked.thumbPath = QStringLiteral("/media/thumb.jpg");
        picked.thumbSize = 99;
        picked.width = 640;
        picked.height = 480;
        const UploadItem item = UploadItem::avatar(picked, QStringLiteral("chat_avatar_"));
        QVERIFY(item.clientMsgId.startsWith(QStringLiteral("chat_avatar_")));
        bool numeric = false;
        // The prefix is 12 characters long, so mid(12) is the rest of the id, which must be one
        // positive number. The left side of && runs first and sets numeric before it is read.
        QVERIFY(item.clientMsgId.mid(12).toLongLong(&numeric) > 0 && numeric);
        QCOMPARE(item.kind, QStringLiteral("avatar"));
        QCOMPARE(item.localPath, picked.localPath);
        QCOMPARE(item.thumbPath, picked.thumbPath);
        QCOMPARE(item.mime, picked.mime);
        QCOMPARE(item.size, picked.size);
        QCOMPARE(item.thumbSize, picked.thumbSize);
        QCOMPARE(item.width, picked.width);
        QCOMPARE(item.height, picked.height);
        QVERIFY(!item.attachmentId);
    }

    // The new key is written into the chat as stored when it ends: what else was stored
    // meanwhile stays.
    void setsTheNewPhoto() {
        fx->dialogs.answer = photoPath;
        auto avatar = avatarWith(realMedia());
        avatar->pick();
        QVERIFY(avatar->busy());
        // This write lands while the change is running. If the avatar saved a whole chat copied at
        // the start, it would put the old count back over 42.
        awaitTask(fx->store->updateChat(groupId, [](const Chat&) {
            return std::optional<Chat::Changes>(Chat::Changes{.unreadCount = 42});
        }));
        QTRY_VERIFY(!avatar->busy());
        QCOMPARE(shownMessage(), QString());
        // Checked before the comparison below, because two empty keys would also be equal.
        QVERIFY(serverKey().has_value());
        QCOMPARE(storedKey(), serverKey());
        QCOMPARE(fx->stored(groupId)->unreadCount, 42);
    }

    void cancelledPickSendsNothing() {
        fx->dialogs.answer.reset();
        auto held = std::make_shared<HeldUploads>();
        auto avatar = avatarWith({fx->media->mediaPicker(), held, fx->media->mediaUrlCache()});
        avatar->pick();
        QTRY_VERIFY(!avatar->busy());
        // One dialog call shows that the pick did start, so the zero uploads come from the
        // cancelling.
        QCOMPARE(fx->dialogs.calls, 1);
        QCOMPARE(held->calls, 0);
        QVERIFY(!storedKey().has_value());
        QCOMPARE(shownMessage(), QString());
    }

    void failuresShowOneMessage_data() {
        QTest::addColumn<QString>("failing");
        QTest::newRow("photo too large") << "picker";
        QTest::newRow("upload") << "/media/uploads";
        // Qt Test calls the _data function before init(), when groupId is not known yet; the test
        // puts the id in place of {id}.
        QTest::newRow("setting the avatar") << "/chats/{id}";
    }
    void failuresShowOneMessage() {
        QFETCH(QString, failing);
        fx->dialogs.answer = photoPath;
        EditableChatAvatarState::Media media = realMedia();
        if (failing == QLatin1String("picker")) {
            // The PNG is larger than 10 bytes, so this picker refuses it after the dialog has
            // answered, and no fault on the server is needed.
            media.picker = std::make_shared<MediaPicker>(
                &fx->dialogs, std::make_shared<IoMediaStorage>(fx->mediaDir.path()),
                MediaPickerSettings{.maxPhotoBytes = 10});
        } else {
            fx->server.faults().failNext(QString(failing).replace(QStringLiteral("{id}"), groupId),
                                         1, 500);
        }
        auto avatar = avatarWith(media);
        avatar->pick();
        QTRY_COMPARE(shownMessage(), QStringLiteral("Не удалось обновить фото"));
        // No wait here: busy() must already be false by the time the message can be seen.
        QVERIFY(!avatar->busy());
        QVERIFY(!storedKey().has_value());
        QVERIFY(!serverKey().has_value());
    }

    void secondTapWhileBusyIsIgnored() {
        fx->dialogs.answer = photoPath;
        auto held = std::make_shared<HeldUploads>();
        held->hold = true;
        auto avatar = avatarWith({fx->media->mediaPicker(), held, fx->media->mediaUrlCache()});
        avatar->pick();
        // Waits until the upload is held, so the second tap surely falls in the middle of the
        // first change.
        QTRY_COMPARE(held->calls, 1);
        avatar->pick();
        QCOMPARE(fx->dialogs.calls, 1);
        QVERIFY(avatar->busy());
        held->released->finish();
        // The held upload answers a key the server never issued: setting it is refused.
        QTRY_VERIFY(!avatar->busy());
        // Still one upload after the first change has ended: the second tap was dropped, not
        // queued.
        QCOMPARE(held->calls, 1);
    }

    void goneAvatarWritesAndShowsNothing() {
        fx->dialogs.answer = photoPath;
        auto held = std::make_shared<HeldUploads>();
        held->hold = true;
        auto avatar = avatarWith({fx->media->mediaPicker(), held, fx->media->mediaUrlCache()});
        avatar->pick();
        QTRY_COMPARE(held->calls, 1);
        // Destroyed while its upload is held; the upload then finishes with no avatar left to take
        // the answer.
        avatar.reset();
        held->released->finish();
        // There is no event to wait for when nothing should happen, so the event loop runs for a
        // fixed time to let a late write or message appear.
        QTest::qWait(200);
        QVERIFY(!storedKey().has_value());
        QVERIFY(!serverKey().has_value());
        QCOMPARE(shownMessage(), QString());
    }
};

QTEST_MAIN(TestEditableChatAvatarState)
#include "test_editable_chat_avatar_state.moc"
