#pragma once

#include <QString>

#include <optional>

namespace veltro {

// Checks of the sign-in and registration fields. Each answers none for a valid value, else the
// message shown under the field. Lengths count UTF-16 code units; "trimmed" strips Unicode
// white space at both ends.
class Validators {
public:
    static std::optional<QString> notEmpty(const QString& value, const QString& message);
    static std::optional<QString> email(const QString& value);
    static std::optional<QString> password(const QString& value);
    static std::optional<QString> name(const QString& value);
    static std::optional<QString> username(const QString& value);
};

}  // namespace veltro
