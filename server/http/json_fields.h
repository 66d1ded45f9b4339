// Typed reads of request fields; a missing or mistyped field is a 400 "validation_error".
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace veltro::server {

QString requireString(const QJsonObject& object, const QString& key);
std::optional<QString> optionalString(const QJsonObject& object, const QString& key);
qint64 requireInteger(const QJsonObject& object, const QString& key);
double requireNumber(const QJsonObject& object, const QString& key);
bool optionalBool(const QJsonObject& object, const QString& key, bool fallback);
QJsonObject requireObject(const QJsonObject& object, const QString& key);
QJsonArray requireArray(const QJsonObject& object, const QString& key);
// An id given as text (or as a whole number) in a payload.
qint64 requireId(const QJsonObject& object, const QString& key);

}  // namespace veltro::server
