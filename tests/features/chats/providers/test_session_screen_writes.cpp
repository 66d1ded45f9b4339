// What a screen writes into the local store after its request (a dialog or a channel opened, a
// group renamed, a chat's photo set) belongs to the account that asked: when another account
// signs in while the request runs, the write that follows is dropped, and the next account's
// store never holds it.
#include "chat_info_fixture.h"
#include "core/api/api_client.h"
#include "core/storage/in_memory_token_storage.h"
#include "features/chats/ui/search/found_chat_opener.h"
#include "features/contacts/ui/contacts_screen_state.h"
#include "features/conversation/ui/text/message_text_state.h"
#include "features/media/media_picker.h"
#include "features/media/media_url_cache.h"
#include "features/people/ui/avatar/editable_chat_avatar_state.h"
#include "features/people/ui/group/group_info_state.h"
#include "features/people/ui/newchat/new_chat_state.h"
#include "held_uploads.h"

#include <QImage>
#include <QTest>

using namespace veltro;
using namespace veltro::test;

namespace {

// Each value is one row of test data and one branch of start(); a new kind of write needs both,
// and written() must be able to recognise its trace.
enum class Write {
    foundDialog,
    contactDialog,
    mentionedChannel,
    newDialog,
    groupRename,
    chatPhoto
};

// written() takes any other title of the group as proof that the rename reached the store. The
// channel name serves twice: in the mention that is activated and in the search for the stored
// channel.
const QString kGroupTitle = QStringLiteral("Только свои");
const QString kChannelName = QStringLiteral("zoe_notes");

// A screen whose request is on its way, and what to do just before the account changes.
struct StartedWrite {
    // Owned by the test, so the screen outlives the change of account and its request can come to
    // an end. A null screen means the start failed.
    std::unique_ptr<QObject> screen;
    std::function<void()> beforeTheChange = [] {};
};

}  // namespace

// Lets the enum travel through a QVariant as a test data column. It has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Write)

class TestSessionScreenWrites : public QObject {
    Q_OBJECT
    std::unique_ptr<ChatInfoFixture> fx;
    server::TestAccount zoe;
    Chat group;  // the demo account's and Zoe's: the next account is no member
    // Shared by the photo screen and the test, which releases the upload later. cleanup() replaces
    // it, so a held state or a call count does not reach the next data row.
    std::shared_ptr<HeldUploads> uploads = std::make_shared<HeldUploads>();

    // Brings one screen to the point where its request is under way and returns without waiting
    // for the answer. When a screen cannot get that far, the result is empty and the test fails on
    // its null screen.
    StartedWrite start(Write write) {
        switch (write) {
            case Write::foundDialog: {
                auto opener = std::make_unique<FoundChatOpener>(fx->services(), fx->chats.get());
                opener->openDialog(zoe.id);
                return {std::move(opener)};
            }
            case Write::contactDialog: {
                auto contacts =
                    std::make_unique<ContactsScreenState>(fx->services(), fx->chats.get());
                contacts->openDialog(zoe.id);
                return {std::move(contacts)};
            }
            case Write::mentionedChannel: {
                auto text = std::make_unique<MessageTextState>(fx->services(), fx->chats.get());
                text->setText(QStringLiteral("@") + kChannelName);
                // The text has to start with the mention, since activate() is given token "0". On
                // an empty list value(0) yields a default token instead of reading out of range.
                if (text->tokens().value(0).kind != TokenKind::mention) return {};
                text->activate(QStringLiteral("0"), 1200);
                return {std::move(text)};
            }
            case Write::newDialog: {
                auto newChat = std::make_unique<NewChatState>(fx->services(), fx->chats.get());
                newChat->openDialog(zoe.id);
                return {std::move(newChat)};
            }
            case Write::groupRename: {
                auto info = std::make_unique<GroupInfoState>(fx->services(), fx->chats.get());
                info->setChatId(group.id);
                // The group is loaded first, with the event loop running, so that the rename is
                // what remains under way when this returns.
                if (!QTest::qWaitFor([&] { return info->status() == QLatin1String("ready"); },
                                     5000))
                    return {};
                info->rename(QStringLiteral("Переименована"));
                return {std::move(info)};
            }
            case Write::chatPhoto: {
                QImage picture(64, 48, QImage::Format_RGB32);
                picture.fill(Qt::darkCyan);
                fx->dialogs.answer = fx->mediaDir.filePath(QStringLiteral("source.png"));
                picture.save(*fx->dialogs.answer);
                // The upload is held and its answer is a key the server knows. Otherwise the
                // request that sets the photo could fail by itself, and the test would pass with
                // no write to drop.
                uploads->hold = true;
                uploads->key = fx->server.createAttachment(fx->me(), QByteArray("\xff\xd8 photo"));
                auto avatar = std::make_unique<EditableChatAvatarState>(
                    fx->services(), fx->chats.get(),
                    EditableChatAvatarState::Media{fx->media->mediaPicker(), uploads,
                                                   fx->media->mediaUrlCache()});
                avatar->setChatId(group.id);
                avatar->pick();
                // Waits until the upload has been asked for; releasing it earlier would not test a
                // running request. The release is left to beforeTheChange, directly ahead of the
                // sign-in.
                if (!QTest::qWaitFor([&] { return uploads->calls == 1; }, 5000)) return {};
                // The upload answers; the request that sets the photo goes out.
                return {std::move(avatar), [this] { uploads->released->finish(); }};
            }
        }
        return {};
    }

