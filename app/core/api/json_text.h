#pragma once

#include <QJsonValue>
#include <QString>

namespace veltro {

// The text form of a JSON value: a string as it is, a whole number as its digits, other numbers
// in their shortest form, true/false/null as words, objects and arrays as compact JSON text.
QString jsonTextForm(const QJsonValue& value);

}  // namespace veltro
