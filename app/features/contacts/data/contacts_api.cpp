/*
 * Lists and removes contacts over the shared REST client, with readList passed to the call as the
 * reader that turns the JSON reply into users.
 */
#include "features/contacts/data/contacts_api.h"

#include "core/api/api_call.h"

namespace veltro {

ContactsApi::ContactsApi(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

QList<User> ContactsApi::readList(const QJsonValue& reply) {
    const Json json = fromQJson(reply);
    // Stays an empty array when the reply is null or an object without contacts, so those cases
    // need no branch of their own.
    Json contacts = Json::array();
    if (json.is_array()) {
        contacts = json;
    } else if (json.is_object()) {
        if (const Json* found = json_read::find(json, "contacts")) {
            if (!found->is_array()) throw JsonReadError("\"contacts\" is not a list");
            contacts = *found;
        }
    } else if (!json.is_null()) {
        throw JsonReadError("contacts: reply is neither a list nor an object");
    }
    QList<User> users;
    users.reserve(static_cast<qsizetype>(contacts.size()));
    for (const Json& element : contacts) {
        // One malformed element fails the whole list rather than being skipped, so a caller never
        // gets a partial list.
        if (!element.is_object()) throw JsonReadError("contact is not a JSON object");
        users.append(User::fromJson(element));
    }
    return users;
}

QCoro::Task<QList<User>> ContactsApi::list() {
    return apiCall(m_client->http().get(QStringLiteral("/contacts")), &ContactsApi::readList);
}

QCoro::Task<void> ContactsApi::remove(QString userId) {
    return apiCall(
        m_client->http().del(QStringLiteral("/contacts/") + ApiClient::pathSegment(userId)));
}

}  // namespace veltro
