/*
 * Builds the error that REST callers see and picks the text shown for it. fromResponse reads the
 * server's error envelope or falls back to the status, while network and unknown stand for
 * failures without a usable response. The code then selects the text in humanMessage.
 */
#include "core/api/api_exception.h"

#include "core/api/json_text.h"

#include <QJsonObject>

namespace veltro {

// toString reads m_code and m_message, so both must stay declared before m_what. Storing the bytes
// keeps the pointer returned by what() valid.
ApiException::ApiException(QString code, QString message)
    : m_code(std::move(code)), m_message(std::move(message)), m_what(toString().toUtf8()) {}

ApiException ApiException::fromResponse(const QJsonValue& body, std::optional<int> status) {
    ApiException mapped = [&] {
        if (body.isObject() && body.toObject().value(QLatin1String("error")).isObject()) {
            const QJsonObject error = body.toObject().value(QLatin1String("error")).toObject();
            const QJsonValue code = error.value(QLatin1String("code"));
            const QJsonValue message = error.value(QLatin1String("message"));
            // An absent or null code becomes "unknown" and an absent or null message becomes
            // empty.
            const bool hasCode = !code.isUndefined() && !code.isNull();
            const bool hasMessage = !message.isUndefined() && !message.isNull();
            return ApiException(hasCode ? jsonTextForm(code) : QStringLiteral("unknown"),
                                hasMessage ? jsonTextForm(message) : QString());
        }
        // A 502 with an HTML body, for example, gives the message "HTTP 502".
        return ApiException(
            QStringLiteral("unknown"),
            QStringLiteral("HTTP ") + (status ? QString::number(*status) : QStringLiteral("null")));
    }();
    mapped.m_status = status;
    return mapped;
}

ApiException ApiException::network() {
    return ApiException(QStringLiteral("network"), QStringLiteral("network error"));
}

ApiException ApiException::unknown() {
    return ApiException(QStringLiteral("unknown"), QStringLiteral("unknown error"));
}

QString ApiException::humanMessage() const {
    struct Entry {
        const char* code;
        const char* text;
    };
    static constexpr Entry texts[] = {
        {"invalid_code", "Неверный код подтверждения"},
        {"code_expired", "Срок действия кода истёк, запросите новый"},
        {"username_taken", "Это имя пользователя уже занято"},
        {"invalid_credentials", "Неверный логин или пароль"},
        {"rate_limited", "Слишком много попыток, попробуйте позже"},
        {"network", "Нет связи с сервером. Проверьте подключение"},
        {"unknown", "Что-то пошло не так. Попробуйте ещё раз"},
    };
    // The first match wins. A code outside the table falls through to the server's message, which
    // can be empty.
    for (const auto& entry : texts) {
        if (m_code == QLatin1String(entry.code)) return QString::fromUtf8(entry.text);
    }
    return m_message;
}

QString ApiException::toString() const {
    return QStringLiteral("ApiException(") + m_code + QStringLiteral("): ") + m_message;
}

}  // namespace veltro
