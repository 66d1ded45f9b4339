/*
 * Checks form fields and answers with the message for the first rule a value breaks. Emptiness is
 * tested before the format, so that an untouched field asks for input instead of reporting a wrong
 * one. The checks do not return the trimmed text, so a caller that needs it must trim the value
 * itself.
 */
#include "core/validators/validators.h"

#include <QRegularExpression>

namespace veltro {

std::optional<QString> Validators::notEmpty(const QString& value, const QString& message) {
    if (value.trimmed().isEmpty()) return message;
    return std::nullopt;
}

std::optional<QString> Validators::email(const QString& value) {
    // \s must also match non-ASCII blanks (a no-break space inside an address is not valid).
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QString text = value.trimmed();
    if (text.isEmpty()) return QStringLiteral("Введите email");
    // The pattern wants a single @ and, after it, a dot with text on both sides: "a@b" fails for
    // lack of the dot.
    if (!pattern.match(text).hasMatch()) return QStringLiteral("Некорректный email");
    return std::nullopt;
}

std::optional<QString> Validators::password(const QString& value) {
    if (value.isEmpty()) return QStringLiteral("Введите пароль");
    // The password is taken as typed, so blanks at its ends count towards the eight.
    if (value.size() < 8) return QStringLiteral("Минимум 8 символов");
    return std::nullopt;
}

std::optional<QString> Validators::name(const QString& value) {
    const QString text = value.trimmed();
    if (text.isEmpty()) return QStringLiteral("Введите имя");
    if (text.size() < 2) return QStringLiteral("Слишком короткое имя");
    return std::nullopt;
}

std::optional<QString> Validators::username(const QString& value) {
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9_]{3,32}$"));
    const QString text = value.trimmed();
    if (text.isEmpty()) return QStringLiteral("Введите имя пользователя");
    // Capitals are refused, not lowered: "Anna" fails and "anna" passes. Trimming first also drops
    // a final line break, which $ alone would let through.
    if (!pattern.match(text).hasMatch())
        return QStringLiteral("Только a-z, 0-9 и _, от 3 до 32 символов");
    return std::nullopt;
}

}  // namespace veltro
