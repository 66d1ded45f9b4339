#pragma once

#include <QLoggingCategory>

// The runner's one logging category ("veltro.runner"); `app` keeps its own list in
// app/core/logging/log_categories.h.
namespace veltro::runner {
Q_DECLARE_LOGGING_CATEGORY(lcRunner)
}
