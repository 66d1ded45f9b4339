/*
 * Turns a QJsonValue into text by its type, with one route for each kind. Nested values go through
 * QJsonDocument, and whatever has no text of its own comes out as "null".
 */
#include "core/api/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace veltro {

QString jsonTextForm(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Double: {
            const double number = value.toDouble();
            // A double below this bound holds a whole number exactly, so the cast loses nothing:
            // 3.0 gives "3", while 3.5 and larger magnitudes take the shortest form below.
            if (std::isfinite(number) && std::trunc(number) == number &&
                std::fabs(number) < 9.0e15) {
                return QString::number(static_cast<qint64>(number));
            }
            return QString::number(number, 'g', QLocale::FloatingPointShortest);
        }
        case QJsonValue::Bool:
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QJsonValue::Object:
            return QString::fromUtf8(
                QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
        case QJsonValue::Array:
            return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            break;
    }
    return QStringLiteral("null");
}

}  // namespace veltro
