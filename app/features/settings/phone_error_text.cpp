/*
 * Turns the server's code for a refused phone request into a fixed text for the user. Codes are
 * compared whole and case-sensitively.
 */
#include "features/settings/phone_error_text.h"

#include "core/api/api_exception.h"

namespace veltro {

QString phoneErrorText(const ApiException& error) {
    const QString& code = error.code();
    if (code == QLatin1String("phone_unreachable"))
        return QStringLiteral("На этом номере нет Telegram — код доставить нельзя");
    if (code == QLatin1String("phone_taken"))
        return QStringLiteral("Этот номер уже привязан к другому аккаунту");
    if (code == QLatin1String("rate_limited"))
        return QStringLiteral("Слишком часто — попробуйте через минуту");
    if (code == QLatin1String("gateway_unavailable"))
        return QStringLiteral("Сервис подтверждения временно недоступен");
    if (code == QLatin1String("validation_error"))
        return QStringLiteral("Проверьте номер телефона");
    // Any code not listed above falls back on the exception's own message, so the caller need not
    // know which codes are covered.
    return error.humanMessage();
}

}  // namespace veltro
