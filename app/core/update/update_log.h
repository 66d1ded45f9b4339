/*
 * Declares the lcUpdate logging category for sources that log to it.
 */
#pragma once

#include <QLoggingCategory>

namespace veltro {
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)
}
