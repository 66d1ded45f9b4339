/*
 * Holds the fixed table of report reasons, built on the first call and returned by reference
 * afterwards, so callers share one list instead of copying it.
 */
#include "features/moderation/data/report_reasons.h"

namespace veltro {

const QList<ReportReason>& reportReasons() {
    static const QList<ReportReason> reasons{
        {QStringLiteral("spam"), QStringLiteral("Спам")},
        {QStringLiteral("abuse"), QStringLiteral("Оскорбления и абьюз")},
        {QStringLiteral("csam"), QStringLiteral("Контент с участием несовершеннолетних")},
        {QStringLiteral("violence"), QStringLiteral("Насилие и угрозы")},
        {QStringLiteral("other"), QStringLiteral("Другое")},
    };
    return reasons;
}

}  // namespace veltro
