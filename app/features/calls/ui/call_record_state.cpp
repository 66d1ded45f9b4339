/*
 * Words a call record from its status, duration and direction; a status other than "ended" reads
 * as missed, or as cancelled for an own call, and gets no duration.
 */
#include "features/calls/ui/call_record_state.h"

namespace veltro {

QString CallRecordState::textFor(const QString& status, qint64 durationMs, bool own) {
    if (status != QLatin1String("ended"))
        return own ? QStringLiteral("Отменённый звонок") : QStringLiteral("Пропущенный звонок");
    QString text = own ? QStringLiteral("Исходящий звонок") : QStringLiteral("Входящий звонок");
    if (durationMs > 0) {
        // Whole seconds, and minutes are not folded into hours: 125000 ms gives "02:05", 3725000
        // ms gives "62:05".
        const qint64 seconds = durationMs / 1000;
        text += QStringLiteral(" · %1:%2")
                    .arg(seconds / 60, 2, 10, QChar(u'0'))
                    .arg(seconds % 60, 2, 10, QChar(u'0'));
    }
    return text;
}

bool CallRecordState::alertFor(const QString& status, bool own) {
    return !own && (status == QLatin1String("missed") || status == QLatin1String("canceled"));
}

}  // namespace veltro
