/*
 * Builds the Russian texts for counts, times, dates, last-seen lines and system events. The date
 * functions first ask daysBack() how far the time lies behind `now`, then choose a word, a weekday
 * or a date, and add the year only when it differs from that of `now`. No time is converted
 * between zones here, so callers pass times already in the zone to be shown. Nothing is kept
 * between calls.
 */
#include "features/chats/format/chat_format.h"

#include "core/text/direction_controls.h"

namespace veltro {

namespace {

// In the genitive because a day number precedes the name, as in "5 марта"; indexed by month minus
// one.
const QString kMonthsGenitive[12] = {
    QStringLiteral("января"),  QStringLiteral("февраля"), QStringLiteral("марта"),
    QStringLiteral("апреля"),  QStringLiteral("мая"),     QStringLiteral("июня"),
    QStringLiteral("июля"),    QStringLiteral("августа"), QStringLiteral("сентября"),
    QStringLiteral("октября"), QStringLiteral("ноября"),  QStringLiteral("декабря")};

// Monday comes first to match QDate::dayOfWeek(), which counts from 1 for Monday to 7 for Sunday.
const QString kShortWeekdays[7] = {QStringLiteral("Пн"), QStringLiteral("Вт"), QStringLiteral("Ср"),
                                   QStringLiteral("Чт"), QStringLiteral("Пт"), QStringLiteral("Сб"),
                                   QStringLiteral("Вс")};

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// "05.03", with the year appended as `yearDigits` digits when it is not the current one.
QString dayMonth(const QDate& date, const QDate& today, int yearDigits) {
    QString text = twoDigits(date.day()) + QLatin1Char('.') + twoDigits(date.month());
    if (date.year() != today.year()) {
        // With two digits 2005 gives 5, which the padding below turns into "05"; with four digits
        // the whole year is kept.
        const int year = yearDigits == 2 ? date.year() % 100 : date.year();
        text += QLatin1Char('.') + QStringLiteral("%1").arg(year, yearDigits, 10, QLatin1Char('0'));
    }
    return text;
}

// A member's name in the chat, the id itself without a chat, nothing without an id.
QString nameOf(const QString& userId, const Chat* chat) {
    if (userId.isEmpty()) return {};
    return chat ? chat->memberName(userId) : userId;
}

// Chooses the sentence by the event's kind; an unknown kind gives an empty string. Names and title
// go in as they are, so the result must pass through systemEventText() before it is shown.
QString systemEventWords(const SystemEventData& event, const Chat* chat) {
    const QString actor = nameOf(event.actorId, chat);
    // A missing target is treated as an empty id, for which nameOf() gives an empty name.
    const QString target = nameOf(event.targetId.value_or(QString()), chat);
    const QString& kind = event.event;
    if (kind == QLatin1String("group_created")) return actor + QStringLiteral(" создал группу");
    if (kind == QLatin1String("member_added")) return actor + QStringLiteral(" добавил ") + target;
    if (kind == QLatin1String("member_left")) return actor + QStringLiteral(" вышел из группы");
    if (kind == QLatin1String("member_removed")) return actor + QStringLiteral(" удалил ") + target;
    if (kind == QLatin1String("title_changed"))
        return QStringLiteral("Название изменено на «") + event.title.value_or(QString()) +
               QStringLiteral("»");
    if (kind == QLatin1String("avatar_changed")) return actor + QStringLiteral(" обновил фото");
    return {};
}

}  // namespace

QString plural(qint64 n, const QString& one, const QString& few, const QString& many) {
    // The sign is dropped only for choosing the form; the number is printed with it, so -21 takes
    // the form for one and still reads "-21".
    const qint64 magnitude = n < 0 ? -n : n;
    const qint64 lastTwo = magnitude % 100;
    const qint64 last = magnitude % 10;
    const QString* form = &many;
    // Numbers ending in 11 to 14 keep the form for many whatever their last digit: 111 has lastTwo
    // 11 and stays with many, while 21 takes one, 22 takes few, and 25 and 0 take many.
    if (lastTwo < 11 || lastTwo > 14) {
        if (last == 1)
            form = &one;
        else if (last >= 2 && last <= 4)
            form = &few;
    }
    return QString::number(n) + QLatin1Char(' ') + *form;
}

QString formatTime(const QDateTime& time) {
    const QTime clock = time.time();
    return twoDigits(clock.hour()) + QLatin1Char(':') + twoDigits(clock.minute());
}

bool sameDay(const QDateTime& a, const QDateTime& b) {
    return a.date() == b.date();
}

// Counted on calendar dates rather than by dividing the time between two midnights: across a
// change to or from summer time that span is 23 or 25 hours, and whole 24-hour days would call
// yesterday today.
int daysBack(const QDateTime& time, const QDateTime& now) {
    return static_cast<int>(time.date().daysTo(now.date()));
}

QString formatDateHeader(const QDateTime& time, const QDateTime& now) {
    const int days = daysBack(time, now);
    if (days == 0) return QStringLiteral("Сегодня");
    if (days == 1) return QStringLiteral("Вчера");
    const QDate date = time.date();
    QString text =
        QString::number(date.day()) + QLatin1Char(' ') + kMonthsGenitive[date.month() - 1];
    // Compares calendar years, not distance: on 2 January 2025 the header for 30 December 2024
    // already carries its year.
    if (date.year() != now.date().year()) text += QLatin1Char(' ') + QString::number(date.year());
    return text;
}

QString formatChatTime(const QDateTime& time, const QDateTime& now) {
    const int days = daysBack(time, now);
    if (days == 0) return formatTime(time);
    // Stops at six days because a chat from seven days ago would show today's own weekday. Future
    // dates have negative days and fall through to the date.
    if (days >= 1 && days <= 6) return kShortWeekdays[time.date().dayOfWeek() - 1];
    return dayMonth(time.date(), now.date(), 2);
}

QString formatPresenceSubtitle(bool online, const std::optional<QDateTime>& lastSeen,
                               const QDateTime& now) {
    if (online) return QStringLiteral("в сети");
    // An invalid time must be caught here, since daysBack() would return 0 for it and the line
    // would claim the user was seen today.
    if (!lastSeen || !lastSeen->isValid()) return QStringLiteral("не в сети");
    const QString prefix = QStringLiteral("был(а) в сети ");
    const QString at = QStringLiteral("в ") + formatTime(*lastSeen);
    const int days = daysBack(*lastSeen, now);
    if (days == 0) return prefix + at;
    if (days == 1) return prefix + QStringLiteral("вчера ") + at;
    // The year has four digits here, unlike in formatChatTime(): "05.03.2024" against "05.03.24".
    return prefix + dayMonth(lastSeen->date(), now.date(), 4) + QLatin1Char(' ') + at;
}

// Filters the finished line rather than each name, so every sentence systemEventWords() builds is
// covered.
QString systemEventText(const SystemEventData& event, const Chat* chat) {
    // The names and the title are others' choice: none may turn the line around.
    return withoutDirectionControls(systemEventWords(event, chat));
}

}  // namespace veltro
