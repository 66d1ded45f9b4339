/*
 * Turns calls about chat folders into HTTP requests under /folders and their replies into Folder
 * values. A method builds its path and, where needed, an ordered JSON body, then hands the request
 * to apiCall. Where a result is wanted, readFolders or readFolder goes along as the reader, which
 * checks the shape of the JSON before Folder::fromJson sees it. The other calls pass no reader, so
 * their replies are not decoded here.
 */
#include "features/chats/data/folders_api.h"

#include "core/api/api_call.h"

#include <nlohmann/json.hpp>

namespace veltro {

namespace {

using Body = nlohmann::ordered_json;

std::string utf8(const QString& text) {
    return text.toStdString();
}

// Requests about a single folder all build on this path; setChats appends /chats to it.
QString folderPath(const QString& folderId) {
    return QStringLiteral("/folders/") + ApiClient::pathSegment(folderId);
}

// No body counts as an empty list.
QList<Folder> readFolders(const QJsonValue& reply) {
    Json array = fromQJson(reply);
    if (array.is_null()) array = Json::array();
    // Iterating a JSON object yields its values, so without this test a reply like {"a": {}} would
    // pass through the loop as a list of one folder.
    if (!array.is_array()) throw JsonReadError("folders: reply is not a JSON array");
    QList<Folder> folders;
    for (const Json& element : array) {
        if (!element.is_object()) throw JsonReadError("folders: element is not an object");
        folders.append(Folder::fromJson(element));
    }
    return folders;
}

Folder readFolder(const QJsonValue& reply) {
    const Json folder = fromQJson(reply);
    if (!folder.is_object()) throw JsonReadError("folder: reply is not a JSON object");
    return Folder::fromJson(folder);
}

}  // namespace

FoldersApi::FoldersApi(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

QCoro::Task<QList<Folder>> FoldersApi::list() {
    return apiCall(m_client->http().get(QStringLiteral("/folders")), readFolders);
}

QCoro::Task<Folder> FoldersApi::create(QString name, std::optional<QString> emoji) {
    Body body{{"name", utf8(name)}};
    if (emoji) body["emoji"] = utf8(*emoji);
    return apiCall(m_client->http().post(QStringLiteral("/folders"), body), readFolder);
}

QCoro::Task<void> FoldersApi::update(QString folderId, QString name, QString emoji) {
    const Body body{{"name", utf8(name)}, {"emoji", utf8(emoji)}};
    return apiCall(m_client->http().patch(folderPath(folderId), body));
}

QCoro::Task<void> FoldersApi::setChats(QString folderId, QList<QString> chatIds) {
    Body ids = Body::array();
    // With no chats the body is {"chatIds":[]}, because ids starts as an array and not as null.
    for (const QString& id : chatIds) ids.push_back(utf8(id));
    Body body = Body::object();
    body["chatIds"] = std::move(ids);
    return apiCall(m_client->http().put(folderPath(folderId) + QStringLiteral("/chats"), body));
}

QCoro::Task<void> FoldersApi::deleteFolder(QString folderId) {
    return apiCall(m_client->http().del(folderPath(folderId)));
}

}  // namespace veltro
