#pragma once

#include "features/admin/data/admin_records.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace veltro {

class ApiClient;
struct HttpResponse;

// The server's administration API over the one REST client, with the signed-in user's token.
// Replies are read with exact numbers; every failure, a reply the readers reject included,
// reaches the caller as ApiException (a rejected reply has the code "unknown").
class AdminApi {
public:
    explicit AdminApi(std::shared_ptr<ApiClient> client);

    QCoro::Task<AdminStats> stats();
    // "q" only when the query is not empty; at most the first 100.
    QCoro::Task<AdminUserList> users(QString query);
    QCoro::Task<AdminChatList> chats(QString query);
    // The chat with its members.
    QCoro::Task<AdminChat> chatDetail(QString chatId);
    QCoro::Task<void> deleteChat(QString chatId);
    // The open reports in the server's order; a null reply is none.
    QCoro::Task<QList<AdminReport>> reports();
    // `action`: "dismiss", "delete" or "delete_and_ban".
    QCoro::Task<void> resolveReport(QString reportId, QString action);
    QCoro::Task<void> deleteUser(QString userId);
    QCoro::Task<void> setAdmin(QString userId, bool value);
    QCoro::Task<void> ban(QString userId);
    QCoro::Task<void> unban(QString userId);
    // How many users the announcement reached; 0 when the reply names no count.
    QCoro::Task<qint64> broadcast(QString text);

private:
    QCoro::Task<HttpResponse> send(QByteArray method, QString path,
                                   QList<std::pair<QString, QString>> query = {},
                                   std::optional<QByteArray> body = std::nullopt);
    // A POST without a body whose reply is not read.
    QCoro::Task<void> post(QString path);

    std::shared_ptr<ApiClient> m_client;
};

}  // namespace veltro
