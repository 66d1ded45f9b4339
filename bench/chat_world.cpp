/*
 * Seeds the server with a receiver and its groups, acting as a short-lived client of that
 * receiver. Groups are requested in batches, and each batch is awaited before the next starts.
 */
#include "chat_world.h"

#include "await_task.h"
#include "features/chats/data/chats_api.h"
#include "receiving_client.h"

#include <algorithm>
#include <vector>

namespace veltro::bench {

namespace {
// Groups made at once: the server makes one after the other, the client prepares the next.
constexpr int kGroupsInFlight = 8;
}  // namespace

ChatWorld::ChatWorld() : m_frames(std::make_unique<FrameSender>(m_server, m_sender.accessToken)) {}

void ChatWorld::addReceiver(const QString& receiver, int chats) {
    m_server.createAccount(receiver);
    // The suffix gives this client its own store file, leaving the one under the receiver's plain
    // name untouched.
    ReceivingClient client(m_server, receiver, storePath(receiver + QStringLiteral("-setup")));
    for (int first = 0; first < chats; first += kGroupsInFlight) {
        std::vector<QCoro::Task<Chat>> groups;
        // With 20 chats the batches are 0-7, 8-15 and 16-19; with 0 only the account is made.
        for (int i = first; i < std::min(chats, first + kGroupsInFlight); ++i) {
            groups.push_back(
                client.chatsApi().createGroup({m_sender.id}, QStringLiteral("Room %1").arg(i)));
        }
        for (auto& group : groups) test::awaitTask(std::move(group), test::kUnbounded);
    }
}

QString ChatWorld::storePath(const QString& name) const {
    return m_dir.filePath(name + QStringLiteral(".sqlite"));
}

}  // namespace veltro::bench
