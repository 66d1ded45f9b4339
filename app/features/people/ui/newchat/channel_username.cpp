/*
 * Prepares and checks a channel username before it is sent, and recognizes the server's refusal of
 * a taken one.
 */
#include "features/people/ui/newchat/channel_username.h"

#include "core/api/api_exception.h"

#include <QRegularExpression>

namespace veltro {

QString normalizedChannelUsername(const QString& typed) {
    return typed.trimmed().toLower();
}

bool isAcceptableChannelUsername(const QString& normalized) {
    // Anchored to the whole text: "my-channel" fails, although the "channel" inside it would match
    // alone.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9_]{3,32}")));
    return normalized.isEmpty() || pattern.match(normalized).hasMatch();
}

bool isUsernameConflict(const ApiException& error) {
    return error.toString().contains(QLatin1String("conflict"), Qt::CaseInsensitive) ||
           error.status() == 409;
}

}  // namespace veltro
