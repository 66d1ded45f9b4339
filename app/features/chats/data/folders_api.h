#pragma once

#include "features/chats/data/folder_models.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace veltro {

class ApiClient;

// The REST endpoints of the user's chat folders. Holds no state of its own: every request goes
// through the one ApiClient, and every failure, a reply of the wrong shape included, reaches the
// caller as ApiException.
class FoldersApi {
public:
    explicit FoldersApi(std::shared_ptr<ApiClient> client);

    // The folders in the server's order.
    QCoro::Task<QList<Folder>> list();
    // "emoji" is sent only when given.
    QCoro::Task<Folder> create(QString name, std::optional<QString> emoji = std::nullopt);
    // Sends both keys always; an empty emoji clears it.
    QCoro::Task<void> update(QString folderId, QString name, QString emoji);
    // Replaces the folder's whole chat set.
    QCoro::Task<void> setChats(QString folderId, QList<QString> chatIds);
    QCoro::Task<void> deleteFolder(QString folderId);

private:
    std::shared_ptr<ApiClient> m_client;
};

}  // namespace veltro