    // Whether the store holds anything one of the writes would have put there.
    bool written() {
        const QList<Chat> chats = awaitTask(fx->store->getChats());
        for (const Chat& chat : chats) {
            // The group is tested first because Zoe is a member of it, so the check for her below
            // would report it even when untouched. It counts as written when its title differs or
            // it has a photo.
            if (chat.id == group.id) {
                if (chat.title != kGroupTitle || chat.avatarKey) return true;
            } else if (ChatInfoFixture::hasMember(chat, zoe.id) ||
                       chat.username == std::optional<QString>(kChannelName)) {
                return true;
            }
        }
        return false;
    }

private slots:
    void init() {
        fx = std::make_unique<ChatInfoFixture>();
        QVERIFY(fx->startSeeded());
        zoe = fx->server.createAccount(QStringLiteral("zoe@example.test"), QStringLiteral("zoe_k"),
                                       QStringLiteral("secret-pass"), QStringLiteral("Зоя"));
        auto zoesTokens = std::make_shared<InMemoryTokenStorage>();
        awaitTask(zoesTokens->writeTokens(zoe.accessToken, zoe.refreshToken));
        // A client with Zoe's own tokens: the channel is hers and exists on the server, while the
        // demo account's store has not heard of it.
        ChatsApi zoesApi(
            std::make_shared<ApiClient>(zoesTokens, ApiClientSettings{fx->server.origin()}));
        awaitTask(zoesApi.createChannel(QStringLiteral("Заметки Зои"), kChannelName));
        group = awaitTask(fx->chats->chatsApi().createGroup({zoe.id}, kGroupTitle));
        awaitTask(fx->store->upsertChat(group));
        // The starting state must show no trace; otherwise a later true could not be blamed on the
        // screen.
        QVERIFY(!written());
    }
    void cleanup() {
        // The fixture goes first, then the uploads are replaced for the next row.
        fx.reset();
        uploads = std::make_shared<HeldUploads>();
    }

    void aWriteAfterAChangeOfAccountIsDropped_data() {
        QTest::addColumn<Write>("write");
        QTest::newRow("a found user's dialog") << Write::foundDialog;
        QTest::newRow("a contact's dialog") << Write::contactDialog;
        QTest::newRow("a mentioned channel") << Write::mentionedChannel;
        QTest::newRow("a dialog from the new chat screen") << Write::newDialog;
        QTest::newRow("a group renamed") << Write::groupRename;
        QTest::newRow("a chat's photo") << Write::chatPhoto;
    }
    void aWriteAfterAChangeOfAccountIsDropped() {
        QFETCH(Write, write);
        // Taken before the sign-in, because me() follows the session and is compared with this
        // value afterwards.
        const QString demoId = fx->me();
        StartedWrite started = start(write);
        QVERIFY(started.screen);
        started.beforeTheChange();
        // Its answer can only arrive once the event loop runs again, after the change began.
        QCoro::Task<> takeover =
            fx->auth->login(ChatInfoFixture::kFriendLogin, fx->serverOptions.friendPassword);
        // The property is read by name because the screens have different types. Waiting runs the
        // event loop, so the request and the takeover advance together; once busy is false, the
        // write has been made or dropped.
        QTRY_VERIFY(!started.screen->property("busy").toBool());
        QVERIFY(!written());
        awaitTask(std::move(takeover));
        QVERIFY(fx->auth->state().isAuthenticated());
        QVERIFY(!fx->me().isEmpty() && fx->me() != demoId);
        ChatListModel* list = fx->chats->chatsList();
        // The next account's chats have to be loaded before the last look, so that a late write
        // would show in the store now in use. That account is not in the group, so its own chats
        // cannot bring the group in.
        QTRY_VERIFY_WITH_TIMEOUT(list->count() > 0 && !list->loading(), 10000);
        QVERIFY(!written());
    }
};

// No window or item is created here, and QImage works without a GUI application.
QTEST_GUILESS_MAIN(TestSessionScreenWrites)
#include "test_session_screen_writes.moc"
