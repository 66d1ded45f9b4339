#pragma once

// The demo account signed in with its seeded chats stored, for the group and channel
// information screens: the chats by title, as stored and as the server has them, and a third
// account to add to a group.
#include "chat_screens_fixture.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/providers/chat_list_model.h"

#include <QTest>

namespace veltro::test {

struct ChatInfoFixture : ChatScreensFixture {
    static constexpr int kSeededChats = 5;

    // Signs in and waits until the synchronisation that runs once the socket is up has stored
    // the seeded chats and their messages (each chat's update cursor is its last step).
    bool startSeeded() {
        if (!startDemo() || !waitForTheConnectedSync()) return false;
        return QTest::qWaitFor(
            [this] {
                if (chats->chatsList()->count() != kSeededChats) return false;
                for (const Chat& chat : awaitTask(store->getChats())) {
                    if (awaitTask(store->getUpdateCursor(chat.id)) == 0) return false;
                }
                return true;
            },
            10000);
    }
    QString me() const { return chats->currentUserId(); }
    QString chatIdTitled(const QString& title) {
        for (const Chat& chat : awaitTask(store->getChats())) {
            if (chat.title == title) return chat.id;
        }
        return {};
    }
    std::optional<Chat> stored(const QString& chatId) { return awaitTask(store->getChat(chatId)); }
    // The chat as the server gives it to the demo account now; none when he is no member.
    std::optional<Chat> onServer(const QString& chatId) {
        for (const Chat& chat : awaitTask(chats->chatsApi().getChats())) {
            if (chat.id == chatId) return chat;
        }
        return std::nullopt;
    }
    static bool hasMember(const Chat& chat, const QString& userId) {
        for (const User& member : chat.members) {
            if (member.id == userId) return true;
        }
        return false;
    }
    server::TestAccount addCarol() {
        return server.createAccount(QStringLiteral("carol@example.test"), QStringLiteral("carol_w"),
                                    QStringLiteral("carol-pass-1"), QStringLiteral("Кэрол"));
    }
};

}  // namespace veltro::test
