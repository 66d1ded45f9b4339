#pragma once

#include "core/data/user.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>

namespace veltro {

class ApiClient;

// The server's contact list: read and shortened, never added to from here. Every failure, a
// reply of the wrong shape included, reaches the caller as ApiException.
class ContactsApi {
public:
    explicit ContactsApi(std::shared_ptr<ApiClient> client);

    // The contacts in the server's order.
    QCoro::Task<QList<User>> list();
    QCoro::Task<void> remove(QString userId);

    // The list reply: an array of users, or an object holding it under "contacts"; no body, no
    // "contacts" or a null there is an empty list. Throws JsonReadError for anything else.
    static QList<User> readList(const QJsonValue& reply);

private:
    std::shared_ptr<ApiClient> m_client;
};

}  // namespace veltro
