#include "features/chats/format/chat_format.h"

namespace veltro {

// Placeholders until the formatting lands; every function keeps its declared contract's shape.
QString plural(qint64 n, const QString&, const QString&, const QString& many) {
    return QString::number(n) + QLatin1Char(' ') + many;
}
QString formatTime(const QDateTime& time) { return time.toString(QStringLiteral("HH:mm")); }
bool sameDay(const QDateTime& a, const QDateTime& b) { return a.date() == b.date(); }
int daysBack(const QDateTime& time, const QDateTime& now) {
    return static_cast<int>(time.date().daysTo(now.date()));
}
QString formatDateHeader(const QDateTime& time, const QDateTime&) { return time.date().toString(); }
QString formatChatTime(const QDateTime& time, const QDateTime&) { return formatTime(time); }
QString formatPresenceSubtitle(bool online, const std::optional<QDateTime>&, const QDateTime&) {
    return online ? QStringLiteral("в сети") : QStringLiteral("не в сети");
}
QString systemEventText(const SystemEventData&, const Chat*) { return {}; }

}  // namespace veltro
