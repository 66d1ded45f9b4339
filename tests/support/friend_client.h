#pragma once

#include "await_task.h"
#include "chat_screens_fixture.h"
#include "core/api/api_client.h"
#include "core/storage/in_memory_token_storage.h"
#include "core/ws/ws_client.h"
#include "features/auth/data/auth_api.h"
#include "features/chats/providers/chat_list_model.h"
#include "wait_connected.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTest>

#include <functional>
#include <memory>

namespace veltro::test {

// The second demo account on its own REST client and socket: it writes into the demo's chats
// and sees what the demo does, as the socket's event frames ("message_new", "message_edited",
// "reaction_update", ...), kept in arrival order.
struct FriendClient {
    explicit FriendClient(server::StandInServer& server) {
        api = std::make_shared<ApiClient>(std::make_shared<InMemoryTokenStorage>(),
                                          ApiClientSettings{server.origin()});
        const AuthResult signedIn = awaitTask(
            AuthApi(api).login(ChatScreensFixture::kFriendLogin, QStringLiteral("friend12345")));
        userId = signedIn.user.id;
        // Kept, so that its REST client is signed in too.
        awaitTask(api->tokenStorage().writeTokens(signedIn.tokens.accessToken,
                                                  signedIn.tokens.refreshToken));
        QUrl base = server.origin();
        base.setPath(QStringLiteral("/api/v1"));
        const QString token = signedIn.tokens.accessToken;
        ws = std::make_unique<WsClient>(
            base, [token]() -> QCoro::Task<std::optional<QString>> { co_return token; });
        QObject::connect(ws.get(), &WsClient::events, ws.get(),
                         [this](const QJsonObject& frame) { frames << frame; });
        ws->start();
    }
    ~FriendClient() { ws->dispose(); }

    void send(const QString& chatId, const QString& text) {
        awaitTask(ws->sendMessage(chatId, WsClient::newId(), text));
    }

    // The first event frame of `type` (matching `accept` when given) seen so far or within
    // `timeoutMs`; an empty object when none came.
    QJsonObject waitForEvent(const QString& type,
                             const std::function<bool(const QJsonObject&)>& accept = {},
                             int timeoutMs = 5000) {
        QJsonObject found;
        (void)QTest::qWaitFor(
            [&] {
                for (const QJsonObject& frame : frames) {
                    if (frame.value(QStringLiteral("type")).toString() != type) continue;
                    if (accept && !accept(frame)) continue;
                    found = frame;
                    return true;
                }
                return false;
            },
            timeoutMs);
        return found;
    }

    std::shared_ptr<ApiClient> api;
    std::unique_ptr<WsClient> ws;
    QString userId;
    QList<QJsonObject> frames;
};

// Signs the demo in (`ChatScreensFixture::startDemo`), waits for its five seeded chats and signs
// the friend in beside it, both sockets connected: frames published before a socket is signed in
// never reach it. Null when any step fails.
inline std::unique_ptr<FriendClient> startDemoWithFriend(ChatScreensFixture& fx) {
    if (!fx.startDemo()) return nullptr;
    if (!QTest::qWaitFor([&fx] { return fx.chats->chatsList()->count() == 5; }, 10000))
        return nullptr;
    auto buddy = std::make_unique<FriendClient>(fx.server);
    if (!waitConnected(*buddy->ws) || !waitConnected(fx.chats->wsClient())) return nullptr;
    return buddy;
}

}  // namespace veltro::test
