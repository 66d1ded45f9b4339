#pragma once

#include "core/update/update_status.h"
#include "platform/url_opener.h"

#include <QCoroTask>

class QQuickItem;

namespace veltro {

class TransientMessages;

// Shows the update prompt as a modal dialog over the window of `parent`, an item that a QML
// engine made (the screen asking); completes when it closes. Throws when the dialog cannot be
// created.
QCoro::Task<void> showUpdateDialog(QQuickItem* parent, UpdateAvailable available,
                                   platform::UrlOpener* opener, TransientMessages* messages);

}  // namespace veltro
