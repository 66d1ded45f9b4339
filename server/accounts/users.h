// User records: creation, lookup and the User JSON object as a given viewer sees it.
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace veltro::server {

struct ServerContext;

// The User object. Private fields (e-mail, phone settings) only for the user themself; the
// verified phone of others only when they made it discoverable.
QJsonObject userJson(ServerContext& ctx, qint64 userId, qint64 viewerId);
bool userExists(ServerContext& ctx, qint64 userId);
std::optional<qint64> findUserByLogin(ServerContext& ctx, const QString& login);
qint64 insertUser(ServerContext& ctx, const QString& email, const QString& username,
                  const QString& password, const QString& name);
bool usernameIsValid(const QString& username);
bool emailLooksValid(const QString& email);
// Parses a decimal id from a path or payload; throws the 404 envelope for anything else.
qint64 parseId(const QString& text, const QString& what);

}  // namespace veltro::server
