#pragma once
// The signed-in client that receives: REST client, authentication controller, the SQLite store
// on a file and the chat providers over them, as the program builds them (the providers make
// their own socket and synchronisation service).

#include "fake_preferences.h"
#include "server_on_thread.h"

#include <QString>

#include <memory>

namespace veltro {
class ApiClient;
class AuthController;
class ChatListModel;
class ChatsApi;
class ChatsProviders;
class InMemoryTokenStorage;
class LocalStore;
}  // namespace veltro

namespace veltro::bench {

class ReceivingClient {
public:
    // Signs `username` in over REST (the password of ServerOnThread::createAccount); the store
    // is a fresh file at `storePath`. Nothing is synchronised before openChatList.
    ReceivingClient(ServerOnThread& server, const QString& username, const QString& storePath);
    ~ReceivingClient();
    ReceivingClient(const ReceivingClient&) = delete;
    ReceivingClient& operator=(const ReceivingClient&) = delete;

    LocalStore& store() { return *m_store; }
    ChatsApi& chatsApi() { return *m_chatsApi; }
    ChatsProviders& providers() { return *m_providers; }
    const std::shared_ptr<ApiClient>& api() const { return m_api; }
    AuthController& authController() { return *m_controller; }
    test::FakePreferences& preferences() { return *m_preferences; }

    // The providers' chat list, as the chat screen takes it (which starts the synchronisation);
    // returns once it lists `chats` chats and the first delta sync has ended. Throws after five
    // minutes without.
    ChatListModel& openChatList(int chats);
    // Runs the event loop until the store has been idle for `quietMs`: no delta sync running and
    // no change written all that time (a sync that ended may be followed by the next one, and
    // each of its steps reads and writes the store). False after `timeoutMs` without.
    bool waitUntilStoreIdle(int quietMs, int timeoutMs);

private:
    std::shared_ptr<InMemoryTokenStorage> m_tokens;
    std::shared_ptr<ApiClient> m_api;
    std::shared_ptr<test::FakePreferences> m_preferences;
    std::unique_ptr<LocalStore> m_store;
    std::unique_ptr<ChatsApi> m_chatsApi;
    std::unique_ptr<AuthController> m_controller;
    std::unique_ptr<ChatsProviders> m_providers;
};

// The resident memory of this process, in bytes.
qint64 residentBytes();

}  // namespace veltro::bench
