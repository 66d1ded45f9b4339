#pragma once

#include "core/update/update_status.h"
#include "platform/url_opener.h"

#include <QCoroTask>

class QQuickItem;

namespace veltro {

class TransientMessages;

// Shows the update prompt over `parent` (the window's content) as a modal dialog; completes
// when it closes. Throws when the dialog cannot be created.
QCoro::Task<void> showUpdateDialog(QQuickItem* parent, UpdateAvailable available, platform::UrlOpener* opener,
                                   TransientMessages* messages);

}  // namespace veltro
