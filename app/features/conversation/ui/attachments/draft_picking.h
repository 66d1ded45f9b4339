#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>

namespace veltro {

class MediaProviders;

// Picks photos and videos into the chat's attachment tray, where they start uploading; files
// over a size limit are skipped by the picker. `stillShown` tells after the dialog whether the
// screen that asked is still there (nothing is added otherwise). Answers the text to show: for a
// failed pick, or for photos left out because they held no picture; empty when there is none.
QCoro::Task<QString> pickIntoDraft(QPointer<MediaProviders> media, QString chatId,
                                   std::function<bool()> stillShown);

// The text shown for a failed pick: a refusal's own text, else `fallback`.
QString pickFailureText(std::exception_ptr failure, const QString& fallback);

}  // namespace veltro
