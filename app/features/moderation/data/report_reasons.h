#pragma once

#include <QList>
#include <QString>

namespace veltro {

// A reason a report can give: the code goes to the server, the label is what the report sheet
// shows.
struct ReportReason {
    QString code;
    QString label;
};

// The five reasons, in the order of the sheet's rows.
const QList<ReportReason>& reportReasons();

}  // namespace veltro
